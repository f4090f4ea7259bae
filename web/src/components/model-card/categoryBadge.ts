// The small badge at the top left of a model card: a short label and its
// colours, chosen by the model's file category. A category outside the four
// known ones takes the look of "OTHER".

export interface CategoryBadgeLook {
  label: string;
  className: string;
}

const looks: Record<string, CategoryBadgeLook> = {
  THREE_D: { label: '3D', className: 'text-category-3d-ink bg-category-3d' },
  LASER_VECTOR: { label: 'LV', className: 'text-category-vector-ink bg-category-vector' },
  LASER_RASTER: { label: 'LR', className: 'text-category-raster-ink bg-category-raster' },
  OTHER: { label: '?', className: 'text-category-other-ink bg-category-other' },
};

export function categoryBadgeLook(category: string): CategoryBadgeLook {
  return Object.hasOwn(looks, category) ? looks[category] : looks.OTHER;
}
