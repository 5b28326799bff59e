// The page: a file, its frame size, a frame of it on the canvas, converted by
// the WebAssembly module built from uyvy2ppm's own sources.
'use strict';

// The module twice, built with SIMD128 and without (the build puts them here
// as base64). A browser that validates a SIMD128 instruction gets the first.
const MODULE_SIMD128 = '@MODULE_SIMD128@';
const MODULE_PLAIN = '@MODULE_PLAIN@';
// () -> v128 { i8x16.splat(i32.const 0) }
const SIMD128_PROBE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0,
                                      0x0a, 8, 1, 6, 0, 0x41, 0, 0xfd, 0x0f, 0x0b]);

// What the converter says, in its own words.
const USAGE = 'uyvy2ppm: usage: uyvy2ppm <width> <height> [yuvfile]';
const oddWidth = (w) => `uyvy2ppm: Number of columns (${w}) is odd.  A YUV image must have an even number of columns.`;
const shortInput = (name, got, of, w, h) =>
    `uyvy2ppm: short input: ${name} ended after ${got} of ${of} bytes (${w} x ${h} x 2)`;
const notWholeFrames = (name, size, frame) =>
    `uyvy2ppm: ${name} holds ${size} bytes, not a whole number of frames of ${frame} bytes: ` +
    'the width or height may be wrong';

// What a canvas, and the module's memory beside it, can hold here: Chromium
// draws at most 32767 pixels a side and 2^28 pixels; the module needs 6
// bytes a pixel (the frame and its RGBA pixels) within its 4 GiB.
const LARGEST_SIDE = 16384, MOST_PIXELS = 1 << 27;

const $ = (id) => document.getElementById(id);
const canvas = $('image'), context = canvas.getContext('2d');
const view = $('view');

let wasm = null;              // the module's exports
let file = null;              // the File being shown
// What the canvas holds, and the module's buffers hold for it: the frame's
// bytes and its RGBA pixels. Set only once a frame is complete, in the same
// task that fills those buffers, so that whoever reads them (the readout,
// the saves) reads one whole frame: the one on screen.
let shown = null;             // {name, width, height, frame, delivered, framePtr, rgbaPtr}
let imageData = null;         // reused while the frame size and memory stay the same
let drawing = null;           // AbortController of the draw in flight; a newer one aborts it
let sampling = null;          // AbortController of the suggestions being made for a file
let ppmUrl = null;

// A view of the module's memory, taken anew after any call that can grow it.
function bytes() { return new Uint8Array(wasm.memory.buffer); }
// wasm32 pointers come back as signed numbers: past 2 GiB they read negative.
const address = (pointer) => pointer >>> 0;

async function loadModule() {
    // ?module=plain takes the module without SIMD128 whatever the browser has.
    const plain = new URLSearchParams(location.search).get('module') === 'plain';
    const simd = !plain && WebAssembly.validate(SIMD128_PROBE);
    const binary = Uint8Array.from(atob(simd ? MODULE_SIMD128 : MODULE_PLAIN), (c) => c.charCodeAt(0));
    // The C library's output calls are linked in but never made.
    const unused = () => 52;  // ENOSYS
    const imports = { wasi_snapshot_preview1: new Proxy({}, { get: () => unused }) };
    const { instance } = await WebAssembly.instantiate(binary, imports);
    // A plain copy of the exports (theirs is frozen): tests replace a call
    // with one that fails, to see the page cope.
    wasm = { ...instance.exports };
    wasm._initialize();
    document.body.dataset.kernel = cString(address(wasm.kernel_name()));
}

function cString(pointer) {
    const memory = bytes();
    const end = memory.indexOf(0, pointer);
    return new TextDecoder().decode(memory.subarray(pointer, end));
}

// Puts a text in the module's text buffer; its length in bytes.
function putText(text) {
    const encoded = new TextEncoder().encode(text);
    const pointer = address(wasm.text_buffer(encoded.length));
    if (!pointer) throw new Error('out of memory');
    bytes().set(encoded, pointer);
    return encoded.length;
}

// The file's bytes from start to end, read whole; throws an AbortError once
// the signal is aborted.
async function readRange(source, start, end, signal) {
    signal.throwIfAborted();
    const data = await source.slice(start, end).arrayBuffer();
    signal.throwIfAborted();
    return new Uint8Array(data);
}

