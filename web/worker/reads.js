// Reading the files, in the worker that converts them: ranges (a frame, a
// sample) and streams of frames (playback, the walk). A read takes the
// signal of its request and stops at once when it is aborted.

// How far a stream reads ahead: a few frames, 64 MiB at most for both
// captures.
const MOST_AHEAD = 4, READ_AHEAD_BYTES = 64 << 20;

// A frame's bytes as read: {parts, length}, the parts in order.
const frameOf = (parts) => ({ parts, length: parts.reduce((sum, part) => sum + part.length, 0) });

// The file's bytes from start to end (a frame, see frameOf).
export async function readRange(file, start, end, signal) {
    signal.throwIfAborted();
    const buffer = await file.slice(start, end).arrayBuffer();
    signal.throwIfAborted();
    return frameOf([new Uint8Array(buffer)]);
}

// How many frames a stream reads ahead, for frames of `frameBytes` read by
// `streams` streams at once.
export const framesAhead = (frameBytes, streams) =>
    Math.max(1, Math.min(MOST_AHEAD, Math.floor(READ_AHEAD_BYTES / (frameBytes * streams))));

// The frames of a file at its plan (see frame_plan: frame n's bytes start
// at first + (n - 1) step, frame_bytes of them; the last may be shorter),
// from frame `from` to `to`, read in order by one stream, `ahead` frames at
// most ahead of those taken. A frame goes as the chunks that the stream
// read (allocating and filling a buffer a frame would halve the rate), cut
// where a chunk spans two frames. next() gives the next frame (see
// frameOf), or null after the last; ready() says whether next() would
// answer at once. Aborting the signal stops the stream and rejects
// whoever waits.
export function streamFrames(file, plan, from, to, ahead, signal) {
    signal.throwIfAborted();
    const start = plan.first + (from - 1) * plan.step;
    const end = Math.min(file.size, plan.first + (to - 1) * plan.step + plan.frame_bytes);
    const reader = file.slice(start, end).stream().getReader();
    const arrived = [];
    let ended = false, failure = null, waiter = null, wake = null;
    const settle = () => {
        if (!waiter) return;
        const { resolve, reject } = waiter;
        if (failure) reject(failure);
        else if (arrived.length) resolve(arrived.shift());
        else if (ended) resolve(null);
        else return;
        waiter = null;
        if (wake) wake();
    };
    signal.addEventListener('abort', () => {
        failure = signal.reason;
        reader.cancel().catch(() => {});
        settle();
        if (wake) wake();
    }, { once: true });
    (async () => {
        // Bytes of the next frame to skip (the header between frames), then
        // to take.
        let left = end - start, skip = 0, parts = [], filled = 0;
        const want = () => Math.min(plan.frame_bytes, left);
        try {
            while (!signal.aborted && left > 0) {
                const { done, value } = await reader.read();
                if (done) break;
                for (let chunk = value; chunk.length && left > 0 && !signal.aborted;) {
                    if (skip > 0) {
                        const n = Math.min(skip, chunk.length);
                        skip -= n;
                        left -= n;
                        chunk = chunk.subarray(n);
                        continue;
                    }
                    const n = Math.min(want() - filled, chunk.length);
                    parts.push(chunk.subarray(0, n));
                    filled += n;
                    chunk = chunk.subarray(n);
                    if (filled === want()) {
                        while (arrived.length >= ahead && !signal.aborted) await new Promise((go) => { wake = go; });
                        arrived.push(frameOf(parts));
                        settle();
                        left -= filled;
                        parts = [];
                        filled = 0;
                        skip = Math.min(plan.step - plan.frame_bytes, left);
                    }
                }
            }
            // A file that ended early: the part that came.
            if (filled > 0) arrived.push(frameOf(parts));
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
            });
        },
        ready: () => arrived.length > 0 || ended || failure !== null,
    };
}
