// Reading and frame scheduling: one frame asked for (of A, and of B with
// it), or playback, which reads the next frames while it draws. A newer request (another frame, a
// new file, play or pause) aborts the one in flight: only the last is drawn.

// How far playback reads ahead: a few frames, 64 MiB at most.
const MOST_AHEAD = 4, READ_AHEAD_BYTES = 64 << 20;

let drawing = null;  // AbortController of the draw or playback in flight

// Files are read in a worker: the browser hands a file's bytes over on the
// thread that reads them, which the main thread, busy converting and
// drawing, would otherwise hold up. The bytes come back transferred, not
// copied.
const reader = new Worker(URL.createObjectURL(new Blob([`
    onmessage = async ({ data: { id, file, start, end } }) => {
        try {
            const buffer = await file.slice(start, end).arrayBuffer();
            postMessage({ id, buffer }, [buffer]);
        } catch (error) {
            postMessage({ id, error: { name: error.name, message: error.message } });
        }
    };`], { type: 'text/javascript' })));
const pendingReads = new Map();  // id -> {resolve, reject}
let readId = 0;
reader.onmessage = ({ data: { id, buffer, error } }) => {
    const { resolve, reject } = pendingReads.get(id);
    pendingReads.delete(id);
    if (error) reject(Object.assign(new Error(error.message), { name: error.name }));
    else resolve(buffer);
};

// The file's bytes from start to end, read whole; throws an AbortError once
// the signal is aborted.
async function readRange(source, start, end, signal) {
    signal.throwIfAborted();
    const id = ++readId;
    const data = await new Promise((resolve, reject) => {
        pendingReads.set(id, { resolve, reject });
        reader.postMessage({ id, file: source, start, end });
    });
    signal.throwIfAborted();
    return new Uint8Array(data);
}

// Frame `frame` of A and, where B has it, of B: [A's bytes, B's or null].
function readFrames(size, frame, signal) {
    const start = (frame - 1) * size.frameBytes;
    const read = (file) => (start < file.size
        ? readRange(file, start, Math.min(start + size.frameBytes, file.size), signal) : null);
    return Promise.all([read(captures.a.file), captures.b.file ? read(captures.b.file) : null]);
}

// Gives the page one turn to paint and take events: a message to itself,
// which setTimeout's 4 ms lower limit on nested timers does not slow.
const turns = new MessageChannel();
function nextTurn(signal) {
    return new Promise((resolve) => {
        turns.port1.addEventListener('message', () => resolve(), { once: true });
        turns.port1.start();
        turns.port2.postMessage(0);
    }).then(() => signal.throwIfAborted());
}

// Waits, unless the signal is aborted first.
function sleep(ms, signal) {
    return new Promise((resolve, reject) => {
        const timer = setTimeout(resolve, ms);
        signal.addEventListener('abort', () => { clearTimeout(timer); reject(signal.reason); }, { once: true });
    });
}

// Ends what is in flight, and playback with it; the new request's signal.
function takeOver() {
    stopDrawing();
    drawing = new AbortController();
    return drawing.signal;
}

function stopDrawing() {
    if (drawing) drawing.abort();
    drawing = null;
    delete $('play').dataset.playing;
    $('play').textContent = 'Play';
    delete $('compare-all').dataset.running;
    $('compare-all').textContent = 'Compare all';
}

function failed(error, signal) {
    if (signal.aborted) return;
    const frame = $('frame').value, name = captures.a.file ? captures.a.file.name : 'the file';
    refuse(error.name === 'NotReadableError' || error.name === 'NotFoundError'
        ? `uyvy2ppm: cannot read frame ${frame} of ${name}: ${error.message}`
        : `uyvy2ppm: cannot show frame ${frame}: ${error.message || error}`);
}

// The frame count of the capture at this size, on the controls.
function setFrameCount(frames) {
    $('frame-count').textContent = `of ${frames}`;
    $('frame').max = frames;
    $('seek').max = frames;
}

// Frames read ahead of their use, for playback and for the walk through the
// whole capture: take(frame) gives frame's bytes [A's, B's or null], having
// asked for the frames after it (next(k) is the frame after k, 0 at the
// end) as far as the budget goes, both captures' bytes counted. The worker
// reads them while this thread converts and draws.
function readAhead(size, next, signal) {
    const frameBytes = size.frameBytes * (captures.b.file ? 2 : 1);
    const ahead = Math.max(1, Math.min(MOST_AHEAD, Math.floor(READ_AHEAD_BYTES / frameBytes)));
    const reads = new Map();
    return async (frame) => {
        for (let k = frame, i = 0; k && i <= ahead; k = next(k), ++i) {
            if (reads.has(k)) continue;
            const read = readFrames(size, k, signal);
            read.catch(() => {});  // a read ahead that is never used may fail unseen
            reads.set(k, read);
        }
        const data = await reads.get(frame);
        reads.delete(frame);
        return data;
    };
}

// Draws the frame that the fields ask for.
function draw(stepStart = performance.now()) {
    const signal = takeOver();
    return drawFrame(signal, stepStart).catch((error) => failed(error, signal));
}

async function drawFrame(signal, stepStart) {
    if (!captures.a.file) return;
    const size = frameSize();
    if (size.refusal) return refuse(...size.refusal);
    setFrameCount(size.frames);
    const frame = Math.min(Math.max(Math.round(Number($('frame').value)) || 1, 1), size.frames);
    $('frame').value = frame;
    const readStart = performance.now();
    const [dataA, dataB] = await readFrames(size, frame, signal);
    showFrame(size, frame, dataA, dataB, readStart, stepStart);
}

