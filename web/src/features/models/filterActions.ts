// The entries of the filter column and the filters its buttons hand on. The
// category labels are the sidebar's own and do not follow the maker
// category labels: under "3d", "Tools" selects "replacement".

import { laserProjectExtensions, vectorExtensions } from '@/lib/models/fileKinds';
import type { ModelType } from './libraryModels';

// The part of a model filter that the library page sets.
export interface LibraryFilter {
  maker_category?: string;
  extension?: string;
}

export interface CategoryEntry {
  label: string;
  value: string | undefined;
}

const threeDCategories: readonly CategoryEntry[] = [
  { label: 'All', value: undefined },
  { label: '3D Printer', value: 'functional' },
  { label: 'Art', value: 'art' },
  { label: 'Education', value: 'other' },
  { label: 'Fashion', value: 'decorative' },
  { label: 'Hobby & DIY', value: 'gadget' },
  { label: 'Household', value: 'tool' },
  { label: 'Miniatures', value: 'miniature' },
  { label: 'Props & Cosplays', value: 'prop' },
  { label: 'Tools', value: 'replacement' },
  { label: 'Toys & Games', value: 'mechanical' },
];

const laserCategories: readonly CategoryEntry[] = [
  { label: 'All', value: undefined },
  { label: 'Art & Decor', value: 'art' },
  { label: 'Functional', value: 'functional' },
  { label: 'Hobby & Craft', value: 'gadget' },
  { label: 'Signs & Labels', value: 'tool' },
];

// The format filter lists glTF last and only the common raster pictures, so
// its 3D order and its pictures are spelled here rather than taken whole from
// lib/models/fileKinds; every entry is one of the kinds listed there.
const threeDFormats: readonly string[] = ['stl', 'obj', 'glb', '3mf', 'gltf'];
const laserFormats: readonly string[] = [...vectorExtensions, ...laserProjectExtensions, 'png', 'jpg', 'bmp'];

export function categoryEntries(type: ModelType): readonly CategoryEntry[] {
  return type === '3d' ? threeDCategories : laserCategories;
}

export function formatEntries(type: ModelType): readonly string[] {
  return type === '3d' ? threeDFormats : laserFormats;
}

// True when the entry is the one the filter selects ("All" when no maker
// category is set).
export function isCurrentCategory(entry: CategoryEntry, filter: LibraryFilter): boolean {
  return entry.value === filter.maker_category;
}

export function isCurrentFormat(format: string, filter: LibraryFilter): boolean {
  return filter.extension === format;
}

// The filter after a click on a category entry; the format is kept.
export function chooseCategory(filter: LibraryFilter, entry: CategoryEntry): LibraryFilter {
  return compact({ maker_category: entry.value, extension: filter.extension });
}

// The filter after a click on a format button: that format, or none when it
// already was that format; the maker category is kept.
export function toggleFormat(filter: LibraryFilter, format: string): LibraryFilter {
  return compact({
    maker_category: filter.maker_category,
    extension: filter.extension === format ? undefined : format,
  });
}

function compact(filter: LibraryFilter): LibraryFilter {
  const out: LibraryFilter = {};
  if (filter.maker_category !== undefined) out.maker_category = filter.maker_category;
  if (filter.extension !== undefined) out.extension = filter.extension;
  return out;
}
