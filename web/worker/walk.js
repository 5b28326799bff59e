// The walk, in the worker: every frame of A that has a partner in B
// compared, without drawing them (the frames on screen stay in their
// slots), its progress told as it goes; then its CSV, the least PSNR of
// each frame for the track, and the summary, as uyvyprobe compare gives
// them. It gives way to the worker's messages (an abort among them) after
// each frame, and checks its signal then.
import { answer, module } from './module.js';
import { load, pairSequence } from './frames.js';

// Gives the worker one turn to take its messages: a message to itself,
// which setTimeout's 4 ms lower limit on nested timers does not slow.
const turns = new MessageChannel();
turns.port1.start();
function nextTurn(signal) {
    return new Promise((resolve) => {
        turns.port1.addEventListener('message', () => resolve(), { once: true });
        turns.port2.postMessage(0);
    }).then(() => signal.throwIfAborted());
}

// progress(done, of) is told every few frames, and at the end.
export async function walkAll(plans, record, signal, progress) {
    const wasm = module.wasm, { walk_a: slotA, walk_b: slotB } = module.slot;
    const common = JSON.parse(answer(wasm.frames_in_common(plans.a.frames, plans.b.frames, record.offset)));
    const { first, last, count } = common;
    const frames = count > 0 ? pairSequence(plans, first, last, record.offset, signal) : null;
    const psnrs = [];
    let csv = '', told = performance.now();
    wasm.walk_begin();
    try {
        for (let n = first; n <= last; ++n) {
            const [dataA, dataB] = await frames.take();
            signal.throwIfAborted();
            for (const [slot, data, plan] of [[slotA, dataA, plans.a], [slotB, dataB, plans.b]])
                if (!load(slot, plan, data, record.matrix, false)) throw new Error('out of memory');
            const figures = answer(wasm.compare(slotA, n, 1));
            if (!figures) throw new Error('out of memory');
            const { psnr } = JSON.parse(figures);
            const finite = Object.values(psnr).filter((p) => p !== 'inf');
            psnrs.push(finite.length ? Math.min(...finite) : 'inf');
            csv += answer(wasm.comparison_row(n, n === first ? 1 : 0));
            if (performance.now() - told > 50) {
                progress(n - first + 1, count);
                told = performance.now();
            }
            await nextTurn(signal);
        }
        progress(count, count);
        const summary = answer(wasm.walk_summary(plans.a.frames, plans.b.frames, plans.a.whole ? 1 : 0,
                                                 plans.b.whole ? 1 : 0, record.offset));
        return { csv, psnrs, first, count, summary: JSON.parse(summary).summary };
    } finally {
        wasm.release_frame(slotA);
        wasm.release_frame(slotB);
    }
}
