// Preview of a raster picture, drawn as large as fits and scaled by a zoom
// about its centre.

import { useEffect, useState } from 'react';
import { assetUrl } from '@/lib/format/assetUrl';
import { hasDirectFileRead, readFileBytes } from '@/lib/native/readFile';
import { PICTURE_ZOOM, stepZoom } from './zoom';
import { ZoomBar } from './ZoomBar';

/** From this size on a picture is read whole through the direct read and shown from a Blob URL. */
export const LARGE_PICTURE_BYTES = 1024 * 1024;

export interface ImagePreviewProps {
  /** Absolute path of the stored picture. */
  filePath: string;
  /** The model's name, the picture's alternative text. */
  name: string;
  /** The stored file's size in bytes, when known. */
  fileSize?: number | null;
}

/**
 * The address the picture is shown from: its asset URL, or, for a large
 * picture where the page has the direct read, a Blob URL of its bytes (the
 * asset URL again if that read fails). Null while the bytes are read.
 */
function usePictureUrl(filePath: string, fileSize: number | null | undefined): string | null {
  const whole = hasDirectFileRead() && (fileSize ?? 0) >= LARGE_PICTURE_BYTES;
  const [blobUrl, setBlobUrl] = useState<{ path: string; url: string } | null>(null);
  useEffect(() => {
    if (!whole) return;
    let live = true;
    let url: string | null = null;
    readFileBytes(filePath).then(
      (bytes) => {
        if (!live) return;
        url = URL.createObjectURL(new Blob([bytes]));
        setBlobUrl({ path: filePath, url });
      },
      () => live && setBlobUrl({ path: filePath, url: assetUrl(filePath) }),
    );
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [filePath, whole]);
  if (!whole) return assetUrl(filePath);
  return blobUrl?.path === filePath ? blobUrl.url : null;
}

export function ImagePreview({ filePath, name, fileSize }: ImagePreviewProps) {
  // Kept when the panel moves to another picture.
  const [zoom, setZoom] = useState(1);
  const src = usePictureUrl(filePath, fileSize);
  return (
    <div className="flex h-full flex-col" data-testid="image-preview">
      <ZoomBar
        zoom={zoom}
        onOut={() => setZoom((z) => stepZoom(z, -1, PICTURE_ZOOM))}
        onIn={() => setZoom((z) => stepZoom(z, 1, PICTURE_ZOOM))}
        onReset={() => setZoom(1)}
        resetLabel="Fit"
      />
      <div className="flex min-h-0 flex-1 items-center justify-center overflow-auto bg-picture-mat p-4">
        {src !== null && (
          <img
            src={src}
            alt={name}
            draggable={false}
            className="h-full w-full object-contain"
            style={{ transform: `scale(${zoom})`, transformOrigin: 'center' }}
          />
        )}
      </div>
    </div>
  );
}
