import { fireEvent, render, screen } from '@testing-library/react';
import { FilterSidebar } from './FilterSidebar';
import { ModelListRow } from './ModelListRow';
import { makeModel } from '@/testing/models';

const pressed = () => screen.queryAllByRole('button', { pressed: true }).map((b) => b.textContent);

describe('FilterSidebar', () => {
  it('opens Categories and keeps Format closed at first; headers toggle them', () => {
    render(<FilterSidebar filter={{}} onChange={() => {}} modelType="3d" />);
    expect(screen.getByRole('button', { name: 'Tools' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '.stl' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Format' }));
    expect(screen.getByRole('button', { name: '.stl' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Categories' }));
    expect(screen.queryByRole('button', { name: 'Tools' })).toBeNull();
  });

  it('a category kept from the 3D list highlights nothing under laser, and the format has no button there', () => {
    const filter = { maker_category: 'miniature', extension: 'stl' };
    const { rerender } = render(<FilterSidebar filter={filter} onChange={() => {}} modelType="3d" />);
    fireEvent.click(screen.getByRole('button', { name: 'Format' }));
    expect(pressed()).toEqual(['Miniatures', '.stl']);
    rerender(<FilterSidebar filter={filter} onChange={() => {}} modelType="laser" />);
    expect(pressed()).toEqual([]);
    expect(screen.getByRole('button', { name: 'Signs & Labels' })).toBeInTheDocument();
  });

  it('hands on the new filter: a category keeps the format, a second click on a format clears it', () => {
    const onChange = vi.fn();
    render(<FilterSidebar filter={{ extension: 'obj' }} onChange={onChange} modelType="3d" />);
    fireEvent.click(screen.getByRole('button', { name: 'Household' }));
    fireEvent.click(screen.getByRole('button', { name: 'Format' }));
    fireEvent.click(screen.getByRole('button', { name: '.obj' }));
    expect(onChange.mock.calls).toEqual([[{ maker_category: 'tool', extension: 'obj' }], [{}]]);
  });
});

describe('ModelListRow', () => {
  it('shows the count badge above one; its buttons hand on the record without reaching the row', () => {
    const model = makeModel({ name: 'Wall', original_filename: 'wall.stl' });
    const onClick = vi.fn();
    const onEdit = vi.fn();
    const onDelete = vi.fn();
    render(<ModelListRow model={model} count={3} onClick={onClick} onEdit={onEdit} onDelete={onDelete} />);
    expect(screen.getByText('3 files')).toBeInTheDocument();
    expect(screen.getByText('wall.stl')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(onEdit).toHaveBeenCalledWith(model);
    expect(onDelete).toHaveBeenCalledWith(model);
    expect(onClick).not.toHaveBeenCalled();
  });

  it('leaves out the buttons whose callbacks are not given, and the badge for one file', () => {
    render(<ModelListRow model={makeModel()} />);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.queryByText(/files$/)).toBeNull();
  });
});
