// The page's worker: it holds the module and the files, reads the frames,
// converts and measures them, and answers the page's bridge with what the
// page shows (bitmaps, transferred, and JSON). Each request has an id; its
// answer is {id, result} or {id, error}, a walk's progress {id, progress}.
// {abort: id} aborts a request in flight (or ends a sequence); the worker
// tells {jobs: n}, how many it has in flight, whenever that changes.
import { module, startModule } from './module.js';
import {
    captures, formats, makeFrame, memoryFigures, openCapture, pairSequence, pixelAt, planFrames, readPair, renderView,
    saveImage, suggestSizes,
} from './frames.js';
import { walkAll } from './walk.js';

const jobs = new Map();       // id -> the AbortController of a request in flight, or of a sequence alive
const sequences = new Map();  // id -> a playback's frames being read: {plans, record, frames, pending}
let toldJobs = -1;
function tellJobs() {
    if (jobs.size === toldJobs) return;
    toldJobs = jobs.size;
    postMessage({ jobs: toldJobs });
}

// What uses the slots of the frames on screen goes one at a time.
let queue = Promise.resolve();
function exclusive(work) {
    const run = queue.then(work, work);
    queue = run.catch(() => {});
    return run;
}

// A refusal: said to the page as the reason a frame cannot be shown.
const refused = (lines, extra = {}) => ({ result: { refusal: lines, ...extra } });

// The frame record for the page: what it shows of the frame.
function shownFrame(f) {
    const { rgbaA, rgbaB, ...shown } = f;
    return shown;
}

// Shows frame `number` of the plans from bytes read: made ready, then its
// view; what the page shows, the bitmaps to transfer.
async function present(plans, record, number, data, view, times) {
    const frame = makeFrame(plans, record, number, data[0], data[1], times);
    if (frame.refusal) return refused([...plans.notes, frame.refusal], { frames: plans.a.frames });
    const renderStart = performance.now();
    const shown = await renderView(view);
    if (shown.refusal) return refused([...frame.reports, shown.refusal], { frames: plans.a.frames });
    times.render = performance.now() - renderStart;
    const transfer = [shown.picture, shown.alternate, shown.overlay, shown.inspector.bitmap].filter(Boolean);
    return {
        result: { frame: shownFrame(frame), frames: plans.a.frames, view: shown, times, memory: memoryFigures() },
        transfer,
    };
}

const handlers = {
    async start({ compiled }) {
        await startModule(compiled);
        return { result: { kernel: module.kernel, formats: formats() } };
    },
    // A test's way to make module calls fail as if memory could not be had.
    async fail({ names }) {
        module.failing = new Set(names);
        return { result: true };
    },
    async open({ which, file }, signal) {
        return { result: await openCapture(which, file, signal) };
    },
    async suggest(args, signal) {
        return { result: await suggestSizes(signal) };
    },
    async plan({ record }) {
        const plans = planFrames(record);
        return { result: plans.refusal ? plans : { frames: plans.a.frames, a: plans.a, b: plans.b } };
    },
    // Frame `number` of A (and its partner in B): read, converted, compared
    // and drawn as the view asks.
    async frame({ record, number, view }, signal) {
        const plans = planFrames(record);
        if (plans.refusal) return refused(plans.refusal);
        const n = Math.min(Math.max(number, 1), plans.a.frames);
        const readStart = performance.now();
        const data = await readPair(plans, n, record.offset, signal);
        const times = { read: performance.now() - readStart };
        return exclusive(() => {
            signal.throwIfAborted();
            return present(plans, record, n, data, view, times);
        });
    },
    // The frame held, drawn again as the view now asks.
    async render({ view }, signal) {
        return exclusive(async () => {
            signal.throwIfAborted();
            const shown = await renderView(view);
            if (shown.refusal) return refused([shown.refusal]);
            const transfer = [shown.picture, shown.alternate, shown.overlay, shown.inspector.bitmap].filter(Boolean);
            return { result: { view: shown }, transfer };
        });
    },
    async pixel({ view, x, y }) {
        return exclusive(() => ({ result: pixelAt(view, x, y) }));
    },
    async save({ kind, view, channel }) {
        return exclusive(() => {
            const image = saveImage(kind, view, channel);
            return { result: image, transfer: image ? [image.bytes] : [] };
        });
    },
    // Playback's frames from `first` to `last`, read ahead until
    // the sequence is aborted; next and show take them one by one.
    async sequence({ record, first, last }, signal, id) {
        const plans = planFrames(record);
        if (plans.refusal) return refused(plans.refusal);
        const to = Math.min(last, plans.a.frames);
        sequences.set(id, { plans, record, frames: pairSequence(plans, first, to, record.offset, signal), pending: null,
                            number: first });
        signal.addEventListener('abort', () => sequences.delete(id), { once: true });
        return { result: { frames: plans.a.frames, first, last: to } };
    },
    // The sequence's next frame read: {number, ready (whether the one after
    // it is read already)}, or {end}.
    async next({ sequence }, signal) {
        const s = sequences.get(sequence);
        if (!s) throw Object.assign(new Error('the sequence ended'), { name: 'AbortError' });
        const readStart = performance.now();
        const data = await s.frames.take();
        signal.throwIfAborted();
        if (!data) return { result: { end: true } };
        s.pending = { data, number: s.number++, read: performance.now() - readStart };
        return { result: { number: s.pending.number, ready: s.frames.ready() } };
    },
    async show({ sequence, view }, signal) {
        const s = sequences.get(sequence);
        if (!s || !s.pending) throw Object.assign(new Error('no frame read'), { name: 'AbortError' });
        const { data, number, read } = s.pending;
        s.pending = null;
        return exclusive(() => {
            signal.throwIfAborted();
            return present(s.plans, s.record, number, data, view, { read });
        });
    },
    async walk({ record }, signal, id) {
        const plans = planFrames(record);
        if (plans.refusal) return refused(plans.refusal);
        if (!plans.b) throw new Error('there is no B to compare with');
        const result = await walkAll(plans, record, signal, (done, of) => postMessage({ id, progress: [done, of] }));
        return { result: { ...result, nameA: captures.a.name, nameB: captures.b.name, swapped: record.swap } };
    },
};

onmessage = ({ data }) => {
    if (data.abort !== undefined) {
        const controller = jobs.get(data.abort);
        if (controller) controller.abort(new DOMException('The request was aborted.', 'AbortError'));
        return;
    }
    const { id, kind, args } = data;
    const controller = new AbortController();
    jobs.set(id, controller);
    tellJobs();
    const done = () => {
        jobs.delete(id);
        tellJobs();
    };
    controller.signal.addEventListener('abort', done, { once: true });
    Promise.resolve()
        .then(() => handlers[kind](args, controller.signal, id))
        .then(({ result, transfer = [] }) => postMessage({ id, result }, transfer),
              (error) => postMessage({ id, error: { name: error.name, message: error.message || String(error) } }))
        .finally(() => {
            // A sequence lives on until it is aborted.
            if (!sequences.has(id)) done();
        });
};
