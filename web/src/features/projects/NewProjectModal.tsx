// The dialog that creates a project from a name. A blank name is refused
// here; a failing command's error text is shown under the field unchanged
// and the dialog stays open with the name.

import { useEffect, useRef, useState } from 'react';
import type { Project } from '@/lib/native/types';
import { createProject } from '@/lib/native/commands';
import { Button } from '@/components/Button';
import { Input } from '@/components/Input';
import { Modal } from '@/components/Modal';
import { failureText } from '@/lib/format/failureText';

export interface NewProjectModalProps {
  open: boolean;
  onClose: () => void;
  onCreated: (project: Project) => void;
}

export function NewProjectModal({ open, onClose, onCreated }: NewProjectModalProps) {
  const [name, setName] = useState('');
  const [error, setError] = useState('');
  const [creating, setCreating] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (open) inputRef.current?.focus();
  }, [open]);

  const close = () => {
    setName('');
    setError('');
    onClose();
  };

  const create = async () => {
    // Enter while a request is outstanding would send the same name twice.
    if (creating) return;
    const trimmed = name.trim();
    if (trimmed === '') {
      setError('Project name is required');
      return;
    }
    setCreating(true);
    setError('');
    try {
      const project = await createProject(trimmed);
      onCreated(project);
      setName('');
      onClose();
    } catch (e) {
      setError(failureText(e));
    } finally {
      setCreating(false);
    }
  };

  return (
    <Modal
      open={open}
      onClose={close}
      title="New Project"
      footer={
        <>
          <Button variant="ghost" onClick={close}>
            Cancel
          </Button>
          <Button variant="primary" loading={creating} onClick={() => void create()}>
            Create
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-3">
        <Input
          ref={inputRef}
          label="Project name"
          placeholder="My laser project…"
          value={name}
          error={error === '' ? undefined : error}
          onChange={(e) => {
            setName(e.target.value);
            setError('');
          }}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void create();
          }}
        />
      </div>
    </Modal>
  );
}
