// The interactive 3D scene of the detail panel: lights, the "city" panorama
// for image-based lighting, the model centred and turning, orbit controls and
// a camera fit done once per file. Loaded on demand so that the 3D engine is
// not part of the page's entry script.

import { Suspense, useEffect, useMemo, useRef } from 'react';
import { Canvas, useFrame, useThree } from '@react-three/fiber';
import { Environment, OrbitControls } from '@react-three/drei';
import { MeshStandardMaterial, type Group, type PerspectiveCamera } from 'three';
import cityPanorama from '@pmndrs/assets/hdri/city.exr.js';
import { CentredModel } from './CentredModel';
import { fitCameraTo } from '@/lib/three/fitCamera';
import { ModelLoaded } from './ModelLoaded';
import { FIELD_OF_VIEW, FILL_LIGHT, KEY_LIGHT, PREVIEW, START_CAMERA } from '@/lib/three/previewConstants';

/** One material shared by every preview. */
let sharedMaterial: MeshStandardMaterial | null = null;
function previewMaterial(): MeshStandardMaterial {
  sharedMaterial ??= new MeshStandardMaterial(PREVIEW.material);
  return sharedMaterial;
}

function LoadingCube() {
  return (
    <mesh>
      <boxGeometry args={[1, 1, 1]} />
      <meshBasicMaterial color={PREVIEW.placeholderColor} wireframe />
    </mesh>
  );
}

interface OrbitLike {
  target: { set(x: number, y: number, z: number): void };
  update(): void;
}

/** Frames the fit group on the first frame whose box is not empty. */
function PreviewFit({ groupRef, onFit }: { groupRef: React.RefObject<Group | null>; onFit?: () => void }) {
  const done = useRef(false);
  const controls = useThree((s) => s.controls) as unknown as OrbitLike | null;
  useFrame(({ camera }) => {
    if (done.current || !groupRef.current) return;
    const target = fitCameraTo(camera as PerspectiveCamera, groupRef.current, PREVIEW.fitFactor, PREVIEW.fitDirection);
    if (target === null) return;
    done.current = true;
    if (controls) {
      controls.target.set(...target);
      controls.update();
    }
    onFit?.();
  });
  return null;
}

function AutoRotate({ children }: { children: React.ReactNode }) {
  const ref = useRef<Group>(null);
  useFrame((_, delta) => {
    if (ref.current) ref.current.rotation.y += PREVIEW.rotationSpeed * delta;
  });
  return <group ref={ref}>{children}</group>;
}

export interface PreviewSceneProps {
  url: string;
  extension: string;
  /** Called once, on the frame that first frames the loaded model. */
  onModelShown?: () => void;
}

export default function PreviewScene({ url, extension, onModelShown }: PreviewSceneProps) {
  const fitRef = useRef<Group>(null);
  const material = useMemo(previewMaterial, []);
  // Every renderer that drew the shared material listens for its disposal, so
  // the material would keep each closed preview's renderer reachable. Disposing
  // it as the scene leaves drops those listeners; the next preview uploads it again.
  useEffect(() => () => material.dispose(), [material]);
  return (
    <ModelLoaded extension={extension} url={url}>
      <Canvas
        dpr={[1, 2]}
        gl={{ antialias: true, alpha: true }}
        camera={{ fov: FIELD_OF_VIEW, position: START_CAMERA }}
        style={{ background: 'transparent' }}
        data-testid="preview-3d-canvas"
      >
        <ambientLight color="#ffffff" intensity={PREVIEW.ambient} />
        <directionalLight position={KEY_LIGHT.position} intensity={KEY_LIGHT.intensity} color={KEY_LIGHT.color} />
        <directionalLight position={FILL_LIGHT.position} intensity={FILL_LIGHT.intensity} color={FILL_LIGHT.color} />
        <Suspense fallback={<LoadingCube />}>
          <AutoRotate>
            <group ref={fitRef}>
              <CentredModel extension={extension} url={url} material={material} />
            </group>
          </AutoRotate>
          <Environment files={cityPanorama} background={false} />
          <PreviewFit groupRef={fitRef} onFit={onModelShown} />
        </Suspense>
        <OrbitControls makeDefault enableDamping enableRotate enableZoom enablePan />
      </Canvas>
    </ModelLoaded>
  );
}