function report(...lines) { $('message').textContent = lines.filter(Boolean).join('\n'); }

function refuse(...lines) {
    report(...lines);
    canvas.dataset.state = 'refused';
    delete canvas.dataset.frame;
    shown = null;
}

// A width or height as typed, read as uyvy2ppm reads its arguments; and a
// note when the text says more than the number read (720.5, 1e3, 4x).
function typedSize(id, name) {
    const text = $(id).value;
    putText(text);
    const value = wasm.read_dimension();
    const note = text.trim() !== '' && text.trim() !== String(value)
        ? `${name} "${text}" reads as ${value}, as uyvy2ppm reads it` : '';
    return { value, note };
}

// Draws the frame that the fields ask for. A newer draw, or a newly opened
// file, aborts this one: only the last request is shown.
function draw(stepStart = performance.now()) {
    if (drawing) drawing.abort();
    const controller = new AbortController();
    drawing = controller;
    return drawFrame(controller.signal, stepStart).catch((error) => {
        if (controller.signal.aborted) return;
        const frame = $('frame').value;
        refuse(error.name === 'NotReadableError' || error.name === 'NotFoundError'
            ? `uyvy2ppm: cannot read frame ${frame} of ${file ? file.name : 'the file'}: ${error.message}`
            : `uyvy2ppm: cannot show frame ${frame}: ${error.message || error}`);
    });
}

async function drawFrame(signal, stepStart) {
    if (!file) return;
    const width = typedSize('width', 'width'), height = typedSize('height', 'height');
    const notes = [width.note, height.note];
    const [w, h] = [width.value, height.value];
    if (w <= 0 || h <= 0) return refuse(...notes, USAGE);
    if (w % 2 !== 0) return refuse(...notes, oddWidth(w));
    if (w > LARGEST_SIDE || h > LARGEST_SIDE || w * h > MOST_PIXELS)
        return refuse(...notes, `${w} x ${h} is too large to show here: at most ${LARGEST_SIDE} pixels a side ` +
                      `and ${MOST_PIXELS} pixels in all (uyvy2ppm itself converts it)`);
    const frameBytes = 2 * w * h;
    const name = file.name, size = file.size;
    if (size === 0) return refuse(...notes, shortInput(name, 0, frameBytes, w, h));
    const frames = Math.ceil(size / frameBytes);
    $('frame-count').textContent = `of ${frames}`;
    $('frame').max = frames;
    let frame = Math.round(Number($('frame').value)) || 1;
    frame = Math.min(Math.max(frame, 1), frames);
    $('frame').value = frame;

    const start = (frame - 1) * frameBytes;
    const readStart = performance.now();
    const data = await readRange(file, start, Math.min(start + frameBytes, size), signal);

    // From here to the end, one task: the module's buffers change and the
    // canvas shows them, with nothing in between.
    const convertStart = performance.now();
    const framePtr = address(wasm.frame_buffer(data.length));
    if (!framePtr) return refuse(...notes, `out of memory: cannot hold a frame of ${frameBytes} bytes`);
    bytes().set(data, framePtr);
    const rgbaPtr = address(wasm.convert_frame(w, h, data.length));
    const convertMs = performance.now() - convertStart;
    if (!rgbaPtr) return refuse(...notes, `out of memory: cannot hold the pixels of ${w} x ${h}`);
    if (!imageData || imageData.width !== w || imageData.height !== h ||
        imageData.data.buffer !== wasm.memory.buffer || imageData.data.byteOffset !== rgbaPtr)
        imageData = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, rgbaPtr, 4 * w * h), w, h);
    if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
    }
    const putStart = performance.now();
    context.putImageData(imageData, 0, 0);
    canvas.dataset.putMs = (performance.now() - putStart).toFixed(2);
    canvas.dataset.readMs = (convertStart - readStart).toFixed(2);
    shown = { name, width: w, height: h, frame, delivered: data.length, framePtr, rgbaPtr };
    canvas.dataset.convertMs = convertMs.toFixed(2);
    canvas.dataset.stepMs = (performance.now() - stepStart).toFixed(2);
    canvas.dataset.frame = frame;
    canvas.dataset.state = 'shown';
    document.body.dataset.moduleMemory = wasm.memory.buffer.byteLength;
    document.body.dataset.heldBytes = wasm.held_bytes();
    $('drop-hint').hidden = true;
    applyZoom();
    // The converter's reports: of the file's size, then of a frame cut short.
    report(...notes, size > frameBytes && size % frameBytes !== 0 ? notWholeFrames(name, size, frameBytes) : '',
           data.length < frameBytes ? shortInput(name, data.length, frameBytes, w, h) : '');
}

