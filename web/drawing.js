// Drawing: a frame's bytes into the module, its pixels onto the canvas, and
// what reads them back (the readout, the saves), with the zoom.

const canvas = $('image'), context = canvas.getContext('2d');
const view = $('view');

// What the canvas holds, and the module's buffers hold for it: the frame's
// bytes and its RGBA pixels. Set only once a frame is complete, in the same
// task that fills those buffers, so that whoever reads them (the readout,
// the saves) reads one whole frame: the one on screen.
let shown = null;     // {name, width, height, frame, delivered, framePtr, rgbaPtr}
let imageData = null; // reused while the frame size and memory stay the same
let ppmUrl = null;

function report(...lines) { $('message').textContent = lines.filter(Boolean).join('\n'); }

function refuse(...lines) {
    report(...lines);
    canvas.dataset.state = 'refused';
    delete canvas.dataset.frame;
    shown = null;
}

// Shows frame `frame` (from 1) of the capture, of the size `size` (see
// frameSize), from its bytes: the module's buffers, the canvas and `shown`
// change together, in this one task. False after a refusal.
function showFrame(size, frame, data, readStart, stepStart) {
    const { width: w, height: h, frameBytes } = size;
    const convertStart = performance.now();
    const framePtr = address(wasm.frame_buffer(data.length));
    if (!framePtr) return refuse(...size.notes, `out of memory: cannot hold a frame of ${frameBytes} bytes`), false;
    bytes().set(data, framePtr);
    const rgbaPtr = address(wasm.convert_frame(w, h, data.length));
    const convertMs = performance.now() - convertStart;
    if (!rgbaPtr) return refuse(...size.notes, `out of memory: cannot hold the pixels of ${w} x ${h}`), false;
    if (!imageData || imageData.width !== w || imageData.height !== h ||
        imageData.data.buffer !== wasm.memory.buffer || imageData.data.byteOffset !== rgbaPtr)
        imageData = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, rgbaPtr, 4 * w * h), w, h);
    if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
    }
    const putStart = performance.now();
    context.putImageData(imageData, 0, 0);
    const { name, size: fileSize } = capture.file;
    shown = { name, width: w, height: h, frame, delivered: data.length, framePtr, rgbaPtr };
    canvas.dataset.putMs = (performance.now() - putStart).toFixed(2);
    canvas.dataset.readMs = (convertStart - readStart).toFixed(2);
    canvas.dataset.convertMs = convertMs.toFixed(2);
    canvas.dataset.stepMs = (performance.now() - stepStart).toFixed(2);
    canvas.dataset.frame = frame;
    canvas.dataset.state = 'shown';
    $('frame').value = frame;
    $('seek').value = frame;
    document.body.dataset.moduleMemory = wasm.memory.buffer.byteLength;
    document.body.dataset.heldBytes = wasm.held_bytes();
    $('drop-hint').hidden = true;
    applyZoom();
    // The converter's reports: of the file's size, then of a frame cut short.
    report(...size.notes,
           fileSize > frameBytes && fileSize % frameBytes !== 0 ? notWholeFrames(name, fileSize, frameBytes) : '',
           data.length < frameBytes ? shortInput(name, data.length, frameBytes, w, h) : '');
    return true;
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
