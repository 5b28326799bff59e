// The controls: what each input, button, key and drag does, and the start.
// Calls go one way: the controls read their inputs into records, ask the
// jobs for frames, playback and walks, and the presenter to follow the
// pointer and the zoom; what those return, the controls show on
// themselves (the frame's number, the buttons' words).
import { startBridge } from '../bridge/bridge.js';
import { $ } from '../shared/dom.js';
import { openA, openB } from '../jobs/captures.js';
import { draw, play, refresh, stopJob } from '../jobs/jobs.js';
import { saveImage } from '../jobs/saves.js';
import { compareAll, forgetWalk, walkRunning } from '../jobs/walk.js';
import { clear, frameShown, report, zoomed } from '../presenter/presenter.js';
import { trackFrameAt } from '../presenter/figures.js';
import { pointAt } from '../presenter/readout.js';
import { offerPng, refuseImage } from '../presenter/saves.js';
import { outlineRegion, pixelAtPoint, splitColumnAt } from '../presenter/views.js';
import { captureRecord, playbackSettings, viewSettings } from './settings.js';

const files = { a: null, b: null };
let formatList = [];  // the formats, as the module lists them
// Whether the width, height or format was typed since A's file was chosen:
// a suggestion that comes later then changes none of them.
let typedSinceOpen = false;
const sizeFields = ['width', 'height', 'format'];

const record = () => captureRecord(files);

// The frame shown and the capture's count, on the frame's field and slider.
function showNumber(shown) {
    if (!shown) return;
    if (shown.frames) {
        $('frame').max = shown.frames;
        $('seek').max = shown.frames;
    }
    if (shown.number) {
        $('frame').value = shown.number;
        $('seek').value = shown.number;
    }
}

// Draws the frame the controls ask for.
async function drawAsked(stepStart) {
    if (!files.a) return;
    showNumber(await draw(record(), viewSettings(), stepStart));
}

// The view or the inspector changed: the frame on screen drawn again.
const redrawView = () => refresh(viewSettings());

// The swap checkbox works for the formats whose bytes swapped in pairs are
// another's (dd conv=swab's).
function allowSwap() {
    const f = formatList.find((x) => x.name === $('format').value);
    $('swap-bytes').disabled = !f || !f.swab;
}

function step(by) {
    $('frame').value = Number($('frame').value) + by;
    drawAsked();
}

// Opens a file as A: its size and format from its name or header, or the
// best suggestion where none is typed; its first frame.
async function openFile(file) {
    files.a = file;
    typedSinceOpen = false;
    $('frame').value = 1;
    forgetWalk();
    const sizeTyped = $('width').value !== '' || $('height').value !== '';
    const opened = await openA(file, sizeTyped);
    if (opened.taken || files.a !== file) return;
    if (opened.best && !typedSinceOpen) {
        const { format, width, height } = opened.best;
        $('width').value = width;
        $('height').value = height;
        $('format').value = format;
        for (const id of ['stride', 'frame-header', 'file-header']) $(id).value = '';
        $('swap-bytes').checked = false;
        allowSwap();
    }
    await drawAsked();
}

// Opens B (null removes it): read as its name's format, or A's.
// A B that cannot be read is removed, A shown alone, and the reason said.
async function openFileB(file) {
    files.b = file;
    $('remove-b').hidden = !file;
    $('compare-all').disabled = !file;
    if (!file) $('file-b').value = '';
    forgetWalk();
    try {
        const opened = await openB(file);
        if (files.b === file) $('format-b').value = opened.format || $('format').value;
    } catch (error) {
        if (files.b !== file) return;
        await openFileB(null);
        report(`uyvy2ppm: cannot read ${file.name}: ${error.message}`);
        return;
    }
    if (files.a) await drawAsked();
}

// Plays from the frame after the one shown (from the first, after the
// last); a second press pauses.
const live = {};
let playing = false;
async function togglePlaying() {
    if (playing) return stopJob();
    if (!files.a) return;
    const shown = frameShown();
    const last = Number($('frame').max) || 1;
    const first = shown && shown.number < last ? shown.number + 1 : 1;
    playing = true;
    $('play').dataset.playing = '1';
    $('play').textContent = 'Pause';
    try {
        for await (const frame of play(record(), playbackSettings(live), first)) showNumber(frame);
    } finally {
        playing = false;
        delete $('play').dataset.playing;
        $('play').textContent = 'Play';
    }
}

async function walkAll() {
    const button = $('compare-all');
    if (!walkRunning()) {
        button.dataset.running = '1';
        button.textContent = 'Cancel';
    }
    await compareAll(record());
    if (!walkRunning()) {
        delete button.dataset.running;
        button.textContent = 'Compare all';
    }
}

