// Preview of a raster picture, drawn as large as fits and scaled by a zoom
// about its centre.

import { useState } from 'react';
import { assetUrl } from '@/lib/format/assetUrl';
import { PICTURE_ZOOM, stepZoom } from './zoom';
import { ZoomBar } from './ZoomBar';

export interface ImagePreviewProps {
  /** Absolute path of the stored picture. */
  filePath: string;
  /** The model's name, the picture's alternative text. */
  name: string;
}

export function ImagePreview({ filePath, name }: ImagePreviewProps) {
  // Kept when the panel moves to another picture.
  const [zoom, setZoom] = useState(1);
  return (
    <div className="flex h-full flex-col" data-testid="image-preview">
      <ZoomBar
        zoom={zoom}
        onOut={() => setZoom((z) => stepZoom(z, -1, PICTURE_ZOOM))}
        onIn={() => setZoom((z) => stepZoom(z, 1, PICTURE_ZOOM))}
        onReset={() => setZoom(1)}
        resetLabel="Fit"
      />
      <div className="flex min-h-0 flex-1 items-center justify-center overflow-auto bg-[#f0ebe4] p-4">
        <img
          src={assetUrl(filePath)}
          alt={name}
          draggable={false}
          className="h-full w-full object-contain"
          style={{ transform: `scale(${zoom})`, transformOrigin: 'center' }}
        />
      </div>
    </div>
  );
}
