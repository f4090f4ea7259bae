// One project's page; the project id comes from the route.
// (Placeholder: an empty page area until the page lands.)

export function ProjectPage() {
  return <div className="flex-1 min-h-0" />;
}
