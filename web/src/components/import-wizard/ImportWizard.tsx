// The two-step dialog that brings files into the vault.
// (Placeholder until the wizard lands.)

import type { Model } from '@/lib/native/types';

export interface ImportWizardProps {
  open: boolean;
  onClose: () => void;
  onImported: (models: Model[]) => void;
  /** The project the wizard is bound to; without it each publish makes one. */
  projectId?: string;
}

export function ImportWizard(_props: ImportWizardProps) {
  return null;
}
