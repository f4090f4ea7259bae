// Lints the page's sources for the rules of hooks and for colours written by
// value or taken from Tailwind's palette. TypeScript 7 has no parser API for
// typescript-eslint, so Babel strips the types; `tsc` does the type checking.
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
];
