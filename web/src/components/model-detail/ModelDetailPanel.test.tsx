import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ModelDetailPanel } from './ModelDetailPanel';
import { fakeFiles } from '@/testing/files';
import { model } from '@/testing/models';

vi.mock('./ModelPreview3D', () => ({
  ModelPreview3D: ({ filePath, extension }: { filePath: string; extension: string }) => (
    <div data-testid="model-preview-3d">{`${extension} ${filePath}`}</div>
  ),
}));

afterEach(() => vi.unstubAllGlobals());

describe('ModelDetailPanel facts', () => {
  it('shows name, badges and facts', () => {
    fakeFiles({});
    render(<ModelDetailPanel model={model({ description: 'Shelf part' })} onClose={() => {}} />);
    expect(screen.getByRole('heading', { name: 'Bracket' })).toBeInTheDocument();
    expect(screen.getByText('3D Model')).toBeInTheDocument();
    expect(screen.getByText('.stl')).toBeInTheDocument();
    expect(screen.getByText('⚙️ Functional')).toBeInTheDocument();
    expect(screen.getByText('bracket.stl')).toBeInTheDocument();
    expect(screen.getByText('2 KB')).toBeInTheDocument();
    expect(screen.getByText('Jan 5, 2026')).toBeInTheDocument();
    expect(screen.getByText('Shelf part')).toBeInTheDocument();
  });

  const noSize: Array<[string, string | null]> = [
    ['null metadata', null],
    ['a file_size of 0', '{"file_size":0}'],
    ['text that is not JSON', 'not json'],
    ['a file_size that is not a number', '{"file_size":"12"}'],
    ['no file_size', '{}'],
  ];
  it.each(noSize)('shows no Size row for %s', (_name, metadata) => {
    fakeFiles({});
    render(<ModelDetailPanel model={model({ metadata })} onClose={() => {}} />);
    expect(screen.queryByText('Size')).not.toBeInTheDocument();
  });

  it.each(['other', 'spaceship'])('shows no maker badge for "%s"', (maker_category) => {
    fakeFiles({});
    render(<ModelDetailPanel model={model({ maker_category })} onClose={() => {}} />);
    expect(screen.queryByText(/📦|Other$/)).not.toBeInTheDocument();
  });

  const categories: Array<[string, string]> = [
    ['LASER_VECTOR', 'Laser Vector'],
    ['LASER_RASTER', 'Laser Raster'],
    ['OTHER', 'Other'],
    ['SOMETHING', 'Other'],
  ];
  it.each(categories)('labels the category %s as "%s"', (category, label) => {
    fakeFiles({});
    render(
      <ModelDetailPanel model={model({ category, extension: 'txt', maker_category: 'other' })} onClose={() => {}} />,
    );
    expect(screen.getByText(label)).toBeInTheDocument();
  });

  it('shows the tags the page attached and no Note for an empty description', () => {
    fakeFiles({});
    render(
      <ModelDetailPanel
        model={model({
          description: '',
          tags: [
            { id: 't1', name: 'gears' },
            { id: 't2', name: 'v2' },
          ],
        })}
        onClose={() => {}}
      />,
    );
    expect(
      within(screen.getByTestId('model-tags'))
        .getAllByText(/^#/)
        .map((e) => e.textContent),
    ).toEqual(['#gears', '#v2']);
    expect(screen.queryByText('Note')).not.toBeInTheDocument();
  });
});

describe('ModelDetailPanel preview choice', () => {
  const cases: Array<{ ext: string; testId?: string; text?: string }> = [
    { ext: 'STL', testId: 'model-preview-3d' },
    { ext: 'gltf', testId: 'model-preview-3d' },
    { ext: '3mf', testId: 'model-preview-3d' },
    { ext: 'svg', testId: 'svg-preview' },
    { ext: 'dxf', testId: 'dxf-preview' },
    { ext: 'webp', testId: 'image-preview' },
    { ext: 'ai', text: 'Laser File' },
    { ext: 'xcs', text: 'XCS Project' },
    { ext: 'lbrn2', text: 'LBRN2 Project' },
    { ext: 'txt', text: 'No preview available' },
  ];
  it.each(cases)('.$ext', ({ ext, testId, text }) => {
    fakeFiles({ '/v/f': '<svg></svg>' });
    render(<ModelDetailPanel model={model({ extension: ext, file_path: '/v/f' })} onClose={() => {}} />);
    const area = screen.getByTestId('preview-area');
    if (testId) expect(within(area).getByTestId(testId)).toBeInTheDocument();
    if (text) expect(within(area).getByText(text)).toBeInTheDocument();
  });

  it('shows the laser card rows and line for an .ai file', () => {
    fakeFiles({});
    render(<ModelDetailPanel model={model({ extension: 'ai', original_filename: 'sign.ai' })} onClose={() => {}} />);
    const card = screen.getByTestId('laser-file-info');
    expect(within(card).getByText('.AI')).toBeInTheDocument();
    expect(within(card).getByText('sign.ai')).toBeInTheDocument();
    expect(within(card).getByText('File size')).toBeInTheDocument();
    expect(
      within(card).getByText('No preview available for this format. Open the file in your laser software to view it.'),
    ).toBeInTheDocument();
  });
});

describe('ModelDetailPanel actions', () => {
  it('shows only the buttons whose callbacks are given and calls them with the record', () => {
    fakeFiles({});
    const m = model({ extension: 'txt' });
    const onClose = vi.fn();
    const onDelete = vi.fn();
    const onOpenInViewer = vi.fn();
    render(<ModelDetailPanel model={m} onClose={onClose} onDelete={onDelete} onOpenInViewer={onOpenInViewer} />);
    expect(screen.queryByRole('button', { name: /^Open$/ })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Edit' })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /Open in Fennick Viewer/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onOpenInViewer).toHaveBeenCalledWith(m);
    expect(onDelete).toHaveBeenCalledWith(m);
    expect(onClose).toHaveBeenCalled();
  });

  it('shows no action bar without callbacks', () => {
    fakeFiles({});
    render(<ModelDetailPanel model={model({ extension: 'txt' })} onClose={() => {}} />);
    expect(screen.getAllByRole('button').map((b) => b.getAttribute('aria-label'))).toEqual(['Close']);
  });
});
