// The "Rename Project" dialog, opened by the projects list and by a
// project's card in the library. Open while `project` is set; the field
// starts with its name and is focused. "Save" or Enter sends the trimmed
// name through updateProject (nothing when it is blank) and hands the
// answered project to `onRenamed`; a failure is reported with a notice and
// the dialog stays open with the text. Every way of closing calls `onClose`.

import { useEffect, useRef, useState } from 'react';
import type { Project } from '@/lib/native/types';
import { updateProject } from '@/lib/native/commands';
import { Button } from '@/components/Button';
import { Input } from '@/components/Input';
import { Modal } from '@/components/Modal';
import { useReportFailure } from '@/components/failure-notice/failureReport';

export interface RenameProjectDialogProps {
  /** The project to rename; none keeps the dialog closed. */
  project: Pick<Project, 'id' | 'name'> | null;
  onClose: () => void;
  onRenamed: (renamed: Project) => void;
}

export function RenameProjectDialog({ project, onClose, onRenamed }: RenameProjectDialogProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  const [text, setText] = useState(project?.name ?? '');
  const [saving, setSaving] = useState(false);
  const reportFailure = useReportFailure();
  const open = project !== null;
  // A new target starts from its own name.
  const [shownFor, setShownFor] = useState(project?.id);
  if (shownFor !== project?.id) {
    setShownFor(project?.id);
    setText(project?.name ?? '');
  }

  useEffect(() => {
    if (open) inputRef.current?.focus();
  }, [open]);

  const save = async () => {
    const trimmed = text.trim();
    if (project === null || trimmed === '' || saving) return;
    setSaving(true);
    try {
      onRenamed(await updateProject(project.id, trimmed));
    } catch (error) {
      reportFailure(`Couldn't rename "${project.name}"`, error);
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal
      open={open}
      onClose={onClose}
      title="Rename Project"
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" loading={saving} onClick={() => void save()}>
            Save
          </Button>
        </>
      }
    >
      <Input
        ref={inputRef}
        label="Project name"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') void save();
        }}
      />
    </Modal>
  );
}
