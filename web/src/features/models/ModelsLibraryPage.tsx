// The start page: the library's 3D models or laser files, narrowed by the
// filter column and the search field, gathered by project, as cards or rows.
// A solo model is selected by a click and shown in the detail panel; a
// project's entry leads to its page. All state is dropped when the page is
// left, so each visit starts afresh.

import { Suspense, lazy, startTransition, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { LayoutGrid, List, Search, Upload, X } from 'lucide-react';
import type { Model, Project } from '@/lib/native/types';
import { deleteProject, getModels, getProjects } from '@/lib/native/commands';
import { useModelActions } from '@/hooks/useModelActions';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { joinClasses } from '@/lib/format/joinClasses';
import { failureText } from '@/lib/format/failureText';
import { Button } from '@/components/Button';
import { EmptyState } from '@/components/EmptyState';
import { ModelCard } from '@/components/model-card/ModelCard';
import { ThumbnailQueue } from '@/components/thumbnails/ThumbnailQueue';
import { RenameProjectDialog } from '@/components/project-actions/RenameProjectDialog';
import { deleteProjectPrompt } from '@/components/project-actions/deleteProjectPrompt';
import { FilterSidebar } from './FilterSidebar';
import { ModelListRow } from './ModelListRow';
import { VirtualGroups } from './VirtualGroups';
import { groupByProject, type ModelGroup } from './groupByProject';
import { countLine } from './countLine';
import type { LibraryFilter } from './filterActions';
import {
  cardOffersViewer,
  cardRecord,
  deletePrompt,
  panelOffersViewer,
  projectOfCard,
  type CardProject,
} from './entryRecords';
// The dialogs and the detail panel load on first use, keeping the first
// screen's script small.
const EditModelDialog = lazy(() =>
  import('@/components/edit-model/EditModelDialog').then((m) => ({ default: m.EditModelDialog })),
);
const ModelDetailPanel = lazy(() =>
  import('@/components/model-detail/ModelDetailPanel').then((m) => ({ default: m.ModelDetailPanel })),
);
const ImportWizard = lazy(() =>
  import('@/components/import-wizard/ImportWizard').then((m) => ({ default: m.ImportWizard })),
);

import { modelsOfType, sortNewestFirst, thumbnailCandidates, withSaved, type ModelType } from './libraryModels';

const typeButtons: { type: ModelType; icon: string; label: string }[] = [
  { type: '3d', icon: '⬡', label: '3D Models' },
  { type: 'laser', icon: '✂', label: 'Laser & Cut Models' },
];

export function ModelsLibraryPage() {
  const navigate = useNavigate();
  const [modelType, setModelType] = useState<ModelType>('3d');
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<LibraryFilter>({});
  const [view, setView] = useState<'grid' | 'list'>('grid');
  const [models, setModels] = useState<Model[]>([]);
  const [projectNames, setProjectNames] = useState<ReadonlyMap<string, string>>(new Map());
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [selected, setSelected] = useState<Model | null>(null);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [editing, setEditing] = useState<Model | null>(null);
  const [renaming, setRenaming] = useState<CardProject | null>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const reportFailure = useReportFailure();
  const { viewerAvailable, onOpen, onOpenInViewer, onDelete, onThumbnailUpdate } = useModelActions({
    setModels,
    setSelected,
    deletePrompt,
  });

  // Only the latest load may fill the page: an earlier search that answers
  // late would otherwise replace the list of the one typed after it.
  const latestLoad = useRef(0);
  const load = useCallback(async (type: ModelType, text: string, current: LibraryFilter) => {
    const mine = ++latestLoad.current;
    setLoading(true);
    try {
      const [answered, projects] = await Promise.all([
        getModels({
          extension: current.extension ?? null,
          maker_category: current.maker_category ?? null,
          search: text === '' ? null : text,
        }),
        getProjects(),
      ]);
      if (mine !== latestLoad.current) return;
      // Drawing a long list may take longer than a frame: as a transition
      // it gives way to typing in the search field.
      startTransition(() => {
        setModels(modelsOfType(answered, type));
        setProjectNames(new Map(projects.map((p) => [p.id, p.name])));
        setLoadError(null);
        setLoading(false);
      });
    } catch (error) {
      console.error(error);
      if (mine !== latestLoad.current) return;
      // The list kept from before would answer a different search: show why instead.
      setLoadError(failureText(error));
      setLoading(false);
    }
  }, []);

  // A new filter object (also a click on the current category) loads again.
  useEffect(() => {
    void load(modelType, search, filter);
  }, [load, modelType, search, filter]);

  const groups = useMemo(() => groupByProject(sortNewestFirst(models)), [models]);
  const candidates = useMemo(() => thumbnailCandidates(models), [models]);

  const onEdit = useCallback((record: Model) => setEditing(record), []);
  const onCloseEdit = useCallback(() => setEditing(null), []);
  const onSaved = useCallback((saved: Model) => {
    setModels((list) => withSaved(list, saved));
    setSelected((s) => (s && s.id === saved.id ? { ...saved, project_id: s.project_id } : s));
  }, []);

  // A project's card in the grid acts on its project: "Edit" renames the
  // project, "Delete" deletes it with its models. The lists are loaded again
  // after a delete, since a model linked to another project too stays.
  const onDeleteProject = useCallback(
    async (project: CardProject) => {
      if (!window.confirm(deleteProjectPrompt(project.name))) return;
      try {
        await deleteProject(project.id);
      } catch (error) {
        reportFailure(`Couldn't delete "${project.name}"`, error);
        return;
      }
      setSelected((s) => (s && s.project_id === project.id ? null : s));
      await load(modelType, search, filter);
    },
    [load, modelType, search, filter, reportFailure],
  );
  const onCardEdit = useCallback((record: Model) => {
    const project = projectOfCard(record);
    if (project) setRenaming(project);
    else setEditing(record);
  }, []);
  const onCardDelete = useCallback(
    (record: Model) => {
      const project = projectOfCard(record);
      if (project) void onDeleteProject(project);
      else void onDelete(record);
    },
    [onDelete, onDeleteProject],
  );
  const onCloseRename = useCallback(() => setRenaming(null), []);
  const onProjectRenamed = useCallback((project: Project) => {
    setProjectNames((names) => new Map(names).set(project.id, project.name));
    setRenaming(null);
  }, []);

  // Called with the group's model (a project's card: with the project's
  // name); every model of a group has the group's project id.
  const onEntryClick = useCallback(
    (record: Model) => {
      if (record.project_id !== null) {
        navigate(`/projects/${record.project_id}`);
        return;
      }
      setSelected((s) => (s && s.id === record.id ? null : record));
    },
    [navigate],
  );

  // One record per group, kept while the groups and names stay, so that the
  // cards already shown are not drawn again while the grid scrolls.
  const records = useMemo(
    () => new Map(groups.map((group) => [group, cardRecord(group, projectNames)])),
    [groups, projectNames],
  );

  const renderEntry = (group: ModelGroup) => {
    const isSelected = selected !== null && selected.id === group.model.id;
    if (view === 'list') {
      return (
        <ModelListRow
          model={group.model}
          count={group.count}
          selected={isSelected}
          onClick={onEntryClick}
          onDelete={onDelete}
          onEdit={onEdit}
        />
      );
    }
    const record = records.get(group) ?? cardRecord(group, projectNames);
    return (
      <ModelCard
        model={record}
        fileCount={group.count}
        selected={isSelected}
        onClick={onEntryClick}
        onDelete={onCardDelete}
        onEdit={onCardEdit}
        onOpen={onOpen}
        onOpenInViewer={cardOffersViewer(group, record, viewerAvailable) ? onOpenInViewer : undefined}
      />
    );
  };

  const onImported = useCallback(async () => {
    await load(modelType, search, filter);
    setWizardOpen(false);
  }, [load, modelType, search, filter]);

  return (
    <div className="flex min-h-0 flex-1 overflow-hidden bg-surface">
      <aside
        className={joinClasses(
          'w-60 shrink-0 overflow-y-auto border-r border-line p-4',
          // In a narrow window the detail panel takes the filter column's room.
          selected !== null && 'max-[1160px]:hidden',
        )}
      >
        <FilterSidebar filter={filter} onChange={setFilter} modelType={modelType} />
      </aside>

      <div className="@container flex min-w-0 flex-1 flex-col">
        <div
          data-testid="library-toolbar"
          className="flex items-center gap-2 border-b border-line px-4 py-3 @3xl:gap-3 @3xl:px-6"
        >
          <div className="flex shrink-0 rounded-xl bg-elevated p-1">
            {typeButtons.map(({ type, icon, label }) => (
              <button
                key={type}
                type="button"
                aria-label={label}
                title={label}
                aria-pressed={modelType === type}
                onClick={() => setModelType(type)}
                className={joinClasses(
                  'flex items-center gap-1.5 rounded-lg px-3 py-1.5 text-sm font-medium',
                  modelType === type ? 'bg-accent text-on-accent shadow-sm' : 'text-ink-dim',
                )}
              >
                <span>{icon}</span>
                {/* Icons only while the toolbar is narrow. */}
                <span className="hidden @3xl:inline">{label}</span>
              </button>
            ))}
          </div>

          <div className="relative min-w-48 max-w-sm flex-1">
            <Search size={15} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-ink-dim" />
            <input
              type="text"
              data-testid="library-search"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              placeholder="Search models…"
              className="w-full rounded-xl border border-line-strong bg-card py-2 pr-8 pl-9 text-sm text-ink outline-none focus:border-accent"
            />
            {search !== '' && (
              <button
                type="button"
                aria-label="Clear search"
                onClick={() => setSearch('')}
                className="absolute top-1/2 right-2 -translate-y-1/2 text-ink-dim"
              >
                <X size={14} />
              </button>
            )}
          </div>

          <div className="ml-auto flex shrink-0 items-center gap-1">
            {(
              [
                ['grid', LayoutGrid, 'Grid view'],
                ['list', List, 'List view'],
              ] as const
            ).map(([mode, Icon, label]) => (
              <button
                key={mode}
                type="button"
                aria-label={label}
                aria-pressed={view === mode}
                onClick={() => setView(mode)}
                className={joinClasses(
                  'rounded-lg p-2',
                  view === mode ? 'bg-accent/10 text-accent' : 'text-ink-dim hover:bg-elevated',
                )}
              >
                <Icon size={16} />
              </button>
            ))}
          </div>
          <UploadButton label="Upload" onClick={() => setWizardOpen(true)} />
        </div>

        <div ref={scrollRef} data-testid="library-content" className="relative min-h-0 flex-1 overflow-y-auto p-6">
          <p data-testid="library-count" className="mb-4 text-xs text-ink-dim">
            {countLine(groups.length, models.length)}
          </p>
          {loading ? (
            <div data-testid="library-loading" className="grid grid-cols-2 gap-4 sm:grid-cols-3 lg:grid-cols-4">
              {Array.from({ length: 8 }, (_, i) => (
                <div key={i} className="aspect-[4/3] animate-pulse rounded-xl bg-card" />
              ))}
            </div>
          ) : loadError !== null ? (
            <div
              role="alert"
              data-testid="library-load-error"
              className="flex h-64 flex-col items-center justify-center gap-2 text-center"
            >
              <div className="flex h-16 w-16 items-center justify-center rounded-2xl bg-card text-3xl">⚠️</div>
              <p className="text-sm font-medium text-ink">Couldn't load the library</p>
              <p className="max-w-md text-xs break-words text-ink-dim">{loadError}</p>
            </div>
          ) : groups.length === 0 ? (
            <div data-testid="library-empty">
              <EmptyState
                emoji="🧊"
                title="No models found"
                description="Upload your first 3D or laser file."
                action={<UploadButton label="Upload Model" onClick={() => setWizardOpen(true)} />}
              />
            </div>
          ) : (
            <VirtualGroups groups={groups} view={view} scrollRef={scrollRef} renderEntry={renderEntry} />
          )}
        </div>
      </div>

      {selected && (
        <Suspense fallback={null}>
          <div className="relative z-(--layer-panel) flex shrink-0">
            <ModelDetailPanel
              model={selected}
              onClose={() => setSelected(null)}
              onDelete={onDelete}
              onEdit={onEdit}
              onOpen={onOpen}
              onOpenInViewer={panelOffersViewer(selected, viewerAvailable) ? onOpenInViewer : undefined}
              onThumbnailUpdate={onThumbnailUpdate}
            />
          </div>
        </Suspense>
      )}

      <ThumbnailQueue models={candidates} onGenerated={onThumbnailUpdate} />
      <Suspense fallback={null}>
        {wizardOpen && <ImportWizard open onClose={() => setWizardOpen(false)} onImported={onImported} />}
        {editing && <EditModelDialog model={editing} onClose={onCloseEdit} onSaved={onSaved} />}
      </Suspense>
      <RenameProjectDialog project={renaming} onClose={onCloseRename} onRenamed={onProjectRenamed} />
    </div>
  );
}

function UploadButton({ label, onClick }: { label: string; onClick: () => void }) {
  // The library's own call to action: the accent green, not the terracotta primary.
  return (
    <Button
      onClick={onClick}
      className="shrink-0 gap-1.5! rounded-xl! bg-accent! font-semibold! text-on-accent! hover:bg-accent-hover!"
    >
      <Upload size={15} />
      {label}
    </Button>
  );
}
