// The pixel under the pointer: where, its codes at the capture's depth
// (of B in view b, of A otherwise), its R, G and B, and in the SSIM's map
// its window's figure, as the worker reads them from the frame it holds.
import { call } from '../bridge/bridge.js';
import { $ } from '../shared/dom.js';
import { pictureShown, pixelAtPoint, viewShown } from './views.js';

// Where the pointer is over the picture (client coordinates), or null: the
// readout is asked for again whenever the frame or the view changes under
// a still pointer. One question at a time: a newer one ends the older.
let pointer = null, asking = null;

export function pointAt(event) {
    pointer = event ? { x: event.clientX, y: event.clientY } : null;
    showReadout();
}

export function showReadout() {
    const out = $('readout');
    if (asking) asking.abort();
    asking = null;
    const at = pictureShown() && pointer ? pixelAtPoint(pointer.x, pointer.y) : null;
    if (!at) {
        out.textContent = '';
        delete out.dataset.frame;
        return;
    }
    const question = new AbortController();
    asking = question;
    call('pixel', { view: viewShown(), x: at[0], y: at[1] }, question.signal).then((p) => {
        if (asking !== question) return;
        asking = null;
        if (!p) return;
        // Grey has Y alone; a pixel whose bytes did not arrive has none.
        const codes = p.y === null ? 'Cb Y Cr not in the file' : p.cb === null ? `Y ${p.y}` : `Cb ${p.cb} Y ${p.y} Cr ${p.cr}`;
        out.textContent = `x ${p.x} y ${p.row}   ${codes}   R ${p.r} G ${p.g} B ${p.b}` +
            (p.ssim ? `   SSIM ${p.ssim.ssim.toFixed(6)} (window at x ${p.ssim.x} y ${p.ssim.y})` : '');
        out.dataset.frame = p.frame;
    }, () => {});
}
