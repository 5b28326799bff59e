// Drawing: a frame's bytes into the module, its pixels onto the canvas, and
// what reads them back (the readout, the saves), with the zoom.

const canvas = $('image'), context = canvas.getContext('2d');
const viewport = $('viewport');

// What the canvas holds, and the module's buffers hold for it: each
// capture's frame bytes and RGBA pixels. Set only once the frames are
// complete, in the same task that fills those buffers, so that whoever reads
// them (the readout, the saves, the views) reads whole frames: the ones on
// screen.
let shown = null;  // {width, height, frame, a: {name, delivered, framePtr, rgbaPtr}, b: the same or null, figures}
let ppmUrl = null;
let flickerOn = false;  // in the flicker view, whether B is up

function report(...lines) { $('message').textContent = lines.filter(Boolean).join('\n'); }

function refuse(...lines) {
    report(...lines);
    canvas.dataset.state = 'refused';
    delete canvas.dataset.frame;
    shown = null;
    showFigures(null);
}

// Puts one capture's frame on screen into the module (slot 0 for A, 1 for
// B) and converts it; its pointers, or null after a refusal. `times`, when
// given, takes how long the copy and the conversion took.
function convertInto(slot, size, data, notes, times = {}) {
    const { width: w, height: h, frameBytes } = size;
    const copyStart = performance.now();
    const framePtr = address(wasm.frame_buffer(slot, data.length));
    if (!framePtr) return refuse(...notes, `out of memory: cannot hold a frame of ${frameBytes} bytes`), null;
    bytes().set(data, framePtr);
    const copied = performance.now();
    // A's byte order, as the file holds it; then the bytes as dd conv=swab
    // would make them, when asked.
    if (slot === 0) diagnose(w, data.length);
    if (slot === 0 && $('swap-bytes').checked) wasm.swap_byte_pairs(slot, data.length);
    const convertStart = performance.now();
    const rgbaPtr = address(wasm.convert_frame(slot, w, h, data.length));
    times.copyMs = copied - copyStart;
    times.convertMs = performance.now() - convertStart;
    if (!rgbaPtr) return refuse(...notes, `out of memory: cannot hold the pixels of ${w} x ${h}`), null;
    return { delivered: data.length, framePtr, rgbaPtr };
}

// Shows frame `frame` (from 1) of the size `size` (see frameSize), from A's
// bytes and B's (null without B, or past B's end): the module's buffers,
// the canvas and `shown` change together, in this one task. False after a
// refusal.
function showFrame(size, frame, dataA, dataB, readStart, stepStart) {
    const { width: w, height: h, frameBytes } = size;
    const readEnd = performance.now(), times = {};
    const a = convertInto(0, size, dataA, size.notes, times);
    if (!a) return false;
    let b = null, figures = null;
    if (dataB) {
        b = convertInto(1, size, dataB, size.notes);
        if (!b) return false;
        const text = address(wasm.compare(0, w, h, frame, dataA.length, dataB.length));
        if (!text) return refuse(...size.notes, 'out of memory: cannot compare the frames'), false;
        figures = cString(text);
    }
    a.name = captures.a.file.name;
    if (b) b.name = captures.b.file.name;
    shown = { width: w, height: h, frame, a, b, figures, swapped: $('swap-bytes').checked };
    if (shown.swapped) canvas.dataset.swapped = '1';
    else delete canvas.dataset.swapped;
    const putStart = performance.now();
    renderView();
    canvas.dataset.putMs = (performance.now() - putStart).toFixed(2);
    canvas.dataset.readMs = (readEnd - readStart).toFixed(2);
    canvas.dataset.copyMs = times.copyMs.toFixed(2);
    canvas.dataset.convertMs = times.convertMs.toFixed(2);
    canvas.dataset.stepMs = (performance.now() - stepStart).toFixed(2);
    canvas.dataset.frame = frame;
    canvas.dataset.state = 'shown';
    $('frame').value = frame;
    $('seek').value = frame;
    document.body.dataset.moduleMemory = wasm.memory.buffer.byteLength;
    document.body.dataset.heldBytes = wasm.held_bytes();
    $('drop-hint').hidden = true;
    applyZoom();
    showFigures(figures);
    inspect();
    // The converter's reports: of each file's size, then of a frame cut short.
    const reports = [];
    for (const [capture, data] of [[captures.a, dataA], [captures.b, dataB]]) {
        if (!data) continue;
        const { name, size: fileSize } = capture.file;
        if (fileSize > frameBytes && fileSize % frameBytes !== 0) reports.push(notWholeFrames(name, fileSize, frameBytes));
        if (data.length < frameBytes) reports.push(shortInput(name, data.length, frameBytes, w, h));
    }
    report(...size.notes, ...reports);
    return true;
}

