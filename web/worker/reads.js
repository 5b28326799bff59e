// Reading the files, in the worker that converts them: ranges (a frame, a
// sample) and sequences of frames read ahead (playback, the walk). A
// sequence reads the file as one stream into buffers of its own, a frame
// each, given back once the frame is in the module: the stream's chunks are
// large, and no memory is touched for the first time a frame, either of
// which would slow the reads by half and keep the worker's messages (an
// abort among them) waiting. A read takes the signal of its request and
// stops at once when it is aborted.

// How far a sequence reads ahead: a few frames, 64 MiB at most for both
// captures.
const MOST_AHEAD = 4, READ_AHEAD_BYTES = 64 << 20;

// A frame's bytes as read: {parts, length, done}, the parts in order;
// done() gives their memory back once they are copied.
const frameOf = (parts, done = () => {}) => ({ parts, length: parts.reduce((sum, part) => sum + part.length, 0), done });

// The file's bytes from start to end (a frame, see frameOf).
export async function readRange(file, start, end, signal) {
    signal.throwIfAborted();
    const buffer = await file.slice(start, end).arrayBuffer();
    signal.throwIfAborted();
    return frameOf([new Uint8Array(buffer)]);
}

// How many frames a sequence reads ahead, for frames of `frameBytes` read
// by `sequences` sequences at once.
export const framesAhead = (frameBytes, sequences) =>
    Math.max(1, Math.min(MOST_AHEAD, Math.floor(READ_AHEAD_BYTES / (frameBytes * sequences))));

// The frames of a file at its plan (see frame_plan: frame n's bytes start
// at first + (n - 1) step, frame_bytes of them; the last may be shorter),
// from frame `from` to `to`, read in order by one stream, `ahead` frames at
// most ahead of those taken. next() gives the next frame (see frameOf), or
// null after the last; ready() says whether next() would answer at once.
// Aborting the signal stops the stream and rejects whoever waits.
export function readFrames(file, plan, from, to, ahead, signal) {
    signal.throwIfAborted();
    const start = plan.first + (from - 1) * plan.step;
    const end = Math.min(file.size, plan.first + (to - 1) * plan.step + plan.frame_bytes);
    const stream = file.slice(start, end).stream();
    let reader;
    try {
        reader = stream.getReader({ mode: 'byob' });
    } catch {
        return readRanges(file, plan, from, to, ahead, signal);  // a browser whose files are no byte streams
    }
    // Frames read and not taken; buffers given back; buffers made: at most
    // one more than the frames read ahead, for the frame being taken.
    const arrived = [], free = [];
    let made = 0, ended = false, failure = null, waiter = null, wake = null;
    const settle = () => {
        if (!waiter) return;
        const { resolve, reject } = waiter;
        if (failure) reject(failure);
        else if (arrived.length) resolve(arrived.shift());
        else if (ended) resolve(null);
        else return;
        waiter = null;
    };
    const room = () => new Promise((go) => {
        wake = go;
    });
    signal.addEventListener('abort', () => {
        failure = signal.reason;
        reader.cancel().catch(() => {});
        settle();
        if (wake) wake();
    }, { once: true });
    // Fills `bytes` of a buffer from the stream: the buffer (the stream
    // hands it back as a new one each read) and how much came.
    const fill = async (buffer, bytes) => {
        let got = 0;
        while (got < bytes && !signal.aborted) {
            const { done, value } = await reader.read(new Uint8Array(buffer, got, bytes - got));
            if (done) break;
            buffer = value.buffer;
            got += value.length;
        }
        return [buffer, got];
    };
    (async () => {
        try {
            let left = end - start, skip = new ArrayBuffer(Math.max(plan.step - plan.frame_bytes, 1));
            while (!signal.aborted && left > 0) {
                while ((arrived.length >= ahead || (free.length === 0 && made > ahead)) && !signal.aborted) await room();
                const want = Math.min(plan.frame_bytes, left);
                if (free.length === 0) ++made;
                const [buffer, got] = await fill(free.pop() || new ArrayBuffer(plan.frame_bytes), want);
                if (got > 0) {
                    arrived.push(frameOf([new Uint8Array(buffer, 0, got)], () => {
                        free.push(buffer);
                        if (wake) wake();
                    }));
                    settle();
                }
                left -= got;
                if (got < want) break;  // the file ended early
                const between = Math.min(plan.step - plan.frame_bytes, left);
                if (between > 0) {
                    let skipped;
                    [skip, skipped] = await fill(skip, between);
                    left -= skipped;
                }
            }
            ended = true;
        } catch (error) {
            if (!signal.aborted) failure = error;
        }
        settle();
    })();
    return {
        next() {
            return new Promise((resolve, reject) => {
                waiter = { resolve, reject };
                settle();
                if (wake) wake();
            });
        },
        ready: () => arrived.length > 0 || ended || failure !== null,
    };
}

// The same, each frame read whole as a range.
function readRanges(file, plan, from, to, ahead, signal) {
    signal.throwIfAborted();
    const reads = [];  // {promise, done} of the frames read ahead, in order
    let number = from;
    const fill = () => {
        while (reads.length < ahead && number <= to) {
            const start = plan.first + (number++ - 1) * plan.step;
            if (start >= file.size) {
                number = to + 1;
                break;
            }
            const read = { done: false };
            read.promise = readRange(file, start, Math.min(start + plan.frame_bytes, file.size), signal);
            read.promise.then(() => { read.done = true; }, () => { read.done = true; });
            reads.push(read);
        }
    };
    fill();
    return {
        next() {
            const read = reads.shift();
            fill();
            return read ? read.promise : Promise.resolve(null);
        },
        ready: () => reads.length === 0 || reads[0].done,
    };
}
