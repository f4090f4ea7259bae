// The list of projects. (Placeholder: an empty page area until the page lands.)

export function ProjectsPage() {
  return <div className="flex-1 min-h-0" />;
}
