// The off-screen scene in which thumbnails are drawn: one renderer of 400 by
// 400 CSS pixels at pixel ratio 2 (an 800 by 800 picture), transparent, with
// the camera and the three lights of the thumbnail scene. One stage serves
// every model of a queue run: a drawing surface and its shaders made once
// instead of once per model, and nothing of a model left on it after its
// capture. It is disposed, context and all, shortly after the last capture.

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
import { exposeForAutomation } from '@/lib/automation/testHook';
import { loadedFileCount } from '@/components/model-detail/scene/modelCache';

/** One material shared by every thumbnail. */
let sharedMaterial: MeshStandardMaterial | null = null;
export function thumbnailMaterial(): MeshStandardMaterial {
  sharedMaterial ??= new MeshStandardMaterial(THUMBNAIL.material);
  return sharedMaterial;
}

/** How long a stage without a model waits for the next one before it is disposed. */
const KEEP_IDLE_MS = 2_000;

/** What the end-to-end tests read: the renderer's live counts after each capture. */
interface StageRecord {
  /** Counts of the stage when it was made and warmed up. */
  start: { geometries: number; textures: number } | null;
  /** Counts after each model was taken out and let go. */
  after: Array<{ geometries: number; textures: number; loadedFiles: number }>;
  /** The most loaded files kept when a model was put on the stage or let go. */
  maxLoadedFiles: number;
  /** The highest counts seen while a model was drawn. */
  drawn: { geometries: number; textures: number };
}
const record: StageRecord = { start: null, after: [], maxLoadedFiles: 0, drawn: { geometries: 0, textures: 0 } };
const recording = exposeForAutomation('thumbnails', { record, loadedFiles: loadedFileCount });

export class ThumbnailStage {
  readonly renderer: WebGLRenderer;
  readonly scene = new Scene();
  readonly camera = new PerspectiveCamera(FIELD_OF_VIEW, 1, 0.1, 1000);
  /** The group handed to the capture; holds the centred model while it is drawn. */
  readonly group = new Group();

  constructor() {
    this.renderer = new WebGLRenderer({ antialias: true, alpha: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(THUMBNAIL.pixelRatio);
    this.renderer.setSize(THUMBNAIL.size, THUMBNAIL.size);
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
  }

  /**
   * Draws one triangle in the thumbnail material, so that its shader and the
   * renderer's own lookup table for physically based materials are made once
   * here rather than inside the first capture; what stays on the renderer
   * after this is what it holds between captures.
   */
  private warmUp(): void {
    const triangle = new BufferGeometry();
    triangle.setAttribute('position', new Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
    triangle.computeVertexNormals();
    this.group.add(new Mesh(triangle, thumbnailMaterial()));
    this.renderer.render(this.scene, this.camera);
    this.clear();
    triangle.dispose();
  }

  /** Puts `object` in the group and the camera back at its start. */
  show(object: Object3D): void {
    this.clear();
    this.camera.position.set(...START_CAMERA);
    this.camera.near = 0.1;
    this.camera.far = 1000;
    this.camera.lookAt(0, 0, 0);
    this.camera.updateProjectionMatrix();
    this.group.add(object);
    if (recording) record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFileCount());
  }

  /** Takes the model out, and the render lists' references to it with it. */
  clear(): void {
    if (recording) {
      const { geometries, textures } = this.renderer.info.memory;
      record.drawn.geometries = Math.max(record.drawn.geometries, geometries);
      record.drawn.textures = Math.max(record.drawn.textures, textures);
    }
    this.group.clear();
    this.renderer.renderLists.dispose();
  }

  dispose(): void {
    this.clear();
    this.renderer.dispose();
    this.renderer.forceContextLoss();
  }
}

let stage: ThumbnailStage | null = null;
let idleTimer: ReturnType<typeof setTimeout> | undefined;

/** The stage for the next capture, made on first use and kept while captures follow. */
export function takeStage(): ThumbnailStage {
  if (idleTimer !== undefined) clearTimeout(idleTimer);
  idleTimer = undefined;
  if (stage === null) {
    stage = new ThumbnailStage();
    const { geometries, textures } = stage.renderer.info.memory;
    record.start = { geometries, textures };
  }
  return stage;
}

/** Called after a capture has let go of its model; disposes the stage if no capture follows soon. */
export function leaveStage(used: ThumbnailStage): void {
  if (recording) {
    const { geometries, textures } = used.renderer.info.memory;
    const loadedFiles = loadedFileCount();
    record.after.push({ geometries, textures, loadedFiles });
    record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFiles);
  }
  if (idleTimer !== undefined) clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    idleTimer = undefined;
    if (stage === used) stage = null;
    used.dispose();
  }, KEEP_IDLE_MS);
}
