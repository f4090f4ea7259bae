// The file kinds the vault knows, by lower-cased extension. The page's lists
// of extensions are built from these, but for the library's format filter
// (features/models/filterActions.ts), which spells its own order and subset.

/** 3D models, in the order the panels list them. */
export const threeDExtensions: readonly string[] = ['stl', 'obj', 'glb', 'gltf', '3mf'];

/** Vector drawings a laser cuts from. */
export const vectorExtensions: readonly string[] = ['svg', 'dxf'];

/** Laser projects of the laser software. */
export const laserProjectExtensions: readonly string[] = ['xcs', 'lbrn2', 'ai'];

/** Raster pictures. */
export const rasterExtensions: readonly string[] = ['png', 'jpg', 'jpeg', 'bmp', 'gif', 'webp'];

/** The pictures a cover may be picked from, in the order the panel lists them. */
export const coverExtensions: readonly string[] = ['png', 'jpg', 'jpeg', 'webp', 'gif'];

function has(list: readonly string[], extension: string): boolean {
  return list.includes(extension.toLowerCase());
}

export function isThreeDExtension(extension: string): boolean {
  return has(threeDExtensions, extension);
}

export function isLaserProjectExtension(extension: string): boolean {
  return has(laserProjectExtensions, extension);
}

export function isRasterExtension(extension: string): boolean {
  return has(rasterExtensions, extension);
}