function step(by) {
    $('frame').value = Number($('frame').value) + by;
    draw();
}

function togglePlaying() {
    if ($('play').dataset.playing) stopDrawing();
    else play();
}

function play() {
    const signal = takeOver();
    return playFrom(signal).catch((error) => failed(error, signal)).finally(() => {
        if (drawing && drawing.signal === signal) stopDrawing();
    });
}

// Plays from the frame after the one shown (from the first, after the
// last) at the rate asked for: frames a second, or 0 for as fast as they can
// be read and drawn. At a rate, a frame whose bytes come later than the next
// frame is due is dropped (and counted); at 0 none is.
async function playFrom(signal) {
    if (!captures.a.file) return;
    const size = frameSize();
    if (size.refusal) return refuse(...size.refusal);
    setFrameCount(size.frames);
    const last = size.frames;
    const after = (k) => (k < last ? k + 1 : $('loop').checked ? 1 : 0);
    let frame = shown && shown.frame < last ? shown.frame + 1 : 1;
    $('play').dataset.playing = '1';
    $('play').textContent = 'Pause';
    const take = readAhead(size, after, signal);
    const shownAt = [];  // when each frame of the last second was shown
    let rate = -1, start = 0, ticks = 0, dropped = 0;
    canvas.dataset.dropped = 0;
    while (frame) {
        const readStart = performance.now();
        const [dataA, dataB] = await take(frame);
        const asked = Math.max(0, Number($('rate').value) || 0);
        if (asked !== rate) [rate, start, ticks] = [asked, performance.now(), 0];
        if (rate > 0) {
            const interval = 1000 / rate, due = start + ticks * interval;
            ++ticks;
            if (performance.now() > due + interval && after(frame)) {
                canvas.dataset.dropped = ++dropped;
                frame = after(frame);
                continue;
            }
            await sleep(due - performance.now(), signal);
        }
        if (!showFrame(size, frame, dataA, dataB, readStart, readStart)) return;
        const now = performance.now();
        shownAt.push(now);
        while (now - shownAt[0] > 1000) shownAt.shift();
        const fps = shownAt.length > 1 ? (shownAt.length - 1) * 1000 / (now - shownAt[0]) : 0;
        canvas.dataset.fps = fps.toFixed(1);
        $('fps').textContent = `${fps.toFixed(1)} fps`;
        frame = after(frame);
        // Let the page paint and take events between frames.
        if (rate === 0) await nextTurn(signal);
    }
}

// Compares every frame that A and B have in common, without drawing them
// (the frames on screen stay as they are), with a progress bar; then offers
// the figures as CSV and draws Y's PSNR along the slider. A second click
// cancels it.
function compareAll() {
    if ($('compare-all').dataset.running) return stopDrawing();
    const signal = takeOver();
    const progress = $('compare-progress');
    return walkAll(signal).then(() => {
        progress.dataset.state = 'done';
    }, (error) => {
        progress.dataset.state = signal.aborted ? 'cancelled' : 'failed';
        failed(error, signal);
    }).finally(() => {
        wasm.release_frame(2);
        wasm.release_frame(3);
        if (drawing && drawing.signal === signal) stopDrawing();
    });
}

async function walkAll(signal) {
    if (!captures.a.file || !captures.b.file) throw new Error('there is no B to compare with');
    const size = frameSize();
    if (size.refusal) return refuse(...size.refusal);
    const common = Math.min(...[captures.a, captures.b].map((c) => Math.ceil(c.file.size / size.frameBytes)));
    const progress = $('compare-progress'), link = $('save-csv');
    progress.max = common;
    progress.value = 0;
    progress.dataset.state = 'running';
    link.hidden = true;
    $('compare-all').dataset.running = '1';
    $('compare-all').textContent = 'Cancel';
    // A as the picture shows it: with its byte pairs swapped, when asked.
    const swapped = $('swap-bytes').checked;
    const take = readAhead(size, (k) => (k < common ? k + 1 : 0), signal);
    const psnrs = [];
    let csv = '';
    for (let n = 1; n <= common; ++n) {
        const [dataA, dataB] = await take(n);
        const a = address(wasm.frame_buffer(2, dataA.length)), b = address(wasm.frame_buffer(3, dataB.length));
        if (!a || !b) throw new Error('out of memory');
        const memory = bytes();
        memory.set(dataA, a);
        memory.set(dataB, b);
        if (swapped) wasm.swap_byte_pairs(2, dataA.length);
        const figures = address(wasm.compare(2, size.width, size.height, n, dataA.length, dataB.length));
        if (!figures) throw new Error('out of memory');
        psnrs.push(JSON.parse(cString(figures)).psnr.y);
        csv += cString(address(wasm.comparison_row(n)));
        progress.value = n;
        if (n % 4 === 0) await nextTurn(signal);  // paint the progress, take a cancel
    }
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
    const base = (file) => file.name.replace(/\.[^.]*$/, '');
    link.download = `${base(captures.a.file)}${swapped ? '_swab' : ''}_vs_${base(captures.b.file)}.csv`;
    link.hidden = false;
    drawPsnrTrack(psnrs);
}
