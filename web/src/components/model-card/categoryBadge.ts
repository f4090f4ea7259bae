// The badge of a model's file category, in both places that show one: the
// small badge at the top left of a model card (a short label in the
// category's own colours) and the detail panel's Badge (the category's name
// in one of the Badge variants). A category outside the four known ones takes
// the look of "OTHER".

import type { BadgeVariant } from '@/components/Badge';

export interface CategoryBadgeLook {
  /** The card's short label, such as "3D". */
  label: string;
  /** The card badge's colours. */
  className: string;
  /** The detail panel's name of the category, such as "3D Model". */
  name: string;
  /** The detail panel's Badge variant. */
  variant: BadgeVariant;
}

const looks: Record<string, CategoryBadgeLook> = {
  THREE_D: { label: '3D', className: 'text-category-3d-ink bg-category-3d', name: '3D Model', variant: 'terracotta' },
  LASER_VECTOR: {
    label: 'LV',
    className: 'text-category-vector-ink bg-category-vector',
    name: 'Laser Vector',
    variant: 'sage',
  },
  LASER_RASTER: {
    label: 'LR',
    className: 'text-category-raster-ink bg-category-raster',
    name: 'Laser Raster',
    variant: 'blue',
  },
  OTHER: { label: '?', className: 'text-category-other-ink bg-category-other', name: 'Other', variant: 'gray' },
};

export function categoryBadgeLook(category: string): CategoryBadgeLook {
  return Object.hasOwn(looks, category) ? looks[category] : looks.OTHER;
}
