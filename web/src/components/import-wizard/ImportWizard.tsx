// The two-step dialog that brings files into the vault: step 1 collects
// files (drops anywhere on the window, or the open panel) and their display
// names; step 2 a cover, a name, a maker category and tags. "Publish" runs
// the commands in a fixed order (see publishImport). A full-window overlay of
// its own: neither the backdrop nor Escape closes it.

import { useEffect, useRef, useState } from 'react';
import { ChevronRight, X } from 'lucide-react';
import type { Model, Tag } from '@/lib/native/types';
import {
  addTagToModel,
  createProject,
  createTag,
  extractZipToProject,
  importCoverImage,
  importFileToProject,
} from '@/lib/native/commands';
import { onDragDropEvent, openDialog } from '@/lib/native/shell';
import { joinClasses } from '@/lib/format/joinClasses';
import { Button } from '@/components/Button';
import {
  coverPanelFilters,
  filePanelFilters,
  pendingFromDrop,
  pendingFromPanel,
  type PendingFile,
} from './pendingFiles';
import { commitTagText } from '@/components/tag-box/tagChips';
import { maxTags } from './wizardFields';
import { failureText } from '@/lib/format/failureText';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { PublishFailure, publishImport, type PublishCommands } from './publishImport';
import { UploadStep } from './UploadStep';
import { InfoStep } from './InfoStep';

export interface ImportWizardProps {
  open: boolean;
  onClose: () => void;
  onImported: (models: Model[]) => void;
  /** The project the wizard is bound to; without it each publish makes one. */
  projectId?: string;
}

const commands: PublishCommands = {
  createProject,
  importFileToProject,
  extractZipToProject,
  importCoverImage,
  createTag,
  addTagToModel,
};

