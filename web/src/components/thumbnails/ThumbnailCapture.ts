// Counts the frames drawn with the model in the thumbnail scene: fits the
// camera on the first, and on the third draws once more and reads the drawing
// surface back, reported once. It runs in the thumbnail worker, where waiting
// for the read-back holds up nothing but the worker.

import type { Camera, Object3D, PerspectiveCamera, Scene, WebGLRenderer } from 'three';
import { fitCameraTo } from '@/components/model-detail/scene/fitCamera';
import { THUMBNAIL } from '@/components/model-detail/scene/previewConstants';
import type { ReadPixels } from './pngPicture';

export class ThumbnailCapture {
  private frames = 0;
  private done = false;

  /**
   * `group` is the scene group that holds the model (null while it is not
   * there yet); `onCapture` is called once with the pixels of the picture.
   */
  constructor(
    private readonly group: () => Object3D | null,
    private readonly onCapture: (pixels: ReadPixels) => void,
  ) {}

  /** One drawn frame. */
  frame(renderer: WebGLRenderer, scene: Scene, camera: Camera): void {
    const group = this.group();
    if (this.done || group === null) return;
    this.frames += 1;
    if (this.frames === 1) {
      fitCameraTo(camera as PerspectiveCamera, group, THUMBNAIL.fitFactor, THUMBNAIL.fitDirection);
    }
    if (this.frames >= THUMBNAIL.captureFrame) {
      this.done = true;
      renderer.render(scene, camera);
      this.onCapture(readDrawingBuffer(renderer));
    }
  }

  /** True once the picture has been taken. */
  get captured(): boolean {
    return this.done;
  }
}

/** The whole drawing surface as stored: premultiplied RGBA, bottom row first. */
function readDrawingBuffer(renderer: WebGLRenderer): ReadPixels {
  const gl = renderer.getContext();
  const width = gl.drawingBufferWidth;
  const height = gl.drawingBufferHeight;
  const data = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, data);
  return { width, height, data };
}
