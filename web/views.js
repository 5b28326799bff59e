// The views of the frame on screen: A, B, their difference, a split, a
// flicker or the SSIM's map; a channel or a field of one capture; the clip
// map over it. Each
// returns the reason it could not be drawn, or nothing.

let flickerOn = false;  // in the flicker view, whether B is up

// The view chosen: a, b, diff, split, flicker or ssim; a alone without B.
function viewChosen() { return shown && shown.b ? $('view').value : 'a'; }

// The capture whose pixels the readout, the saves and the inspector take:
// B in view b, A otherwise; and its slot.
function viewedCapture() { return viewChosen() === 'b' ? shown.b : shown.a; }
function viewedSlot() { return viewChosen() === 'b' ? SLOT.b : SLOT.a; }

const CHANNELS = ['rgb', 'y', 'cb', 'cr'], FIELDS = ['both', 'top', 'bottom'];

// The channel and field shown: chosen for the views of one capture (a and
// b), the converter's RGB of both fields in the others.
function channelShown() { return ['a', 'b'].includes(viewChosen()) ? $('channel').value : 'rgb'; }
function fieldShown() { return ['a', 'b'].includes(viewChosen()) ? $('field').value : 'both'; }

// The canvas's rows: the frame's, or half of them for a field.
function rowsShown() {
    const field = fieldShown();
    return field === 'both' ? shown.height : field === 'top' ? (shown.height + 1) >> 1 : shown.height >> 1;
}

// The frame row of a canvas row.
function frameRow(row) {
    const field = fieldShown();
    return field === 'both' ? row : 2 * row + (field === 'bottom' ? 1 : 0);
}

function imageAt(pointer, rows = shown.height) {
    return new ImageData(new Uint8ClampedArray(wasm.memory.buffer, pointer, 4 * shown.width * rows), shown.width, rows);
}

// Draws the view chosen of the frame shown onto the canvas, then the clip
// map over it.
function renderView() {
    const view = viewChosen(), channel = channelShown(), field = fieldShown(), rows = rowsShown();
    if (canvas.width !== shown.width || canvas.height !== rows) {
        canvas.width = shown.width;
        canvas.height = rows;
    }
    Object.assign(canvas.dataset, { view, channel, field });
    const { a, b } = shown;
    if (channel !== 'rgb' || field !== 'both') {
        const pointer = address(wasm.plane_image(viewedSlot(), CHANNELS.indexOf(channel), FIELDS.indexOf(field)));
        if (!pointer) return 'out of memory: cannot make the view';
        context.putImageData(imageAt(pointer, rows), 0, 0);
    } else if (view === 'a' || (view === 'flicker' && !flickerOn)) context.putImageData(imageAt(a.rgbaPtr), 0, 0);
    else if (view === 'b' || view === 'flicker') context.putImageData(imageAt(b.rgbaPtr), 0, 0);
    else if (view === 'diff') {
        const pointer = address(wasm.difference_image(Number($('gain').value)));
        if (!pointer) return 'out of memory: cannot make the difference view';
        context.putImageData(imageAt(pointer), 0, 0);
    } else if (view === 'ssim') {  // each window of Y grey by its SSIM: white where A and B are alike
        const pointer = address(wasm.ssim_image());
        if (!pointer) return 'out of memory: cannot make the SSIM map';
        context.putImageData(imageAt(pointer), 0, 0);
    } else {  // split: A left of the divider, B from it on
        const at = splitAt();
        context.putImageData(imageAt(a.rgbaPtr), 0, 0);
        context.putImageData(imageAt(b.rgbaPtr), 0, 0, at, 0, shown.width - at, shown.height);
    }
    applyZoom();
    return drawClipMap();
}

// Where the split view's divider stands: the column where B begins.
function splitAt() { return Math.min(Math.max(Math.round(Number($('split-at').value)) || 0, 0), shown.width); }

// The divider over the picture, where the split view has it and at the
// picture's zoom; hidden in the other views.
function placeDivider() {
    const divider = $('divider');
    divider.hidden = viewChosen() !== 'split';
    if (divider.hidden) return;
    divider.style.left = `${splitAt() * canvas.clientWidth / shown.width}px`;
    divider.style.height = `${canvas.clientHeight}px`;
}

// The column under the pointer, for the divider dragged there.
function splitColumnAt(event) {
    const column = (event.clientX - canvas.getBoundingClientRect().left) * shown.width / canvas.clientWidth;
    return Math.min(Math.max(Math.round(column), 0), shown.width);
}

const GAMUTS = ['r103', 'exact'];

// The clip map over the picture, in views of one capture in RGB and both
// fields: the module's map of the pixels out of the gamut chosen, on its
// own canvas, so that the picture's pixels stay exact.
function drawClipMap() {
    const overlay = $('clip-overlay');
    overlay.hidden = !($('clip-map').checked && ['a', 'b'].includes(viewChosen()) && channelShown() === 'rgb' &&
                       fieldShown() === 'both');
    if (overlay.hidden) return '';
    const pointer = address(wasm.clip_overlay(viewedSlot(), GAMUTS.indexOf($('gamut').value)));
    if (!pointer) {
        overlay.hidden = true;
        return 'out of memory: cannot make the clip map';
    }
    if (overlay.width !== shown.width || overlay.height !== shown.height) {
        overlay.width = shown.width;
        overlay.height = shown.height;
    }
    overlay.getContext('2d').putImageData(imageAt(pointer), 0, 0);
    overlay.style.width = canvas.style.width;
    overlay.style.height = canvas.style.height;
    overlay.dataset.gamut = $('gamut').value;
    return '';
}
