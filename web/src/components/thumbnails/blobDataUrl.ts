// The picture leaves as a data URL, the form save_thumbnail takes; the
// engine's file reader makes the Base64 off the script's own work.

/** A data URL of the blob's type and bytes. */
export function blobDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error ?? new Error('PNG encoding failed'));
    reader.readAsDataURL(blob);
  });
}
