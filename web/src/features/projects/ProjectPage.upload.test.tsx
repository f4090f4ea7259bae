// The page's side of an upload, with the wizard replaced by a stand-in
// that shows the props it was given and reports models when asked.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import type { Model } from '@/lib/native/types';
import type { ImportWizardProps } from '@/components/import-wizard/ImportWizard';
import { makeModel } from '@/testing/models';
import { installFakeBridge } from '@/testing/fakeBridge';
import { ProjectPage } from './ProjectPage';
import { makeProject } from '@/testing/projects';

const imported: Model[] = [makeModel({ id: 'z1', name: 'New One' }), makeModel({ id: 'z2', name: 'New Two' })];

vi.mock('@/components/import-wizard/ImportWizard', () => ({
  ImportWizard: ({ open, projectId, onImported, onClose }: ImportWizardProps) =>
    open ? (
      <div data-testid="wizard" data-project-id={projectId}>
        <button type="button" onClick={() => onImported(imported)}>
          report
        </button>
        <button type="button" onClick={onClose}>
          close wizard
        </button>
      </div>
    ) : null,
}));

it('opens the wizard for this project and puts the reported models first', async () => {
  installFakeBridge({
    find_viewer: () => null,
    get_project: () => makeProject({ id: 'p1', name: 'Castle Set' }),
    get_project_models: () => [makeModel({ id: 'old', name: 'Old One' })],
    get_project_notes: () => '',
  });
  render(
    <MemoryRouter initialEntries={['/projects/p1']}>
      <Routes>
        <Route path="/projects/:id" element={<ProjectPage />} />
      </Routes>
    </MemoryRouter>,
  );
  await screen.findByTestId('project-page');
  expect(screen.getByTestId('project-file-count')).toHaveTextContent('1 file');
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Upload Files' })));
  expect(screen.getByTestId('wizard').dataset.projectId).toBe('p1');
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'report' })));
  expect(screen.queryByTestId('wizard')).toBeNull();
  const cards = screen.getAllByTestId('model-card').map((c) => c.dataset.modelId);
  expect(cards).toEqual(['z1', 'z2', 'old']);
  expect(screen.getByTestId('project-file-count')).toHaveTextContent('3 files');
});
