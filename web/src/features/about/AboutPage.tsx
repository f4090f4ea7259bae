// The About page: the product's header and texts, the publisher's news,
// support, the outside links and a footer of the product's own pages.

import type { ReactNode } from 'react';
import { Box, Coffee, Eye, Globe, Megaphone } from 'lucide-react';
import logo from '@/assets/logo.png';
import { Button } from '@/components/Button';
import { Card } from '@/components/card/Card';
import { LinkRow } from '@/components/card/LinkRow';
import { openExternal } from '@/lib/native/shell';
import { appVersion } from '@/lib/outside/appVersion';
import { outsideAddresses, withoutScheme } from '@/lib/outside/addresses';
import { LinkedInLogo } from './LinkedInLogo';
import { NewsBox } from './NewsBox';

// The buttons and rows here do not report a refused or failed opening.
function open(address: string): void {
  openExternal(address).catch(() => {});
}

function Section({ heading, children }: { heading: ReactNode; children: ReactNode }) {
  return (
    <section>
      <h2 className="section-title mb-3">{heading}</h2>
      {children}
    </section>
  );
}

const BUILT_WITH = ['C++', 'GTK', 'WebKitGTK', 'React', 'Three.js', 'Tailwind CSS', 'SQLite'];

export function AboutPage() {
  const addresses = outsideAddresses();
  const footer: Array<[string, string]> = [
    ['Privacy Policy', addresses.privacyPage],
    ['Terms of Service', addresses.termsPage],
    ['Credits', addresses.productPage],
    ['Open Source Licenses', addresses.productPage],
  ];

  return (
    <div className="flex-1 min-h-0 overflow-y-auto p-6 animate-fade-in">
      <header className="max-w-2xl mb-8 flex flex-row items-center gap-4">
        <img src={logo} alt="Kelvane" className="w-16 h-16 object-contain rounded-panel shadow-warm" />
        <div>
          <div className="flex flex-row items-baseline gap-2">
            <h1 className="page-title m-0">Kelvane</h1>
            <span className="text-xs text-caption">v{appVersion}</span>
          </div>
          <p className="m-0 text-sm font-medium text-terracotta-500">Lightweight. Fast. Maker-friendly.</p>
          <p className="m-0 text-xs text-caption">Part of the Dorvik Works ecosystem.</p>
        </div>
      </header>

      <div className="max-w-2xl flex flex-col gap-6">
        <Section heading="What is Kelvane?">
          <Card>
            <p className="m-0 text-sm text-body leading-relaxed">
              A local 3D &amp; laser asset manager. Organise your STL, OBJ, 3MF, SVG and laser files into projects with
              thumbnails, tags and notes — fully offline, no cloud and no login. Your library lives entirely on your
              machine.
            </p>
            <div className="mt-4 pt-4 border-t border-panel-rule grid grid-cols-2 gap-4 text-xs text-caption">
              <div>
                <p className="m-0 font-medium text-ink-faint">Built with</p>
                <p className="m-0">{BUILT_WITH.join(' · ')}</p>
              </div>
              <div>
                <p className="m-0 font-medium text-ink-faint">Storage</p>
                <p className="m-0">100% local · No cloud · No login</p>
              </div>
            </div>
          </Card>
        </Section>

        <Section
          heading={
            <span className="flex flex-row items-center gap-2">
              <Megaphone size={18} className="text-terracotta-500" aria-hidden="true" />
              Latest News
            </span>
          }
        >
          <Card className="p-0! overflow-hidden">
            <NewsBox />
          </Card>
        </Section>

        <Section heading="Support the Project">
          <Card>
            <div className="flex flex-row items-center gap-4">
              <div className="w-12 h-12 shrink-0 rounded-panel bg-support flex items-center justify-center">
                <Coffee size={24} className="text-support-ink" aria-hidden="true" />
              </div>
              <p className="flex-1 min-w-0 m-0 text-sm text-body">
                If Kelvane helps your workflow, consider supporting development.
              </p>
              <Button variant="primary" size="sm" onClick={() => open(addresses.donationPage)}>
                <Coffee size={14} aria-hidden="true" />
                Buy me a coffee
              </Button>
            </div>
          </Card>
        </Section>

        <Section heading="About Dorvik Works">
          <Card>
            <p className="m-0 mb-3 text-sm">
              Dorvik Maker, Kelvane &amp; Fennick Viewer — integrated tools for makers and businesses.
            </p>
            <div className="flex flex-col gap-1">
              <LinkRow
                icon={<Globe size={15} aria-hidden="true" />}
                label={withoutScheme(addresses.companySite)}
                onClick={() => open(addresses.companySite)}
              />
              <LinkRow
                icon={<Box size={15} aria-hidden="true" />}
                label={withoutScheme(addresses.publisherHome)}
                onClick={() => open(addresses.publisherHome)}
              />
              <LinkRow
                icon={<Eye size={15} aria-hidden="true" />}
                label="Kelvane"
                sub={withoutScheme(addresses.productPage)}
                onClick={() => open(addresses.productPage)}
              />
              <LinkRow
                icon={<LinkedInLogo size={15} />}
                label="Dorvik Works on LinkedIn"
                onClick={() => open(addresses.networkPage)}
              />
            </div>
          </Card>
        </Section>

        <footer className="flex flex-row flex-wrap items-center gap-x-4 gap-y-1 text-xs text-caption pb-2">
          <span>© {new Date().getFullYear()} Dorvik Works</span>
          {footer.map(([label, address]) => (
            <button
              key={label}
              type="button"
              className="hover:text-terracotta-500 transition-colors"
              onClick={() => open(address)}
            >
              {label}
            </button>
          ))}
        </footer>
      </div>
    </div>
  );
}
