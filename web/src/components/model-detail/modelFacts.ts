// Facts of a model record as the detail panel shows them.

import { isLaserProjectExtension, isRasterExtension, isThreeDExtension } from '@/lib/models/fileKinds';
import type { Model } from '@/lib/native/types';
import { makerCategories, type MakerCategory } from '@/components/model-card/makerCategories';

/** The stored copy's size from the `metadata` text, or null when unknown or 0. */
export function fileSizeOf(model: Pick<Model, 'metadata'>): number | null {
  if (!model.metadata) return null;
  try {
    const meta: unknown = JSON.parse(model.metadata);
    const size = (meta as { file_size?: unknown } | null)?.file_size;
    return typeof size === 'number' && Number.isFinite(size) && size !== 0 ? size : null;
  } catch {
    return null;
  }
}

/** The maker-category entry shown as a badge: one of the ten, never "other". */
export function makerBadge(value: string): MakerCategory | null {
  if (value === 'other') return null;
  return makerCategories.find((c) => c.value === value) ?? null;
}

/** Which preview a file gets, by its lower-cased extension. */
export type PreviewKind = '3d' | 'svg' | 'dxf' | 'image' | 'laser' | 'none';

export function previewKind(extension: string): PreviewKind {
  const ext = extension.toLowerCase();
  if (isThreeDExtension(ext)) return '3d';
  if (ext === 'svg') return 'svg';
  if (ext === 'dxf') return 'dxf';
  if (isRasterExtension(ext)) return 'image';
  if (isLaserProjectExtension(ext)) return 'laser';
  return 'none';
}

/** The "Type" row of the laser-file card. */
export function laserFileType(extension: string): string {
  const ext = extension.toLowerCase();
  if (ext === 'xcs') return 'XCS Project';
  if (ext === 'lbrn2') return 'LBRN2 Project';
  return 'Laser File';
}
