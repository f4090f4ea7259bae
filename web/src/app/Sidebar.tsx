// The narrow column at the left: the logo and one icon link per page.

import { Link, useLocation } from 'react-router';
import { Box, FolderOpen, Info, Settings, type LucideIcon } from 'lucide-react';
import logo from '@/assets/logo.png';
import { joinClasses } from '@/lib/format/joinClasses';
import { isActivePath } from './navigation';

interface NavEntry {
  path: string;
  icon: LucideIcon;
  label: string;
}

const ENTRIES: NavEntry[] = [
  { path: '/models', icon: Box, label: 'Models' },
  { path: '/projects', icon: FolderOpen, label: 'Projects' },
  { path: '/settings', icon: Settings, label: 'Settings' },
  { path: '/about', icon: Info, label: 'About' },
];

export function Sidebar() {
  const { pathname } = useLocation();
  return (
    <aside className="flex flex-col h-full w-14 shrink-0 bg-surface border-r border-line">
      <div className="flex items-center justify-center py-4 border-b border-line">
        <img src={logo} alt="Kelvane" className="w-8 h-8 object-contain rounded-lg" />
      </div>
      <nav className="flex flex-col items-center py-3 gap-1">
        {ENTRIES.map(({ path, icon: Icon, label }) => {
          const active = isActivePath(pathname, path);
          return (
            <Link
              key={path}
              to={path}
              title={label}
              aria-label={label}
              aria-current={active ? 'page' : undefined}
              className={joinClasses(
                'flex items-center justify-center w-10 h-10 rounded-2xl transition-colors',
                active ? 'bg-accent/20 text-accent' : 'text-ink-dim hover:text-ink-muted hover:bg-elevated',
              )}
            >
              <Icon size={18} />
            </Link>
          );
        })}
      </nav>
    </aside>
  );
}
