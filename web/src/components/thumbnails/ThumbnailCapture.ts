// Runs once per drawn frame of the thumbnail scene: fits the camera on the
// first frame with the model, and on the third draws once more and reads the
// drawing surface back, reported once. The read-back is queued behind the
// draw and collected when the GPU has done it, so the page never waits for
// the drawing itself (which, in software rendering, is most of the time).

import type { Camera, Object3D, PerspectiveCamera, Scene, WebGLRenderer } from 'three';
import { fitCameraTo } from '@/components/model-detail/scene/fitCamera';
import { THUMBNAIL } from '@/components/model-detail/scene/previewConstants';
import type { ReadPixels } from './pngPicture';

export class ThumbnailCapture {
  private frames = 0;
  private done = false;

  /**
   * `group` is the scene group that holds the model (null while it is not
   * there yet); `onCapture` is called once with the pixels of the picture,
   * which arrive when the GPU has drawn them.
   */
  constructor(
    private readonly group: () => Object3D | null,
    private readonly onCapture: (pixels: Promise<ReadPixels>) => void,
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

/** How often a pending read-back is looked at. */
const POLL_MS = 8;

/**
 * The whole drawing surface as stored (premultiplied RGBA, bottom row first),
 * read into a pixel buffer behind the draw and copied out once a fence says
 * the GPU has got there.
 */
function readDrawingBuffer(renderer: WebGLRenderer): Promise<ReadPixels> {
  const gl = renderer.getContext() as WebGL2RenderingContext;
  const width = gl.drawingBufferWidth;
  const height = gl.drawingBufferHeight;
  const data = new Uint8Array(width * height * 4);
  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
  gl.bufferData(gl.PIXEL_PACK_BUFFER, data.byteLength, gl.STREAM_READ);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, 0);
  gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
  const sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
  gl.flush();
  return new Promise((resolve, reject) => {
    const done = () => {
      gl.deleteSync(sync);
      gl.deleteBuffer(buffer);
    };
    const poll = () => {
      if (gl.isContextLost()) {
        done();
        reject(new Error('The thumbnail renderer lost its context'));
        return;
      }
      const state = gl.clientWaitSync(sync!, 0, 0);
      if (state === gl.TIMEOUT_EXPIRED) {
        setTimeout(poll, POLL_MS);
        return;
      }
      if (state === gl.WAIT_FAILED) {
        done();
        reject(new Error('The thumbnail read-back failed'));
        return;
      }
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, buffer);
      gl.getBufferSubData(gl.PIXEL_PACK_BUFFER, 0, data);
      gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
      done();
      resolve({ width, height, data });
    };
    setTimeout(poll, POLL_MS);
  });
}