// The view chosen: a, b, diff, split or flicker; a alone without B.
function viewChosen() { return shown && shown.b ? $('view').value : 'a'; }

// The capture whose pixels the readout and the saves take: B in view b,
// A otherwise.
function viewedCapture() { return viewChosen() === 'b' ? shown.b : shown.a; }

function imageOf(pointer) {
    return new ImageData(new Uint8ClampedArray(wasm.memory.buffer, pointer, 4 * shown.width * shown.height),
                         shown.width, shown.height);
}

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

// Draws the view chosen of the frames shown onto the canvas.
function renderView() {
    if (!shown) return;
    const view = viewChosen(), channel = channelShown(), field = fieldShown(), rows = rowsShown();
    if (canvas.width !== shown.width || canvas.height !== rows) {
        canvas.width = shown.width;
        canvas.height = rows;
        applyZoom();
    }
    canvas.dataset.view = view;
    canvas.dataset.channel = channel;
    canvas.dataset.field = field;
    const { a, b } = shown;
    if (channel !== 'rgb' || field !== 'both') {
        const capture = view === 'b' ? b : a;
        const pointer = address(wasm.plane_image(view === 'b' ? 1 : 0, shown.width, shown.height, capture.delivered,
                                                 CHANNELS.indexOf(channel), FIELDS.indexOf(field)));
        if (!pointer) return refuse('out of memory: cannot make the view');
        context.putImageData(new ImageData(new Uint8ClampedArray(wasm.memory.buffer, pointer, 4 * shown.width * rows),
                                           shown.width, rows), 0, 0);
    } else if (view === 'a' || (view === 'flicker' && !flickerOn)) context.putImageData(imageOf(a.rgbaPtr), 0, 0);
    else if (view === 'b' || view === 'flicker') context.putImageData(imageOf(b.rgbaPtr), 0, 0);
    else if (view === 'diff') {
        const pointer = address(wasm.difference_image(shown.width, shown.height, Number($('gain').value)));
        if (!pointer) return refuse('out of memory: cannot make the difference view');
        context.putImageData(imageOf(pointer), 0, 0);
    } else {  // split: A left of the divider, B from it on
        const at = splitAt();
        context.putImageData(imageOf(a.rgbaPtr), 0, 0);
        context.putImageData(imageOf(b.rgbaPtr), 0, 0, at, 0, shown.width - at, shown.height);
    }
    placeDivider();
    drawClipMap();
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

// Moves the divider to the column under the pointer.
function dragDivider(event) {
    const column = (event.clientX - canvas.getBoundingClientRect().left) * shown.width / canvas.clientWidth;
    $('split-at').value = Math.min(Math.max(Math.round(column), 0), shown.width);
    renderView();
}

const countOfFrames = (n) => `${n} frame${n === 1 ? '' : 's'}`;

// The figures of A's frame against B's, for people and for scripts.
function showFigures(json) {
    const box = $('compare');
    if (!json) {
        delete box.dataset.figures;
        box.replaceChildren();
        box.textContent = captures.b.file && shown ? `frame ${shown.frame}: B has no such frame` : '';
        return;
    }
    box.dataset.figures = json;
    const figures = JSON.parse(json);
    const header = document.createElement('p');
    const frameBytes = 2 * shown.width * shown.height;
    const [framesA, framesB] = [captures.a, captures.b].map((c) => Math.ceil(c.file.size / frameBytes));
    header.textContent = `frame ${figures.frame}: ` +
        (figures.differing_pixels === 0 && Object.values(figures.max).every((m) => m === 0)
            ? 'A and B are identical'
            : `${figures.differing_pixels} pixels differ` +
              (figures.first ? `, the first at x ${figures.first[0]} y ${figures.first[1]}` : '')) +
        `; ${countOfFrames(Math.min(framesA, framesB))} in common (A ${framesA}, B ${framesB})`;
    const table = document.createElement('table');
    const channels = ['y', 'cb', 'cr', 'r', 'g', 'b'];
    const row = (label, cells) => {
        const tr = table.insertRow();
        for (const text of [label, ...cells]) tr.insertCell().textContent = text;
    };
    row('', ['Y', 'Cb', 'Cr', 'R', 'G', 'B']);
    row('PSNR dB', channels.map((c) => (figures.psnr[c] === 'inf' ? 'inf' : figures.psnr[c].toFixed(2))));
    row('max |A - B|', channels.map((c) => String(figures.max[c])));
    box.replaceChildren(header, table);
}

// Zoom: fit the view, or whole pixels at 1 to 16 screen pixels each.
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
}

