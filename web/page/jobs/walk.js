// The walk: every frame of A that has a partner in B compared in the
// worker, without drawing them (the frames on screen stay as they are),
// its progress shown as it goes; then the figures offered as CSV, the
// summary given and the PSNR track drawn. Its state is its own: a walk of
// files or a size that changed since says nothing of them.
import { call } from '../bridge/bridge.js';
import { clearWalk, showWalk, showWalkProgress } from '../presenter/figures.js';
import { report } from '../presenter/presenter.js';
import { takeOver, stopJob, jobRunning } from './jobs.js';

const walk = { generation: 0, signal: null };

// The walk's results no longer hold: the files, the size or the offset
// changed.
export function forgetWalk() {
    ++walk.generation;
    clearWalk();
}

export function walkRunning() { return walk.signal !== null && jobRunning(walk.signal); }

// Walks through the record's captures; a second call while one runs
// cancels it. What became of it: 'done', 'failed' or 'cancelled'.
export async function compareAll(record) {
    if (walkRunning()) {
        stopJob();
        return 'cancelled';
    }
    forgetWalk();
    const signal = takeOver(), generation = walk.generation;
    walk.signal = signal;
    // A walk whose files or size changed meanwhile says nothing of them.
    const current = () => generation === walk.generation;
    showWalkProgress('running', 0, 1);
    try {
        const result = await call('walk', { record }, signal, {
            progress: ([done, of]) => current() && showWalkProgress('running', done, of),
        });
        if (!current()) return 'cancelled';
        if (result.refusal) {
            report(...result.refusal);
            showWalkProgress('failed');
            return 'failed';
        }
        showWalk(result);
        return 'done';
    } catch (error) {
        if (!current()) return 'cancelled';
        showWalkProgress(signal.aborted ? 'cancelled' : 'failed');
        if (!signal.aborted) report(`uyvy2ppm: cannot compare every frame: ${error.message || error}`);
        return signal.aborted ? 'cancelled' : 'failed';
    } finally {
        if (walk.signal === signal) walk.signal = null;
        if (jobRunning(signal)) stopJob();
    }
}
