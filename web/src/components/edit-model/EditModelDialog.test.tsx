import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { EditModelDialog } from './EditModelDialog';
import { makeModel } from '@/testing/models';
import type { Model, Tag } from '@/lib/native/types';
import { installFakeBridge, type FakeHandler } from '@/testing/fakeBridge';

const library: Tag[] = [
  { id: 't-gear', name: 'gear' },
  { id: 't-pla', name: 'pla' },
];

function open(model: Model, handlers: Record<string, FakeHandler>) {
  const { calls } = installFakeBridge(handlers, { strict: true });
  const onSaved = vi.fn();
  const onClose = vi.fn();
  render(<EditModelDialog model={model} onClose={onClose} onSaved={onSaved} />);
  return { calls, onSaved, onClose };
}

const tagInput = () => document.getElementById('edit-tag-input') as HTMLInputElement;
const chipNames = () => screen.queryAllByTestId('edit-tag-chip').map((c) => c.textContent);

describe('EditModelDialog', () => {
  it('opens with the record; an unknown maker category shows and saves as other', async () => {
    const model = makeModel({ id: 'm1', name: 'Gear', description: null, maker_category: 'weird' });
    const { calls, onSaved, onClose } = open(model, {
      get_model_tags: () => [library[0]],
      get_tags: () => library,
      update_model: (a) => ({ ...model, name: a.name, description: a.description, maker_category: a.makerCategory }),
      set_model_tags: () => null,
    });
    await waitFor(() => expect(chipNames()).toEqual(['#gear']));
    expect(screen.getByRole('button', { name: '📦 Other' })).toHaveAttribute('aria-pressed', 'true');
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: '' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(calls.find((c) => c.cmd === 'update_model')?.args).toEqual({
      id: 'm1',
      name: '',
      description: '',
      makerCategory: 'other',
    });
    expect(calls.find((c) => c.cmd === 'set_model_tags')?.args).toEqual({ modelId: 'm1', tagIds: ['t-gear'] });
    expect(onSaved).toHaveBeenCalledWith(expect.objectContaining({ name: '', tags: [library[0]] }));
    expect(onClose).toHaveBeenCalled();
  });

  it('Enter and comma add chips, Backspace in an empty field removes the last, suggestions skip chosen tags', async () => {
    open(makeModel(), { get_model_tags: () => [], get_tags: () => library });
    await waitFor(() => expect(screen.getAllByTestId('edit-tag-suggestion')).toHaveLength(2));
    fireEvent.change(tagInput(), { target: { value: '  Big  Gear ' } });
    fireEvent.keyDown(tagInput(), { key: 'Enter' });
    fireEvent.change(tagInput(), { target: { value: 'PLA' } });
    fireEvent.keyDown(tagInput(), { key: ',' });
    expect(chipNames()).toEqual(['#big-gear', '#pla']);
    expect(screen.getAllByTestId('edit-tag-suggestion').map((s) => s.textContent)).toEqual(['+#gear']);
    fireEvent.change(tagInput(), { target: { value: 'x' } });
    fireEvent.keyDown(tagInput(), { key: 'Backspace' });
    expect(chipNames()).toHaveLength(2);
    fireEvent.change(tagInput(), { target: { value: '' } });
    fireEvent.keyDown(tagInput(), { key: 'Backspace' });
    expect(chipNames()).toEqual(['#big-gear']);
    expect(tagInput().placeholder).toBe('');
  });

  it('text left in the tag field is saved as a new tag, created only at the save', async () => {
    const model = makeModel({ id: 'm2' });
    const { calls } = open(model, {
      get_model_tags: () => [],
      get_tags: () => [],
      update_model: () => model,
      create_tag: (a) => ({ id: 'new-id', name: a.name }),
      set_model_tags: () => null,
    });
    await waitFor(() => expect(calls.map((c) => c.cmd)).toEqual(['get_model_tags', 'get_tags']));
    fireEvent.change(tagInput(), { target: { value: 'Resin' } });
    expect(calls.some((c) => c.cmd === 'create_tag')).toBe(false);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(calls.slice(2).map((c) => [c.cmd, c.args])).toEqual([
      ['update_model', { id: 'm2', name: model.name, description: '', makerCategory: 'other' }],
      ['create_tag', { name: 'resin' }],
      ['set_model_tags', { modelId: 'm2', tagIds: ['new-id'] }],
    ]);
  });

  it('after a failed tag read a save leaves the stored tags alone', async () => {
    const model = makeModel({ id: 'm3' });
    const { calls, onSaved } = open(model, { get_tags: () => library, update_model: () => model });
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(screen.queryAllByTestId('edit-tag-suggestion')).toHaveLength(0);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(calls.map((c) => c.cmd)).toEqual(['get_model_tags', 'get_tags', 'update_model']);
    expect(onSaved).toHaveBeenCalled();
  });

  it('after a failed tag read adds the chosen chips one by one and never sends set_model_tags', async () => {
    const model = makeModel({ id: 'm5' });
    const { calls, onSaved } = open(model, {
      get_tags: () => library,
      update_model: () => model,
      create_tag: (a) => ({ id: `id-${a.name}`, name: a.name }),
      add_tag_to_model: () => null,
    });
    await waitFor(() => expect(calls).toHaveLength(2));
    fireEvent.change(tagInput(), { target: { value: 'gear' } });
    fireEvent.keyDown(tagInput(), { key: 'Enter' });
    fireEvent.change(tagInput(), { target: { value: 'Resin' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(calls.slice(2).map((c) => [c.cmd, c.args])).toEqual([
      ['update_model', { id: 'm5', name: model.name, description: '', makerCategory: 'other' }],
      // With the failed read the library's tags are unknown too, so both chips are new.
      ['create_tag', { name: 'gear' }],
      ['create_tag', { name: 'resin' }],
      ['add_tag_to_model', { modelId: 'm5', tagId: 'id-gear' }],
      ['add_tag_to_model', { modelId: 'm5', tagId: 'id-resin' }],
    ]);
    expect(onSaved).toHaveBeenCalledWith(expect.not.objectContaining({ tags: expect.anything() }));
  });

  it('a failing step keeps the dialog open as typed', async () => {
    const model = makeModel({ id: 'm4' });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { calls, onSaved, onClose } = open(model, {
      get_model_tags: () => [],
      get_tags: () => [],
      update_model: () => model,
      set_model_tags: () => {
        throw 'disk full';
      },
    });
    await waitFor(() => expect(calls).toHaveLength(2));
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: 'Kept' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(errors).toHaveBeenCalledWith('disk full');
    expect(onSaved).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Name')).toHaveValue('Kept');
    expect(screen.getByRole('button', { name: 'Save' })).not.toBeDisabled();
    errors.mockRestore();
  });

  it('a picked cover is stored last and becomes the thumbnail; a cancelled panel changes nothing', async () => {
    const model = makeModel({ id: 'm5' });
    let answer: string | null = null;
    const { calls, onSaved } = open(model, {
      get_model_tags: () => [],
      get_tags: () => [],
      'plugin:dialog|open': () => answer,
      update_model: () => model,
      set_model_tags: () => null,
      import_cover_image: () => '/vault/images/m5.png',
    });
    await act(async () => fireEvent.click(screen.getByTestId('edit-cover')));
    expect(screen.queryByText(/New image selected/)).toBeNull();
    answer = '/home/u/c.jpg';
    await act(async () => fireEvent.click(screen.getByTestId('edit-cover')));
    expect(screen.getByText('✓ New image selected — will be saved on Save')).toBeInTheDocument();
    expect(calls.find((c) => c.cmd === 'plugin:dialog|open')?.args).toEqual({
      options: { multiple: false, filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp', 'gif'] }] },
    });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(calls.at(-1)).toEqual({ cmd: 'import_cover_image', args: { modelId: 'm5', imagePath: '/home/u/c.jpg' } });
    expect(onSaved).toHaveBeenCalledWith(expect.objectContaining({ thumbnail_path: '/vault/images/m5.png' }));
  });
});