// A save link: the file is made by the worker, then the link is followed.
async function save(event, kind) {
    const link = event.currentTarget;
    if (link.dataset.state === 'ready' && link.dataset.made === '1') {
        delete link.dataset.made;
        return;  // the file made: the browser takes it
    }
    event.preventDefault();
    if (!frameShown()) return refuseImage(link);
    const settings = viewSettings();
    const ofPlane = kind === 'ppm' && settings.channel !== 'rgb' && ['a', 'b'].includes(settings.view);
    if (await saveImage(link, ofPlane ? 'pgm' : kind, settings)) {
        link.dataset.made = '1';
        link.click();
    }
}

function savePng(event) {
    if (!frameShown()) return event.preventDefault();
    offerPng(event.currentTarget, frameShown(), viewSettings());
}

// Keys, as raw players have them: arrows one frame, Page Up and Down ten,
// Home and End the first and last, Space plays and pauses; ? shows them
// all. They work whatever has focus, except a field being typed in.
const KEYS = { ArrowLeft: -1, ArrowRight: 1, PageUp: -10, PageDown: 10, Home: -Infinity, End: Infinity };
const typing = (target) => (target instanceof HTMLInputElement && ['text', 'number'].includes(target.type)) ||
                           target instanceof HTMLTextAreaElement;

function onKey(e) {
    const help = $('help');
    if (e.key === 'Escape') help.hidden = true;
    if (typing(e.target) || e.ctrlKey || e.metaKey || e.altKey) return;
    if (e.key === '?') {
        help.hidden = !help.hidden;
    } else if (e.key === ' ') {
        e.preventDefault();  // and a focused checkbox or button stays as it was
        togglePlaying();
    } else if (e.key in KEYS) {
        e.preventDefault();
        const by = KEYS[e.key];
        if (Number.isFinite(by)) step(by);
        else {
            $('frame').value = by < 0 ? 1 : Number.MAX_SAFE_INTEGER;
            drawAsked();
        }
    }
}

// Shift-drag selects a rectangle for the inspector; with "Pick a row", a
// click picks the row under it. True when the press is taken for that,
// not for panning.
function startSelecting(event) {
    if (!frameShown() || event.target !== $('image')) return false;
    const setRegion = ([x, y, w, h]) => {
        $('region').value = `${x} ${y} ${w} ${h}`;
        redrawView();
    };
    if ($('pick-row').checked && !event.shiftKey) {
        const [, y] = pixelAtPoint(event.clientX, event.clientY, true);
        setRegion([0, y, frameShown().width, 1]);
        return true;
    }
    if (!event.shiftKey) return false;
    const [x0, y0] = pixelAtPoint(event.clientX, event.clientY, true);
    const follow = (e) => {
        const [x1, y1] = pixelAtPoint(e.clientX, e.clientY, true);
        const region = [Math.min(x0, x1), Math.min(y0, y1), Math.abs(x1 - x0) + 1, Math.abs(y1 - y0) + 1];
        outlineRegion(region);
        return region;
    };
    const dragging = new AbortController();
    window.addEventListener('mousemove', (e) => frameShown() && follow(e), { signal: dragging.signal });
    window.addEventListener('mouseup', (e) => {
        dragging.abort();
        if (frameShown()) setRegion(follow(e));
    }, { signal: dragging.signal });
    event.preventDefault();
    return true;
}

function fillFormats(select) {
    for (const f of formatList) {
        const option = document.createElement('option');
        option.value = f.name;
        option.textContent = `${f.name} (${f.depth}-bit)`;
        select.append(option);
    }
}

