// The worker of objMesh.ts: bytes in (copied), the parsed group's arrays and
// materials out (the arrays transferred).

import { answerEach } from '@/lib/async/oneShotWorker';
import { objTransfers, parseObj } from './objParse';

answerEach(parseObj, objTransfers);
