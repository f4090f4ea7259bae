// The worker of stlMesh.ts: bytes in, parsed arrays and volume out, both
// transferred.

import { answerEach } from '@/lib/async/oneShotWorker';
import { meshTransfers, parseStl } from './stlParse';

answerEach(parseStl, meshTransfers);