// Ranks frame sizes for the file: its first bytes, then rows one frame apart
// at each candidate size that the module asks for.
async function suggestSizes(source, signal) {
    const head = await readRange(source, 0, Math.min(source.size, wasm.head_bytes()), signal);
    let headPtr = address(wasm.head_buffer(head.length));
    if (!headPtr) throw new Error('out of memory');
    bytes().set(head, headPtr);
    let nameBytes = putText(source.name);
    const listPtr = address(wasm.probes(nameBytes, source.size, head.length));
    if (!listPtr) throw new Error('out of memory');
    const list = new Float64Array(wasm.memory.buffer, listPtr, 1 + 2 * new Float64Array(wasm.memory.buffer, listPtr, 1)[0]);
    const ranges = [];
    for (let i = 0; i < list[0]; ++i) ranges.push([list[1 + 2 * i], list[2 + 2 * i]]);
    const probes = await Promise.all(ranges.map(([at, length]) => readRange(source, at, at + length, signal)));

    // Another file's suggestions may have used the buffers meanwhile.
    const total = probes.reduce((sum, p) => sum + p.length, 0);
    headPtr = address(wasm.head_buffer(head.length));
    const probePtr = address(wasm.probe_buffer(total));
    if (!headPtr || !probePtr) throw new Error('out of memory');
    const memory = bytes();
    memory.set(head, headPtr);
    let at = probePtr;
    for (const p of probes) {
        memory.set(p, at);
        at += p.length;
    }
    nameBytes = putText(source.name);
    const rankedPtr = address(wasm.suggest(nameBytes, source.size, head.length, total));
    if (!rankedPtr) throw new Error('out of memory');
    const ranked = new Int32Array(wasm.memory.buffer, rankedPtr, 18).slice();
    wasm.release_samples();
    const sizes = [];
    for (let i = 0; i < ranked[0]; ++i) sizes.push([ranked[2 + 2 * i], ranked[3 + 2 * i]]);
    return { sizes, guess: ranked[1] !== 0 };
}

function listSuggestions({ sizes, guess }) {
    const list = $('suggestions');
    list.replaceChildren();
    for (const [w, h] of sizes) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = `${w} × ${h}`;
        button.dataset.width = w;
        button.dataset.height = h;
        button.addEventListener('click', () => {
            $('width').value = w;
            $('height').value = h;
            $('frame').value = 1;
            draw();
        });
        list.append(button);
    }
    if (guess) {
        const note = document.createElement('span');
        note.className = 'guess';
        note.textContent = 'a guess: nothing in the file tells these sizes apart';
        list.append(note);
        list.dataset.guess = '1';
    } else {
        delete list.dataset.guess;
    }
}

async function open(chosen) {
    if (sampling) sampling.abort();
    if (drawing) drawing.abort();
    const controller = new AbortController();
    sampling = controller;
    file = chosen;
    $('frame').value = 1;
    listSuggestions({ sizes: [], guess: false });
    $('suggestions').dataset.state = 'reading';
    report('');
    try {
        const ranking = await suggestSizes(chosen, controller.signal);
        listSuggestions(ranking);
        $('suggestions').dataset.state = 'done';
        // A size not given yet is the best suggestion's.
        if (!$('width').value && !$('height').value && ranking.sizes.length > 0) {
            [$('width').value, $('height').value] = ranking.sizes[0];
        }
    } catch (error) {
        if (controller.signal.aborted) return;
        wasm.release_samples();
        $('suggestions').textContent = `none: cannot read ${chosen.name}: ${error.message}`;
        $('suggestions').dataset.state = 'failed';
    }
    // Unless a newer file came meanwhile (the draw then reads and reports).
    if (file === chosen) await draw();
}

function step(by) {
    $('frame').value = Number($('frame').value) + by;
    draw();
}

