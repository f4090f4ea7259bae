import { createRef, useState } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Button } from './Button';
import { Modal } from './Modal';
import { Input } from './Input';
import { Badge } from './Badge';
import { EmptyState } from './EmptyState';

describe('Button', () => {
  it('while loading ignores clicks, is disabled and shows its spinner before the content', async () => {
    const onClick = vi.fn();
    render(
      <Button loading onClick={onClick}>
        Create
      </Button>,
    );
    const button = screen.getByRole('button', { name: 'Create' });
    expect(button).toBeDisabled();
    expect(button.firstElementChild).toBe(screen.getByTestId('button-spinner'));
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });

  it('clicks normally without loading, shows no spinner, and passes ref, props and classes through', async () => {
    const onClick = vi.fn();
    const ref = createRef<HTMLButtonElement>();
    render(
      <Button ref={ref} onClick={onClick} title="tip" className="w-full">
        Go
      </Button>,
    );
    const button = screen.getByRole('button', { name: 'Go' });
    await userEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId('button-spinner')).toBeNull();
    expect(ref.current).toBe(button);
    expect(button).toHaveAttribute('title', 'tip');
    expect(button.className.endsWith('w-full')).toBe(true);
    expect(button).toHaveAttribute('type', 'button');
  });

  it('is disabled by disabled alone', async () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        X
      </Button>,
    );
    await userEvent.click(screen.getByRole('button'));
    expect(onClick).not.toHaveBeenCalled();
  });
});

function ModalHarness({ onClose, initiallyOpen = true }: { onClose: () => void; initiallyOpen?: boolean }) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <>
      <button onClick={() => setOpen((o) => !o)}>toggle</button>
      <Modal
        open={open}
        title="New Project"
        onClose={() => {
          onClose();
          setOpen(false);
        }}
        footer={<button>Create</button>}
      >
        <input aria-label="name" />
      </Modal>
    </>
  );
}

describe('Modal', () => {
  it('shows nothing while closed, and Escape then calls nobody', async () => {
    const onClose = vi.fn();
    render(<ModalHarness onClose={onClose} initiallyOpen={false} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    await userEvent.keyboard('{Escape}');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closes on Escape while open, and not again after it closed', async () => {
    const onClose = vi.fn();
    render(<ModalHarness onClose={onClose} />);
    expect(screen.getByRole('dialog', { name: 'New Project' })).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    await userEvent.keyboard('{Escape}');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('does not close on clicks inside the panel, and closes on the backdrop and the close button', async () => {
    const onClose = vi.fn();
    render(<ModalHarness onClose={onClose} />);
    await userEvent.click(screen.getByLabelText('name'));
    await userEvent.click(screen.getByText('New Project'));
    await userEvent.click(screen.getByRole('button', { name: 'Create' }));
    expect(onClose).not.toHaveBeenCalled();

    await userEvent.click(screen.getByTestId('modal-backdrop'));
    expect(onClose).toHaveBeenCalledTimes(1);

    await userEvent.click(screen.getByRole('button', { name: 'toggle' }));
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('Input', () => {
  it('labels its field, shows the error and passes ref and props through', async () => {
    const ref = createRef<HTMLInputElement>();
    const onChange = vi.fn();
    render(
      <Input
        ref={ref}
        label="Project name"
        error="Name taken"
        placeholder="My laser project…"
        onChange={onChange}
        className="extra"
      />,
    );
    const input = screen.getByLabelText('Project name');
    expect(ref.current).toBe(input);
    expect(input).toHaveAttribute('placeholder', 'My laser project…');
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(input.className.startsWith('input-field')).toBe(true);
    expect(input.className.endsWith('extra')).toBe(true);
    expect(screen.getByText('Name taken')).toBeInTheDocument();
    await userEvent.type(input, 'a');
    expect(onChange).toHaveBeenCalled();
  });

  it('shows no label or error text when not given', () => {
    const { container } = render(<Input />);
    expect(container.querySelector('label')).toBeNull();
    expect(container.querySelector('p')).toBeNull();
  });
});

describe('Badge and EmptyState', () => {
  it("Badge appends the caller's class and passes props", () => {
    render(
      <Badge variant="sage" className="ml-2" data-x="1">
        STL
      </Badge>,
    );
    const badge = screen.getByText('STL');
    expect(badge.className.endsWith('ml-2')).toBe(true);
    expect(badge).toHaveAttribute('data-x', '1');
  });

  it('EmptyState shows the default emoji and leaves out what is not given', () => {
    const { container } = render(<EmptyState title="No files yet" />);
    expect(screen.getByRole('heading', { name: 'No files yet' })).toBeInTheDocument();
    expect(container.textContent).toBe('📭No files yet');
  });
});
