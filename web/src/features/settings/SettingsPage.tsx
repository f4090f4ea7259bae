// The settings page: the theme and its swatches, where the vault lies, the
// vault's folders, and the software update check.

import { useState, type ReactNode } from 'react';
import { useLatestLoad } from '@/hooks/useLatestLoad';
import { Check, Download, ExternalLink, FolderOpen, Moon, RefreshCw, Sun } from 'lucide-react';
import { Button } from '@/components/Button';
import { Card } from '@/components/card/Card';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { joinClasses } from '@/lib/format/joinClasses';
import { getVaultPath, openInExplorer } from '@/lib/native/commands';
import { openExternal } from '@/lib/native/shell';
import { checkForUpdate, type UpdateCheckResult } from '@/lib/update/checkForUpdate';
import { updateStatus } from './updateStatus';
import { VAULT_FOLDERS } from './vaultFolders';

export interface SettingsPageProps {
  /** The current theme, "light" or "dark". */
  theme: string;
  /** Switches the theme and stores it. */
  onThemeToggle: () => void;
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section>
      <h2 className="section-title mb-3">{title}</h2>
      <Card>{children}</Card>
    </section>
  );
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

interface Swatch {
  theme: 'light' | 'dark';
  label: string;
  dots: [string, string, string];
}

const SWATCHES: Swatch[] = [
  { theme: 'light', label: 'Dorvik Light', dots: ['#F4EDE2', '#D87C56', '#8BAA7C'] },
  { theme: 'dark', label: 'Dorvik Dark', dots: ['#1a1714', '#e8936a', '#8BAA7C'] },
];

function AppearanceSection({ theme, onThemeToggle }: SettingsPageProps) {
  const dark = theme === 'dark';
  // Any stored value other than "dark" shows the light look.
  const current = dark ? 'dark' : 'light';
  return (
    <Section title="Appearance">
      <div className="flex flex-row items-center justify-between">
        <div className="flex flex-row items-center gap-3">
          <div className="w-9 h-9 rounded-xl bg-tile flex items-center justify-center">
            {dark ? (
              <Moon size={18} className="text-moon" aria-hidden="true" />
            ) : (
              <Sun size={18} className="text-terracotta-500" aria-hidden="true" />
            )}
          </div>
          <div>
            <p className="m-0 text-sm font-medium text-title">Theme</p>
            <p className="m-0 text-xs text-caption" data-testid="theme-line">
              {`${capitalised(current)} ${capitalised('mode')}`}
            </p>
          </div>
        </div>
        <Button variant="secondary" size="sm" onClick={onThemeToggle}>
          {`Switch to ${dark ? 'Light' : 'Dark'}`}
        </Button>
      </div>
      <div className="border-t border-panel-rule my-4" />
      <div className="flex flex-row gap-3">
        {SWATCHES.map((s) => {
          const marked = s.theme === current;
          return (
            <button
              key={s.theme}
              type="button"
              aria-pressed={marked}
              data-testid={`swatch-${s.theme}`}
              onClick={() => {
                if (!marked) onThemeToggle();
              }}
              className={joinClasses(
                'flex-1 flex flex-col items-center gap-2 p-3 rounded-xl border-2 transition-colors',
                marked ? 'border-terracotta-400 bg-panel-tint' : 'border-option-line hover:border-option-line-hover',
              )}
            >
              <span className="flex flex-row gap-1">
                {s.dots.map((colour, i) => (
                  <span key={i} className="w-3 h-3 rounded-full" style={{ backgroundColor: colour }} />
                ))}
              </span>
              <span className="text-xs font-medium text-option-label">{s.label}</span>
            </button>
          );
        })}
      </div>
    </Section>
  );
}

