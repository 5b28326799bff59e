// The controls: what each input, button, key and drag does, and the start.
// Calls go one way: controls ask the jobs for frames, and the presenter to
// draw the frame on screen again.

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
            draw();
        }
    }
}

function wire() {
    $('file').addEventListener('change', (e) => e.target.files.length && open(e.target.files[0]));
    $('file-b').addEventListener('change', (e) => e.target.files.length && openB(e.target.files[0]));
    $('remove-b').addEventListener('click', () => openB(null));
    $('compare-all').addEventListener('click', compareAll);
    for (const id of ['view', 'gain', 'channel', 'field', 'region', 'scope', 'clip-map', 'gamut', 'targets'])
        $(id).addEventListener('change', refresh);
    $('split-at').addEventListener('input', refresh);
    $('swap-bytes').addEventListener('change', () => draw());
    // The split starts in the middle.
    $('view').addEventListener('change', () => {
        if ($('view').value !== 'split' || !shown || Number($('split-at').value) > 0) return;
        $('split-at').value = shown.width >> 1;
        refresh();
    });
    // Flicker: A and B in turn, twice a second.
    setInterval(() => {
        if (!shown || viewChosen() !== 'flicker') return;
        flickerOn = !flickerOn;
        refresh();
    }, 500);
    for (const id of ['width', 'height', 'offset']) $(id).addEventListener('change', () => {
        forgetWalk();
        draw();
    });
    $('frame').addEventListener('change', (e) => draw(e.timeStamp));
    $('seek').addEventListener('input', () => {
        $('frame').value = $('seek').value;
        draw();
    });
    $('psnr-track').addEventListener('click', (e) => {
        const frame = trackFrameAt(e);
        if (!frame) return;
        $('frame').value = frame;
        draw();
    });
    $('previous').addEventListener('click', () => step(-1));
    $('next').addEventListener('click', () => step(1));
    $('play').addEventListener('click', togglePlaying);
    $('zoom').addEventListener('change', applyZoom);
    window.addEventListener('resize', applyZoom);
    // Whatever fails unforeseen still ends in a message.
    window.addEventListener('unhandledrejection', (e) => clear(`uyvy2ppm: ${e.reason && e.reason.message || e.reason}`));
    $('show-keys').addEventListener('click', () => { $('help').hidden = !$('help').hidden; });
    document.addEventListener('keydown', onKey);
    // A checkbox or button takes Space on its key going up.
    document.addEventListener('keyup', (e) => { if (e.key === ' ' && !typing(e.target)) e.preventDefault(); });
    canvas.addEventListener('mousemove', pointAt);
    canvas.addEventListener('mouseleave', () => pointAt(null));
    $('save-ppm').addEventListener('click', savePpm);
    $('save-png').addEventListener('click', savePng);

    // A file dropped on the picture is A; with Shift held, B. Dropped
    // anywhere else, the browser would leave the page for it: not here.
    for (const type of ['dragover', 'drop']) window.addEventListener(type, (e) => e.preventDefault());
    viewport.addEventListener('dragover', () => viewport.classList.add('drop'));
    viewport.addEventListener('dragleave', () => viewport.classList.remove('drop'));
    viewport.addEventListener('drop', (e) => {
        viewport.classList.remove('drop');
        if (!e.dataTransfer.files.length) return;
        if (e.shiftKey) openB(e.dataTransfer.files[0]);
        else open(e.dataTransfer.files[0]);
    });
    // Drag the split view's divider; elsewhere, pan by dragging, when
    // zoomed past the viewport.
    let from = null, splitting = false;
    $('divider').addEventListener('mousedown', (e) => {
        e.preventDefault();
        e.stopPropagation();
        splitting = true;
    });
    const setRegion = ([x, y, w, h]) => {
        $('region').value = `${x} ${y} ${w} ${h}`;
        refresh();
    };
    viewport.addEventListener('mousedown', (e) => {
        if (startSelecting(e, setRegion)) return;
        from = { x: e.clientX, y: e.clientY, left: viewport.scrollLeft, top: viewport.scrollTop };
        viewport.classList.add('dragging');
    });
    window.addEventListener('mouseup', () => {
        from = null;
        splitting = false;
        viewport.classList.remove('dragging');
    });
    window.addEventListener('mousemove', (e) => {
        if (splitting && shown) {
            $('split-at').value = splitColumnAt(e);
            return refresh();
        }
        if (!from) return;
        viewport.scrollLeft = from.left - (e.clientX - from.x);
        viewport.scrollTop = from.top - (e.clientY - from.y);
    });
}

loadModule().then(() => {
    wire();
    document.body.dataset.ready = 'yes';
}, (error) => report(`cannot start: ${error.message}`));
