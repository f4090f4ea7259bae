// Build of the interface: React with the Tailwind generator; the output goes to
// ../dist beside native/, which the native build embeds.
import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

export default defineConfig({
  resolve: { alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) } },
  plugins: [react(), tailwindcss()],
  // `npm run dev` serves the page alone, in a browser without the native
  // bridge; no build of the shell loads from this server.
  server: { port: 1420, strictPort: true },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    // The logo stays a file of its own instead of an inlined data URL.
    assetsInlineLimit: 0,
  },
});
