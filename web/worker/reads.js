// Reading the files, in the worker that converts them: ranges (a frame, a
// sample) and sequences of frames read ahead (playback, the walk). Each
// frame is read whole, off this thread, and comes in one task, so that the
// worker's messages (an abort among them) never wait behind a stream's
// many chunks. A read takes the signal of its request and stops at once
// when it is aborted.

// How far a sequence reads ahead: a few frames, 64 MiB at most for both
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

// How many frames a sequence reads ahead, for frames of `frameBytes` read
// by `sequences` sequences at once.
export const framesAhead = (frameBytes, sequences) =>
    Math.max(1, Math.min(MOST_AHEAD, Math.floor(READ_AHEAD_BYTES / (frameBytes * sequences))));

// The frames of a file at its plan (see frame_plan: frame n's bytes start
// at first + (n - 1) step, frame_bytes of them; the last may be shorter),
// from frame `from` to `to`, each read whole as a range, `ahead` frames at
// most read ahead of those taken. next() gives the next frame (see
// frameOf), or null after the last; ready() says whether next() would
// answer at once. Aborting the signal stops the reads and rejects
// whoever waits.
export function readFrames(file, plan, from, to, ahead, signal) {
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
