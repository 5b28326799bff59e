// The jobs: one frame asked for (of A, and of B with it), or playback, or
// the walk (walk.js). One runs at a time: a newer request (another frame,
// a new file, play or pause) aborts the one in flight, down to the
// worker's reads, and only the last is drawn. Each takes the record of
// what the controls ask (see settings.js there) and returns what it
// showed; none reads a control or calls one.
import { call, openSequence } from '../bridge/bridge.js';
import { clear, frameShown, loading, present, redraw, showPlayback } from '../presenter/presenter.js';

let job = null;      // AbortController of the job in flight
let drawing = null;  // and of the view being drawn again

// Gives the page one turn to paint and take events: a message to itself,
// which setTimeout's 4 ms lower limit on nested timers does not slow.
const turns = new MessageChannel();
turns.port1.start();
export function nextTurn(signal) {
    return new Promise((resolve) => {
        turns.port1.addEventListener('message', () => resolve(), { once: true });
        turns.port2.postMessage(0);
    }).then(() => signal.throwIfAborted());
}

// Waits, unless the signal is aborted first; its listener goes with it.
function sleep(ms, signal) {
    return new Promise((resolve, reject) => {
        const done = new AbortController();
        const timer = setTimeout(() => {
            done.abort();
            resolve();
        }, Math.max(0, ms));
        signal.addEventListener('abort', () => {
            clearTimeout(timer);
            done.abort();
            reject(signal.reason);
        }, { once: true, signal: done.signal });
    });
}

// Ends what is in flight; the new job's signal.
export function takeOver() {
    stopJob();
    if (drawing) drawing.abort();
    job = new AbortController();
    return job.signal;
}

export function stopJob() {
    if (job) job.abort();
    job = null;
}

export function jobRunning(signal) { return job !== null && job.signal === signal; }

// Ends the job whose signal this is, if it is still the one in flight.
function endJob(signal) {
    if (job && job.signal === signal) job = null;
}

// What a failure says, unless its job was taken over.
function failed(error, signal, frame, name) {
    if (signal.aborted) return;
    clear(error.name === 'NotReadableError' || error.name === 'NotFoundError'
        ? `uyvy2ppm: cannot read frame ${frame} of ${name}: ${error.message}`
        : `uyvy2ppm: cannot show frame ${frame}: ${error.message || error}`);
}

// Draws frame `record.frame` of the captures as `settings` ask: what it
// showed (see present), or nothing when it was taken over or failed.
export function draw(record, settings, stepStart = performance.now()) {
    const signal = takeOver();
    return drawFrame(record, settings, signal, stepStart)
        .catch((error) => failed(error, signal, record.frame, record.nameA))
        .finally(() => endJob(signal));
}

async function drawFrame(record, settings, signal, stepStart) {
    loading();
    // Requests that come in the same burst (a held key) take over before
    // this one has asked for anything.
    await nextTurn(signal);
    const answer = await call('frame', { record, number: record.frame, view: settings }, signal);
    return present(answer, settings, record.hasB, stepStart);
}

// The frame on screen drawn again as the view or the inspector now asks;
// a newer request, of the kind or a job, takes over.
export async function refresh(settings) {
    if (!frameShown()) return;
    if (drawing) drawing.abort();
    const mine = new AbortController();
    drawing = mine;
    loading();
    try {
        const answer = await call('render', { view: settings }, mine.signal);
        if (drawing === mine && frameShown()) redraw(answer, settings);
    } catch (error) {
        if (!mine.signal.aborted) clear(`uyvy2ppm: cannot show the view: ${error.message || error}`);
    } finally {
        if (drawing === mine) drawing = null;
    }
}

// Plays from frame `first` to the last at the rate asked for: frames a
// second, or 0 for as fast as they can be read and drawn; from the first
// again when asked to loop. `live` is the controls' record, read afresh
// each frame (its rate, loop and view may change while it plays). At a
// rate, a frame that comes later than the next is due is dropped (and
// counted) when the next is already read; the clock then starts again
// from the next frame, so that playback goes on at the rate the reads
// allow. At 0 none is dropped. Yields each frame it shows ({number,
// frames}); ends when the capture does, or when the job is taken over.
export async function* play(record, live, first) {
    const signal = takeOver();
    const shownAt = [];  // when each frame of the last second was shown
    let rate = -1, start = 0, ticks = 0, dropped = 0;
    showPlayback({ dropped: 0 });
    let frames = null;  // the sequence playing, closed once done with
    try {
        for (let from = first; from;) {
            frames = await openSequence(record, from, Number.MAX_SAFE_INTEGER, signal);
            if (frames.refusal) return void clear(...frames.refusal);
            // At rate 0 the next frame is asked for as soon as this one
            // comes, so that the worker makes it while the page draws this.
            let ahead = null;
            const ask = async () => {
                const read = await frames.next();
                return read.end ? { read } : { read, answer: await frames.show(live.view) };
            };
            const settled = (promise) => {
                promise.catch(() => {});  // what fails is said where it is awaited
                return promise;
            };
            for (;;) {
                const readStart = performance.now();
                const asked = Math.max(0, Number(live.rate) || 0);
                let answer;
                if (asked === 0) {
                    const got = await (ahead || ask());
                    ahead = null;
                    if (got.read.end) break;
                    ahead = settled(ask());
                    rate = 0;
                    answer = got.answer;
                } else {
                    if (ahead) {  // the rate changed from 0: the frame asked for ahead comes first
                        const got = await ahead;
                        ahead = null;
                        if (got.read.end) break;
                        answer = got.answer;
                    } else {
                        const read = await frames.next();
                        if (read.end) break;
                        const readEnd = performance.now();
                        if (asked !== rate) [rate, start, ticks] = [asked, readEnd, 0];
                        const interval = 1000 / rate, due = start + ticks * interval;
                        ++ticks;
                        if (readEnd > due + interval) {
                            [start, ticks] = [readEnd, 0];
                            if (read.ready && read.number < frames.frames) {
                                showPlayback({ dropped: ++dropped });
                                continue;
                            }
                            ticks = 1;  // shown now: the clock starts from it
                        } else {
                            await sleep(due - readEnd, signal);
                        }
                        answer = await frames.show(live.view);
                    }
                }
                const shown = present(answer, live.view, record.hasB, readStart);
                if (shown.refused) return;
                const now = performance.now();
                shownAt.push(now);
                while (now - shownAt[0] > 1000) shownAt.shift();
                const fps = shownAt.length > 1 ? (shownAt.length - 1) * 1000 / (now - shownAt[0]) : 0;
                showPlayback({ fps, dropped });
                yield shown;
                // Let the page paint and take events between frames.
                if (asked === 0) await nextTurn(signal);
            }
            frames.close();  // its reads ahead and their buffers go with it
            from = live.loop ? 1 : 0;
        }
    } catch (error) {
        failed(error, signal, live.frame, record.nameA);
    } finally {
        if (frames) frames.close();
        showPlayback(null);
        endJob(signal);
    }
}
