// The emoji that stands for a file type.

const EMOJI: Record<string, string> = {
  stl: '🧊',
  obj: '🧊',
  glb: '🧊',
  gltf: '🧊',
  svg: '✏️',
  dxf: '✏️',
  ai: '✏️',
  xcs: '⚡',
  lbrn2: '⚡',
  png: '🖼️',
  jpg: '🖼️',
  jpeg: '🖼️',
  bmp: '🖼️',
  gif: '🖼️',
  webp: '🖼️',
};

/** By the lower-cased extension (without the dot); "📄" for any other. */
export function extensionEmoji(extension: string): string {
  return Object.hasOwn(EMOJI, extension.toLowerCase()) ? EMOJI[extension.toLowerCase()] : '📄';
}
