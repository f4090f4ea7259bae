import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ModelPreview3D } from './ModelPreview3D';

// A lazily loaded module arrives after the first render at the earliest.
vi.mock('./scene/PreviewScene', () => ({ default: () => null }));

describe('ModelPreview3D while its 3D code loads', () => {
  it('draws the wireframe cube placeholder from the first render', () => {
    render(<ModelPreview3D filePath="/v/cube.stl" extension="STL" />);
    const placeholder = screen.getByTestId('preview-3d-placeholder');
    const path = placeholder.querySelector('svg path');
    expect(path?.closest('svg')?.getAttribute('stroke')).toBe('#9ca3af');
    // Two squares and the four edges between them.
    expect(path?.getAttribute('d')?.match(/M/g)).toHaveLength(6);
  });
});
