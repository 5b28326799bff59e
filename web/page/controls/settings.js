// What the controls ask, read from them into records that the parts below
// take: how the captures are read (the capture record) and how the frame
// is shown (the view settings). No part below the controls reads an input.
import { $ } from '../shared/dom.js';

// B's offset: A's frame n is compared with B's frame n + offset.
function offsetOfB() { return Math.round(Number($('offset').value)) || 0; }

// The region typed: [x, y, width, height], all 0 for the whole frame, or
// null when the text is not four whole numbers.
function regionAsked() {
    const text = $('region').value.trim();
    if (text === '') return [0, 0, 0, 0];
    const numbers = text.split(/[\s,]+/).map(Number);
    return numbers.length === 4 && numbers.every(Number.isInteger) ? numbers : null;
}

// How the captures are read and which frame: the width and height as
// typed (the worker reads them as uyvy2ppm does), the format (its byte
// pairs swapped, where asked and it has a partner), stride and headers as
// typed, the matrix, B's format and offset.
export function captureRecord(files) {
    const swap = $('swap-bytes');
    return {
        width: $('width').value, height: $('height').value, format: $('format').value,
        stride: $('stride').value, frameHeader: $('frame-header').value, fileHeader: $('file-header').value,
        matrix: Number($('matrix').value), swap: swap.checked && !swap.disabled,
        formatB: $('format-b').value, offset: offsetOfB(),
        frame: Math.max(Math.round(Number($('frame').value)) || 1, 1),
        nameA: files.a ? files.a.name : '', hasB: files.b !== null,
    };
}

// How the frame is shown: the view and its gain, channel and field, the
// split's column, the clip map, and the inspector's region and scope (the
// zoom goes to the presenter as it changes).
export function viewSettings() {
    return {
        view: $('view').value, gain: Number($('gain').value), channel: $('channel').value, field: $('field').value,
        splitAt: Math.round(Number($('split-at').value)) || 0,
        clipMap: $('clip-map').checked, gamut: $('gamut').value,
        region: regionAsked(), regionTyped: $('region').value.trim() !== '',
        scope: $('scope').value, targets: Number($('targets').value),
    };
}

// What playback reads afresh each frame.
export function playbackSettings(live) {
    return Object.assign(live, { rate: $('rate').value, loop: $('loop').checked, view: viewSettings(),
                                 frame: Number($('frame').value) });
}
