// The confirmation text before a project is deleted with its models, asked
// by the projects list and by a project's card in the library alike.
export function deleteProjectPrompt(name: string): string {
  return `Delete project "${name}"? Its models and their files will be deleted too.`;
}
