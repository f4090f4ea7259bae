// One project in the projects list: its folder tile, name, model count and
// creation date, and a menu (shown on hover) with the actions that were
// given. A click outside the menu opens the project's page.

import { useState, type MouseEvent } from 'react';
import { useNavigate } from 'react-router';
import { EllipsisVertical, Pen, Trash2 } from 'lucide-react';
import type { Project } from '@/lib/native/types';
import { formatDate } from '@/lib/format/dates';
import { joinClasses } from '@/lib/format/joinClasses';
import { useMenuPlacement } from '@/components/card-menu/useMenuPlacement';
import { modelCountText } from './projectList';

export interface ProjectCardProps {
  project: Project;
  onDelete?: (project: Project) => void;
  onEdit?: (project: Project) => void;
}

export function ProjectCard({ project, onDelete, onEdit }: ProjectCardProps) {
  const navigate = useNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const { anchorRef, menuRef, upward } = useMenuPlacement(menuOpen);
  const stop = (event: MouseEvent) => event.stopPropagation();
  const choose = (action: (p: Project) => void) => (event: MouseEvent) => {
    event.stopPropagation();
    setMenuOpen(false);
    action(project);
  };

  return (
    <div
      data-testid="project-card"
      data-project-id={project.id}
      onClick={() => navigate(`/projects/${project.id}`)}
      className={joinClasses(
        'group relative cursor-pointer rounded-panel border border-cream-200 bg-white p-4 shadow-card card-hover',
        // Over the next row's cards while its menu is open.
        menuOpen && 'z-(--layer-raised)',
      )}
    >
      <div className="flex items-start justify-between gap-2">
        <div className="flex min-w-0 items-center gap-3">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-2xl bg-sage-100 text-xl">📁</div>
          <div className="min-w-0">
            <p data-testid="project-name" className="truncate font-display font-semibold text-[#1f2937]">
              {project.name}
            </p>
            <p data-testid="project-meta" className="text-xs text-[#9ca3af]">
              {modelCountText(project.model_count)} · {formatDate(project.created_at)}
            </p>
          </div>
        </div>
        <div ref={anchorRef} className="relative shrink-0" onClick={stop}>
          <button
            type="button"
            aria-label="Project actions"
            data-testid="project-menu-button"
            onClick={() => setMenuOpen((open) => !open)}
            className="rounded-lg p-1.5 text-[#9ca3af] opacity-0 transition-opacity hover:bg-cream-100 group-hover:opacity-100 focus:opacity-100"
          >
            <EllipsisVertical size={15} />
          </button>
          {menuOpen && (
            <div
              ref={menuRef}
              role="menu"
              onMouseLeave={() => setMenuOpen(false)}
              className={joinClasses(
                'absolute right-0 min-w-[130px] animate-fade-in rounded-2xl border border-cream-200 bg-white py-1 shadow-xl',
                upward ? 'bottom-full mb-1' : 'top-8',
              )}
            >
              {onEdit && (
                <button
                  type="button"
                  role="menuitem"
                  onClick={choose(onEdit)}
                  className="flex w-full items-center gap-2 px-3 py-2 text-sm text-[#4b5563] hover:bg-cream-50"
                >
                  <Pen size={13} />
                  Rename
                </button>
              )}
              {onDelete && (
                <button
                  type="button"
                  role="menuitem"
                  onClick={choose(onDelete)}
                  className="flex w-full items-center gap-2 px-3 py-2 text-sm text-[#ef4444] hover:bg-[#fef2f2]"
                >
                  <Trash2 size={13} />
                  Delete
                </button>
              )}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
