// Reading the files: ranges (one frame, a sample) and streams of frames
// (playback, the walk), in a worker. The browser hands a file's bytes over
// on the thread that reads them, which the main thread, busy converting and
// drawing, would otherwise hold up; the bytes come back transferred, not
// copied. Every read takes the signal of its request: one not yet started
// is never started once it is aborted, and an aborted one is dropped at
// once, never waited for.

// How far a stream reads ahead: a few frames, 64 MiB at most for both
// captures.
const MOST_AHEAD = 4, READ_AHEAD_BYTES = 64 << 20;

const reader = new Worker(URL.createObjectURL(new Blob([`
    const streams = new Map();
    const fail = (id, error) => postMessage({ id, error: { name: error.name, message: error.message } });
    // A stream sends whole frames, at most 'credit' of them ahead of those
    // the page has taken. A frame goes as the chunks that the stream read,
    // transferred as they are (allocating and filling a buffer a frame
    // would halve the rate); only a chunk that spans two frames is cut, its
    // second part copied.
    async function stream(id, file, start, end, frameBytes, ahead) {
        const s = { credit: ahead, wake: null, stopped: false, reader: file.slice(start, end).stream().getReader() };
        streams.set(id, s);
        let left = end - start, parts = [], filled = 0;
        const want = () => Math.min(frameBytes, left);
        const send = async () => {
            while (s.credit === 0 && !s.stopped) await new Promise((wake) => { s.wake = wake; });
            if (s.stopped) return;
            --s.credit;
            postMessage({ id, parts }, parts.map((part) => part.buffer));
            left -= filled;
            parts = [];
            filled = 0;
        };
        try {
            while (!s.stopped && left > 0) {
                const { done, value } = await s.reader.read();
                if (done) break;
                for (let chunk = value; chunk.length && left > 0 && !s.stopped;) {
                    const n = Math.min(want() - filled, chunk.length);
                    const whole = n === chunk.length;
                    parts.push(whole ? chunk : chunk.subarray(0, n));
                    filled += n;
                    chunk = whole ? chunk.subarray(n) : chunk.slice(n);
                    if (filled === want()) await send();
                }
            }
            if (s.stopped) return;
            // A file that ended early: the part that came.
            if (filled > 0) await send();
            if (!s.stopped) postMessage({ id, end: true });
        } catch (error) {
            if (!s.stopped) fail(id, error);
        } finally {
            streams.delete(id);
        }
    }
    onmessage = async ({ data }) => {
        const { kind, id } = data, s = streams.get(id);
        if (kind === 'more' && s) {
            ++s.credit;
            if (s.wake) s.wake();
        } else if (kind === 'stop' && s) {
            s.stopped = true;
            s.reader.cancel().catch(() => {});
            if (s.wake) s.wake();
        } else if (kind === 'stream') {
            stream(id, data.file, data.start, data.end, data.frameBytes, data.ahead);
        } else if (kind === 'range') {
            try {
                const buffer = await data.file.slice(data.start, data.end).arrayBuffer();
                postMessage({ id, parts: [new Uint8Array(buffer)] }, [buffer]);
            } catch (error) {
                fail(id, error);
            }
        }
    };`], { type: 'text/javascript' })));
const answers = new Map();  // id -> what takes the worker's messages for it
let readId = 0;
reader.onmessage = ({ data }) => {
    const take = answers.get(data.id);
    if (take) take(data);  // else the read was dropped
};
const readError = (error) => Object.assign(new Error(error.message), { name: error.name });

// A frame's bytes as read: {parts, length}, the parts in order.
const frameOf = (parts) => ({ parts, length: parts.reduce((sum, part) => sum + part.length, 0) });

// Copies a frame's bytes to `at` in the module's memory.
function putFrame(data, at) {
    const memory = bytes();
    for (const part of data.parts) {
        memory.set(part, at);
        at += part.length;
    }
}

