// The routes of the page, all inside the frame. "/" is replaced by "/models";
// a path that matches no route shows the frame with an empty page area.

import { Navigate, Route, Routes } from 'react-router';
import { AppLayout } from './AppLayout';
import { ModelsLibraryPage } from '@/features/models/ModelsLibraryPage';
import { ProjectsPage } from '@/features/projects/ProjectsPage';
import { ProjectPage } from '@/features/projects/ProjectPage';
import { SettingsPage } from '@/features/settings/SettingsPage';
import { AboutPage } from '@/features/about/AboutPage';

export interface AppRoutesProps {
  theme: string;
  onThemeToggle: () => void;
}

export function AppRoutes({ theme, onThemeToggle }: AppRoutesProps) {
  return (
    <Routes>
      <Route element={<AppLayout />}>
        <Route index element={<Navigate to="/models" replace />} />
        <Route path="models" element={<ModelsLibraryPage />} />
        <Route path="projects" element={<ProjectsPage />} />
        <Route path="projects/:id" element={<ProjectPage />} />
        <Route
          path="settings"
          element={<SettingsPage theme={theme} onThemeToggle={onThemeToggle} />}
        />
        <Route path="about" element={<AboutPage />} />
        <Route path="*" element={null} />
      </Route>
    </Routes>
  );
}
