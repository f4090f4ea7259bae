import { useState } from 'react';
import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Pen, Trash2 } from 'lucide-react';
import { CardMenu, type CardMenuLook } from './CardMenu';

function Card({
  look,
  onCard,
  onRename,
  onDelete,
}: {
  look: CardMenuLook;
  onCard: () => void;
  onRename: () => void;
  onDelete: () => void;
}) {
  const [open, setOpen] = useState(false);
  return (
    <div onClick={onCard}>
      <CardMenu
        look={look}
        label="Actions"
        buttonTestId="menu-button"
        open={open}
        onOpenChange={setOpen}
        entries={[
          { label: 'Rename', icon: Pen, onSelect: onRename },
          { label: 'Delete', icon: Trash2, onSelect: onDelete, danger: true },
        ]}
      />
    </div>
  );
}

describe.each<CardMenuLook>(['tile', 'panel'])('the %s card menu', (look) => {
  function setup() {
    const handlers = { onCard: vi.fn(), onRename: vi.fn(), onDelete: vi.fn() };
    render(<Card look={look} {...handlers} />);
    return handlers;
  }

  it('toggles with its button and closes when the pointer leaves the list, never clicking the card', () => {
    const { onCard } = setup();
    const button = screen.getByTestId('menu-button');
    fireEvent.click(button);
    expect(screen.getAllByRole('menuitem').map((e) => e.textContent)).toEqual(['Rename', 'Delete']);
    fireEvent.click(button);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseLeave(screen.getByRole('menu'));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(onCard).not.toHaveBeenCalled();
  });

  it('closes and runs the chosen action, and the click stays inside', () => {
    const { onCard, onRename, onDelete } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Actions' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename' }));
    expect(onRename).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Actions' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(onDelete).toHaveBeenCalledTimes(1);
    expect(onCard).not.toHaveBeenCalled();
  });
});
