// Constants of the interactive 3D preview and of the page-side thumbnail scene.

export const FIELD_OF_VIEW = 45;
export const START_CAMERA: [number, number, number] = [0, 0, 5];
export const KEY_LIGHT = { position: [5, 8, 5] as [number, number, number], intensity: 1.1, color: '#ffffff' };
export const FILL_LIGHT = { position: [-5, -2, -5] as [number, number, number], intensity: 0.4, color: '#cfd6e0' };

export const PREVIEW = {
  ambient: 0.7,
  material: { color: '#c4c8cf', roughness: 0.5, metalness: 0.12 },
  fitFactor: 1.7,
  fitDirection: [0.8, 0.55, 1] as const,
  /** Radians per second about the vertical axis. */
  rotationSpeed: 0.25,
  placeholderColor: '#9ca3af',
  /** Characters of a failure's message shown in the notice. */
  messageLength: 80,
} as const;

export const THUMBNAIL = {
  ambient: 0.75,
  material: { color: '#c4c8cf', roughness: 0.55, metalness: 0.1 },
  fitFactor: 1.6,
  fitDirection: [0.85, 0.6, 1] as const,
  /** CSS pixels of the drawing area; at pixel ratio 2 the picture is 800 by 800. */
  size: 400,
  pixelRatio: 2,
  /** The capture is taken on this frame drawn with the model. */
  captureFrame: 3,
  timeLimitMs: 15_000,
} as const;
