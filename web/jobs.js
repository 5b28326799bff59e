// The jobs: one frame asked for (of A, and of B with it), or playback, or
// the walk (walk.js). One runs at a time: a newer request (another frame, a
// new file, play or pause) aborts the one in flight, down to its reads, and
// only the last is drawn.

let job = null;  // AbortController of the job in flight

// Gives the page one turn to paint and take events: a message to itself,
// which setTimeout's 4 ms lower limit on nested timers does not slow.
const turns = new MessageChannel();
turns.port1.start();
function nextTurn(signal) {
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

// Ends what is in flight; the new request's signal.
function takeOver() {
    stopJob();
    job = new AbortController();
    return job.signal;
}

function stopJob() {
    if (job) job.abort();
    job = null;
    delete $('play').dataset.playing;
    $('play').textContent = 'Play';
    delete canvas.dataset.fps;
    delete canvas.dataset.dropped;
    $('fps').textContent = '';
    delete $('compare-all').dataset.running;
    $('compare-all').textContent = 'Compare all';
}

// Ends the job whose signal this is, if it is still the one in flight.
function endJob(signal) {
    if (job && job.signal === signal) stopJob();
}

function failed(error, signal) {
    if (signal.aborted) return;
    const frame = $('frame').value, name = captures.a.file ? captures.a.file.name : 'the file';
    clear(error.name === 'NotReadableError' || error.name === 'NotFoundError'
        ? `uyvy2ppm: cannot read frame ${frame} of ${name}: ${error.message}`
        : `uyvy2ppm: cannot show frame ${frame}: ${error.message || error}`);
}

// The frame count of the capture at this size, on the controls.
function setFrameCount(frames) {
    $('frame-count').textContent = `of ${frames}`;
    $('frame').max = frames;
    $('seek').max = frames;
}

// The size the fields give, with the frame count set; null after a refusal.
function sizeOrRefuse() {
    const size = frameSize();
    if (size.refusal) return void clear(...size.refusal), null;
    setFrameCount(size.frames);
    return size;
}

// Draws the frame that the fields ask for.
function draw(stepStart = performance.now()) {
    const signal = takeOver();
    return drawFrame(signal, stepStart).catch((error) => failed(error, signal)).finally(() => endJob(signal));
}

async function drawFrame(signal, stepStart) {
    if (!captures.a.file) return;
    loading();
    // Requests that come in the same burst (a held key) take over before
    // this one has started a read.
    await nextTurn(signal);
    const size = sizeOrRefuse();
    if (!size) return;
    const number = Math.min(Math.max(Math.round(Number($('frame').value)) || 1, 1), size.frames);
    $('frame').value = number;
    const readStart = performance.now();
    const [dataA, dataB] = await readFrames(size, number, signal);
    const frame = makeFrame(size, number, dataA, dataB, { readStart, stepStart });
    if (frame.refusal) return clear(...size.notes, frame.refusal);
    present(frame);
}

function step(by) {
    $('frame').value = Number($('frame').value) + by;
    draw();
}

function togglePlaying() {
    if ($('play').dataset.playing) stopJob();
    else play();
}

function play() {
    const signal = takeOver();
    return playFrom(signal).catch((error) => failed(error, signal)).finally(() => endJob(signal));
}

// Plays from the frame after the one shown (from the first, after the
// last) at the rate asked for: frames a second, or 0 for as fast as they can
// be read and drawn. At a rate, a frame that comes later than the next is
// due is dropped (and counted) when the next is already read; the clock
// then starts again from the next frame, so that playback goes on at the
// rate the reads allow. At 0 none is dropped.
async function playFrom(signal) {
    if (!captures.a.file) return;
    const size = sizeOrRefuse();
    if (!size) return;
    const last = size.frames;
    let first = shown && shown.number < last ? shown.number + 1 : 1;
    $('play').dataset.playing = '1';
    $('play').textContent = 'Pause';
    const shownAt = [];  // when each frame of the last second was shown
    let rate = -1, start = 0, ticks = 0, dropped = 0;
    canvas.dataset.dropped = 0;
    while (first) {
        const frames = frameSequence(size, first, last, signal);
        for (let number = first; number <= last; ++number) {
            const readStart = performance.now();
            const data = await frames.take();
            if (!data) break;
            const readEnd = performance.now();
            const asked = Math.max(0, Number($('rate').value) || 0);
            if (asked !== rate) [rate, start, ticks] = [asked, readEnd, 0];
            if (rate > 0) {
                const interval = 1000 / rate, due = start + ticks * interval;
                ++ticks;
                if (readEnd > due + interval) {
                    [start, ticks] = [readEnd, 0];
                    if (number < last && frames.ready()) {
                        canvas.dataset.dropped = ++dropped;
                        continue;
                    }
                    ticks = 1;  // shown now: the clock starts from it
                } else {
                    await sleep(due - readEnd, signal);
                }
            }
            const frame = makeFrame(size, number, data[0], data[1], { readStart, stepStart: readStart });
            frame.times.read = readEnd - readStart;
            if (frame.refusal) return clear(...size.notes, frame.refusal);
            if (!present(frame)) return;
            const now = performance.now();
            shownAt.push(now);
            while (now - shownAt[0] > 1000) shownAt.shift();
            const fps = shownAt.length > 1 ? (shownAt.length - 1) * 1000 / (now - shownAt[0]) : 0;
            canvas.dataset.fps = fps.toFixed(1);
            $('fps').textContent = `${fps.toFixed(1)} fps`;
            // Let the page paint and take events between frames.
            if (rate === 0) await nextTurn(signal);
        }
        first = $('loop').checked ? 1 : 0;
    }
}
