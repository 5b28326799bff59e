// Opening the captures: A, whose sizes are suggested from its bytes, and
// B, compared with it frame by frame at A's size. Each returns what the
// controls are to take from it; a newer file takes over from one still
// being sampled.
import { call } from '../bridge/bridge.js';
import { frameShown, loading, showB } from '../presenter/presenter.js';
import { showSuggestions } from '../presenter/suggestions.js';
import { stopJob } from './jobs.js';

let sampling = null;  // AbortController of A's sampling in flight

// Opens A: its suggestions, and the size and format to show it at (the
// best suggestion's where the file's name or header gives it, or where
// none is typed yet: `sizeTyped`), or null for the size typed. Null too
// when a newer file took over.
export async function openA(file, sizeTyped) {
    if (sampling) sampling.abort();
    stopJob();
    const mine = new AbortController();
    sampling = mine;
    loading(true);
    showSuggestions(null);
    try {
        await call('open', { which: 'a', file }, mine.signal);
    } catch (error) {
        if (mine.signal.aborted) return { taken: true };
        showSuggestions(null, `cannot read ${file.name}: ${error.message}`);
        return { best: null };
    }
    try {
        const ranking = await call('suggest', {}, mine.signal);
        if (ranking.refusal) {
            showSuggestions(null, ranking.refusal);
            return { best: null };
        }
        showSuggestions(ranking);
        const best = ranking.sizes[0];
        return { best: best && (best.named || !sizeTyped) ? best : null };
    } catch (error) {
        if (mine.signal.aborted) return { taken: true };
        showSuggestions(null, `cannot read ${file.name}: ${error.message}`);
        return { best: null };
    } finally {
        if (sampling === mine) sampling = null;
    }
}

// Opens B (null removes it): the format its name gives, or null. The frame
// on screen is drawn again after it, so it is said to be loading until then.
export async function openB(file) {
    stopJob();
    showB(file ? file.name : '');
    if (frameShown()) loading();
    const opened = await call('open', { which: 'b', file }, new AbortController().signal);
    return { format: opened ? opened.format : null };
}
