// The captures: A, the one shown, and B, compared with it frame by frame at
// A's size; their files, the frame size as typed or suggested, and the
// converter's words about both.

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

// Each capture's File; A's suggestions being made.
const captures = { a: { file: null, sampling: null }, b: { file: null } };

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

// The capture's frames at the size the fields give: {width, height,
// frameBytes, frames, notes}, or {refusal: [lines]} for a size that the
// converter, or the page, refuses.
function frameSize() {
    const width = typedSize('width', 'width'), height = typedSize('height', 'height');
    const notes = [width.note, height.note];
    const [w, h] = [width.value, height.value];
    const { name, size } = captures.a.file;
    if (w <= 0 || h <= 0) return { refusal: [...notes, USAGE] };
    if (w % 2 !== 0) return { refusal: [...notes, oddWidth(w)] };
    if (w > LARGEST_SIDE || h > LARGEST_SIDE || w * h > MOST_PIXELS)
        return { refusal: [...notes, `${w} x ${h} is too large to show here: at most ${LARGEST_SIDE} pixels a side ` +
                                     `and ${MOST_PIXELS} pixels in all (uyvy2ppm itself converts it)`] };
    const frameBytes = 2 * w * h;
    if (size === 0) return { refusal: [...notes, shortInput(name, 0, frameBytes, w, h)] };
    return { width: w, height: h, frameBytes, frames: Math.ceil(size / frameBytes), notes };
}

// Ranks frame sizes for the file: its first bytes, then rows one frame apart
// at each candidate size that the module asks for.
async function suggestSizes(source, signal) {
    const head = (await readRange(source, 0, Math.min(source.size, wasm.head_bytes()), signal)).parts[0];
    let headPtr = address(wasm.head_buffer(head.length));
    if (!headPtr) throw new Error('out of memory');
    bytes().set(head, headPtr);
    let nameBytes = putText(source.name);
    const listPtr = address(wasm.probes(nameBytes, source.size, head.length));
    if (!listPtr) throw new Error('out of memory');
    const list = new Float64Array(wasm.memory.buffer, listPtr, 1 + 2 * new Float64Array(wasm.memory.buffer, listPtr, 1)[0]);
    const ranges = [];
    for (let i = 0; i < list[0]; ++i) ranges.push([list[1 + 2 * i], list[2 + 2 * i]]);
    const probes = (await Promise.all(ranges.map(([at, length]) => readRange(source, at, at + length, signal))))
        .map((read) => read.parts[0]);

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
            forgetWalk();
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

// Whether the file's name gives this size (cap_720x576_3.uyvy).
const nameGives = (name, [w, h]) => new RegExp(`(^|[^0-9])${w}[xX×]${h}([^0-9]|$)`).test(name);

// Opens a file: its suggestions, then its first frame (at the size its name
// gives, else at the size given, else at the best suggestion's).
async function open(chosen) {
    if (captures.a.sampling) captures.a.sampling.abort();
    stopJob();
    const controller = new AbortController();
    captures.a.sampling = controller;
    captures.a.file = chosen;
    $('frame').value = 1;
    forgetWalk();
    loading(true);
    listSuggestions({ sizes: [], guess: false });
    $('suggestions').dataset.state = 'reading';
    try {
        const ranking = await suggestSizes(chosen, controller.signal);
        listSuggestions(ranking);
        $('suggestions').dataset.state = 'done';
        const best = ranking.sizes[0];
        if (best && (nameGives(chosen.name, best) || (!$('width').value && !$('height').value)))
            [$('width').value, $('height').value] = best;
    } catch (error) {
        if (controller.signal.aborted) return;
        wasm.release_samples();
        $('suggestions').textContent = `none: cannot read ${chosen.name}: ${error.message}`;
        $('suggestions').dataset.state = 'failed';
    }
    // Unless a newer file came meanwhile (the draw then reads and reports).
    if (captures.a.file === chosen) await draw();
}

// Opens B, read at A's frame size: frame n of A is compared with frame n
// of B. Null removes it.
function openB(chosen) {
    stopJob();
    captures.b.file = chosen;
    $('file-b-name').textContent = chosen ? `B: ${chosen.name}` : '';
    $('remove-b').hidden = !chosen;
    $('compare-all').disabled = !chosen;
    if (!chosen) $('file-b').value = '';
    forgetWalk();
    if (captures.a.file) draw();
}
