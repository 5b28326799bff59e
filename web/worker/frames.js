// The captures in the worker: their files, how their frames lie, a frame
// of each read into the module's slots and converted there, compared, and
// made into what the page shows (the view's RGBA pixels, the figures as
// JSON). The bytes of a frame never leave this thread.
import { answer, address, bytes, cString, module, putParts, putText } from './module.js';
import { framesAhead, readFrames, readRange } from './reads.js';

// Each capture's File and the start of it (for a YUV4MPEG2 header).
export const captures = { a: null, b: null };

// The formats, as the module lists them: [{name, depth, swab}].
let formatList = null;
export function formats() {
    if (!formatList) formatList = JSON.parse(cString(address(module.wasm.formats())));
    return formatList;
}
const formatNumber = (name) => formats().findIndex((f) => f.name === name);

// Opens a capture: its start is read for the module (a YUV4MPEG2 stream's
// header says how its frames lie). B's answer says the format its name
// gives, if any.
export async function openCapture(which, file, signal) {
    captures[which] = file;
    const index = which === 'a' ? 0 : 1;
    if (!file) return { name: '', size: 0, format: null };
    const start = (await readRange(file, 0, Math.min(file.size, module.wasm.start_size()), signal)).parts[0];
    if (captures[which] !== file) return null;  // another came meanwhile
    const at = address(module.wasm.start_buffer(index, start.length));
    if (!at && start.length) throw new Error('out of memory');
    bytes().set(start, at);
    const named = module.wasm.format_in_name(putText(file.name));
    return { name: file.name, size: file.size, format: named >= 0 ? formats()[named].name : null };
}

// Ranks (format, width, height) for A's file: its first bytes, then rows
// one frame apart at each candidate size that the module asks for.
export async function suggestSizes(signal) {
    const file = captures.a, wasm = module.wasm;
    const head = (await readRange(file, 0, Math.min(file.size, wasm.head_bytes()), signal)).parts[0];
    let at = address(wasm.head_buffer(head.length));
    if (!at) throw new Error('out of memory');
    bytes().set(head, at);
    const listAt = address(wasm.probes(putText(file.name), file.size, head.length));
    if (!listAt) throw new Error('out of memory');
    const count = new Float64Array(wasm.memory.buffer, listAt, 1)[0];
    const list = new Float64Array(wasm.memory.buffer, listAt, 1 + 2 * count).slice();
    const ranges = [];
    for (let i = 0; i < count; ++i) ranges.push([list[1 + 2 * i], list[2 + 2 * i]]);
    const probes = (await Promise.all(ranges.map(([from, length]) => readRange(file, from, from + length, signal))))
        .map((read) => read.parts[0]);
    // Another call may have used the buffers meanwhile.
    const total = probes.reduce((sum, p) => sum + p.length, 0);
    at = address(wasm.head_buffer(head.length));
    const probeAt = address(wasm.probe_buffer(total));
    if (!at || !probeAt) throw new Error('out of memory');
    bytes().set(head, at);
    putParts(probes, probeAt);
    const ranked = answer(wasm.suggest(putText(file.name), file.size, head.length, total));
    wasm.release_samples();
    if (!ranked) throw new Error('out of memory');
    return JSON.parse(ranked);
}

// A width or height as typed, read as uyvy2ppm reads its arguments; and a
// note when the text says more than the number read (720.5, 1e3, 4x).
function typedSize(text, name) {
    putText(text);
    const value = module.wasm.read_dimension();
    const note = text.trim() !== '' && text.trim() !== String(value)
        ? `${name} "${text}" reads as ${value}, as uyvy2ppm reads it` : '';
    return { value, note };
}

// A count of bytes as typed: nothing for 0.
function typedBytes(text, name) {
    const t = String(text).trim();
    if (t === '') return 0;
    if (!/^\d+$/.test(t)) throw Object.assign(new Error(`${name}: type a whole number of bytes, or nothing: not "${t}"`),
                                              { refusal: true });
    return Number(t);
}

// The format the frames are read as: the one chosen, or with each byte pair
// swapped (as dd conv=swab makes them), its partner.
function formatRead(name, swap) {
    const f = formats()[formatNumber(name)];
    if (!f) throw Object.assign(new Error(`uyvy2ppm: unknown format ${name}`), { refusal: true });
    return swap && f.swab ? f.swab : f.name;
}

