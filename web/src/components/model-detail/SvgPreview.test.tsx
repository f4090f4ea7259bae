import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SvgPreview } from './SvgPreview';
import { deferred, fakeFiles } from '@/testing/files';
import * as raster from './rasterizeSvgThumbnail';
import { installFakeBridge } from '@/testing/fakeBridge';

const DRAWING = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30"/></svg>';

beforeEach(() => {
  vi.spyOn(raster, 'rasterizeSvgThumbnail').mockResolvedValue('data:image/png;base64,AAAA');
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('SvgPreview', () => {
  it('previews a drawing that begins with an XML declaration, sanitised and sized', async () => {
    fakeFiles({
      '/v/a.svg': `<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" onload="alert(1)"><script>alert(2)</script><a href="javascript:alert(3)"><rect/></a></svg>`,
    });
    render(<SvgPreview filePath="/v/a.svg" />);
    const svg = await waitFor(() => {
      const el = screen.getByTestId('svg-drawing').querySelector('svg');
      if (!el) throw new Error('not yet');
      return el;
    });
    expect(svg.getAttribute('width')).toBe('100%');
    expect(svg.getAttribute('height')).toBe('auto');
    expect(svg.getAttribute('onload')).toBeNull();
    expect(svg.querySelector('script')).toBeNull();
    expect(svg.querySelector('a')?.getAttribute('href') ?? '').not.toMatch(/javascript/);
  });

  it.each([
    ['text that does not begin with "<"', { '/v/a.svg': '  hello <svg/>' }],
    ['a failed read', {}],
  ])('shows the notice and makes no thumbnail for %s', async (_name, files) => {
    fakeFiles(files);
    const { invoke } = installFakeBridge(async () => '/thumb.png');
    render(<SvgPreview filePath="/v/a.svg" modelId="m1" />);
    expect(await screen.findByText('Could not load SVG preview')).toBeInTheDocument();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('zooms in steps of 0.2 between 10% and 500% and resets', async () => {
    fakeFiles({ '/v/a.svg': DRAWING });
    render(<SvgPreview filePath="/v/a.svg" />);
    await screen.findByTestId('svg-preview');
    const out = screen.getByRole('button', { name: 'Zoom out' });
    for (let i = 0; i < 5; i++) fireEvent.click(out);
    expect(screen.getByTestId('zoom-label')).toHaveTextContent('10%');
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    const zoomIn = screen.getByRole('button', { name: 'Zoom in' });
    for (let i = 0; i < 21; i++) fireEvent.click(zoomIn);
    expect(screen.getByTestId('zoom-label')).toHaveTextContent('500%');
  }, 20_000);

  it('makes and stores a thumbnail once when a model id is given, and hands on the path', async () => {
    fakeFiles({ '/v/a.svg': DRAWING });
    const { invoke } = installFakeBridge(async () => '/vault/models/m1/images/m1.png');
    const onGenerated = vi.fn();
    const { rerender } = render(<SvgPreview filePath="/v/a.svg" modelId="m1" onThumbnailGenerated={onGenerated} />);
    await waitFor(() => expect(onGenerated).toHaveBeenCalledWith('/vault/models/m1/images/m1.png'));
    expect(invoke).toHaveBeenCalledWith('save_thumbnail', { modelId: 'm1', base64Data: 'data:image/png;base64,AAAA' });
    rerender(<SvgPreview filePath="/v/a.svg" modelId={undefined} onThumbnailGenerated={onGenerated} />);
    rerender(<SvgPreview filePath="/v/a.svg" modelId="m1" onThumbnailGenerated={onGenerated} />);
    await act(async () => {});
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it('keeps a thumbnail that arrives after moving to another file to itself', async () => {
    fakeFiles({ '/v/a.svg': DRAWING, '/v/b.svg': DRAWING });
    const save = deferred<string>();
    installFakeBridge(() => save.promise);
    const onGenerated = vi.fn();
    const { rerender } = render(<SvgPreview filePath="/v/a.svg" modelId="m1" onThumbnailGenerated={onGenerated} />);
    await waitFor(() => expect(raster.rasterizeSvgThumbnail).toHaveBeenCalled());
    rerender(<SvgPreview filePath="/v/b.svg" onThumbnailGenerated={onGenerated} />);
    await act(async () => save.resolve('/a.png'));
    expect(onGenerated).not.toHaveBeenCalled();
  });

  it('moving from one drawing without a thumbnail to another stores each model its own drawing', async () => {
    const drawingOf = (id: string) =>
      `<svg xmlns="http://www.w3.org/2000/svg" id="${id}" width="4" height="3"><rect/></svg>`;
    fakeFiles({ '/v/a.svg': drawingOf('a'), '/v/b.svg': drawingOf('b') });
    vi.mocked(raster.rasterizeSvgThumbnail).mockImplementation(
      async (text) => `data:image/png;base64,${/id="(\w)"/.exec(text)![1]}`,
    );
    const { invoke } = installFakeBridge(async (_cmd, args) => `/thumbs/${String(args.modelId)}.png`);
    const onGenerated = vi.fn();
    const { rerender } = render(<SvgPreview filePath="/v/a.svg" modelId="m1" onThumbnailGenerated={onGenerated} />);
    await waitFor(() => expect(onGenerated).toHaveBeenCalledWith('/thumbs/m1.png'));
    rerender(<SvgPreview filePath="/v/b.svg" modelId="m2" onThumbnailGenerated={onGenerated} />);
    await waitFor(() => expect(onGenerated).toHaveBeenCalledWith('/thumbs/m2.png'));
    expect(screen.getByTestId('svg-drawing').querySelector('svg')?.id).toBe('b');
    expect(invoke.mock.calls).toEqual([
      ['save_thumbnail', { modelId: 'm1', base64Data: 'data:image/png;base64,a' }],
      ['save_thumbnail', { modelId: 'm2', base64Data: 'data:image/png;base64,b' }],
    ]);
  });

  it('writes a failed thumbnail to the console and keeps the preview', async () => {
    fakeFiles({ '/v/a.svg': DRAWING });
    installFakeBridge(async () => Promise.reject('disk full'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<SvgPreview filePath="/v/a.svg" modelId="m1" />);
    await waitFor(() => expect(error).toHaveBeenCalledWith('SVG thumbnail gen failed:', 'disk full'));
    expect(screen.getByTestId('svg-preview')).toBeInTheDocument();
  });
});
