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
const SAMPLE_BYTES = 8 << 20;  // read for the size suggestions

const $ = (id) => document.getElementById(id);
const canvas = $('image'), context = canvas.getContext('2d');
const view = $('view');

let wasm = null;              // the module's exports
let file = null;              // the File being shown
let shown = null;             // {width, height, frame, delivered, framePtr, rgbaPtr} of what the canvas holds
let imageData = null;         // reused while the frame size and memory stay the same
let drawing = 0;              // the latest draw asked for; older ones give way
let ppmUrl = null;

function bytes() { return new Uint8Array(wasm.memory.buffer); }

async function loadModule() {
    const simd = WebAssembly.validate(SIMD128_PROBE);
    const binary = Uint8Array.from(atob(simd ? MODULE_SIMD128 : MODULE_PLAIN), (c) => c.charCodeAt(0));
    // The C library's output calls are linked in but never made.
    const unused = () => 52;  // ENOSYS
    const imports = { wasi_snapshot_preview1: new Proxy({}, { get: () => unused }) };
    const { instance } = await WebAssembly.instantiate(binary, imports);
    wasm = instance.exports;
    wasm._initialize();
    const name = bytes().subarray(wasm.kernel_name());
    document.body.dataset.kernel = new TextDecoder().decode(name.subarray(0, name.indexOf(0)));
}

function report(text) { $('message').textContent = text; }

function refuse(text) {
    report(text);
    canvas.dataset.state = 'refused';
    delete canvas.dataset.frame;
    shown = null;
}

// Reads part of the file straight into the module's memory at ptr, chunk by
// chunk as the browser delivers it; -1 when a newer draw has begun (which
// may have given the memory to another buffer).
async function readInto(ptr, start, end, ticket) {
    const reader = file.slice(start, end).stream().getReader();
    let at = ptr;
    for (;;) {
        const { done, value } = await reader.read();
        if (ticket !== drawing) {
            reader.cancel();
            return -1;
        }
        if (done) return at - ptr;
        bytes().set(value, at);
        at += value.length;
    }
}

async function draw(stepStart = performance.now()) {
    const ticket = ++drawing;
    const width = Number($('width').value), height = Number($('height').value);
    if (!file) return;
    if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0) return refuse(USAGE);
    if (width % 2 !== 0) return refuse(oddWidth(width));
    if (width > LARGEST_SIDE || height > LARGEST_SIDE || width * height > MOST_PIXELS)
        return refuse(`${width} x ${height} is too large to show here: at most ${LARGEST_SIDE} pixels a side ` +
                      `and ${MOST_PIXELS} pixels in all (uyvy2ppm itself converts it)`);
    const frameBytes = 2 * width * height;
    if (file.size === 0) return refuse(shortInput(file.name, 0, frameBytes, width, height));
    const frames = Math.ceil(file.size / frameBytes);
    $('frame-count').textContent = `of ${frames}`;
    $('frame').max = frames;
    let frame = Math.round(Number($('frame').value)) || 1;
    frame = Math.min(Math.max(frame, 1), frames);
    $('frame').value = frame;

    const framePtr = wasm.frame_buffer(frameBytes);
    if (!framePtr) return refuse(`out of memory: cannot hold a frame of ${frameBytes} bytes`);
    const start = (frame - 1) * frameBytes;
    const readStart = performance.now();
    const delivered = await readInto(framePtr, start, Math.min(start + frameBytes, file.size), ticket);
    if (delivered < 0) return;

    const convertStart = performance.now();
    const rgbaPtr = wasm.convert_frame(width, height, delivered);
    const convertMs = performance.now() - convertStart;
    if (!rgbaPtr) return refuse(`out of memory: cannot hold the pixels of ${width} x ${height}`);
    if (!imageData || imageData.width !== width || imageData.height !== height ||
        imageData.data.buffer !== wasm.memory.buffer || imageData.data.byteOffset !== rgbaPtr)
        imageData = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, rgbaPtr, 4 * width * height), width, height);
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
    }
    const putStart = performance.now();
    context.putImageData(imageData, 0, 0);
    canvas.dataset.putMs = (performance.now() - putStart).toFixed(2);
    canvas.dataset.readMs = (convertStart - readStart).toFixed(2);
    shown = { width, height, frame, delivered, framePtr, rgbaPtr };
    canvas.dataset.convertMs = convertMs.toFixed(2);
    canvas.dataset.stepMs = (performance.now() - stepStart).toFixed(2);
    canvas.dataset.frame = frame;
    canvas.dataset.state = 'shown';
    document.body.dataset.moduleMemory = wasm.memory.buffer.byteLength;
    $('drop-hint').hidden = true;
    applyZoom();
    if (delivered < frameBytes) report(shortInput(file.name, delivered, frameBytes, width, height));
    else if (file.size > frameBytes && file.size % frameBytes !== 0) report(notWholeFrames(file.name, file.size, frameBytes));
    else report('');
}

async function open(chosen) {
    file = chosen;
    shown = null;
    $('frame').value = 1;
    const sampleBytes = Math.min(file.size, SAMPLE_BYTES);
    const samplePtr = wasm.frame_buffer(sampleBytes);
    const ticket = ++drawing;
    const sampled = samplePtr ? await readInto(samplePtr, 0, sampleBytes, ticket) : 0;
    if (sampled < 0) return;
    const name = new TextEncoder().encode(file.name);
    bytes().set(name, wasm.name_buffer(name.length));
    const ranked = new Int32Array(wasm.memory.buffer, wasm.suggest(name.length, file.size, sampled), 17);
    const list = $('suggestions');
    list.replaceChildren();
    for (let i = 0; i < ranked[0]; ++i) {
        const [w, h] = [ranked[1 + 2 * i], ranked[2 + 2 * i]];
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
    // A size not given yet is the best suggestion's.
    if (!$('width').value && !$('height').value && ranked[0] > 0) {
        $('width').value = ranked[1];
        $('height').value = ranked[2];
    }
    await draw();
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

function baseName() { return `${file.name.replace(/\.[^.]*$/, '')}_frame${shown.frame}`; }

function savePpm(event) {
    if (!shown) return event.preventDefault();
    const ptr = wasm.frame_ppm(shown.width, shown.height, shown.delivered);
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
