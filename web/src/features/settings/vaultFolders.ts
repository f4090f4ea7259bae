// The rows of the "Vault Folders" table: where the vault really keeps things.

export interface VaultFolderRow {
  label: string;
  path: string;
  description: string;
}

export const VAULT_FOLDERS: readonly VaultFolderRow[] = [
  { label: 'Projects', path: 'projects/', description: 'Project folders: imported files and previews' },
  { label: 'Models', path: 'models/', description: 'Files imported outside a project' },
  { label: 'Database', path: 'db/vault.db', description: 'SQLite database' },
];