// How the frames of A and B lie for a record of what the page asks (see
// the controls): {a, b (null without B), notes}, each a plan (see
// frame_plan), or {refusal: [lines]}. B is read by the library's one rule
// (frame_plan_b): the format chosen for it, else its name's, else the one
// chosen for A (the swap is a view of A alone), with A's stride and headers
// where that is A's format.
export function planFrames(record) {
    const width = typedSize(record.width, 'width'), height = typedSize(record.height, 'height');
    const notes = [width.note, height.note].filter(Boolean);
    let stride, frameHeader, fileHeader, formatA;
    try {
        stride = typedBytes(record.stride, 'stride');
        frameHeader = typedBytes(record.frameHeader, 'frame header');
        fileHeader = typedBytes(record.fileHeader, 'file header');
        formatA = formatRead(record.format, record.swap);
        if (captures.b && record.formatB) formatRead(record.formatB, false);
    } catch (error) {
        if (error.refusal) return { refusal: [...notes, error.message] };
        throw error;
    }
    const parsed = (text) => {
        if (!text) throw new Error('out of memory');
        return JSON.parse(text);
    };
    const a = parsed(answer(module.wasm.frame_plan(formatNumber(formatA), width.value, height.value, stride,
                                                   frameHeader, fileHeader, captures.a.size, putText(captures.a.name))));
    if (a.refusal) return { refusal: [...notes, a.refusal] };
    let b = null;
    if (captures.b) {
        b = parsed(answer(module.wasm.frame_plan_b(record.formatB ? formatNumber(record.formatB) : -1,
                                                   formatNumber(record.format), width.value, height.value, stride,
                                                   frameHeader, fileHeader, captures.a.size, captures.b.size,
                                                   putText(`${captures.a.name}\0${captures.b.name}`))));
        if (b.refusal) return { refusal: [...notes, `B: ${b.refusal}`] };
    }
    return { a, b, notes };
}

// Frame n of a capture at its plan, or null where it has none.
function frameRange(plan, n) {
    if (n < 1 || n > plan.frames) return null;
    const start = plan.first + (n - 1) * plan.step;
    return [start, start + plan.frame_bytes];
}

// Frame `number` of A and, where B has its partner (B's frame number +
// offset), that of B: [A's bytes, B's or null].
export function readPair(plans, number, offset, signal) {
    const read = (which, plan, n) => {
        const range = plan && frameRange(plan, n);
        return range ? readRange(captures[which], range[0], Math.min(range[1], captures[which].size), signal) : null;
    };
    return Promise.all([read('a', plans.a, number), read('b', plans.b, number + offset)]);
}

// Frames first to last of A and, where B has their partners, B's, in
// order, each capture's read ahead: take() gives [A's bytes, B's or
// null], or null after the last; ready() whether take() would answer at
// once.
export function pairSequence(plans, first, last, offset, signal) {
    const ahead = framesAhead(plans.a.frame_bytes, plans.b ? 2 : 1);
    const sequences = [readFrames(captures.a, plans.a, first, last, ahead, signal)];
    // B's frames from the first that is some frame's partner.
    const fromB = Math.max(first + offset, 1), toB = Math.min(last + offset, plans.b ? plans.b.frames : 0);
    sequences.push(plans.b && fromB <= toB ? readFrames(captures.b, plans.b, fromB, toB, ahead, signal) : null);
    let number = first;  // A's frame that take() gives next
    return {
        async take() {
            const n = number++;
            const partner = sequences[1] && n + offset >= fromB && n + offset <= toB ? sequences[1] : null;
            const [a, b] = await Promise.all([sequences[0].next(), partner ? partner.next() : null]);
            return a ? [a, b || null] : null;
        },
        ready: () => sequences.every((s) => !s || s.ready()),
    };
}

const outOfMemory = (what) => Object.assign(new Error(`out of memory: ${what}`), { refusal: true });

// Puts one capture's frame into its slot, recorded at its plan under the
// matrix, and converted when asked (a walk's frames are only recorded):
// where its RGBA pixels are (1 for a frame only recorded), or 0 when
// memory cannot be had.
export const copying = { ms: 0 };  // how long the last load's copy took
export function load(slot, plan, data, matrix, convert) {
    const wasm = module.wasm;
    const copyStart = performance.now();
    const at = address(wasm.frame_buffer(slot, data.length));
    if (!at && data.length) return 0;
    putParts(data.parts, at);
    data.done();
    copying.ms = performance.now() - copyStart;
    const args = [slot, formatNumber(plan.format), plan.width, plan.height, plan.stride, data.length, matrix];
    return convert ? address(wasm.convert_frame(...args)) : wasm.record_frame(...args);
}

// The frame held in slots a and b: what was read and how, for the views,
// the readout and the saves.
export const held = { frame: null };

