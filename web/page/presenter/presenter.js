// The presenter: the one owner of every widget that shows something of a
// frame (the canvas and its data-*, the message, the readout, the figures
// of A against B, the inspector's figures and scope, the clip map, the
// region's outline, the byte order, the frame count). present() fills them
// all from the worker's answer for one frame; clear() empties them all;
// data-state is set last. The jobs call it; it calls only the parts below
// it and the bridge.
import { $ } from '../shared/dom.js';
import { showFigures } from './figures.js';
import { clearInspector, showInspector } from './inspector.js';
import { showOrder } from './order.js';
import { showReadout } from './readout.js';
import { applyZoom, drawView, emptyPicture } from './views.js';

const canvas = $('image');

// The record of the frame on screen (see makeFrame in the worker), and
// whether a B is open, or null.
let shown = null;
export function frameShown() { return shown; }

export function report(...lines) { $('message').textContent = lines.filter(Boolean).join('\n'); }

// The frame count of the capture at its size, beside the frame's field.
export function showFrameCount(frames) { $('frame-count').textContent = `of ${frames}`; }

// Shows a frame from the worker's answer (see present there), drawn as the
// view settings ask (see the controls); `stepStart` when the request began.
// What it showed: {number, frames}, or {refused, frames} after a refusal
// (the frame cleared).
export function present(answer, settings, hasB, stepStart) {
    if (answer.refusal) {
        clear(...answer.refusal);
        if (answer.frames) showFrameCount(answer.frames);
        return { refused: true, frames: answer.frames || 0 };
    }
    const { frame, view, times, memory } = answer;
    shown = { ...frame, hasB };
    const putStart = performance.now();
    drawView(frame, view, settings);
    const now = performance.now();
    Object.assign(canvas.dataset, {
        putMs: (now - putStart).toFixed(2), readMs: times.read.toFixed(2), copyMs: times.copy.toFixed(2),
        convertMs: times.convert.toFixed(2), renderMs: times.render.toFixed(2), stepMs: (now - stepStart).toFixed(2),
        frame: frame.number, depth: frame.depth, format: frame.format,
    });
    if (frame.swapped) canvas.dataset.swapped = '1';
    else delete canvas.dataset.swapped;
    Object.assign(document.body.dataset, { moduleMemory: memory.module, heldBytes: memory.held });
    $('drop-hint').hidden = true;
    showFrameCount(answer.frames);
    showFigures(frame, hasB);
    showOrder(frame);
    showInspectorOf(view, settings);
    showReadout();
    report(...frame.reports);
    canvas.dataset.state = 'shown';
    return { number: frame.number, frames: answer.frames };
}

function showInspectorOf(view, settings) {
    const of = view.view === 'diff' ? 'A − B' : view.view === 'b' ? 'B' : 'A';
    showInspector(view.inspector, shown.number, of, settings.regionTyped);
}

// The frame on screen drawn again from the worker's answer after a
// control of the view or the inspector changed; a refusal clears it.
export function redraw(answer, settings) {
    if (!shown) return;
    if (answer.refusal) return void clear(...shown.reports, ...answer.refusal);
    drawView(shown, answer.view, settings);
    showInspectorOf(answer.view, settings);
    showReadout();
    canvas.dataset.state = 'shown';
}

// The zoom changed, or the window: the picture and what lies over it.
export function zoomed(zoom) { applyZoom(zoom); }

// Empties every widget of the frame; the message gives the reason. The
// frame is refused.
export function clear(...reason) {
    empty();
    report(...reason);
    canvas.dataset.state = 'refused';
    return false;
}

// A frame is being read and drawn: the one on screen stays, unless the
// request is of another file.
export function loading(anotherFile = false) {
    if (anotherFile) {
        empty();
        report('');
    }
    canvas.dataset.state = 'loading';
}

function empty() {
    shown = null;
    emptyPicture();
    delete canvas.dataset.depth;
    delete canvas.dataset.format;
    showFigures(null, false);
    clearInspector();
    showOrder(null);
    showReadout();
}

// Playback's figures on the picture: the rate achieved and the frames
// dropped; none once it stops.
export function showPlayback(figures) {
    if (!figures) {
        delete canvas.dataset.fps;
        delete canvas.dataset.dropped;
        $('fps').textContent = '';
        return;
    }
    if (figures.fps !== undefined) {
        canvas.dataset.fps = figures.fps.toFixed(1);
        $('fps').textContent = `${figures.fps.toFixed(1)} fps`;
    }
    canvas.dataset.dropped = figures.dropped;
}

// B's name beside its input, or none.
export function showB(name) { $('file-b-name').textContent = name ? `B: ${name}` : ''; }

