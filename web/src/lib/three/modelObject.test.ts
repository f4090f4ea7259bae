import { BufferGeometry, Float32BufferAttribute, Group } from 'three';
import { describe, expect, it } from 'vitest';
import { STL_NO_TRIANGLES } from '@/lib/geometry/volume';
import { assertDrawable } from './modelObject';
import type { LoadedModel } from './loaders';

const geometry = (coordinates: number[]): LoadedModel => {
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(coordinates, 3));
  return { kind: 'geometry', geometry: g };
};

describe('assertDrawable', () => {
  it.each([
    ['an STL geometry without vertices', geometry([])],
    [
      'an STL geometry without a position attribute',
      { kind: 'geometry', geometry: new BufferGeometry() } as LoadedModel,
    ],
  ])('refuses %s', (_name, loaded) => {
    expect(() => assertDrawable(loaded)).toThrow(STL_NO_TRIANGLES);
  });

  it.each([
    ['one triangle', geometry([0, 0, 0, 1, 0, 0, 0, 1, 0])],
    ['an object tree', { kind: 'object', object: new Group() } as LoadedModel],
  ])('passes %s on unchanged', (_name, loaded) => {
    expect(assertDrawable(loaded)).toBe(loaded);
  });
});
