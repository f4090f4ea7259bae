// Root component: holds the theme, prepares the vault once behind the splash,
// then starts the notes saver (which sends notes an earlier page left
// unsaved) and shows the frame with the routes. After a reload that followed
// a failure of the page, a notice says so over both.

import { useCallback, useEffect, useRef, useState } from 'react';
import { BrowserRouter } from 'react-router';
import { initializeVault } from '@/lib/native/commands';
import { startProjectNotes } from '@/features/projects/projectNotes';
import { applyTheme, nextTheme, readTheme } from './theme';
import { ReloadedNotice } from './ReloadedNotice';
import { Splash } from './Splash';
import { AppRoutes } from './routes';

export function App({ reloadedAfterFailure = false }: { reloadedAfterFailure?: boolean }) {
  const [ready, setReady] = useState(false);
  const [theme, setTheme] = useState(readTheme);
  const started = useRef(false);

  useEffect(() => {
    applyTheme(theme);
  }, [theme]);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    initializeVault()
      .catch((error: unknown) => console.error(error))
      .finally(() => {
        startProjectNotes();
        setReady(true);
      });
  }, []);

  const toggleTheme = useCallback(() => setTheme((t) => nextTheme(t)), []);

  // The notice keeps its place when the splash gives way, so it shows once.
  return (
    <>
      {ready ? (
        <BrowserRouter>
          <AppRoutes theme={theme} onThemeToggle={toggleTheme} />
        </BrowserRouter>
      ) : (
        <Splash />
      )}
      <ReloadedNotice show={reloadedAfterFailure} />
    </>
  );
}