// The file's bytes from start to end, read whole (a frame, see frameOf);
// rejects with the signal's reason once it is aborted.
function readRange(source, start, end, signal) {
    signal.throwIfAborted();
    return new Promise((resolve, reject) => {
        const id = ++readId, done = new AbortController();
        const finish = () => {
            answers.delete(id);
            done.abort();
        };
        answers.set(id, ({ parts, error }) => {
            finish();
            if (error) reject(readError(error));
            else resolve(frameOf(parts));
        });
        signal.addEventListener('abort', () => {
            finish();
            reject(signal.reason);
        }, { once: true, signal: done.signal });
        reader.postMessage({ kind: 'range', id, file: source, start, end });
    });
}

// The frames of a file from byte `start` to `end`, frameBytes each (the
// last may be shorter), read in order by one stream, `ahead` frames at most
// ahead of those taken. next() gives the next frame (see frameOf), or null after
// the last; ready() says whether next() would answer at once. Aborting the
// signal stops the stream and rejects whoever waits.
function streamFrames(source, start, end, frameBytes, ahead, signal) {
    signal.throwIfAborted();
    const id = ++readId, done = new AbortController();
    const arrived = [];
    let ended = false, failure = null, waiter = null;
    const settle = () => {
        if (!waiter) return;
        const { resolve, reject } = waiter;
        if (failure) reject(failure);
        else if (arrived.length) {
            resolve(arrived.shift());
            if (!ended) reader.postMessage({ kind: 'more', id });  // room for one more
        } else if (ended) resolve(null);
        else return;
        waiter = null;
    };
    const finish = () => {
        answers.delete(id);
        done.abort();
    };
    answers.set(id, ({ parts, end: last, error }) => {
        if (error) failure = readError(error);
        else if (last) ended = true;
        else arrived.push(frameOf(parts));
        if (error || last) finish();
        settle();
    });
    signal.addEventListener('abort', () => {
        reader.postMessage({ kind: 'stop', id });
        finish();
        failure = signal.reason;
        settle();
    }, { once: true, signal: done.signal });
    reader.postMessage({ kind: 'stream', id, file: source, start, end, frameBytes, ahead });
    return {
        next() {
            return new Promise((resolve, reject) => {
                waiter = { resolve, reject };
                settle();
            });
        },
        ready: () => arrived.length > 0 || ended || failure !== null,
    };
}

// B's frame compared with A's frame n: n + the offset asked for.
function offsetOfB() { return Math.round(Number($('offset').value)) || 0; }

// Frame `frame` of A and, where B has its partner (see offsetOfB), that of
// B: [A's bytes, B's or null].
function readFrames(size, frame, signal) {
    const read = (file, n) => {
        const start = (n - 1) * size.frameBytes;
        return n >= 1 && start < file.size
            ? readRange(file, start, Math.min(start + size.frameBytes, file.size), signal) : null;
    };
    return Promise.all([read(captures.a.file, frame), captures.b.file ? read(captures.b.file, frame + offsetOfB()) : null]);
}

// Frames first to last of A and, where B has their partners, B's, in
// order, each capture read by a stream: take() gives [A's bytes, B's or
// null], or null after the last; ready() whether take() would answer at
// once.
function frameSequence(size, first, last, signal) {
    const files = [captures.a.file, captures.b.file].filter(Boolean);
    const ahead = Math.max(1, Math.min(MOST_AHEAD, Math.floor(READ_AHEAD_BYTES / (size.frameBytes * files.length))));
    const offset = offsetOfB();
    // A's frames first to last; B's from the first that is some frame's
    // partner.
    const ranges = [[first, last], [Math.max(first + offset, 1), last + offset]];
    const streams = files.map((file, i) => {
        const start = (ranges[i][0] - 1) * size.frameBytes, end = Math.min(file.size, ranges[i][1] * size.frameBytes);
        return start < end ? streamFrames(file, start, end, size.frameBytes, ahead, signal) : null;
    });
    let number = first;  // A's frame that take() gives next
    return {
        async take() {
            const partner = streams[1] && number + offset >= 1 ? streams[1] : null;
            ++number;
            const [a, b] = await Promise.all([streams[0] ? streams[0].next() : null, partner ? partner.next() : null]);
            return a ? [a, b || null] : null;
        },
        ready: () => streams.every((s) => !s || s.ready()),
    };
}
