// The bridge: the one part of the page that talks to the worker, which
// holds the WebAssembly module and the files. Each call takes an
// AbortSignal and returns a promise of the worker's answer; an abort
// reaches the worker at once (it checks between frames), and the promise
// rejects with the signal's reason. The body's data-worker-jobs says how
// many requests the worker has in flight.

// The module twice, built with SIMD128 and without (the build puts them here
// as base64), and the worker's script. A browser that validates a SIMD128
// instruction gets the first.
const MODULE_SIMD128 = '@MODULE_SIMD128@';
const MODULE_PLAIN = '@MODULE_PLAIN@';
const WORKER_SCRIPT = '@WORKER_SCRIPT@';
// () -> v128 { i8x16.splat(i32.const 0) }
const SIMD128_PROBE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0,
                                      0x0a, 8, 1, 6, 0, 0x41, 0, 0xfd, 0x0f, 0x0b]);

let worker = null;
const waiting = new Map();  // id -> what takes the worker's messages for the request
let lastId = 0;

function onAnswer({ data }) {
    if (data.jobs !== undefined) {
        document.body.dataset.workerJobs = data.jobs;
        return;
    }
    const take = waiting.get(data.id);
    if (take) take(data);  // else the request was dropped
}

const errorOf = (error) => Object.assign(new Error(error.message), { name: error.name });

// Asks the worker: `kind` with `args` (the objects in `transfer` moved, not
// copied). With `lasting`, what the request starts lives on after its
// answer until the signal aborts (a playback's sequence). `progress(value)`
// takes the request's progress as it comes.
export function call(kind, args, signal, { transfer = [], lasting = false, progress = null } = {}) {
    signal.throwIfAborted();
    const id = ++lastId, listening = new AbortController();
    return new Promise((resolve, reject) => {
        const finish = () => {
            waiting.delete(id);
            if (!lasting) listening.abort();
        };
        waiting.set(id, (data) => {
            if (data.progress !== undefined) {
                if (progress) progress(data.progress);
                return;
            }
            finish();
            if (data.error) reject(errorOf(data.error));
            else resolve(data.result);
        });
        signal.addEventListener('abort', () => {
            worker.postMessage({ abort: id });
            waiting.delete(id);
            listening.abort();
            reject(signal.reason);
        }, { once: true, signal: listening.signal });
        worker.postMessage({ id, kind, args }, transfer);
    });
}

// For tests: module calls that fail from now on as if memory could not be
// had (none: all work again), to see the page cope.
window.failModuleCalls = (names) => call('fail', { names }, new AbortController().signal);
// For the benchmark: measures made in the worker (see measure there).
window.measureInWorker = (args) => call('measure', args, new AbortController().signal);

// Gives the buffers of pixels drawn back to the worker, to carry the next.
export function giveBack(buffers) {
    if (buffers.length) worker.postMessage({ giveBack: buffers }, buffers);
}

// Starts the worker and its module: {kernel, formats}. ?module=plain takes
// the module without SIMD128 whatever the browser has.
export async function startBridge(signal) {
    worker = new Worker(URL.createObjectURL(new Blob([WORKER_SCRIPT], { type: 'text/javascript' })));
    worker.onmessage = onAnswer;
    const plain = new URLSearchParams(location.search).get('module') === 'plain';
    const simd = !plain && WebAssembly.validate(SIMD128_PROBE);
    const binary = Uint8Array.from(atob(simd ? MODULE_SIMD128 : MODULE_PLAIN), (c) => c.charCodeAt(0));
    const compiled = await WebAssembly.compile(binary);
    return call('start', { compiled }, signal);
}

// A playback's frames from `first` to `last` of the record's captures,
// read ahead by the worker until close() or the signal aborts: next()
// reads the next ({number, ready} or {end}), show(view) makes it ready and
// drawn as the frame request's answer is. A refusal ({refusal}) is closed
// already.
export async function openSequence(record, first, last, signal) {
    signal.throwIfAborted();
    const own = new AbortController(), close = () => own.abort();
    signal.addEventListener('abort', () => own.abort(signal.reason), { once: true, signal: own.signal });
    const sequence = lastId + 1;  // the id of the call below
    let opened;
    try {
        opened = await call('sequence', { record, first, last }, own.signal, { lasting: true });
    } catch (error) {
        close();
        throw error;
    }
    if (opened.refusal) {
        close();
        return { ...opened, close };
    }
    return {
        ...opened,
        next: () => call('next', { sequence }, own.signal),
        show: (view) => call('show', { sequence, view }, own.signal),
        close,
    };
}
