import { fireEvent, render, screen } from '@testing-library/react';
import { ModelCard } from './ModelCard';
import { makeModel } from '@/testing/models';

describe('ModelCard', () => {
  it('after a failed raster thumbnail shows the extension label for good, not the picture file', () => {
    const model = makeModel({ extension: 'png', category: 'LASER_RASTER', thumbnail_path: '/v/broken.png' });
    const { rerender } = render(<ModelCard model={model} />);
    fireEvent.error(screen.getByRole('img'));
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByText('.png')).toBeInTheDocument();
    rerender(<ModelCard model={{ ...model, thumbnail_path: '/v/other.png' }} />);
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('after a failed svg thumbnail shows the drawing itself', () => {
    const model = makeModel({
      extension: 'svg',
      category: 'LASER_VECTOR',
      thumbnail_path: '/v/t.png',
      file_path: '/v/a b.svg',
    });
    render(<ModelCard model={model} />);
    fireEvent.error(screen.getByRole('img'));
    expect(screen.getByRole('img').getAttribute('src')).toBe('asset://localhost/%2Fv%2Fa%20b.svg');
  });

  it('menu lists only given actions, in order, and hands on the record without selecting the tile', () => {
    const model = makeModel({ name: 'Gear' });
    const onClick = vi.fn();
    const onEdit = vi.fn();
    const onDelete = vi.fn();
    render(<ModelCard model={model} onClick={onClick} onEdit={onEdit} onDelete={onDelete} />);
    fireEvent.click(screen.getByLabelText('Model actions'));
    expect(screen.getAllByRole('menuitem').map((e) => e.textContent)).toEqual(['Edit', 'Delete']);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(onDelete).toHaveBeenCalledWith(model);
    expect(onClick).not.toHaveBeenCalled();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('opens its menu outside the clipped picture area, over its neighbours, upwards near the bottom edge', () => {
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(120);
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({
      top: window.innerHeight - 40,
      bottom: window.innerHeight - 20,
    } as DOMRect);
    render(<ModelCard model={makeModel()} onEdit={vi.fn()} onDelete={vi.fn()} />);
    const card = screen.getByTestId('model-card');
    expect(card.className).not.toContain('z-(--layer-raised)');
    fireEvent.click(screen.getByLabelText('Model actions'));
    const menu = screen.getByRole('menu');
    for (let e = menu.parentElement; e && e !== card; e = e.parentElement) {
      expect(e.className).not.toContain('overflow-hidden');
    }
    expect(card.className).toContain('z-(--layer-raised)');
    expect(menu.className).toContain('bottom-full');
    vi.restoreAllMocks();
  });

  it('shows the file count badge only above one, and the tick only when selected', () => {
    const model = makeModel();
    const { rerender } = render(<ModelCard model={model} fileCount={1} />);
    expect(screen.queryByText(/files$/)).toBeNull();
    expect(screen.queryByText('✓')).toBeNull();
    rerender(<ModelCard model={model} fileCount={3} selected />);
    expect(screen.getByText('3 files')).toBeInTheDocument();
    expect(screen.getByText('✓')).toBeInTheDocument();
  });
});
