// Opens a card's menu downwards or upwards (see menuOpensUpward), measured
// once each time it opens, before it is painted.

import { useLayoutEffect, useRef, useState } from 'react';
import { menuOpensUpward, visibleSpan } from './menuPlacement';

export function useMenuPlacement(open: boolean) {
  const anchorRef = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const [upward, setUpward] = useState(false);

  useLayoutEffect(() => {
    const anchor = anchorRef.current;
    const menu = menuRef.current;
    if (!open || !anchor || !menu) {
      setUpward(false);
      return;
    }
    setUpward(menuOpensUpward(anchor.getBoundingClientRect(), menu.offsetHeight, visibleSpan(anchor)));
  }, [open]);

  return { anchorRef, menuRef, upward };
}
