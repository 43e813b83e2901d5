import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    // The program serves the build from memory; every path without a file of
    // its own gets index.html, which works at any depth.
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false }),
    output: { bundleStrategy: 'split' },
  },
};

export default config;
