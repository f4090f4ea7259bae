// The column at the right of a page that shows one selected model.
// (Placeholder until the detail panel lands.)

import type { Model } from '@/lib/native/types';

export interface ModelDetailPanelProps {
  model: Model;
  onClose: () => void;
  onDelete?: (model: Model) => void;
  onEdit?: (model: Model) => void;
  onOpen?: (model: Model) => void;
  onOpenInViewer?: (model: Model) => void;
  onThumbnailUpdate?: (modelId: string, thumbnailPath: string) => void;
}

export function ModelDetailPanel(_props: ModelDetailPanelProps) {
  return <aside className="w-80 shrink-0" />;
}