function StorageSection() {
  const [vaultPath, setVaultPath] = useState('');
  const reportFailure = useReportFailure();

  useLatestLoad(getVaultPath, {
    onAnswer: setVaultPath,
    onFailure: (error) => console.error(error),
  });

  return (
    <Section title="Storage">
      <div className="flex flex-row items-start gap-3">
        <div className="w-9 h-9 shrink-0 rounded-xl bg-calm-tile flex items-center justify-center">
          <FolderOpen size={18} className="text-calm-ink" aria-hidden="true" />
        </div>
        <div className="flex-1 min-w-0">
          <p className="m-0 text-sm font-medium text-title">Vault Location</p>
          <p className="m-0 text-xs text-caption font-mono break-all" data-testid="vault-path">
            {vaultPath || '…'}
          </p>
        </div>
      </div>
      <div className="mt-3">
        <Button
          variant="secondary"
          size="sm"
          disabled={!vaultPath}
          onClick={() => {
            openInExplorer(vaultPath).catch((error: unknown) => reportFailure("Couldn't open the vault folder", error));
          }}
        >
          <ExternalLink size={13} aria-hidden="true" />
          Open in Explorer
        </Button>
      </div>
    </Section>
  );
}

function FoldersSection() {
  return (
    <Section title="Vault Folders">
      <div className="flex flex-col gap-2 text-sm">
        {VAULT_FOLDERS.map((row, i) => (
          <div
            key={row.path}
            className={joinClasses(
              'flex flex-row py-1.5',
              i < VAULT_FOLDERS.length - 1 && 'border-b border-panel-rule',
            )}
          >
            <span className="w-24 shrink-0 font-medium text-body">{row.label}</span>
            <span className="flex flex-col min-w-0">
              <span className="text-xs font-mono text-ink-faint">{row.path}</span>
              <span className="text-xs text-ink-dim">{row.description}</span>
            </span>
          </div>
        ))}
      </div>
    </Section>
  );
}

function UpdatesSection() {
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const [checking, setChecking] = useState(false);
  const status = updateStatus(result, checking);

  const check = () => {
    setChecking(true);
    void checkForUpdate().then((r) => {
      setResult(r);
      setChecking(false);
    });
  };

  return (
    <Section title="Updates">
      <div className="flex flex-row items-center justify-between gap-3">
        <div className="flex flex-row items-center gap-3 min-w-0">
          <div className="w-9 h-9 shrink-0 rounded-xl bg-tile flex items-center justify-center">
            {result?.available ? (
              <Download size={18} className="text-terracotta-500" aria-hidden="true" />
            ) : (
              <RefreshCw
                size={18}
                aria-hidden="true"
                className={joinClasses('text-calm-ink', checking && 'animate-spin')}
              />
            )}
          </div>
          <div className="min-w-0">
            <p className="m-0 text-sm font-medium text-title" data-testid="update-title">
              {status.title}
            </p>
            <p className="m-0 text-xs text-caption" data-testid="update-line">
              {status.line}
            </p>
          </div>
        </div>
        {status.download ? (
          <Button
            variant="primary"
            size="sm"
            onClick={() => {
              openExternal(status.download!).catch(() => {
                // A refused or failed opening shows nothing here.
              });
            }}
          >
            <Download size={13} aria-hidden="true" />
            Download
          </Button>
        ) : (
          <Button variant="secondary" size="sm" disabled={checking} onClick={check}>
            <RefreshCw size={13} aria-hidden="true" />
            Check
          </Button>
        )}
      </div>
      {status.upToDate && (
        <div className="mt-3 pt-3 border-t border-panel-rule flex flex-row items-center gap-1.5 text-xs text-calm-ink">
          <Check size={13} aria-hidden="true" />
          You have the latest version.
        </div>
      )}
    </Section>
  );
}

export function SettingsPage({ theme, onThemeToggle }: SettingsPageProps) {
  return (
    <div className="flex-1 min-h-0 overflow-y-auto p-6 animate-fade-in">
      <h1 className="page-title mb-6">Settings</h1>
      <div className="max-w-lg flex flex-col gap-4">
        <AppearanceSection theme={theme} onThemeToggle={onThemeToggle} />
        <StorageSection />
        <FoldersSection />
        <UpdatesSection />
      </div>
    </div>
  );
}
