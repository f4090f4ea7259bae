// Counts the frames drawn with the model in the thumbnail scene: fits the
// camera on the first, and on the third draws once more for the picture,
// reported once; the drawing buffer is kept, so the picture is read from it
// after this draw.

import type { Camera, Object3D, PerspectiveCamera, Scene, WebGLRenderer } from 'three';
import { fitCameraTo } from '@/lib/three/fitCamera';
import { THUMBNAIL } from '@/lib/three/previewConstants';

export class ThumbnailCapture {
  private frames = 0;
  private done = false;

  /**
   * `group` is the scene group that holds the model (null while it is not
   * there yet); `onCapture` is called once, right after the picture's draw.
   */
  constructor(
    private readonly group: () => Object3D | null,
    private readonly onCapture: () => void,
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
      this.onCapture();
    }
  }

  /** True once the picture has been taken. */
  get captured(): boolean {
    return this.done;
  }
}