// The pixel under the pointer: where, its pair's bytes, its samples (of B
// in view b, of A otherwise).
function readout(event) {
    if (!shown) return;
    const x = Math.floor(event.offsetX * shown.width / canvas.clientWidth);
    const y = frameRow(Math.floor(event.offsetY * rowsShown() / canvas.clientHeight));
    if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) return;
    const capture = viewedCapture();
    const memory = bytes();
    const pair = capture.framePtr + 2 * shown.width * y + 4 * (x >> 1);
    const arrived = pair + 4 - capture.framePtr <= capture.delivered;
    const yuv = arrived ? `Cb ${memory[pair]} Y ${memory[pair + 1 + 2 * (x & 1)]} Cr ${memory[pair + 2]}`
                        : 'Cb Y Cr not in the file';
    const p = capture.rgbaPtr + 4 * (shown.width * y + x);
    $('readout').textContent = `x ${x} y ${y}   ${yuv}   R ${memory[p]} G ${memory[p + 1]} B ${memory[p + 2]}`;
}

function baseName() {
    const swapped = viewedCapture() === shown.a && shown.swapped ? '_swab' : '';
    return `${viewedCapture().name.replace(/\.[^.]*$/, '')}${swapped}_frame${shown.frame}`;
}

// A name as one shell word.
const shellWord = (name) => `'${name.replace(/'/g, "'\\''")}'`;

// Says in which order A's bytes are, and how to mend a file in the other:
// from the first frame drawn at each width of the file (the order is the
// file's; looking again at every frame of a playback would only cost time).
function diagnose(width, delivered) {
    const box = $('diagnosis');
    const key = `${width}`;
    if (captures.a.diagnosed === key) return;
    captures.a.diagnosed = key;
    const text = address(wasm.byte_order_of(0, width, delivered));
    const order = text ? cString(text) : 'unknown';
    box.dataset.order = order;
    if (order === 'cb-y-cr-y') box.textContent = 'Byte order: Cb Y Cr Y, as uyvy2ppm reads it.';
    else if (order === 'unknown') box.textContent = 'Byte order: the picture cannot tell.';
    else {
        const name = captures.a.file.name, base = name.replace(/\.[^.]*$/, '');
        const fix = document.createElement('code');
        fix.textContent = `dd conv=swab if=${shellWord(name)} of=${shellWord(`${base}_swab.uyvy`)}`;
        box.replaceChildren('Byte order: luma comes first (Y Cb Y Cr, as YUYV captures have it), so the ' +
                            'colours are wrong. Swap each byte pair to make it Cb Y Cr Y: ', fix);
    }
}

// The converter's PPM of the capture in view; in a Y, Cb or Cr view, the
// PGM of that plane.
function savePpm(event) {
    if (!shown) return event.preventDefault();
    const capture = viewedCapture(), slot = capture === shown.b ? 1 : 0, channel = channelShown();
    const ptr = address(channel === 'rgb' ? wasm.frame_ppm(slot, shown.width, shown.height, capture.delivered)
        : wasm.frame_pgm(slot, shown.width, shown.height, capture.delivered, CHANNELS.indexOf(channel)));
    if (!ptr) {
        report('out of memory: cannot make the image');
        return event.preventDefault();
    }
    const type = channel === 'rgb' ? 'image/x-portable-pixmap' : 'image/x-portable-graymap';
    const image = new Blob([bytes().slice(ptr, ptr + wasm.ppm_size())], { type });
    wasm.release_ppm();
    if (ppmUrl) URL.revokeObjectURL(ppmUrl);
    ppmUrl = URL.createObjectURL(image);
    event.currentTarget.href = ppmUrl;
    event.currentTarget.download = channel === 'rgb' ? `${baseName()}.ppm` : `${baseName()}_${channel}.pgm`;
}

// The canvas as it is: the view on screen.
function savePng(event) {
    if (!shown) return event.preventDefault();
    event.currentTarget.href = canvas.toDataURL('image/png');
    event.currentTarget.download = `${baseName()}.png`;
}

// Y's PSNR of every frame along the slider, from a walk through the whole
// capture: the lower, the taller and redder the bar; an equal frame leaves
// its place empty.
function drawPsnrTrack(psnrs) {
    const track = $('psnr-track'), pen = track.getContext('2d');
    track.width = track.clientWidth || 192;
    pen.clearRect(0, 0, track.width, track.height);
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
