// Joins class names, leaving out the empty and false ones.

export function joinClasses(...names: Array<string | false | null | undefined>): string {
  return names.filter((n): n is string => typeof n === 'string' && n.length > 0).join(' ');
}
