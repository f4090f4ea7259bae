// The projects list at "/projects": every project as a card, filtered by
// name in memory, with creation, renaming and deletion. The list is loaded
// each time the page is entered and then kept in step with the page's own
// changes without reloading.

import { useCallback, useMemo, useState } from 'react';
import { Plus, Search } from 'lucide-react';
import type { Project } from '@/lib/native/types';
import { deleteProject, getProjects } from '@/lib/native/commands';
import { useLatestLoad } from '@/hooks/useLatestLoad';
import { Button } from '@/components/Button';
import { EmptyState } from '@/components/EmptyState';
import { failureText } from '@/lib/format/failureText';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { RenameProjectDialog } from '@/components/project-actions/RenameProjectDialog';
import { deleteProjectPrompt } from '@/components/project-actions/deleteProjectPrompt';
import { NewProjectModal } from './NewProjectModal';
import { ProjectCard } from './ProjectCard';
import { filterProjects, projectCountText, withCreated, withRenamed, withoutProject } from './projectList';

const gridClasses = 'grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3';

export function ProjectsPage() {
  const [projects, setProjects] = useState<Project[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [creating, setCreating] = useState(false);
  const [renameTarget, setRenameTarget] = useState<Project | null>(null);
  const reportFailure = useReportFailure();

  const load = useCallback(() => {
    setLoading(true);
    return getProjects();
  }, []);
  useLatestLoad(load, {
    onAnswer: setProjects,
    onFailure: (error) => {
      console.error(error);
      setLoadError(failureText(error));
    },
    onSettled: () => setLoading(false),
  });

  const shown = useMemo(() => filterProjects(projects, search), [projects, search]);

  const onCreated = useCallback((project: Project) => {
    setProjects((list) => withCreated(list, project));
    setCreating(false);
  }, []);

  const onEdit = useCallback((project: Project) => setRenameTarget(project), []);

  const onDelete = useCallback(
    async (project: Project) => {
      if (!window.confirm(deleteProjectPrompt(project.name))) return;
      try {
        await deleteProject(project.id);
        setProjects((list) => withoutProject(list, project.id));
      } catch (error) {
        reportFailure(`Couldn't delete "${project.name}"`, error);
      }
    },
    [reportFailure],
  );

  const closeRename = useCallback(() => setRenameTarget(null), []);

  const onRenamed = useCallback((renamed: Project) => {
    setProjects((list) => withRenamed(list, renamed));
    setRenameTarget(null);
  }, []);

  const newProjectButton = (
    <Button variant="primary" onClick={() => setCreating(true)}>
      <Plus size={14} />
      New Project
    </Button>
  );

  return (
    <div data-testid="projects-page" className="min-h-0 flex-1 animate-fade-in overflow-y-auto p-6">
      <div className="mb-6 flex items-center justify-between">
        <div>
          <h1 className="page-title">Projects</h1>
          <p data-testid="projects-count" className="text-sm text-caption">
            {projectCountText(projects.length)}
          </p>
        </div>
        {newProjectButton}
      </div>

      {projects.length > 0 && (
        <div className="relative mb-4 max-w-xs">
          <Search size={14} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-caption" />
          <input
            type="text"
            data-testid="projects-search"
            className="input-field pl-8 text-sm"
            placeholder="Search projects…"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </div>
      )}

      {loading ? (
        <div data-testid="projects-loading" className={gridClasses}>
          {Array.from({ length: 4 }, (_, i) => (
            <div key={i} className="h-20 animate-pulse rounded-panel border border-panel-line bg-panel" />
          ))}
        </div>
      ) : loadError !== null ? (
        <div role="alert" data-testid="projects-load-error">
          <EmptyState emoji="⚠️" title="Couldn't load the projects" description={loadError} />
        </div>
      ) : projects.length === 0 ? (
        <EmptyState
          emoji="📁"
          title="No projects yet"
          description="Create a project to organize your models."
          action={newProjectButton}
        />
      ) : shown.length === 0 ? (
        <EmptyState emoji="🔍" title="No projects found" description="Try a different search." />
      ) : (
        <div data-testid="projects-grid" className={gridClasses}>
          {shown.map((project) => (
            <ProjectCard key={project.id} project={project} onEdit={onEdit} onDelete={onDelete} />
          ))}
        </div>
      )}

      <NewProjectModal open={creating} onClose={() => setCreating(false)} onCreated={onCreated} />

      <RenameProjectDialog project={renameTarget} onClose={closeRename} onRenamed={onRenamed} />
    </div>
  );
}
