import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { installFakeBridge } from '@/testing/fakeBridge';
import { AboutPage } from './AboutPage';

describe('AboutPage', () => {
  it('fetches the news once, without a time parameter, and shows it cleaned', async () => {
    const bridge = installFakeBridge({
      fetch_text: () => '<h3>Hello</h3><script>window.newsRan = true</script><a href="https://n.example/x">more</a>',
    });
    render(<AboutPage />);
    expect(screen.getByText('Loading announcements…')).toBeInTheDocument();
    const box = await screen.findByTestId('news-box');
    expect(box).toHaveTextContent('Hellomore');
    expect(box.querySelector('script')).toBeNull();
    const fetches = bridge.calls.filter((c) => c.cmd === 'fetch_text');
    expect(fetches).toHaveLength(1);
    expect(String(fetches[0]!.args.url)).toMatch(/^https:\/\/[^?]+\/api\/announcements\/news\.html$/);
  });

  it('opens a clicked web link outside and cancels the navigation; other links are left alone', async () => {
    const bridge = installFakeBridge({
      fetch_text: () => '<a href="HTTPS://n.example/x"><b>web</b></a> <a href="#top">mail</a>',
    });
    render(<AboutPage />);
    await screen.findByTestId('news-box');
    const web = fireEvent.click(screen.getByText('web'));
    expect(web).toBe(false); // default prevented
    const mail = fireEvent.click(screen.getByText('mail'));
    expect(mail).toBe(true);
    expect(bridge.calls.filter((c) => c.cmd === 'plugin:shell|open')).toEqual([
      { cmd: 'plugin:shell|open', args: { path: 'HTTPS://n.example/x' } },
    ]);
  });

  it('writes a refused opening from the news box to the console', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    installFakeBridge({
      fetch_text: () => '<a href="https://n.example/x">web</a>',
      'plugin:shell|open': () => {
        throw 'Not allowed to open this address';
      },
    });
    render(<AboutPage />);
    fireEvent.click(await screen.findByText('web'));
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Not allowed to open this address'));
    error.mockRestore();
  });

  it('shows the failure notice when the fetch fails', async () => {
    installFakeBridge({
      fetch_text: () => {
        throw 'error sending request';
      },
    });
    render(<AboutPage />);
    expect(await screen.findByText("Couldn't load announcements right now.")).toBeInTheDocument();
  });

  it('shows the version, the link rows and a footer year from the clock', async () => {
    installFakeBridge({ fetch_text: () => '' });
    render(<AboutPage />);
    expect(screen.getByText('v0.1.2')).toBeInTheDocument();
    expect(screen.getByText('Dorvik Works on LinkedIn')).toBeInTheDocument();
    expect(screen.getByText(`© ${new Date().getFullYear()} Dorvik Works`)).toBeInTheDocument();
    for (const label of ['Privacy Policy', 'Terms of Service', 'Credits', 'Open Source Licenses']) {
      expect(screen.getByRole('button', { name: label })).toBeInTheDocument();
    }
    expect(await screen.findByTestId('news-box')).toBeEmptyDOMElement();
  });
});
