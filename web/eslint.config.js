// Lints the page's sources for the rules of hooks and for colours written by
// value. TypeScript 7 has no parser API for typescript-eslint, so Babel strips
// the types; `tsc` does the type checking.
import babelParser from '@babel/eslint-parser';
import reactHooks from 'eslint-plugin-react-hooks';

// A Tailwind class with a colour by value, such as bg-[#1a1a1a]: colours come
// from the theme's tokens in src/styles/index.css.
const hexColourClass = '\\[#[0-9a-fA-F]{3,8}\\]';
const hexColourMessage = 'Use a colour token of the theme (src/styles/index.css), not a [#hex] class.';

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
      ],
    },
  },
];
