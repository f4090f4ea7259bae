// The thumbnail scene: one renderer on a canvas of 400 by 400 CSS pixels at
// pixel ratio 2 (an 800 by 800 picture) that is never put on the page,
// transparent, with the camera and the three lights of the thumbnail scene.
//
// It is made once, on the page's thread, and kept for as long as the page
// lives: its WebGL context is never lost or given back. All of the page's GL
// (this scene and the detail panel's preview) is thus drawn from one thread,
// and the engine's count of live contexts never grows with the thumbnails.
// Nothing of a model stays on it after its capture.

import {
  ACESFilmicToneMapping,
  AmbientLight,
  BufferGeometry,
  DirectionalLight,
  Float32BufferAttribute,
  Group,
  Mesh,
  MeshStandardMaterial,
  PerspectiveCamera,
  Scene,
  SRGBColorSpace,
  WebGLRenderer,
  type Object3D,
} from 'three';
import {
  FIELD_OF_VIEW,
  FILL_LIGHT,
  KEY_LIGHT,
  START_CAMERA,
  THUMBNAIL,
} from '@/components/model-detail/scene/previewConstants';
import { ThumbnailCapture } from './ThumbnailCapture';
import type { ReadPixels } from './pngPicture';

/** The renderer's live counts of what it holds on the GPU. */
export interface GpuCounts {
  geometries: number;
  textures: number;
}

/** A captured picture, and the renderer's counts while the model was on it. */
export interface CapturedPixels {
  pixels: ReadPixels;
  drawn: GpuCounts;
}

/** Resolves in a later task, after the page has handled what came meanwhile. */
function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export class ThumbnailScene {
  readonly renderer: WebGLRenderer;
  readonly scene = new Scene();
  readonly camera = new PerspectiveCamera(FIELD_OF_VIEW, 1, 0.1, 1000);
  /** The group handed to the capture; holds the centred model while it is drawn. */
  readonly group = new Group();
  /** One material shared by every thumbnail. */
  readonly material = new MeshStandardMaterial(THUMBNAIL.material);
  /** The counts once made and warmed up: what it holds between captures. */
  readonly start: GpuCounts;

  constructor(canvas: HTMLCanvasElement | OffscreenCanvas) {
    this.renderer = new WebGLRenderer({ canvas, antialias: true, alpha: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(THUMBNAIL.pixelRatio);
    // An off-screen canvas has no style to size.
    this.renderer.setSize(THUMBNAIL.size, THUMBNAIL.size, false);
    this.renderer.setClearColor(0x000000, 0);
    this.renderer.toneMapping = ACESFilmicToneMapping;
    this.renderer.outputColorSpace = SRGBColorSpace;
    this.scene.add(new AmbientLight('#ffffff', THUMBNAIL.ambient));
    const key = new DirectionalLight(KEY_LIGHT.color, KEY_LIGHT.intensity);
    key.position.set(...KEY_LIGHT.position);
    const fill = new DirectionalLight(FILL_LIGHT.color, FILL_LIGHT.intensity);
    fill.position.set(...FILL_LIGHT.position);
    this.scene.add(key, fill, this.group);
    this.warmUp();
    this.start = this.counts();
  }

  /**
   * Draws one triangle in the thumbnail material, so that its shader and the
   * renderer's own lookup table for physically based materials are made once
   * here rather than inside the first capture.
   */
  private warmUp(): void {
    const triangle = new BufferGeometry();
    triangle.setAttribute('position', new Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
    triangle.computeVertexNormals();
    this.group.add(new Mesh(triangle, this.material));
    this.renderer.render(this.scene, this.camera);
    this.clear();
    triangle.dispose();
  }

  counts(): GpuCounts {
    const { geometries, textures } = this.renderer.info.memory;
    return { geometries, textures };
  }

  /**
   * Draws `object` (centred at the origin) from the starting camera, one
   * frame each time `frame` resolves: the first fits the camera, the third is
   * the picture. Each frame is handed to the rasterizer at once, so that it
   * draws on its own threads while the page goes on; the picture is read back
   * a task later. Answers the picture, or null when `live` turns false
   * between two frames. The object is taken off again before this settles,
   * whatever happens. One capture at a time.
   */
  async capture(object: Object3D, frame: () => Promise<void>, live: () => boolean): Promise<CapturedPixels | null> {
    this.camera.position.set(...START_CAMERA);
    this.camera.near = 0.1;
    this.camera.far = 1000;
    this.camera.lookAt(0, 0, 0);
    this.camera.updateProjectionMatrix();
    this.group.add(object);
    const gl = this.renderer.getContext();
    try {
      const capture = new ThumbnailCapture(
        () => this.group,
        () => {},
      );
      while (!capture.captured) {
        await frame();
        if (!live()) return null;
        capture.frame(this.renderer, this.scene, this.camera);
        if (!capture.captured) this.renderer.render(this.scene, this.camera);
        gl.flush();
      }
      const drawn = this.counts();
      await nextTask();
      if (!live()) return null;
      return { pixels: this.read(), drawn };
    } finally {
      this.clear();
    }
  }

  /** The drawing buffer as it is: premultiplied RGBA, bottom row first. */
  private read(): ReadPixels {
    const gl = this.renderer.getContext();
    const width = gl.drawingBufferWidth;
    const height = gl.drawingBufferHeight;
    const data = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, data);
    return { width, height, data };
  }

  /** Takes the model out, and the render lists' references to it with it. */
  private clear(): void {
    this.group.clear();
    this.renderer.renderLists.dispose();
  }
}