// Makes frame `number` ready from A's bytes and B's partner's (null without
// B, or where B has no partner): both converted, compared; the record of
// it, or {refusal}. `times` holds the read's.
export function makeFrame(plans, record, number, dataA, dataB, times) {
    const { a: slotA, b: slotB } = module.slot;
    held.frame = null;
    const loadStart = performance.now();
    const rgbaA = load(slotA, plans.a, dataA, record.matrix, true);
    if (!rgbaA) return { refusal: `out of memory: cannot hold a frame of ${plans.a.width} x ${plans.a.height}` };
    times.copy = copying.ms;
    times.convert = performance.now() - loadStart - copying.ms;
    let figures = null, rgbaB = 0;
    if (dataB) {
        rgbaB = load(slotB, plans.b, dataB, record.matrix, true);
        if (!rgbaB) return { refusal: `out of memory: cannot hold B's frame of ${plans.a.width} x ${plans.a.height}` };
        figures = answer(module.wasm.compare(slotA, number, 1));
        if (!figures) return { refusal: 'out of memory: cannot compare the frames' };
    }
    // The converter's reports: of each file's size, then of a frame cut short.
    const reports = [...plans.notes];
    for (const [which, slot, data, plan] of [['a', slotA, dataA, plans.a], ['b', slotB, dataB, plans.b]]) {
        if (!data) continue;
        const file = captures[which];
        const text = answer(module.wasm.frame_reports(slot, file.size, plan.whole ? 1 : 0, putText(file.name)));
        if (text) reports.push(...text.split('\n').filter(Boolean));
    }
    const order = answer(module.wasm.packed_order_of(slotA, putText(captures.a.name)));
    const common = JSON.parse(answer(module.wasm.frames_in_common(plans.a.frames, plans.b ? plans.b.frames : 0,
                                                                  record.offset)));
    held.frame = {
        number, partner: number + record.offset, width: plans.a.width, height: plans.a.height, depth: plans.a.depth,
        format: plans.a.format, formatB: dataB ? plans.b.format : null, hasB: dataB !== null,
        nameA: captures.a.name, nameB: captures.b ? captures.b.name : null, swapped: record.swap,
        framesA: plans.a.frames, framesB: plans.b ? plans.b.frames : 0, common: common.count,
        figures, order: order ? JSON.parse(order) : null, reports, rgbaA, rgbaB,
        slotA: { ...plans.a, delivered: dataA.length, matrix: record.matrix },
    };
    return held.frame;
}

// The rows a view shows: the frame's, or half of them for a field.
const fieldRows = (field, height) => (field === 'both' ? height : field === 'top' ? (height + 1) >> 1 : height >> 1);
const CHANNELS = ['rgb', 'y', 'cb', 'cr'], FIELDS = ['both', 'top', 'bottom'], SCOPES = ['waveform', 'parade', 'vectorscope'];

// The buffers that carry pixels to the page, which gives them back once
// drawn: taking one of the size again costs a copy, where a new one would
// cost the memory's first touch as well (as much again as the copy, and
// more at 4K).
const pool = [];
export function takeBack(buffers) {
    for (const buffer of buffers) if (pool.length < 8) pool.push(buffer);
}

// RGBA pixels in the module's memory, copied out of it into a buffer to
// transfer: {buffer, width, rows}.
function pixelsAt(pointer, width, rows) {
    const bytes = 4 * width * rows;
    const at = pool.findIndex((b) => b.byteLength === bytes);
    const buffer = at >= 0 ? pool.splice(at, 1)[0] : new ArrayBuffer(bytes);
    new Uint8Array(buffer).set(new Uint8Array(module.wasm.memory.buffer, pointer, bytes));
    return { buffer, width, rows };
}

// The view of the frame held that the page asks for (see the controls):
// {picture (pixels of width x rows, see pixelsAt), alternate (B's, for the
// flicker), overlay (the clip map), rows, view, channel, field, inspector}
// or {refusal}. A view of B, or of two captures, falls back to A's without a
// partner in B.
export function renderView(v) {
    const f = held.frame, wasm = module.wasm, slot = module.slot;
    if (!f) return { refusal: 'no frame' };
    const view = f.hasB ? v.view : 'a';
    const single = view === 'a' || view === 'b';
    const channel = single ? v.channel : 'rgb', field = single ? v.field : 'both';
    const viewed = view === 'b' ? slot.b : slot.a;
    const rows = fieldRows(field, f.height);
    const pictureAt = (pointer, what) => {
        if (!pointer) throw outOfMemory(`cannot make ${what}`);
        return pixelsAt(address(pointer), f.width, rows);
    };
    let picture, alternate = null;
    if (channel !== 'rgb' || field !== 'both') {
        picture = pictureAt(wasm.plane_image(viewed, CHANNELS.indexOf(channel), FIELDS.indexOf(field)),
                                  'the view');
    } else if (view === 'diff') {
        picture = pictureAt(wasm.difference_image(v.gain), 'the difference view');
    } else if (view === 'ssim') {  // each window of Y grey by its SSIM: white where A and B are alike
        picture = pictureAt(wasm.ssim_image(), 'the SSIM map');
    } else if (view === 'split') {  // A left of the divider, B from it on
        picture = pictureAt(wasm.split_image(Math.min(Math.max(v.splitAt, 0), f.width)), 'the split view');
    } else {
        picture = pictureAt(view === 'b' ? f.rgbaB : f.rgbaA, 'the view');
        if (view === 'flicker') alternate = pictureAt(f.rgbaB, 'the view');
    }
    // The clip map, in views of one capture in RGB and both fields.
    let overlay = null;
    if (v.clipMap && single && channel === 'rgb' && field === 'both')
        overlay = pictureAt(wasm.clip_overlay(viewed, v.gamut === 'exact' ? 1 : 0), 'the clip map');
    const inspector = inspect(v, view, viewed);
    return { picture, alternate, overlay, rows, view, channel, field, inspector };
}

