// Entry module: the typefaces, the style sheet, and App mounted into #root.
// The shell's reload marker comes off the address before the router reads it.

import { createRoot } from 'react-dom/client';
import './styles/fonts.css';
import './styles/index.css';
import { App } from './app/App';
import { takeReloadedMarker } from './app/reloadedMarker';

const reloadedAfterFailure = takeReloadedMarker(window.location, window.history);
createRoot(document.getElementById('root')!).render(<App reloadedAfterFailure={reloadedAfterFailure} />);
