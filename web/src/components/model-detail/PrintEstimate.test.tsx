import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { binaryStl, cubeTriangles } from '@/lib/geometry/meshFixtures';
import { PrintEstimate } from './PrintEstimate';
import { deferred, fakeFiles } from '@/testing/files';
import { model } from '@/testing/models';

afterEach(() => vi.unstubAllGlobals());

const cube100 = binaryStl(cubeTriangles(100));
const cube20 = binaryStl(cubeTriangles(20));

describe('PrintEstimate', () => {
  it('shows the 100 mm cube at the defaults', async () => {
    fakeFiles({ '/v/cube.stl': cube100 });
    render(<PrintEstimate model={model({ file_path: '/v/cube.stl' })} />);
    expect(await screen.findByText('143m')).toBeInTheDocument();
    expect(screen.getByText('426.6g')).toBeInTheDocument();
    expect(screen.getByText('25h 53min')).toBeInTheDocument();
    expect(screen.getByText('0.4 mm nozzle · 0.2 mm layers')).toBeInTheDocument();
    expect(screen.getByText('Vol: 1000 cm³ · PLA 1.75mm')).toBeInTheDocument();
    expect(screen.getByText('60mm/s')).toBeInTheDocument();
    expect(screen.getByText('20%')).toBeInTheDocument();
  });

  it('recomputes from the kept volume when the sliders move, without reading again', async () => {
    const fetchMock = fakeFiles({ '/v/cube.stl': cube100 });
    render(<PrintEstimate model={model({ file_path: '/v/cube.stl' })} />);
    await screen.findByText('143m');
    fireEvent.change(screen.getByLabelText('Speed'), { target: { value: '20' } });
    fireEvent.change(screen.getByLabelText('Infill'), { target: { value: '100' } });
    expect(screen.getByText('415.8m')).toBeInTheDocument();
    expect(screen.getByText('1240g')).toBeInTheDocument();
    expect(screen.getByText('225h 42min')).toBeInTheDocument();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('keeps the settings and the closed state when the model changes', async () => {
    fakeFiles({ '/v/a.stl': cube100, '/v/b.stl': cube20 });
    const { rerender } = render(<PrintEstimate model={model({ file_path: '/v/a.stl' })} />);
    await screen.findByText('143m');
    fireEvent.change(screen.getByLabelText('Infill'), { target: { value: '100' } });
    rerender(<PrintEstimate model={model({ file_path: '/v/b.stl' })} />);
    expect(await screen.findByText('Vol: 8 cm³ · PLA 1.75mm')).toBeInTheDocument();
    expect(screen.getByText('100%')).toBeInTheDocument();
    expect(screen.getByText('36 min')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /Print Estimation/ }));
    expect(screen.queryByText('Vol: 8 cm³ · PLA 1.75mm')).not.toBeInTheDocument();
    rerender(<PrintEstimate model={model({ file_path: '/v/a.stl' })} />);
    expect(screen.getByRole('button', { name: /Print Estimation/ })).toHaveAttribute('aria-expanded', 'false');
    await act(async () => {});
  });

  it('drops a measurement that arrives after the file changed', async () => {
    const slow = deferred<Uint8Array>();
    fakeFiles({ '/v/slow.stl': () => slow.promise, '/v/b.stl': cube20 });
    const { rerender } = render(<PrintEstimate model={model({ file_path: '/v/slow.stl' })} />);
    expect(screen.getByText('Parsing geometry…')).toBeInTheDocument();
    rerender(<PrintEstimate model={model({ file_path: '/v/b.stl' })} />);
    await screen.findByText('Vol: 8 cm³ · PLA 1.75mm');
    await act(async () => slow.resolve(cube100));
    expect(screen.queryByText('143m')).not.toBeInTheDocument();
    expect(screen.getByText('Vol: 8 cm³ · PLA 1.75mm')).toBeInTheDocument();
  });

  it('shows the error when the file cannot be read', async () => {
    fakeFiles({});
    render(<PrintEstimate model={model({ file_path: '/v/missing.stl' })} />);
    expect(await screen.findByText('Could not parse model geometry')).toBeInTheDocument();
  });

  it.each([
    ['an empty STL', new Uint8Array(0)],
    ['an STL header without triangles', new Uint8Array(84)],
  ])('shows "Could not parse model geometry" for %s', async (_name, bytes) => {
    fakeFiles({ '/v/empty.stl': bytes });
    render(<PrintEstimate model={model({ file_path: '/v/empty.stl' })} />);
    expect(await screen.findByText('Could not parse model geometry')).toBeInTheDocument();
    expect(screen.queryByText('Filament')).not.toBeInTheDocument();
  });

  it('shows results of 0 for an OBJ without faces', async () => {
    fakeFiles({ '/v/p.obj': 'v 0 0 0\nv 1 0 0\n' });
    render(<PrintEstimate model={model({ extension: 'OBJ', file_path: '/v/p.obj' })} />);
    expect(await screen.findByText('0m')).toBeInTheDocument();
    expect(screen.getByText('0 min')).toBeInTheDocument();
  });

  it('shows no section for other extensions', () => {
    const fetchMock = fakeFiles({});
    const { container } = render(<PrintEstimate model={model({ extension: 'glb' })} />);
    expect(container).toBeEmptyDOMElement();
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
