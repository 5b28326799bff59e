// What reads the frame on screen back: the pixel under the pointer and the
// saved images.

// Where the pointer is over the picture (client coordinates), or null: the
// readout is worked out again from it whenever the frame or the view
// changes under a still pointer.
let pointer = null;

// The pixel under the pointer: where, its pair's bytes, its samples (of B
// in view b, of A otherwise), and in the SSIM's map its window's figure;
// empty without a frame or off the picture.
function showReadout() {
    const out = $('readout');
    if (!shown || !pointer) return void (out.textContent = '');
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((pointer.x - box.left) * shown.width / box.width);
    const row = Math.floor((pointer.y - box.top) * rowsShown() / box.height);
    if (x < 0 || row < 0 || x >= shown.width || row >= rowsShown()) return void (out.textContent = '');
    const y = frameRow(row);
    const capture = viewedCapture(), { framePtr } = capture;
    const memory = bytes();
    const at = 2 * shown.width * y + 4 * (x >> 1);
    const yuv = at + 4 <= capture.delivered
        ? `Cb ${memory[framePtr + at]} Y ${memory[framePtr + at + 1 + 2 * (x & 1)]} Cr ${memory[framePtr + at + 2]}`
        : 'Cb Y Cr not in the file';
    const p = capture.rgbaPtr + 4 * (shown.width * y + x);
    // In the SSIM's map, the window drawn there.
    const text = viewChosen() === 'ssim' ? address(wasm.ssim_window(x, y)) : 0;
    const cell = text ? JSON.parse(cString(text)) : null;
    out.textContent = `x ${x} y ${y}   ${yuv}   R ${memory[p]} G ${memory[p + 1]} B ${memory[p + 2]}` +
        (cell ? `   SSIM ${cell.ssim.toFixed(6)} (window at x ${cell.x} y ${cell.y})` : '');
}

function pointAt(event) {
    pointer = event ? { x: event.clientX, y: event.clientY } : null;
    showReadout();
}

// The saved file's name: the capture, the frame, and what the picture is.
function baseName() {
    const swapped = viewChosen() !== 'b' && shown.swapped ? '_swab' : '';
    return `${viewedCapture().name.replace(/\.[^.]*$/, '')}${swapped}_frame${shown.number}`;
}
function viewSuffix() {
    const view = viewChosen(), channel = channelShown(), field = fieldShown();
    return (['diff', 'split'].includes(view) ? `_${view}` : '') + (channel !== 'rgb' ? `_${channel}` : '') +
           (field !== 'both' ? `_${field}` : '');
}

let savedUrl = null;

// The converter's PPM of the capture in view; in a Y, Cb or Cr view, the
// PGM of that plane.
function savePpm(event) {
    if (!shown) return event.preventDefault();
    const slot = viewedSlot(), channel = channelShown();
    const ptr = address(channel === 'rgb' ? wasm.frame_ppm(slot) : wasm.frame_pgm(slot, CHANNELS.indexOf(channel)));
    if (!ptr) {
        report('out of memory: cannot make the image');
        return event.preventDefault();
    }
    const type = channel === 'rgb' ? 'image/x-portable-pixmap' : 'image/x-portable-graymap';
    const image = new Blob([bytes().slice(ptr, ptr + wasm.ppm_size())], { type });
    wasm.release_ppm();
    if (savedUrl) URL.revokeObjectURL(savedUrl);
    savedUrl = URL.createObjectURL(image);
    event.currentTarget.href = savedUrl;
    event.currentTarget.download = channel === 'rgb' ? `${baseName()}.ppm` : `${baseName()}_${channel}.pgm`;
}

// The canvas as it is: the view on screen.
function savePng(event) {
    if (!shown) return event.preventDefault();
    event.currentTarget.href = canvas.toDataURL('image/png');
    event.currentTarget.download = `${baseName()}${viewSuffix()}.png`;
}
