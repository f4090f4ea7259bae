// The small badge at the top left of a model card: a short label and its
// colours, chosen by the model's file category. A category outside the four
// known ones takes the look of "OTHER".

export interface CategoryBadgeLook {
  label: string;
  className: string;
}

const looks: Record<string, CategoryBadgeLook> = {
  THREE_D: { label: '3D', className: 'text-green-500 bg-green-500/20' },
  LASER_VECTOR: { label: 'LV', className: 'text-blue-400 bg-blue-500/20' },
  LASER_RASTER: { label: 'LR', className: 'text-amber-400 bg-amber-500/20' },
  OTHER: { label: '?', className: 'text-gray-400 bg-gray-500/20' },
};

export function categoryBadgeLook(category: string): CategoryBadgeLook {
  return Object.hasOwn(looks, category) ? looks[category] : looks.OTHER;
}
