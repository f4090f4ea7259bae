// The thumbnail scene of the thumbnail worker: one renderer on an off-screen
// canvas of 400 by 400 CSS pixels at pixel ratio 2 (an 800 by 800 picture),
// transparent, with the camera and the three lights of the thumbnail scene.
// One scene serves every model the worker draws; nothing of a model stays on
// it after its capture, and it goes when the worker rests.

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
import { FIELD_OF_VIEW, FILL_LIGHT, KEY_LIGHT, START_CAMERA, THUMBNAIL } from '@/components/model-detail/scene/previewConstants';
import { ThumbnailCapture } from './ThumbnailCapture';

/** The renderer's live counts of what it holds on the GPU. */
export interface GpuCounts {
  geometries: number;
  textures: number;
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

  constructor(canvas: OffscreenCanvas) {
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
   * Draws `object` (centred at the origin) from the starting camera: the
   * frames of the capture, the first fitting the camera, the third the
   * picture, which stays on the canvas until the next capture (see picture).
   * Answers the counts while the object was on the renderer; the object is
   * taken off again before this returns, whatever happens.
   */
  capture(object: Object3D): GpuCounts {
    this.camera.position.set(...START_CAMERA);
    this.camera.near = 0.1;
    this.camera.far = 1000;
    this.camera.lookAt(0, 0, 0);
    this.camera.updateProjectionMatrix();
    this.group.add(object);
    try {
      const capture = new ThumbnailCapture(
        () => this.group,
        () => {},
      );
      while (!capture.captured) {
        capture.frame(this.renderer, this.scene, this.camera);
        if (!capture.captured) this.renderer.render(this.scene, this.camera);
      }
      return this.counts();
    } finally {
      this.clear();
    }
  }

  /**
   * The last captured picture as a PNG file, encoded by the engine from the
   * kept drawing buffer (straight alpha, as the canvas's data URL gives it).
   */
  picture(): Promise<Blob> {
    return (this.renderer.domElement as unknown as OffscreenCanvas).convertToBlob({ type: 'image/png' });
  }

  /** Lets the renderer, its programs and its drawing surface go; the scene is not used again. */
  dispose(): void {
    this.clear();
    this.material.dispose();
    this.renderer.dispose();
    // A lost context keeps its drawing buffers (the multisampled ones too)
    // until the canvas is collected, which an idle worker may never do; a
    // canvas of one pixel lets them go now.
    const canvas = this.renderer.domElement as unknown as OffscreenCanvas;
    canvas.width = 1;
    canvas.height = 1;
    this.renderer.forceContextLoss();
  }

  /** Takes the model out, and the render lists' references to it with it. */
  private clear(): void {
    this.group.clear();
    this.renderer.renderLists.dispose();
  }
}
