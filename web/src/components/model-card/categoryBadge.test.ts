import { describe, expect, it } from 'vitest';
import { categoryBadgeLook } from './categoryBadge';

describe('category badge in the detail panel', () => {
  it.each([
    ['THREE_D', '3D Model', 'terracotta'],
    ['LASER_VECTOR', 'Laser Vector', 'sage'],
    ['LASER_RASTER', 'Laser Raster', 'blue'],
    ['OTHER', 'Other', 'gray'],
    ['three_d', 'Other', 'gray'],
    ['toString', 'Other', 'gray'],
    ['', 'Other', 'gray'],
  ])('%s reads %s as a %s badge', (category, name, variant) => {
    const look = categoryBadgeLook(category);
    expect(look.name).toBe(name);
    expect(look.variant).toBe(variant);
  });
});
