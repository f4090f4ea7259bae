// The About page. (Placeholder: an empty page area until the page lands.)

export function AboutPage() {
  return <div className="flex-1 min-h-0" />;
}
