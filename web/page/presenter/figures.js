// The figures of A against B: of the frame shown, and of a walk through
// every frame in common (its progress, its CSV, its summary and the PSNR
// track along the slider).
import { $ } from '../shared/dom.js';

export const countOfFrames = (n) => `${n} frame${n === 1 ? '' : 's'}`;

// The figures of A's frame against B's, for people and for scripts; `hasB`
// whether a B is open at all.
export function showFigures(frame, hasB) {
    const box = $('compare');
    delete box.dataset.figures;
    delete box.dataset.short;
    box.replaceChildren();
    if (!frame || !frame.figures) {
        if (frame && hasB) box.textContent = `frame ${frame.number}: B has no frame ${frame.partner}`;
        return;
    }
    box.dataset.figures = frame.figures;
    const figures = JSON.parse(frame.figures);
    if (figures.short) box.dataset.short = '1';
    else delete box.dataset.short;
    const against = frame.partner !== frame.number ? ` against B's frame ${frame.partner}` : '';
    const header = document.createElement('p');
    // A frame cut short is measured over the part that arrived in both,
    // and never called identical.
    const same = figures.differing_pixels === 0 && Object.values(figures.max).every((m) => m === 0);
    header.textContent = `frame ${figures.frame}${against}: ` +
        (figures.short ? 'cut short, measured over the part that arrived in both: ' : '') +
        (same
            ? (figures.short ? 'that part is identical' : 'A and B are identical')
            : `${figures.differing_pixels} pixels differ` +
              (figures.first ? `, the first at x ${figures.first[0]} y ${figures.first[1]}` : '')) +
        `; ${countOfFrames(frame.common)} in common (A ${frame.framesA}, B ${frame.framesB})` +
        (figures.format_b ? `; A ${figures.format}, B ${figures.format_b}, compared at ${figures.depth} bits` : '');
    const table = document.createElement('table');
    const channels = ['y', 'cb', 'cr', 'r', 'g', 'b'];
    const row = (label, cells) => {
        const tr = table.insertRow();
        for (const text of [label, ...cells]) tr.insertCell().textContent = text;
    };
    row('', ['Y', 'Cb', 'Cr', 'R', 'G', 'B']);
    row('PSNR dB', channels.map((c) => (figures.psnr[c] === 'inf' ? 'inf' : figures.psnr[c].toFixed(2))));
    row('max |A - B|', channels.map((c) => String(figures.max[c])));
    const ssim = (value) => (value === null ? '-' : value.toFixed(6));
    row('SSIM', [...['y', 'cb', 'cr'].map((c) => ssim(figures.ssim[c])), `all ${ssim(figures.ssim.all)}`, '', '']);
    box.replaceChildren(header, table);
}

// The walk's widgets emptied: its results no longer hold.
export function clearWalk() {
    const link = $('save-csv');
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.hidden = true;
    link.href = '#';
    const progress = $('compare-progress');
    delete progress.dataset.state;
    progress.value = 0;
    const summary = $('walk-summary');
    summary.textContent = '';
    delete summary.dataset.figures;
    drawPsnrTrack([]);
}

// The walk's state as it goes: 'running' with [done, of], then 'done',
// 'failed' or 'cancelled'.
export function showWalkProgress(state, done = 0, of = 1) {
    const progress = $('compare-progress');
    progress.dataset.state = state;
    if (state === 'running') {
        progress.max = Math.max(of, 1);
        progress.value = done;
    }
}

// A walk done (see walkAll in the worker): its summary, its CSV offered,
// the PSNR track drawn.
export function showWalk(walk) {
    const box = $('walk-summary'), link = $('save-csv');
    const { summary } = walk;
    box.dataset.figures = JSON.stringify(summary);
    const least = summary.least_ssim && summary.least_ssim.all, mean = summary.ssim && summary.ssim.all;
    box.textContent = summary.frames_compared === 0 ? 'no frame in common'
        : mean === undefined || mean === null ? countOfFrames(summary.frames_compared)
        : `mean SSIM ${mean.toFixed(6)}` + (least ? `, the least ${least.ssim.toFixed(6)} at frame ${least.frame}` : '');
    link.href = URL.createObjectURL(new Blob([walk.csv], { type: 'text/csv' }));
    const base = (name) => name.replace(/\.[^.]*$/, '');
    link.download = `${base(walk.nameA)}${walk.swapped ? '_swab' : ''}_vs_${base(walk.nameB)}.csv`;
    link.hidden = false;
    drawPsnrTrack(walk.psnrs, walk.first);
    showWalkProgress('done');
}

// The least of the six channels' PSNR of each frame along the slider, from
// a walk through the whole capture (its frames from `first`): the lower,
// the taller and redder the bar; an equal frame leaves its place empty.
const track = { frames: 0, first: 1 };
function drawPsnrTrack(psnrs, first = 1) {
    const canvas = $('psnr-track'), pen = canvas.getContext('2d');
    track.frames = psnrs.length;
    track.first = first;
    canvas.width = canvas.clientWidth || 192;
    pen.clearRect(0, 0, canvas.width, canvas.height);
    if (psnrs.length) canvas.dataset.frames = psnrs.length;
    else delete canvas.dataset.frames;
    psnrs.forEach((psnr, i) => {
        if (psnr === 'inf') return;
        const badness = 1 - Math.min(Math.max(psnr, 0), 60) / 60;
        pen.fillStyle = `rgb(${Math.round(120 + 135 * badness)}, ${Math.round(120 * (1 - badness))}, 60)`;
        const x = Math.floor(i * canvas.width / psnrs.length);
        const bar = Math.max(1, Math.floor((i + 1) * canvas.width / psnrs.length) - x);
        const tall = Math.max(2, Math.round(badness * canvas.height));
        pen.fillRect(x, canvas.height - tall, bar, tall);
    });
}

// The frame under a click on the track, or 0 without a walk.
export function trackFrameAt(event) {
    if (!track.frames) return 0;
    const box = $('psnr-track').getBoundingClientRect();
    return Math.min(Math.max(Math.floor((event.clientX - box.left) * track.frames / box.width), 0), track.frames - 1) +
           track.first;
}
