// One project in the projects list: its folder tile, name, model count and
// creation date, and a menu (shown on hover) with the actions that were
// given. A click outside the menu opens the project's page.

import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Pen, Trash2 } from 'lucide-react';
import type { Project } from '@/lib/native/types';
import { formatDate } from '@/lib/format/dates';
import { joinClasses } from '@/lib/format/joinClasses';
import { CardMenu, type CardMenuEntry } from '@/components/card-menu/CardMenu';
import { modelCountText } from './projectList';

export interface ProjectCardProps {
  project: Project;
  onDelete?: (project: Project) => void;
  onEdit?: (project: Project) => void;
}

export function ProjectCard({ project, onDelete, onEdit }: ProjectCardProps) {
  const navigate = useNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const entries: CardMenuEntry[] = [];
  if (onEdit) entries.push({ label: 'Rename', icon: Pen, onSelect: () => onEdit(project) });
  if (onDelete) entries.push({ label: 'Delete', icon: Trash2, onSelect: () => onDelete(project), danger: true });

  return (
    <div
      data-testid="project-card"
      data-project-id={project.id}
      onClick={() => navigate(`/projects/${project.id}`)}
      className={joinClasses(
        'group relative cursor-pointer rounded-panel border border-panel-line bg-panel p-4 shadow-card card-hover',
        // Over the next row's cards while its menu is open.
        menuOpen && 'z-(--layer-raised)',
      )}
    >
      <div className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 items-center gap-3">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl bg-sage-100 text-xl">📁</div>
          <div className="min-w-0">
            <p data-testid="project-name" className="truncate font-display font-semibold text-heading">
              {project.name}
            </p>
            <p data-testid="project-meta" className="text-xs text-caption">
              {modelCountText(project.model_count)} · {formatDate(project.created_at)}
            </p>
          </div>
        </div>
        <CardMenu
          look="panel"
          label="Project actions"
          buttonTestId="project-menu-button"
          entries={entries}
          open={menuOpen}
          onOpenChange={setMenuOpen}
          className="relative shrink-0"
        />
      </div>
    </div>
  );
}
