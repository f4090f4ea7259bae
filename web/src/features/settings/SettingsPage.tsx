// The settings page. (Placeholder: an empty page area until the page lands.)

export interface SettingsPageProps {
  /** The current theme, "light" or "dark". */
  theme: string;
  /** Switches the theme and stores it. */
  onThemeToggle: () => void;
}

export function SettingsPage(_props: SettingsPageProps) {
  return <div className="flex-1 min-h-0" />;
}
