import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

const out = process.env.TAMOLU_FRONTEND_OUT || 'build';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    // The program serves the build from memory; every path without a file of
    // its own gets index.html, which works at any depth.
    // TAMOLU_FRONTEND_OUT: another folder, for a second build made for the
    // tests.
    adapter: adapter({ pages: out, assets: out, fallback: 'index.html', strict: false }),
    output: { bundleStrategy: 'split' },
  },
};

export default config;