function wire() {
    const viewport = $('viewport');
    $('file').addEventListener('change', (e) => e.target.files.length && openFile(e.target.files[0]));
    $('file-b').addEventListener('change', (e) => e.target.files.length && openFileB(e.target.files[0]));
    $('remove-b').addEventListener('click', () => openFileB(null));
    $('compare-all').addEventListener('click', walkAll);
    for (const id of ['view', 'gain', 'channel', 'field', 'region', 'scope', 'clip-map', 'gamut', 'targets'])
        $(id).addEventListener('change', redrawView);
    $('split-at').addEventListener('input', redrawView);
    // The split starts in the middle.
    $('view').addEventListener('change', () => {
        const shown = frameShown();
        if ($('view').value !== 'split' || !shown || Number($('split-at').value) > 0) return;
        $('split-at').value = shown.width >> 1;
        redrawView();
    });
    // What changes how the captures are read: their frames are drawn anew,
    // and a walk's results no longer hold (a walk with A's byte pairs
    // swapped is named so, and stays).
    for (const id of ['width', 'height', 'offset', 'format', 'stride', 'frame-header', 'file-header', 'matrix',
                      'format-b', 'swap-bytes'])
        $(id).addEventListener('change', () => {
            if (id === 'format') allowSwap();
            if (id !== 'swap-bytes') forgetWalk();
            drawAsked();
        });
    for (const id of sizeFields)
        for (const type of ['input', 'change']) $(id).addEventListener(type, () => { typedSinceOpen = true; });
    $('frame').addEventListener('change', (e) => drawAsked(e.timeStamp));
    $('seek').addEventListener('input', () => {
        $('frame').value = $('seek').value;
        drawAsked();
    });
    $('psnr-track').addEventListener('click', (e) => {
        const frame = trackFrameAt(e);
        if (!frame) return;
        $('frame').value = frame;
        drawAsked();
    });
    // A suggestion applies its format and size; the diagnosis's button
    // opens the capture as the order its bytes are in.
    $('suggestions').addEventListener('click', (e) => {
        const button = e.target.closest('button');
        if (!button) return;
        $('format').value = button.dataset.format;
        $('width').value = button.dataset.width;
        $('height').value = button.dataset.height;
        $('frame').value = 1;
        allowSwap();
        forgetWalk();
        drawAsked();
    });
    $('diagnosis').addEventListener('click', (e) => {
        if (e.target.id !== 'open-as') return;
        $('format').value = e.target.dataset.format;
        $('swap-bytes').checked = false;
        allowSwap();
        forgetWalk();
        drawAsked();
    });
    $('previous').addEventListener('click', () => step(-1));
    $('next').addEventListener('click', () => step(1));
    $('play').addEventListener('click', togglePlaying);
    // Playback reads its rate, loop and view afresh each frame.
    for (const id of ['rate', 'loop', 'view', 'gain', 'channel', 'field', 'region', 'scope', 'clip-map', 'gamut',
                      'targets', 'zoom', 'split-at'])
        $(id).addEventListener(id === 'split-at' ? 'input' : 'change', () => playbackSettings(live));
    $('zoom').addEventListener('change', () => zoomed($('zoom').value));
    window.addEventListener('resize', () => zoomed($('zoom').value));
    // Whatever fails unforeseen still ends in a message.
    window.addEventListener('unhandledrejection', (e) => clear(`uyvy2ppm: ${e.reason && e.reason.message || e.reason}`));
    $('show-keys').addEventListener('click', () => { $('help').hidden = !$('help').hidden; });
    document.addEventListener('keydown', onKey);
    // A checkbox or button takes Space on its key going up.
    document.addEventListener('keyup', (e) => { if (e.key === ' ' && !typing(e.target)) e.preventDefault(); });
    $('image').addEventListener('mousemove', pointAt);
    $('image').addEventListener('mouseleave', () => pointAt(null));
    $('save-ppm').addEventListener('click', (e) => save(e, 'ppm'));
    $('save-ppm16').addEventListener('click', (e) => save(e, 'ppm16'));
    $('save-png').addEventListener('click', savePng);

    // A file dropped on the picture is A; with Shift held, B. Dropped
    // anywhere else, the browser would leave the page for it: not here.
    for (const type of ['dragover', 'drop']) window.addEventListener(type, (e) => e.preventDefault());
    viewport.addEventListener('dragover', () => viewport.classList.add('drop'));
    viewport.addEventListener('dragleave', () => viewport.classList.remove('drop'));
    viewport.addEventListener('drop', (e) => {
        viewport.classList.remove('drop');
        if (!e.dataTransfer.files.length) return;
        if (e.shiftKey) openFileB(e.dataTransfer.files[0]);
        else openFile(e.dataTransfer.files[0]);
    });
    // Drag the split view's divider; elsewhere, pan by dragging, when
    // zoomed past the viewport.
    let from = null, splitting = false;
    $('divider').addEventListener('mousedown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        splitting = true;
    });
    viewport.addEventListener('mousedown', (e) => {
        if (startSelecting(e)) return;
        from = { x: e.clientX, y: e.clientY, left: viewport.scrollLeft, top: viewport.scrollTop };
        viewport.classList.add('dragging');
    });
    window.addEventListener('mouseup', () => {
        from = null;
        splitting = false;
        viewport.classList.remove('dragging');
    });
    window.addEventListener('mousemove', (e) => {
        if (splitting && frameShown()) {
            $('split-at').value = splitColumnAt(e);
            playbackSettings(live);
            return redrawView();
        }
        if (!from) return;
        viewport.scrollLeft = from.left - (e.clientX - from.x);
        viewport.scrollTop = from.top - (e.clientY - from.y);
    });
}

startBridge(new AbortController().signal).then(({ kernel, formats }) => {
    formatList = formats;
    fillFormats($('format'));
    fillFormats($('format-b'));
    allowSwap();
    document.body.dataset.kernel = kernel;
    zoomed($('zoom').value);
    wire();
    playbackSettings(live);
    document.body.dataset.ready = 'yes';
}, (error) => report(`cannot start: ${error.message}`));
