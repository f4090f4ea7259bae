import { render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { ImagePreview, LARGE_PICTURE_BYTES } from './ImagePreview';
import { installFakeBridge } from '@/testing/fakeBridge';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete window.__KELVANE__;
});

const asset = 'asset://localhost/%2Fv%2Fbig.png';

function withDirectRead(readFile: (path: string) => Promise<ArrayBuffer>) {
  installFakeBridge(async () => null);
  window.__KELVANE__ = { ...window.__KELVANE__!, readFile: vi.fn(readFile) };
  return window.__KELVANE__.readFile as ReturnType<typeof vi.fn>;
}

describe('ImagePreview', () => {
  it.each([
    ['a small picture with the direct read', true, LARGE_PICTURE_BYTES - 1],
    ['a picture of unknown size with the direct read', true, null],
    ['a large picture without the direct read', false, LARGE_PICTURE_BYTES],
  ])('shows %s from its asset URL', (_case, direct, size) => {
    const readFile = direct ? withDirectRead(async () => new ArrayBuffer(1)) : null;
    render(<ImagePreview filePath="/v/big.png" name="Big" fileSize={size} />);
    expect(screen.getByAltText('Big')).toHaveAttribute('src', asset);
    expect(readFile ?? vi.fn()).not.toHaveBeenCalled();
  });

  it('shows a large picture from a Blob URL of the direct read, released when it moves on', async () => {
    const readFile = withDirectRead(async () => new Uint8Array([137, 80, 78, 71]).buffer);
    const create = vi.fn(() => 'blob:kelvane://localhost/1');
    const revoke = vi.fn();
    // jsdom has no object URLs: lend URL the two functions for this test.
    const saved = { createObjectURL: URL.createObjectURL, revokeObjectURL: URL.revokeObjectURL };
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    onTestFinished(() => {
      Object.assign(URL, saved);
    });
    const { rerender } = render(<ImagePreview filePath="/v/big.png" name="Big" fileSize={LARGE_PICTURE_BYTES} />);
    await waitFor(() => expect(screen.getByAltText('Big')).toHaveAttribute('src', 'blob:kelvane://localhost/1'));
    expect(readFile).toHaveBeenCalledWith('/v/big.png');
    rerender(<ImagePreview filePath="/v/small.png" name="Small" fileSize={10} />);
    expect(screen.getByAltText('Small')).toHaveAttribute('src', 'asset://localhost/%2Fv%2Fsmall.png');
    expect(revoke).toHaveBeenCalledWith('blob:kelvane://localhost/1');
  });

  it('falls back to the asset URL when the direct read fails', async () => {
    withDirectRead(async () => {
      throw new Error('Error opening file /v/big.png: No such file or directory');
    });
    render(<ImagePreview filePath="/v/big.png" name="Big" fileSize={LARGE_PICTURE_BYTES} />);
    await waitFor(() => expect(screen.getByAltText('Big')).toHaveAttribute('src', asset));
  });
});
