// The routes of the page, all inside the frame. "/" is replaced by "/models";
// a path that matches no route shows the frame with an empty page area.
//
// The start page is part of the entry script; the other pages are loaded when
// first entered, which keeps the first screen's script small.

import { lazy } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { AppLayout } from './AppLayout';
import { ModelsLibraryPage } from '@/features/models/ModelsLibraryPage';

const ProjectsPage = lazy(() => import('@/features/projects/ProjectsPage').then((m) => ({ default: m.ProjectsPage })));
const ProjectPage = lazy(() => import('@/features/projects/ProjectPage').then((m) => ({ default: m.ProjectPage })));
const SettingsPage = lazy(() => import('@/features/settings/SettingsPage').then((m) => ({ default: m.SettingsPage })));
const AboutPage = lazy(() => import('@/features/about/AboutPage').then((m) => ({ default: m.AboutPage })));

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
        <Route path="settings" element={<SettingsPage theme={theme} onThemeToggle={onThemeToggle} />} />
        <Route path="about" element={<AboutPage />} />
        <Route path="*" element={null} />
      </Route>
    </Routes>
  );
}
