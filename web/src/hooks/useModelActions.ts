// The actions a page offers on its models (reveal in the file manager, open
// in the viewer, delete, a new thumbnail) and whether a viewer is installed.
// The page keeps its own list and selection; the actions change them. A
// failed action changes nothing and is reported with a notice.

import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { deleteModel, findViewer, openInExplorer, openInViewer } from '@/lib/native/commands';
import { withThumbnail, withoutModel } from '@/lib/models/modelList';
import type { Model } from '@/lib/native/types';
import { useReportFailure } from '@/components/failure-notice/failureReport';

// Whether an answer of `find_viewer` means a viewer is installed.
export function viewerFound(answer: unknown): boolean {
  return typeof answer === 'string' && answer !== '';
}

export interface ModelActionsOptions {
  setModels: Dispatch<SetStateAction<Model[]>>;
  setSelected: Dispatch<SetStateAction<Model | null>>;
  /** The confirmation text before `model` is deleted. */
  deletePrompt: (model: Model) => string;
}

export interface ModelActions {
  viewerAvailable: boolean;
  onOpen: (model: Model) => void;
  onOpenInViewer: (model: Model) => void;
  onDelete: (model: Model) => Promise<void>;
  onThumbnailUpdate: (id: string, path: string) => void;
}

export function useModelActions({ setModels, setSelected, deletePrompt }: ModelActionsOptions): ModelActions {
  const [viewerAvailable, setViewerAvailable] = useState(false);
  const reportFailure = useReportFailure();

  useEffect(() => {
    findViewer().then(
      (answer) => setViewerAvailable(viewerFound(answer)),
      () => setViewerAvailable(false),
    );
  }, []);

  const onOpen = useCallback(
    (model: Model) => {
      openInExplorer(model.file_path).catch((error: unknown) => reportFailure(`Couldn't open "${model.name}"`, error));
    },
    [reportFailure],
  );

  const onOpenInViewer = useCallback(
    (model: Model) => {
      openInViewer(model.file_path).catch((error: unknown) =>
        reportFailure(`Couldn't open "${model.name}" in the viewer`, error, 'Open in viewer failed:'),
      );
    },
    [reportFailure],
  );

  const onDelete = useCallback(
    async (model: Model) => {
      if (!window.confirm(deletePrompt(model))) return;
      try {
        await deleteModel(model.id);
        setModels((list) => withoutModel(list, model.id));
        setSelected((s) => (s !== null && s.id === model.id ? null : s));
      } catch (error) {
        reportFailure(`Couldn't delete "${model.name}"`, error);
      }
    },
    [deletePrompt, reportFailure, setModels, setSelected],
  );

  const onThumbnailUpdate = useCallback(
    (id: string, path: string) => {
      setModels((list) => withThumbnail(list, id, path));
      setSelected((s) => (s !== null && s.id === id ? { ...s, thumbnail_path: path } : s));
    },
    [setModels, setSelected],
  );

  return { viewerAvailable, onOpen, onOpenInViewer, onDelete, onThumbnailUpdate };
}
