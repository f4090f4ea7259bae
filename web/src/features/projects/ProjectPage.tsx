// One project's page at "/projects/:id": its name and file count, its notes
// saved automatically a second after the last change, and its models as
// cards with the detail panel beside them. Files are uploaded into the
// project through the import wizard. A failed load leads back to the list.

import { useCallback, useRef, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ArrowLeft, FolderOpen, Upload } from 'lucide-react';
import type { Model, Project } from '@/lib/native/types';
import {
  getProject,
  getProjectModels,
  getProjectNotes,
  openProjectFolder,
  setProjectNotes,
} from '@/lib/native/commands';
import { Button } from '@/components/Button';
import { EmptyState } from '@/components/EmptyState';
import { ModelCard } from '@/components/model-card/ModelCard';
import { ModelDetailPanel } from '@/components/model-detail/ModelDetailPanel';
import { ImportWizard } from '@/components/import-wizard/ImportWizard';
import { NotesCard } from './NotesCard';
import { NotesSaver } from './notesSaver';
import { useLatestLoad } from '@/hooks/useLatestLoad';
import { useModelActions } from '@/hooks/useModelActions';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { deleteModelPrompt, fileCountText, offersViewer, withImported } from './projectModels';

const modelDeletePrompt = (model: Model) => deleteModelPrompt(model.name);

export function ProjectPage() {
  const navigate = useNavigate();
  const params = useParams();
  const projectId = params.id ?? '';
  const [project, setProject] = useState<Project | null>(null);
  const [models, setModels] = useState<Model[]>([]);
  const [selected, setSelected] = useState<Model | null>(null);
  const [loading, setLoading] = useState(true);
  const [uploading, setUploading] = useState(false);
  const [storedNotes, setStoredNotes] = useState('');
  const [notesText, setNotesText] = useState('');
  const [saving, setSaving] = useState(false);
  const [notesOpen, setNotesOpen] = useState(false);
  const reportFailure = useReportFailure();
  const { viewerAvailable, onOpen, onOpenInViewer, onDelete, onThumbnailUpdate } = useModelActions({
    setModels,
    setSelected,
    deletePrompt: modelDeletePrompt,
  });

  // The project shown now; a save that ends after the page moved on to
  // another project does not touch this one's stored notes.
  const shownIdRef = useRef(projectId);
  shownIdRef.current = projectId;

  // One saver for the page's life. It is not stopped when the page is left:
  // a scheduled save is still sent when its second is up.
  const saverRef = useRef<NotesSaver | null>(null);
  if (saverRef.current === null) {
    saverRef.current = new NotesSaver({
      save: setProjectNotes,
      onSavingChange: setSaving,
      onSaved: (id, text) => {
        if (id === shownIdRef.current) setStoredNotes(text);
      },
      onError: (error) => console.error(error),
    });
  }

  const load = useCallback(() => {
    setLoading(true);
    return Promise.all([getProject(projectId), getProjectModels(projectId), getProjectNotes(projectId)]);
  }, [projectId]);
  useLatestLoad(load, {
    onAnswer: ([answeredProject, answeredModels, notes]) => {
      setProject(answeredProject);
      setModels(answeredModels);
      setSelected(null);
      setStoredNotes(notes);
      setNotesText(notes);
      setNotesOpen(notes !== '');
    },
    onFailure: (error) => {
      reportFailure("Couldn't open the project", error);
      navigate('/projects');
    },
    onSettled: () => setLoading(false),
  });

  const onNotesChange = useCallback(
    (text: string) => {
      setNotesText(text);
      saverRef.current?.change(projectId, text);
    },
    [projectId],
  );

  const onCardClick = useCallback((model: Model) => {
    setSelected((s) => (s !== null && s.id === model.id ? null : model));
  }, []);

  const onImported = useCallback((imported: Model[]) => {
    setModels((list) => withImported(list, imported));
    setUploading(false);
  }, []);

  const onOpenFolder = () => {
    openProjectFolder(projectId).catch((error: unknown) => reportFailure("Couldn't open the folder", error));
  };

  if (loading || project === null) {
    return (
      <div data-testid="project-loading" className="flex min-h-0 flex-1 items-center justify-center">
        <div className="h-8 w-8 animate-spin rounded-full border-2 border-terracotta-300 border-t-transparent" />
      </div>
    );
  }

  const uploadButton = (
    <Button variant="primary" onClick={() => setUploading(true)}>
      <Upload size={14} />
      Upload Files
    </Button>
  );

  return (
    <div data-testid="project-page" className="flex min-h-0 flex-1 overflow-hidden">
      <div className="min-w-0 flex-1 animate-fade-in overflow-y-auto">
        <div className="sticky top-0 z-(--layer-sticky) border-b border-panel-line bg-panel/60 px-6 py-4 backdrop-blur-[4px]">
          <div className="flex items-center gap-3">
            <button
              type="button"
              aria-label="Back to projects"
              onClick={() => navigate('/projects')}
              className="rounded-2xl p-2 text-caption hover:bg-panel-press hover:text-body"
            >
              <ArrowLeft size={18} />
            </button>
            <div className="min-w-0 flex-1">
              <h1 data-testid="project-title" className="page-title truncate">
                {project.name}
              </h1>
              <p data-testid="project-file-count" className="text-sm text-caption">
                {fileCountText(models.length)}
              </p>
            </div>
            <div className="flex items-center gap-2">
              {typeof project.folder_path === 'string' && project.folder_path !== '' && (
                <Button variant="ghost" size="sm" onClick={onOpenFolder}>
                  <FolderOpen size={14} />
                  Open Folder
                </Button>
              )}
              {uploadButton}
            </div>
          </div>
        </div>

        <div className="flex flex-col gap-5 p-6">
          <NotesCard
            text={notesText}
            storedNotes={storedNotes}
            saving={saving}
            open={notesOpen}
            onToggle={() => setNotesOpen((open) => !open)}
            onChange={onNotesChange}
          />

          {models.length === 0 ? (
            <EmptyState
              emoji="📦"
              title="No files yet"
              description="Upload 3D files, laser files, images, or ZIP archives — they'll be organized here."
              action={uploadButton}
            />
          ) : (
            <div
              data-testid="project-models"
              className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5"
            >
              {models.map((model) => (
                <ModelCard
                  key={model.id}
                  model={model}
                  selected={selected !== null && selected.id === model.id}
                  onClick={onCardClick}
                  onDelete={onDelete}
                  onOpen={onOpen}
                  onOpenInViewer={offersViewer(model, viewerAvailable) ? onOpenInViewer : undefined}
                />
              ))}
            </div>
          )}
        </div>
      </div>

      {selected !== null && (
        <div className="relative z-(--layer-panel) flex shrink-0">
          <ModelDetailPanel
            model={selected}
            onClose={() => setSelected(null)}
            onDelete={onDelete}
            onOpen={onOpen}
            onOpenInViewer={offersViewer(selected, viewerAvailable) ? onOpenInViewer : undefined}
            onThumbnailUpdate={onThumbnailUpdate}
          />
        </div>
      )}

      <ImportWizard
        open={uploading}
        onClose={() => setUploading(false)}
        projectId={project.id}
        onImported={onImported}
      />
    </div>
  );
}
