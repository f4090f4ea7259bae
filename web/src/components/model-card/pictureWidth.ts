// The width, in CSS pixels, of the cards' picture areas, for a grid that
// already knows it from its own layout (the library's virtual grid); a card
// outside such a grid measures its picture area itself.

import { createContext } from 'react';

export const CardPictureWidth = createContext<number | null>(null);