export function ImportWizard({ open, onClose, onImported, projectId }: ImportWizardProps) {
  const [step, setStep] = useState<1 | 2>(1);
  const [files, setFiles] = useState<PendingFile[]>([]);
  const [coverPath, setCoverPath] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [makerCategory, setMakerCategory] = useState('other');
  const [tagText, setTagText] = useState('');
  const [tags, setTags] = useState<readonly Tag[]>([]);
  const [publishing, setPublishing] = useState(false);
  const [error, setError] = useState<PublishError | null>(null);
  const [dropHighlight, setDropHighlight] = useState(false);
  const running = useRef(false);
  const reportFailure = useReportFailure();

  // Drops anywhere on the window join the list while the wizard is open.
  useEffect(() => {
    if (!open) return;
    let unlisten: (() => void) | null = null;
    let live = true;
    onDragDropEvent((event) => {
      if (event.type === 'over') {
        setDropHighlight(true);
      } else if (event.type === 'drop') {
        setDropHighlight(false);
        const taken = pendingFromDrop(event.paths);
        if (taken.length > 0) setFiles((list) => [...list, ...taken]);
      } else {
        setDropHighlight(false);
      }
    }).then(
      (stop) => {
        if (live) unlisten = stop;
        else stop();
      },
      (failure: unknown) => console.error(failure),
    );
    return () => {
      live = false;
      unlisten?.();
      setDropHighlight(false);
    };
  }, [open]);

  if (!open) return null;

  const reset = () => {
    setStep(1);
    setFiles([]);
    setCoverPath(null);
    setName('');
    setMakerCategory('other');
    setTagText('');
    setTags([]);
    setError(null);
  };

  const close = () => {
    if (running.current) return;
    reset();
    onClose();
  };

  const browse = async () => {
    try {
      const answer = await openDialog({ multiple: true, filters: filePanelFilters });
      const added = pendingFromPanel(answer);
      if (added.length > 0) setFiles((list) => [...list, ...added]);
    } catch (failure) {
      reportFailure("Couldn't open the file picker", failure);
    }
  };

  const pickCover = async () => {
    try {
      const answer = await openDialog({ multiple: false, filters: coverPanelFilters });
      if (typeof answer === 'string') setCoverPath(answer);
    } catch (failure) {
      reportFailure("Couldn't open the file picker", failure);
    }
  };

  const publish = async () => {
    if (running.current || files.length === 0) return;
    running.current = true;
    setPublishing(true);
    setError(null);
    // Text still in the tag field counts, also when the press on "Publish"
    // did not take the focus from it.
    const { chips: finalTags } = commitTagText(tags, tagText, { maxChips: maxTags });
    if (finalTags !== tags) setTags(finalTags);
    setTagText('');
    try {
      const models = await publishImport(commands, {
        files,
        projectId,
        nameText: name,
        makerCategory,
        coverPath,
        tags: finalTags.map((t) => t.name),
      });
      onImported(models);
      reset();
      onClose();
    } catch (failure) {
      setError(publishError(failure));
    } finally {
      running.current = false;
      setPublishing(false);
    }
  };

  return (
    <div className="fixed inset-0 z-(--layer-overlay) flex items-center justify-center">
      <div data-testid="wizard-backdrop" className="absolute inset-0 bg-overlay/70 backdrop-blur-sm" />
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Import"
        data-testid="import-wizard"
        className="relative mx-4 flex max-h-[90vh] w-full max-w-[42rem] flex-col rounded-panel border border-line bg-card shadow-xl"
      >
        <header className="flex items-center gap-3 border-b border-line-strong px-5 py-4">
          <StepMarker
            number={1}
            label="Upload"
            current={step === 1}
            onClick={step === 2 ? () => setStep(1) : undefined}
          />
          <span className="flex items-center text-ink-faint">
            <span className="h-px w-6 bg-line-strong" />
            <ChevronRight size={14} />
          </span>
          <StepMarker number={2} label="Model Information" current={step === 2} />
          <button
            type="button"
            aria-label="Close"
            onClick={close}
            disabled={publishing}
            className="ml-auto rounded-lg p-1 text-ink-dim hover:text-ink disabled:opacity-40"
          >
            <X size={18} />
          </button>
        </header>

        <div className="flex-1 overflow-y-auto px-5 py-5">
          {step === 1 ? (
            <UploadStep
              files={files}
              dropHighlight={dropHighlight}
              onBrowse={browse}
              onRename={(index, displayName) =>
                setFiles((list) => list.map((f, i) => (i === index ? { ...f, displayName } : f)))
              }
              onRemove={(index) => setFiles((list) => list.filter((_, i) => i !== index))}
            />
          ) : (
            <InfoStep
              coverPath={coverPath}
              onPickCover={pickCover}
              showName={projectId === undefined}
              name={name}
              onNameChange={setName}
              makerCategory={makerCategory}
              onMakerCategoryChange={setMakerCategory}
              tags={tags}
              tagText={tagText}
              onTagTextChange={setTagText}
              onTagsChange={setTags}
            />
          )}
        </div>

        {/* Outside the scrolling body, so the failure is in view whatever the step's length. */}
        {error !== null && (
          <div
            role="alert"
            data-testid="wizard-failure"
            className="mx-5 mb-4 max-h-32 shrink-0 overflow-y-auto rounded-xl border border-danger-notice-line bg-danger-notice px-3 py-2 text-sm text-danger-notice-ink"
          >
            <p data-testid="wizard-error-subject" className="font-semibold">
              {error.subject}
            </p>
            <p data-testid="wizard-error" className="whitespace-pre-wrap break-words">
              {error.text}
            </p>
          </div>
        )}

        <footer className="flex items-center justify-between border-t border-line-strong px-5 py-4">
          <Button variant="ghost" onClick={close} disabled={publishing}>
            Cancel
          </Button>
          {step === 1 ? (
            <Button onClick={() => setStep(2)} disabled={files.length === 0}>
              <span className="flex items-center gap-1">
                Next Step <ChevronRight size={16} />
              </span>
            </Button>
          ) : (
            <Button onClick={publish} disabled={publishing}>
              {publishing ? 'Publishing…' : 'Publish'}
            </Button>
          )}
        </footer>
      </div>
    </div>
  );
}

interface StepMarkerProps {
  number: number;
  label: string;
  current: boolean;
  onClick?: (() => void) | undefined;
}

// A step's number and name; a button only when it leads back.
function StepMarker({ number, label, current, onClick }: StepMarkerProps) {
  const body = (
    <>
      <span
        className={joinClasses(
          'flex h-6 w-6 items-center justify-center rounded-full text-xs font-bold',
          current ? 'bg-accent text-on-fill' : 'bg-elevated text-ink-dim',
        )}
      >
        {number}
      </span>
      <span className={joinClasses('text-sm font-medium', current ? 'text-accent' : 'text-ink-dim')}>{label}</span>
    </>
  );
  if (onClick === undefined) return <span className="flex items-center gap-2">{body}</span>;
  return (
    <button type="button" data-testid={`wizard-step-${number}`} onClick={onClick} className="flex items-center gap-2">
      {body}
    </button>
  );
}

interface PublishError {
  subject: string;
  text: string;
}

// What failed (the file, the project or the cover) over the command's text, unchanged.
function publishError(failure: unknown): PublishError {
  if (failure instanceof PublishFailure) return { subject: failure.subject, text: failureText(failure.reason) };
  return { subject: "Couldn't publish", text: failureText(failure) };
}
