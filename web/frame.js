// A frame made ready to show: the captures' bytes put into the module's
// slots, recorded and converted there, and compared; one record that the
// presenter shows whole.

// Puts one capture's frame into its slot and converts it (its byte pairs
// swapped first, when asked): {delivered, framePtr, rgbaPtr}, or null when memory
// cannot be had. `times`, when given, takes how long the copy and the
// conversion took.
function convertInto(slot, size, data, swap, times = {}) {
    const copyStart = performance.now();
    const framePtr = address(wasm.frame_buffer(slot, data.length));
    if (!framePtr) return null;
    putFrame(data, framePtr);
    const convertStart = performance.now();
    const rgbaPtr = address(wasm.convert_frame(slot, size.width, size.height, data.length, swap ? 1 : 0));
    times.copyMs = convertStart - copyStart;
    times.convertMs = performance.now() - convertStart;
    return rgbaPtr ? { delivered: data.length, framePtr, rgbaPtr } : null;
}

// Frame `number` (from 1) at `size` (see frameSize) from A's bytes and B's
// partner's (null without B, or where B has no partner; see offsetOfB): the
// record of it, or {refusal}.
// `times` holds the read's start and the step's.
function makeFrame(size, number, dataA, dataB, times) {
    const readEnd = performance.now();
    const swapped = $('swap-bytes').checked;
    const a = convertInto(SLOT.a, size, dataA, swapped, times);
    if (!a) return { refusal: `out of memory: cannot hold a frame of ${size.width} x ${size.height}` };
    let b = null, figures = null;
    if (dataB) {
        b = convertInto(SLOT.b, size, dataB, false);
        if (!b) return { refusal: `out of memory: cannot hold B's frame of ${size.width} x ${size.height}` };
        const text = address(wasm.compare(SLOT.a, number, 1));
        if (!text) return { refusal: 'out of memory: cannot compare the frames' };
        figures = cString(text);
    }
    a.name = captures.a.file.name;
    if (b) b.name = captures.b.file.name;
    // The converter's reports: of each file's size, then of a frame cut short.
    const reports = [...size.notes];
    for (const [capture, data] of [[captures.a, dataA], [captures.b, dataB]]) {
        if (!data) continue;
        const { name, size: fileSize } = capture.file;
        const { frameBytes } = size;
        if (fileSize > frameBytes && fileSize % frameBytes !== 0) reports.push(notWholeFrames(name, fileSize, frameBytes));
        if (data.length < frameBytes) reports.push(shortInput(name, data.length, frameBytes, size.width, size.height));
    }
    const frames = (file) => Math.ceil(file.size / size.frameBytes);
    return {
        width: size.width, height: size.height, number, a, b, figures, swapped, reports, partner: number + offsetOfB(),
        framesA: frames(captures.a.file), framesB: captures.b.file ? frames(captures.b.file) : 0,
        times: { read: readEnd - times.readStart, copy: times.copyMs, convert: times.convertMs, stepStart: times.stepStart },
    };
}
