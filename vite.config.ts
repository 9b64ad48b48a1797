import { resolve } from 'node:path';
import { defineConfig } from 'vite';

const web = resolve(__dirname, 'web');

// Multi-page static site: the desk, the projection (stage) page, the phone page and 404.
// The target keeps the output runnable in the window shell's Chromium 102 and on iOS Safari 15.
export default defineConfig({
  root: web,
  base: '/',
  publicDir: resolve(web, 'public'),
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: resolve(__dirname, 'dist'),
    emptyOutDir: true,
    target: ['chrome102', 'safari15'],
    cssTarget: ['chrome102', 'safari15'],
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        app: resolve(web, 'app.html'),
        stage: resolve(web, 'stage.html'),
        remote: resolve(web, 'remote.html'),
        404: resolve(web, '404.html'),
      },
    },
  },
});
