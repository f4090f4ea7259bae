// The strip above every page that tells of a newer release; takes no space
// while it has nothing to say. (Placeholder until the update check lands.)

export function UpdateBanner() {
  return null;
}
