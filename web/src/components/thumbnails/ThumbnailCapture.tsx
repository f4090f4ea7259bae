// Runs once per drawn frame inside the thumbnail scene: fits the camera on the
// first frame with the model, and on the third draws once more and reads the
// drawing surface as a PNG data URL, reported once.

import { useRef } from 'react';
import { useFrame } from '@react-three/fiber';
import type { Group, PerspectiveCamera } from 'three';
import { fitCameraTo } from '@/components/model-detail/scene/fitCamera';
import { THUMBNAIL } from '@/components/model-detail/scene/previewConstants';

export interface ThumbnailCaptureProps {
  /** The scene group that holds the model. */
  groupRef: React.RefObject<Group | null>;
  /** Called once with the PNG data URL. */
  onCapture: (dataUrl: string) => void;
}

export function ThumbnailCapture({ groupRef, onCapture }: ThumbnailCaptureProps) {
  const frames = useRef(0);
  const done = useRef(false);
  useFrame(({ gl, scene, camera }) => {
    if (done.current || !groupRef.current) return;
    frames.current += 1;
    if (frames.current === 1) {
      fitCameraTo(camera as PerspectiveCamera, groupRef.current, THUMBNAIL.fitFactor, THUMBNAIL.fitDirection);
    }
    if (frames.current >= THUMBNAIL.captureFrame) {
      done.current = true;
      gl.render(scene, camera);
      onCapture(gl.domElement.toDataURL('image/png'));
    }
  });
  return null;
}