// The inspector's figures of the view: the statistics and the scope over
// the region, of the capture in view, or of A - B in the difference view.
function inspect(v, view, viewed) {
    const f = held.frame, wasm = module.wasm;
    const out = { scope: v.scope, stats: null, note: '', histogram: null, pixels: null, targets: null, scopeWidth: 0 };
    if (!v.region) {
        out.note = 'region: type x y width height, or nothing for the whole frame';
        return out;
    }
    const start = performance.now();
    let slot = viewed;
    if (view === 'diff') {
        if (wasm.difference_capture() < 0) throw outOfMemory('cannot inspect the difference');
        slot = module.slot.difference;
    }
    const args = [slot, ...v.region];
    const stats = answer(wasm.statistics(...args));
    if (!stats) {
        out.note = `region: ${v.region.join(' ')} lies outside the ${f.width} x ${f.height} frame`;
        return out;
    }
    out.stats = stats;
    if (v.scope === 'histogram') {
        out.histogram = answer(wasm.histograms(...args));
        if (!out.histogram) throw outOfMemory('cannot count the histograms');
    } else if (v.scope !== 'none') {
        const kind = SCOPES.indexOf(v.scope);
        const pointer = address(wasm.scope_image(...args, kind));
        if (!pointer) throw outOfMemory('cannot draw the scope');
        out.scopeWidth = wasm.scope_width(kind);
        out.pixels = pixelsAt(pointer, out.scopeWidth, 256);
        if (v.scope === 'vectorscope') {
            out.targets = answer(wasm.vectorscope_targets(v.targets));
            if (!out.targets) throw outOfMemory('cannot place the targets');
        }
    }
    out.ms = performance.now() - start;
    return out;
}

// The pixel at (x, y) of the frame held, of B in view b and of A otherwise:
// {cb, y, cr (its codes), r, g, b, depth, x, row, frame, ssim (in the
// SSIM's map, its window's figure)}.
export function pixelAt(view, x, y) {
    const f = held.frame;
    if (!f) return null;
    const slot = f.hasB && view === 'b' ? module.slot.b : module.slot.a;
    const pixel = answer(module.wasm.pixel_at(slot, x, y));
    if (!pixel) return null;
    const cell = f.hasB && view === 'ssim' ? answer(module.wasm.ssim_window(x, y)) : null;
    return { ...JSON.parse(pixel), x, row: y, frame: f.number, ssim: cell ? JSON.parse(cell) : null };
}

// An image of the frame held, of B in view b and of A otherwise: 'ppm' as
// uyvyprobe convert writes it, 'ppm16' with --depth 16, 'pgm' of a plane
// in its codes: {bytes, frame, name, swapped}.
export function saveImage(kind, view, channel) {
    const f = held.frame, wasm = module.wasm;
    if (!f) return null;
    const ofB = f.hasB && view === 'b';
    const slot = ofB ? module.slot.b : module.slot.a;
    const pointer = address(kind === 'pgm' ? wasm.frame_pgm(slot, CHANNELS.indexOf(channel))
                                           : wasm.frame_ppm(slot, kind === 'ppm16' ? 1 : 0));
    if (!pointer) throw outOfMemory('cannot make the image');
    const image = bytes().slice(pointer, pointer + wasm.image_size());
    wasm.release_image();
    return { bytes: image.buffer, frame: f.number, name: ofB ? f.nameB : f.nameA, swapped: !ofB && f.swapped };
}

// What the module holds, for the page to show.
export function memoryFigures() {
    return { module: module.wasm.memory.buffer.byteLength, held: module.wasm.held_bytes() };
}
