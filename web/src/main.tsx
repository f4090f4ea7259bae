// Entry module: the typefaces, the style sheet, and App mounted into #root.

import { createRoot } from 'react-dom/client';
import './styles/fonts.css';
import './styles/index.css';
import { App } from './app/App';

createRoot(document.getElementById('root')!).render(<App />);
