// Preview of an SVG drawing as sanitised inline SVG with a zoom; also renders
// and stores a thumbnail for a drawing that has none, once per file shown.

import { useEffect, useMemo, useRef, useState } from 'react';
import { saveThumbnail } from '@/lib/native/commands';
import { readFileText } from '@/lib/native/readFile';
import { rasterizeSvgThumbnail } from './rasterizeSvgThumbnail';
import { inlineSvgMarkup, looksLikeSvg, SVG_LOAD_FAILED } from './svgText';
import { stepZoom, SVG_ZOOM } from './zoom';
import { ZoomBar } from './ZoomBar';

export interface SvgPreviewProps {
  /** Absolute path of the stored drawing. */
  filePath: string;
  /** Given only when the model has no thumbnail, so that the preview makes one. */
  modelId?: string;
  /** Called with the stored thumbnail's path. */
  onThumbnailGenerated?: (thumbnailPath: string) => void;
}

/** A drawing's text together with the file it was read from. */
interface ReadDrawing {
  filePath: string;
  text: string;
}

export function SvgPreview({ filePath, modelId, onThumbnailGenerated }: SvgPreviewProps) {
  const [drawing, setDrawing] = useState<ReadDrawing | null>(null);
  // Until the new file's text arrives, the previous file's text is no drawing
  // of this file: neither shown nor rasterised for this file's model.
  const text = drawing !== null && drawing.filePath === filePath ? drawing.text : null;
  const [failed, setFailed] = useState(false);
  const [zoom, setZoom] = useState(1);
  const thumbnailTried = useRef(false);
  // The file currently shown; answers for any other are dropped.
  const shown = useRef<string | null>(filePath);
  const callback = useRef(onThumbnailGenerated);
  callback.current = onThumbnailGenerated;

  useEffect(() => {
    shown.current = filePath;
    setDrawing(null);
    setFailed(false);
    setZoom(1);
    thumbnailTried.current = false;
    let live = true;
    readFileText(filePath).then(
      (t) => {
        if (!live) return;
        if (looksLikeSvg(t)) setDrawing({ filePath, text: t });
        else setFailed(true);
      },
      () => live && setFailed(true),
    );
    return () => {
      live = false;
      shown.current = null;
    };
  }, [filePath]);

  useEffect(() => {
    if (text === null || !modelId || thumbnailTried.current) return;
    thumbnailTried.current = true;
    const forFile = filePath;
    rasterizeSvgThumbnail(text)
      .then((dataUrl) => saveThumbnail(modelId, dataUrl))
      .then(
        (path) => {
          if (shown.current === forFile) callback.current?.(path);
        },
        (error: unknown) => console.error('SVG thumbnail gen failed:', error),
      );
  }, [text, modelId, filePath]);

  const markup = useMemo(() => (text === null ? '' : inlineSvgMarkup(text)), [text]);

  if (failed) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-1 text-center">
        <span className="text-3xl">✏️</span>
        <p className="text-sm text-ink-faint">{SVG_LOAD_FAILED}</p>
      </div>
    );
  }
  return (
    <div className="flex h-full flex-col" data-testid="svg-preview">
      <ZoomBar
        zoom={zoom}
        onOut={() => setZoom((z) => stepZoom(z, -1, SVG_ZOOM))}
        onIn={() => setZoom((z) => stepZoom(z, 1, SVG_ZOOM))}
        onReset={() => setZoom(1)}
        resetLabel="Reset"
      />
      {/* A white sheet in both themes, so that strokes of any colour stay visible. */}
      <div className="flex-1 overflow-auto border border-line bg-sheet p-4" data-testid="svg-surface">
        <div
          data-testid="svg-drawing"
          style={{ transform: `scale(${zoom})`, transformOrigin: 'top left' }}
          dangerouslySetInnerHTML={{ __html: markup }}
        />
      </div>
    </div>
  );
}
