// The model library page. (Placeholder: an empty page area until the page lands.)

export function ModelsLibraryPage() {
  return <div className="flex-1 min-h-0" />;
}
