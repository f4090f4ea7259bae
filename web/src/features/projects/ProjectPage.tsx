// One project's page at "/projects/:id": its name and file count, its notes
// saved automatically a second after the last change (through the page's one
// notes saver, which also holds the text not stored yet), and its models as
// cards with the detail panel beside them. Files are uploaded into the
// project through the import wizard. A failed load leads back to the list.

import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { useNavigate, useParams } from 'react-router';
import { ArrowLeft, FolderOpen, Upload } from 'lucide-react';
import type { Model, Project } from '@/lib/native/types';
import { getProject, getProjectModels, getProjectNotes, openProjectFolder } from '@/lib/native/commands';
import { Button } from '@/components/Button';
import { EmptyState } from '@/components/EmptyState';
import { ModelCard } from '@/components/model-card/ModelCard';
import { ModelDetailPanel } from '@/components/model-detail/ModelDetailPanel';
import { ImportWizard } from '@/components/import-wizard/ImportWizard';
import { NotesCard } from './NotesCard';
import { projectNotes } from './projectNotes';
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
  const [notesText, setNotesText] = useState('');
  const [notesOpen, setNotesOpen] = useState(false);
  const reportFailure = useReportFailure();
  const { viewerAvailable, onOpen, onOpenInViewer, onDelete, onThumbnailUpdate } = useModelActions({
    setModels,
    setSelected,
    deletePrompt: modelDeletePrompt,
  });

  const notes = projectNotes();
  const notesStatus = useSyncExternalStore(notes.subscribe, () => notes.status(projectId));

  // Leaving the project (another route, or another project) sends its
  // scheduled save at once, or a failed one once more.
  useEffect(() => {
    return () => {
      void projectNotes().flush(projectId);
    };
  }, [projectId]);

  const load = useCallback(() => {
    setLoading(true);
    return Promise.all([getProject(projectId), getProjectModels(projectId), getProjectNotes(projectId)]);
  }, [projectId]);
  useLatestLoad(load, {
    onAnswer: ([answeredProject, answeredModels, storedNotes]) => {
      // Text typed here and not stored yet wins over what was read.
      const text = notes.unsaved(projectId) ?? storedNotes;
      setProject(answeredProject);
      setModels(answeredModels);
      setSelected(null);
      setNotesText(text);
      setNotesOpen(text !== '');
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
      projectNotes().change(projectId, text);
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
            status={notesStatus}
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