// Zoom: fit the view, or whole pixels at 1 to 16 screen pixels each.
function applyZoom() {
    if (!shown) return;
    const zoom = $('zoom').value;
    let scale = Number(zoom);
    if (zoom === 'fit') scale = Math.min(view.clientWidth / shown.width, view.clientHeight / shown.height, 1) || 1;
    canvas.style.width = `${shown.width * scale}px`;
    canvas.style.height = `${shown.height * scale}px`;
}

// The pixel under the pointer: where, its pair's bytes, its samples.
function readout(event) {
    if (!shown) return;
    const x = Math.floor(event.offsetX * shown.width / canvas.clientWidth);
    const y = Math.floor(event.offsetY * shown.height / canvas.clientHeight);
    if (x < 0 || y < 0 || x >= shown.width || y >= shown.height) return;
    const memory = bytes();
    const pair = shown.framePtr + 2 * shown.width * y + 4 * (x >> 1);
    const arrived = pair + 4 - shown.framePtr <= shown.delivered;
    const yuv = arrived ? `Cb ${memory[pair]} Y ${memory[pair + 1 + 2 * (x & 1)]} Cr ${memory[pair + 2]}`
                        : 'Cb Y Cr not in the file';
    const p = shown.rgbaPtr + 4 * (shown.width * y + x);
    $('readout').textContent = `x ${x} y ${y}   ${yuv}   R ${memory[p]} G ${memory[p + 1]} B ${memory[p + 2]}`;
}

function baseName() { return `${shown.name.replace(/\.[^.]*$/, '')}_frame${shown.frame}`; }

function savePpm(event) {
    if (!shown) return event.preventDefault();
    const ptr = address(wasm.frame_ppm(shown.width, shown.height, shown.delivered));
    if (!ptr) {
        report('out of memory: cannot make the PPM image');
        return event.preventDefault();
    }
    const image = new Blob([bytes().slice(ptr, ptr + wasm.ppm_size())], { type: 'image/x-portable-pixmap' });
    wasm.release_ppm();
    if (ppmUrl) URL.revokeObjectURL(ppmUrl);
    ppmUrl = URL.createObjectURL(image);
    event.currentTarget.href = ppmUrl;
    event.currentTarget.download = `${baseName()}.ppm`;
}

function savePng(event) {
    if (!shown) return event.preventDefault();
    event.currentTarget.href = canvas.toDataURL('image/png');
    event.currentTarget.download = `${baseName()}.png`;
}

function wire() {
    $('file').addEventListener('change', (e) => e.target.files.length && open(e.target.files[0]));
    for (const id of ['width', 'height']) $(id).addEventListener('change', () => draw());
    $('frame').addEventListener('change', (e) => draw(e.timeStamp));
    $('previous').addEventListener('click', () => step(-1));
    $('next').addEventListener('click', () => step(1));
    $('zoom').addEventListener('change', applyZoom);
    window.addEventListener('resize', applyZoom);
    // Whatever fails unforeseen still ends in a message.
    window.addEventListener('unhandledrejection', (e) => refuse(`uyvy2ppm: ${e.reason && e.reason.message || e.reason}`));
    document.addEventListener('keydown', (e) => {
        if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return;
        if (e.key === 'ArrowLeft') step(-1);
        if (e.key === 'ArrowRight') step(1);
    });
    canvas.addEventListener('mousemove', readout);
    $('save-ppm').addEventListener('click', savePpm);
    $('save-png').addEventListener('click', savePng);

    view.addEventListener('dragover', (e) => { e.preventDefault(); view.classList.add('drop'); });
    view.addEventListener('dragleave', () => view.classList.remove('drop'));
    view.addEventListener('drop', (e) => {
        e.preventDefault();
        view.classList.remove('drop');
        if (e.dataTransfer.files.length) open(e.dataTransfer.files[0]);
    });
    // Pan by dragging, when zoomed past the view.
    let from = null;
    view.addEventListener('mousedown', (e) => {
        from = { x: e.clientX, y: e.clientY, left: view.scrollLeft, top: view.scrollTop };
        view.classList.add('dragging');
    });
    window.addEventListener('mouseup', () => { from = null; view.classList.remove('dragging'); });
    window.addEventListener('mousemove', (e) => {
        if (!from) return;
        view.scrollLeft = from.left - (e.clientX - from.x);
        view.scrollTop = from.top - (e.clientY - from.y);
    });
}

loadModule().then(() => {
    wire();
    document.body.dataset.ready = 'yes';
}, (error) => report(`cannot start: ${error.message}`));
