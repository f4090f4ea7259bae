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
  MeshPhongMaterial,
  MeshStandardMaterial,
  PerspectiveCamera,
  Scene,
  SRGBColorSpace,
  WebGLRenderer,
  type Object3D,
} from 'three';
import { FIELD_OF_VIEW, FILL_LIGHT, KEY_LIGHT, START_CAMERA, THUMBNAIL } from '@/lib/three/previewConstants';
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

/** How often the page looks whether the rasterizer has finished, while it waits. */
const POLL_MS = 4;
/** How long the page waits for the rasterizer before it reads (and so waits) anyway. */
const POLL_LIMIT_MS = 2_000;

/**
 * Resolves once the rasterizer has done every command handed to it so far
 * (it draws on threads of its own), looking in later tasks so that the page
 * goes on meanwhile; answers false when `live` turned false first.
 */
async function finished(gl: WebGL2RenderingContext, live: () => boolean): Promise<boolean> {
  const sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
  gl.flush();
  if (sync === null) {
    await nextTask();
    return live();
  }
  try {
    const until = performance.now() + POLL_LIMIT_MS;
    for (;;) {
      // A fence's state changes only between the page's tasks.
      await new Promise((resolve) => setTimeout(resolve, POLL_MS));
      if (!live()) return false;
      const status = gl.clientWaitSync(sync, 0, 0);
      if (status === gl.ALREADY_SIGNALED || status === gl.CONDITION_SATISFIED) return true;
      if (status === gl.WAIT_FAILED || performance.now() > until) return true;
    }
  } finally {
    gl.deleteSync(sync);
  }
}

export class ThumbnailScene {
  readonly renderer: WebGLRenderer;
  readonly scene = new Scene();
  readonly camera = new PerspectiveCamera(FIELD_OF_VIEW, 1, 0.1, 1000);
  /** The group handed to the capture; holds the centred model while it is drawn. */
  readonly group = new Group();
  /** One material shared by every thumbnail. */
  readonly material = new MeshStandardMaterial(THUMBNAIL.material);
  /**
   * A material like the OBJ loader's, kept while the scene lives: the engine
   * frees a shader once no material uses it, and the warmed-up one is to
   * stay for the models that bring their own.
   */
  private readonly loaderPhong = new MeshPhongMaterial();
  /** The counts once made and warmed up: what it holds between captures. */
  start: GpuCounts = { geometries: 0, textures: 0 };
  /** Where the pixels are copied on their way back, kept for the next capture. */
  private packBuffer: WebGLBuffer | null = null;

  constructor(canvas: HTMLCanvasElement | OffscreenCanvas) {
    // The canvas has the picture's size before its context is made, so that
    // the (multisampled) drawing buffer is made once, at that size: each
    // resize makes it again, which takes the rasterizer tens of milliseconds
    // on the page's thread. The renderer then draws the whole canvas at its
    // own pixel ratio of 1, which gives the same picture as 400 CSS pixels
    // at ratio 2; an off-screen canvas has no style to size anyway.
    canvas.width = canvas.height = THUMBNAIL.size * THUMBNAIL.pixelRatio;
    this.renderer = new WebGLRenderer({ canvas, antialias: true, alpha: true, preserveDrawingBuffer: true });
    this.renderer.setClearColor(0x000000, 0);
    this.renderer.toneMapping = ACESFilmicToneMapping;
    this.renderer.outputColorSpace = SRGBColorSpace;
    this.scene.add(new AmbientLight('#ffffff', THUMBNAIL.ambient));
    const key = new DirectionalLight(KEY_LIGHT.color, KEY_LIGHT.intensity);
    key.position.set(...KEY_LIGHT.position);
    const fill = new DirectionalLight(FILL_LIGHT.color, FILL_LIGHT.intensity);
    fill.position.set(...FILL_LIGHT.position);
    this.scene.add(key, fill, this.group);
  }

  /**
   * Draws one triangle in each material that most models are drawn in (the
   * thumbnail material, and the Phong material the OBJ loader gives a file
   * without a material library), so that their shaders and the renderer's
   * own lookup table for physically based materials are made here rather
   * than inside a capture. The context's start, the shaders' link and each
   * material's first draw (where the rasterizer compiles its own code) each
   * take a while on a software rasterizer: they run in separate frames, so
   * that none of them holds the page for long. Call once, before the first
   * capture.
   */
  async warmUp(frame: () => Promise<void>): Promise<void> {
    const triangle = new BufferGeometry();
    triangle.setAttribute('position', new Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
    triangle.computeVertexNormals();
    const meshes = [new Mesh(triangle, this.material), new Mesh(triangle, this.loaderPhong)];
    const gl = this.renderer.getContext();
    try {
      this.group.add(...meshes);
      await frame();
      this.renderer.compile(this.scene, this.camera);
      for (const mesh of meshes) {
        this.group.clear();
        this.group.add(mesh);
        await frame();
        this.renderer.render(this.scene, this.camera);
        if (gl instanceof WebGL2RenderingContext) await finished(gl, () => true);
      }
    } finally {
      this.clear();
      triangle.dispose();
    }
    this.start = this.counts();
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
   * once the rasterizer has drawn it. Answers the picture, or null when `live`
   * turns false before its pixels are read. The object is taken off again
   * before this settles, whatever happens. One capture at a time.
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
      const pixels = await this.read(live);
      return pixels && { pixels, drawn };
    } finally {
      this.clear();
    }
  }

  /**
   * The drawing buffer as it is: premultiplied RGBA, bottom row first. The
   * page waits for the rasterizer's draw, and then for its copy into a pack
   * buffer, in later tasks rather than blocked in the read; null when `live`
   * turns false meanwhile.
   */
  private async read(live: () => boolean): Promise<ReadPixels | null> {
    const gl = this.renderer.getContext();
    const width = gl.drawingBufferWidth;
    const height = gl.drawingBufferHeight;
    const data = new Uint8Array(width * height * 4);
    if (!(gl instanceof WebGL2RenderingContext)) {
      await nextTask();
      if (!live()) return null;
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, data);
      return { width, height, data };
    }
    if (!(await finished(gl, live))) return null;
    const pack = (this.packBuffer ??= gl.createBuffer());
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, pack);
    gl.bufferData(gl.PIXEL_PACK_BUFFER, data.byteLength, gl.STREAM_READ);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, 0);
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
    if (!(await finished(gl, live))) return null;
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, pack);
    gl.getBufferSubData(gl.PIXEL_PACK_BUFFER, 0, data);
    gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null);
    return { width, height, data };
  }

  /** Takes the model out, and the render lists' references to it with it. */
  private clear(): void {
    this.group.clear();
    this.renderer.renderLists.dispose();
  }
}
