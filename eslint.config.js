// Lint for the pages, the tests, the tools and the benchmarks: the rules that catch mistakes
// (ESLint's and typescript-eslint's recommended sets) and the rules of hooks. Layout belongs to
// Prettier, so nothing here is about spacing or style.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import { defineConfig, globalIgnores } from 'eslint/config';
import tseslint from 'typescript-eslint';

// The pages' layers, lowest first: each may import only the folders listed beside it (and
// itself, and anything outside web/ such as the test support). A file's relative import leaves
// its layer by climbing to web/; the climb's length depends on how deep the file sits, so each
// depth gets its own pattern. Tests are left out: a harness drives its layer the way a page
// does (the store feeding the renderer, a camera opened through the wiring), and nothing imports
// a test, so it cannot close a circle.
const LAYERS = {
  model: [],
  bridge: [],
  visual: ['model', 'bridge'],
  shared: ['model', 'bridge'],
  wiring: ['shared', 'visual', 'model', 'bridge'],
  desk: ['wiring', 'shared', 'visual', 'model', 'bridge'],
  projection: ['wiring', 'shared', 'visual', 'model', 'bridge'],
  remote: ['wiring', 'shared', 'visual', 'model', 'bridge'],
};
const MAX_DEPTH = 5;

function layerRules(layer, allowed) {
  const below = allowed.length ? `${allowed.join('|')})/|\\.\\./` : '\\.\\./';
  const blocks = [];
  for (let depth = 0; depth <= MAX_DEPTH; depth++) {
    const up = depth + 1;
    blocks.push({
      files: [`web/${layer}/${'*/'.repeat(depth)}*.{ts,tsx}`],
      ignores: ['web/**/tests/**'],
      rules: {
        'no-restricted-imports': [
          'error',
          {
            patterns: [
              {
                regex: `^(\\.\\./){${up}}(?!${allowed.length ? '(' : ''}${below})`,
                message: `web/${layer}/ may import only ${allowed.length ? allowed.join(', ') : 'nothing of the pages outside itself'}.`,
              },
            ],
          },
        ],
      },
    });
  }
  return blocks;
}

export default defineConfig([
  globalIgnores(['dist/', 'build*/', 'node_modules/', 'web/public/']),
  {
    files: ['**/*.{ts,tsx,js,mjs}'],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      // The classic rules of hooks. The React Compiler's rules in the plugin's preset are left
      // out: the pages are not built with the compiler, and they flag deliberate patterns (the
      // latest-value ref, a state reset inside an effect) rather than faults.
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // Protocol documents, DevTools replies and test harnesses on window are untyped JSON.
      '@typescript-eslint/no-explicit-any': 'off',
      // A leading underscore marks a value left unused on purpose (a rest split, a callback slot).
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', destructuredArrayIgnorePattern: '^_' },
      ],
    },
  },
  ...Object.entries(LAYERS).flatMap(([layer, allowed]) => layerRules(layer, allowed)),
  {
    // Node scripts in plain JavaScript.
    files: ['**/*.mjs'],
    languageOptions: {
      globals: { process: 'readonly', console: 'readonly', setTimeout: 'readonly', fetch: 'readonly', URL: 'readonly' },
    },
  },
  {
    // The bridge script the window shell injects into its pages.
    files: ['shell/qt/ponte.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        window: 'readonly',
        document: 'readonly',
        console: 'readonly',
        qt: 'readonly',
        QWebChannel: 'readonly',
      },
    },
  },
]);
