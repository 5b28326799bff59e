// The page's worker: it holds the module and the files, reads the frames,
// converts and measures them, and answers the page's bridge with what the
// page shows (pixels, transferred, and JSON); {giveBack: buffers} returns
// the pixels' buffers once drawn. Each request has an id; its
// answer is {id, result} or {id, error}, a walk's progress {id, progress}.
// {abort: id} aborts a request in flight (or ends a sequence); the worker
// tells {jobs: n}, how many it has in flight, whenever that changes.
import { module, startModule } from './module.js';
import {
    captures, formats, held, makeFrame, memoryFigures, openCapture, pairSequence, pixelAt, planFrames, readPair,
    renderView, saveImage, suggestSizes, takeBack,
} from './frames.js';
import { readRange } from './reads.js';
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

// The buffers of a view's pixels, to transfer.
const buffersOf = (shown) =>
    [shown.picture, shown.alternate, shown.overlay, shown.inspector.pixels].filter(Boolean).map((p) => p.buffer);

// A refusal: said to the page as the reason a frame cannot be shown.
const refused = (lines, extra = {}) => ({ result: { refusal: lines, ...extra } });

// The frame record for the page: what it shows of the frame.
function shownFrame(f) {
    const { rgbaA, rgbaB, slotA, ...shown } = f;
    return shown;
}

// Shows frame `number` of the plans from bytes read: made ready, then its
// view; what the page shows, the pixels' buffers to transfer.
async function present(plans, record, number, data, view, times) {
    const frame = makeFrame(plans, record, number, data[0], data[1], times);
    if (frame.refusal) return refused([...plans.notes, frame.refusal], { frames: plans.a.frames });
    const renderStart = performance.now();
    const shown = renderView(view);
    if (shown.refusal) return refused([...frame.reports, shown.refusal], { frames: plans.a.frames });
    times.render = performance.now() - renderStart;
    return {
        result: { frame: shownFrame(frame), frames: plans.a.frames, view: shown, times, memory: memoryFigures() },
        transfer: buffersOf(shown),
    };
}

const median = (times) => times.sort((x, y) => x - y)[times.length >> 1];

function measureModule() {
    const f = held.frame, wasm = module.wasm, { a, b } = module.slot;
    const timed = (work) => {
        const times = [];
        for (let i = 0; i < 21; ++i) {
            const start = performance.now();
            work();
            times.push(performance.now() - start);
        }
        return median(times);
    };
    const args = (slot, plan) => [slot, formats().findIndex((x) => x.name === plan.format), plan.width, plan.height,
                                  plan.stride, plan.delivered, plan.matrix];
    const out = { convert_ms: timed(() => wasm.convert_frame(...args(a, f.slotA))) };
    if (f.hasB) {
        out.compare_with_ssim_ms = timed(() => wasm.compare(a, 1, 1));
        out.compare_without_ssim_ms = timed(() => wasm.compare(a, 1, 0));
    }
    return out;
}

async function measureReads(frames, frameBytes, signal) {
    const file = captures.a;
    let start = performance.now();
    for (let n = 0; n < frames; ++n) await readRange(file, n * frameBytes, (n + 1) * frameBytes, signal);
    const slices = frames * 1000 / (performance.now() - start);
    start = performance.now();
    const reader = file.stream().getReader();
    for (;;) if ((await reader.read()).done) break;
    const stream = frames * 1000 / (performance.now() - start);
    // Into a buffer of our own, a frame at a time, as playback reads.
    start = performance.now();
    const own = file.stream().getReader({ mode: 'byob' });
    let buffer = new ArrayBuffer(frameBytes);
    for (let got = 0; ;) {
        const { done, value } = await own.read(new Uint8Array(buffer, got, frameBytes - got));
        if (done) break;
        buffer = value.buffer;
        got = (got + value.length) % frameBytes;
    }
    return { slices_fps: slices, stream_fps: stream, own_buffer_fps: frames * 1000 / (performance.now() - start) };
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
    // The benchmark's measures, in the worker: the held frame's conversion
    // and comparison, each many times over (medians, ms), and the speed at
    // which this thread reads A's frames of `frameBytes` from the file.
    async measure({ kind, frames, frameBytes }, signal) {
        return { result: kind === 'module' ? measureModule() : await measureReads(frames, frameBytes, signal) };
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
            const shown = renderView(view);
            if (shown.refusal) return refused([shown.refusal]);
            return { result: { view: shown }, transfer: buffersOf(shown) };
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
        // A frame read and not shown (dropped) gives its memory back.
        if (s.pending) for (const d of s.pending.data) if (d) d.done();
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
    if (data.giveBack) return takeBack(data.giveBack);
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
