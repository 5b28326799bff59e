// The presenter: the one owner of every widget that shows something of a
// frame (the canvas and its data-*, the message, the readout, the figures
// of A against B, the inspector's figures and scope, the clip map, the
// region's outline, the byte order, the saves). present() fills them all
// from one record of the frame; clear() empties them all; data-state is
// set last, and nothing runs after a clear.

const canvas = $('image'), context = canvas.getContext('2d');
const viewport = $('viewport');

// The record of the frame on screen (see makeFrame), or null. The module's
// slots hold its bytes and pixels until the next frame is made, which is
// only ever followed by present() or clear() in the same task: whoever
// reads the slots through `shown` (the readout, the saves, the views) reads
// whole frames, the ones on screen.
let shown = null;

function report(...lines) { $('message').textContent = lines.filter(Boolean).join('\n'); }

// Shows a frame: every widget from its record. False, with the frame
// cleared, when a view or the inspector cannot be made.
function present(frame) {
    shown = frame;
    const putStart = performance.now();
    const refusal = renderView() || inspect();
    if (refusal) return clear(...frame.reports, refusal);
    const now = performance.now(), { times } = frame;
    Object.assign(canvas.dataset, {
        putMs: (now - putStart).toFixed(2), readMs: times.read.toFixed(2), copyMs: times.copy.toFixed(2),
        convertMs: times.convert.toFixed(2), stepMs: (now - times.stepStart).toFixed(2), frame: frame.number,
    });
    if (frame.swapped) canvas.dataset.swapped = '1';
    else delete canvas.dataset.swapped;
    $('frame').value = frame.number;
    $('seek').value = frame.number;
    document.body.dataset.moduleMemory = wasm.memory.buffer.byteLength;
    document.body.dataset.heldBytes = wasm.held_bytes();
    $('drop-hint').hidden = true;
    showFigures(frame);
    showByteOrder(frame);
    showReadout();
    report(...frame.reports);
    canvas.dataset.state = 'shown';
    return true;
}

// Draws the frame on screen again after a control of the view or the
// inspector changed; a refusal there clears it.
function refresh() {
    if (!shown) return;
    const refusal = renderView() || inspect();
    if (refusal) clear(...shown.reports, refusal);
    else showReadout();
}

// Empties every widget of the frame; the message gives the reason. The
// frame is refused.
function clear(...reason) {
    empty();
    report(...reason);
    canvas.dataset.state = 'refused';
    return false;
}

// A frame is being read and drawn: the one on screen stays, unless the
// request is of another file.
function loading(anotherFile = false) {
    if (anotherFile) {
        empty();
        report('');
    }
    canvas.dataset.state = 'loading';
}

function empty() {
    shown = null;
    for (const key of ['frame', 'view', 'channel', 'field', 'swapped']) delete canvas.dataset[key];
    context.clearRect(0, 0, canvas.width, canvas.height);
    showFigures(null);
    clearInspector();
    $('clip-overlay').hidden = true;
    $('divider').hidden = true;
    showByteOrder(null);
    showReadout();
}

const countOfFrames = (n) => `${n} frame${n === 1 ? '' : 's'}`;

// A's frames that have a partner in B (see offsetOfB): {first, last, count}.
function framesInCommon(framesA, framesB) {
    const offset = offsetOfB(), first = Math.max(1, 1 - offset), last = Math.min(framesA, framesB - offset);
    return { first, last, count: Math.max(0, last - first + 1) };
}

// The figures of A's frame against B's, for people and for scripts.
function showFigures(frame) {
    const box = $('compare');
    delete box.dataset.figures;
    box.replaceChildren();
    const against = frame && frame.partner !== frame.number ? ` against B's frame ${frame.partner}` : '';
    if (!frame || !frame.figures) {
        if (frame && captures.b.file) box.textContent = `frame ${frame.number}: B has no frame ${frame.partner}`;
        return;
    }
    box.dataset.figures = frame.figures;
    const figures = JSON.parse(frame.figures);
    const header = document.createElement('p');
    header.textContent = `frame ${figures.frame}${against}: ` +
        (figures.differing_pixels === 0 && Object.values(figures.max).every((m) => m === 0)
            ? 'A and B are identical'
            : `${figures.differing_pixels} pixels differ` +
              (figures.first ? `, the first at x ${figures.first[0]} y ${figures.first[1]}` : '')) +
        `; ${countOfFrames(framesInCommon(frame.framesA, frame.framesB).count)} in common (A ${frame.framesA}, B ${frame.framesB})`;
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

// The walk's results: its CSV and the PSNR track, of files and a size that
// no longer hold once either file or the size changes. Each forgetting
// starts a new generation: a walk of an older one reports nothing.
let walkGeneration = 0;
function forgetWalk() {
    ++walkGeneration;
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

// The least of the six channels' PSNR of each frame along the slider, from
// a walk through the whole capture (its frames from `first`): the lower,
// the taller and redder the bar; an equal frame leaves its place empty. A
// click goes to the frame.
let trackedFrames = 0, trackedFirst = 1;
function drawPsnrTrack(psnrs, first = 1) {
    const track = $('psnr-track'), pen = track.getContext('2d');
    trackedFrames = psnrs.length;
    trackedFirst = first;
    track.width = track.clientWidth || 192;
    pen.clearRect(0, 0, track.width, track.height);
    if (psnrs.length) track.dataset.frames = psnrs.length;
    else delete track.dataset.frames;
    psnrs.forEach((psnr, i) => {
        if (psnr === 'inf') return;
        const badness = 1 - Math.min(Math.max(psnr, 0), 60) / 60;
        pen.fillStyle = `rgb(${Math.round(120 + 135 * badness)}, ${Math.round(120 * (1 - badness))}, 60)`;
        const x = Math.floor(i * track.width / psnrs.length);
        const bar = Math.max(1, Math.floor((i + 1) * track.width / psnrs.length) - x);
        const tall = Math.max(2, Math.round(badness * track.height));
        pen.fillRect(x, track.height - tall, bar, tall);
    });
}

// The frame under a click on the track, or 0 without a walk.
function trackFrameAt(event) {
    if (!trackedFrames) return 0;
    const box = $('psnr-track').getBoundingClientRect();
    return Math.min(Math.max(Math.floor((event.clientX - box.left) * trackedFrames / box.width), 0), trackedFrames - 1) +
           trackedFirst;
}

// Zoom: fit the view, or whole pixels at 1 to 16 screen pixels each; the
// overlays over the picture follow it.
function applyZoom() {
    if (!shown) return;
    const zoom = $('zoom').value;
    let scale = Number(zoom);
    if (zoom === 'fit') scale = Math.min(viewport.clientWidth / shown.width, viewport.clientHeight / rowsShown(), 1) || 1;
    canvas.style.width = `${shown.width * scale}px`;
    canvas.style.height = `${rowsShown() * scale}px`;
    const overlay = $('clip-overlay');
    overlay.style.width = canvas.style.width;
    overlay.style.height = canvas.style.height;
    placeDivider();
    outlineRegion(regionShown);
}
