import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { makeModel } from '@/testing/models';
import { installFakeBridge, type FakeHandler } from '@/testing/fakeBridge';
import { ImportWizard } from './ImportWizard';

function openWizard(handlers: Record<string, FakeHandler> = {}, projectId?: string) {
  const bridge = installFakeBridge(handlers);
  const onImported = vi.fn();
  const onClose = vi.fn();
  const view = render(<ImportWizard open onClose={onClose} onImported={onImported} projectId={projectId} />);
  return { bridge, onImported, onClose, view };
}

const rows = () => screen.queryAllByTestId('wizard-display-name').map((i) => (i as HTMLInputElement).value);
const exts = () => screen.queryAllByTestId('wizard-file-ext').map((e) => e.textContent);
const commands = (bridge: { calls: { cmd: string }[] }) =>
  bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith('plugin:'));

async function drop(bridge: ReturnType<typeof installFakeBridge>, paths: string[]) {
  await waitFor(() => expect(bridge.listening()).toContain('drag-drop'));
  act(() => bridge.emit('drag-drop', { paths }));
}

describe('ImportWizard', () => {
  it('takes supported dropped files, highlights while dragging over, and stops listening on close', async () => {
    const { bridge, onClose, onImported, view } = openWizard();
    await waitFor(() => expect(bridge.listening()).toContain('drag-over'));
    act(() => bridge.emit('drag-over', { position: { x: 1, y: 1 } }));
    expect(screen.getByText('Drop files here')).toBeInTheDocument();
    await drop(bridge, ['/in/A.STL', '/in/readme.txt', '/in/pack.zip', '/in/folder']);
    expect(screen.getByText('Drag your files here or click to browse')).toBeInTheDocument();
    expect(rows()).toEqual(['A', 'pack']);
    expect(exts()).toEqual(['.stl', '.zip']);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    // Cancel reset the list before the owner closed the wizard.
    expect(rows()).toEqual([]);
    view.rerender(<ImportWizard open={false} onClose={onClose} onImported={onImported} />);
    await waitFor(() => expect(bridge.listening()).toEqual([]));
    view.rerender(<ImportWizard open onClose={onClose} onImported={onImported} />);
    await drop(bridge, ['/in/b.obj']);
    expect(rows()).toEqual(['b']);
  });

  it('adds every path the open panel answers, whatever the extension', async () => {
    const { bridge } = openWizard({ 'plugin:dialog|open': () => ['/in/a.pdf', '/in/b.stl'] });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Browse' })));
    expect(rows()).toEqual(['a', 'b']);
    const options = bridge.calls.find((c) => c.cmd === 'plugin:dialog|open')?.args.options as {
      multiple: boolean;
      filters: { name: string }[];
    };
    expect(options.multiple).toBe(true);
    expect(options.filters.map((f) => f.name)).toEqual([
      'All Supported',
      '3D Models',
      'Laser/Vector',
      'Images',
      'All Files',
    ]);
  });

  it('publishes into a new project, then hands the models over and resets', async () => {
    const model = makeModel({ id: 'm1' });
    const { bridge, onImported, onClose } = openWizard({
      create_project: (a) => ({ id: 'p1', name: a.name }),
      import_file_to_project: () => model,
      create_tag: (a) => ({ id: `t-${String(a.name)}`, name: a.name }),
    });
    await drop(bridge, ['/in/Gear.stl']);
    fireEvent.click(screen.getByRole('button', { name: /Next Step/ }));
    fireEvent.change(screen.getByPlaceholderText('Enter model name…'), { target: { value: 'x'.repeat(60) } });
    expect(screen.getByTestId('wizard-name-counter')).toHaveTextContent('50/50');
    fireEvent.click(screen.getByRole('button', { name: 'Tool' }));
    const tagField = document.getElementById('tag-input-wizard') as HTMLInputElement;
    fireEvent.change(tagField, { target: { value: '  My  Tag ' } });
    fireEvent.keyDown(tagField, { key: 'Enter' });
    expect(screen.getByText('Tags (1 / 50)')).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Publish' })));
    await waitFor(() => expect(onImported).toHaveBeenCalledWith([model]));
    expect(commands(bridge)).toEqual(['create_project', 'import_file_to_project', 'create_tag', 'add_tag_to_model']);
    expect(bridge.calls.find((c) => c.cmd === 'create_project')?.args).toEqual({ name: 'x'.repeat(50) });
    expect(bridge.calls.find((c) => c.cmd === 'import_file_to_project')?.args).toEqual({
      projectId: 'p1',
      filePath: '/in/Gear.stl',
      name: 'Gear',
      description: null,
      makerCategory: 'tool',
    });
    expect(bridge.calls.find((c) => c.cmd === 'add_tag_to_model')?.args).toEqual({ modelId: 'm1', tagId: 't-my-tag' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(rows()).toEqual([]);
    expect(screen.getByRole('button', { name: /Next Step/ })).toBeDisabled();
  });

  it('shows a failing command text unchanged and stays on step 2 with the entries kept', async () => {
    const { bridge, onImported, onClose } = openWizard({
      create_project: () => ({ id: 'p1', name: 'n' }),
      import_file_to_project: () => {
        throw 'File not found: /in/gone.stl';
      },
    });
    await drop(bridge, ['/in/gone.stl']);
    fireEvent.click(screen.getByRole('button', { name: /Next Step/ }));
    fireEvent.change(screen.getByPlaceholderText('Enter model name…'), { target: { value: 'Kept' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Publish' })));
    expect(await screen.findByTestId('wizard-error')).toHaveTextContent('File not found: /in/gone.stl');
    // The notice names the file and stands outside the scrolling body, beside the footer.
    const failure = screen.getByRole('alert');
    expect(failure).toHaveAttribute('data-testid', 'wizard-failure');
    expect(within(failure).getByTestId('wizard-error-subject')).toHaveTextContent('Couldn\'t import "gone.stl"');
    expect(failure.nextElementSibling?.tagName).toBe('FOOTER');
    expect(screen.getByPlaceholderText('Enter model name…')).toHaveValue('Kept');
    expect(screen.getByRole('button', { name: 'Publish' })).toBeEnabled();
    expect(onImported).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    // Back to step 1 keeps the list.
    fireEvent.click(screen.getByTestId('wizard-step-1'));
    expect(rows()).toEqual(['gone']);
  });

  it('disables Cancel and the close button while publishing', async () => {
    let finish: (v: unknown) => void = () => {};
    const { bridge, onClose } = openWizard({
      create_project: () => ({ id: 'p1', name: 'n' }),
      import_file_to_project: () => new Promise((r) => (finish = r)),
    });
    await drop(bridge, ['/in/a.stl']);
    fireEvent.click(screen.getByRole('button', { name: /Next Step/ }));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Publish' })));
    expect(screen.getByRole('button', { name: 'Publishing…' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Close' })).toBeDisabled();
    await act(async () => finish(makeModel({ id: 'm1' })));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
  });

  it('bound to a project hides the name and sends no create_project', async () => {
    const { bridge, onImported } = openWizard({ import_file_to_project: () => makeModel({ id: 'm1' }) }, 'bound');
    await drop(bridge, ['/in/a.svg']);
    fireEvent.click(screen.getByRole('button', { name: /Next Step/ }));
    expect(screen.queryByPlaceholderText('Enter model name…')).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Publish' })));
    await waitFor(() => expect(onImported).toHaveBeenCalled());
    expect(commands(bridge)).toEqual(['import_file_to_project']);
    expect(bridge.calls.find((c) => c.cmd === 'import_file_to_project')?.args.projectId).toBe('bound');
  });

  it('Backspace in the empty tag field removes the last tag; a repeated tag only empties the field', async () => {
    const { bridge } = openWizard();
    await drop(bridge, ['/in/a.stl']);
    fireEvent.click(screen.getByRole('button', { name: /Next Step/ }));
    const field = document.getElementById('tag-input-wizard') as HTMLInputElement;
    expect(field.placeholder).toBe('Press "Enter" to separate tags');
    for (const text of ['one', 'Two', 'ONE']) {
      fireEvent.change(field, { target: { value: text } });
      fireEvent.keyDown(field, { key: ',' });
    }
    expect(screen.getAllByTestId('wizard-tag-chip').map((c) => c.textContent)).toEqual(['one', 'two']);
    expect(field.value).toBe('');
    expect(field.placeholder).toBe('');
    fireEvent.keyDown(field, { key: 'Backspace' });
    expect(screen.getAllByTestId('wizard-tag-chip').map((c) => c.textContent)).toEqual(['one']);
  });

  it('renders nothing while closed and takes no drops', () => {
    const bridge = installFakeBridge();
    const { container } = render(<ImportWizard open={false} onClose={() => {}} onImported={() => {}} />);
    expect(container).toBeEmptyDOMElement();
    expect(bridge.listening()).toEqual([]);
  });
});
