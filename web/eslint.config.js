// Lints the page's sources for the rules of hooks, for colours written by
// value or taken from Tailwind's palette, and for imports against the page's
// layers. TypeScript 7 has no parser API for typescript-eslint, so Babel
// strips the types; `tsc` does the type checking.
import { readdirSync } from 'node:fs';
import babelParser from '@babel/eslint-parser';
import reactHooks from 'eslint-plugin-react-hooks';

// Colours come from the theme's role tokens in src/styles/index.css, so a
// class may name a colour neither by value (bg-[#1a1a1a]) nor from Tailwind's
// palette (text-red-500, bg-black/50, dark:border-gray-700, hover:text-white).
// A palette class starts the text or follows a space, a variant's ":" or a
// leading "!".
const hexColourClass = '\\[#[0-9a-fA-F]{3,8}\\]';
const hexColourMessage = 'Use a colour token of the theme (src/styles/index.css), not a [#hex] class.';
const paletteUtility =
  '(text|bg|border|ring|from|to|via|fill|stroke|outline|divide|placeholder|shadow|accent|caret|decoration)';
const paletteFamily =
  '(slate|gray|zinc|neutral|stone|red|orange|amber|yellow|lime|green|emerald|teal|cyan|sky|blue|indigo|violet|purple|fuchsia|pink|rose)';
const paletteClass = `(^|[\\s:!])${paletteUtility}-(${paletteFamily}-\\d+|(black|white)(?![\\w-]))`;
const paletteMessage = 'Use a colour token of the theme (src/styles/index.css), not a Tailwind palette colour.';

// Imports flow one way: the shared layers (lib, components, hooks, testing)
// -> features -> app. lib imports no components; a feature imports no other
// feature (what two pages share lives in components, hooks or lib); only
// lib/native reaches the bridge. Each source file falls under exactly one
// block below, since a later block's options would replace an earlier one's.
// Dynamic import() and vi.mock() are not checked.
const layerPaths = (layers, why) => ({
  regex: `^(@/|(\\.\\./)+)(${layers})(/|$)`,
  caseSensitive: true,
  message: why,
});
const intoPages = layerPaths('features|app', 'Shared code imports no feature and not the app frame.');
const intoComponents = layerPaths('components', 'lib imports no component: move the shared piece into lib.');
const intoBridge = {
  regex: '(^|/)native/bridge$',
  caseSensitive: true,
  message: 'Only lib/native reaches the bridge: call a function of lib/native (commands, shell, readFile).',
};
const intoAnotherFeature = (feature) => ({
  regex: `^(@/features/(?!${feature}/)|\\.\\./)`,
  caseSensitive: true,
  message: `A feature imports no other feature: move what they share into components, hooks or lib (and reach the rest of ${feature} through @/features/${feature}/).`,
});
const intoApp = layerPaths('app', 'A feature does not import the app frame.');
const restrictImports = (files, patterns, ignores = []) => ({
  files,
  ignores,
  rules: { 'no-restricted-imports': ['error', { patterns }] },
});
const features = readdirSync(new URL('./src/features', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const layerRules = [
  restrictImports(['src/lib/native/**/*.{ts,tsx}'], [intoPages, intoComponents]),
  restrictImports(['src/lib/**/*.{ts,tsx}'], [intoPages, intoComponents, intoBridge], ['src/lib/native/**']),
  restrictImports(['src/components/**/*.{ts,tsx}', 'src/hooks/**/*.{ts,tsx}'], [intoPages, intoBridge]),
  // The fake bridge names the bridge's types, and nothing more of it.
  restrictImports(['src/testing/**/*.{ts,tsx}'], [intoPages, { ...intoBridge, allowTypeImports: true }]),
  ...features.map((feature) =>
    restrictImports([`src/features/${feature}/**/*.{ts,tsx}`], [intoAnotherFeature(feature), intoApp, intoBridge]),
  ),
  restrictImports(['src/app/**/*.{ts,tsx}', 'src/main.tsx'], [intoBridge]),
];

export default [
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: {
      parser: babelParser,
      parserOptions: {
        requireConfigFile: false,
        babelOptions: {
          babelrc: false,
          configFile: false,
          presets: [
            ['@babel/preset-typescript', { isTSX: true, allExtensions: true }],
            ['@babel/preset-react', { runtime: 'automatic' }],
          ],
        },
      },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'no-restricted-syntax': [
        'error',
        { selector: `Literal[value=/${hexColourClass}/]`, message: hexColourMessage },
        { selector: `TemplateElement[value.raw=/${hexColourClass}/]`, message: hexColourMessage },
        { selector: `Literal[value=/${paletteClass}/]`, message: paletteMessage },
        { selector: `TemplateElement[value.raw=/${paletteClass}/]`, message: paletteMessage },
      ],
    },
  },
  ...layerRules,
];
