// The controls: what each input, button, key and drag does, and the start.

function wire() {
    $('file').addEventListener('change', (e) => e.target.files.length && open(e.target.files[0]));
    $('file-b').addEventListener('change', (e) => e.target.files.length && openB(e.target.files[0]));
    $('compare-all').addEventListener('click', compareAll);
    for (const id of ['view', 'gain']) $(id).addEventListener('change', renderView);
    $('view').addEventListener('change', inspect);
    $('region').addEventListener('change', inspect);
    $('scope').addEventListener('change', inspect);
    $('swap-bytes').addEventListener('change', () => draw());
    for (const id of ['channel', 'field']) $(id).addEventListener('change', renderView);
    $('clip-map').addEventListener('change', drawClipMap);
    $('split-at').addEventListener('input', renderView);
    // The split starts in the middle.
    $('view').addEventListener('change', () => {
        if ($('view').value !== 'split' || !shown || Number($('split-at').value) > 0) return;
        $('split-at').value = shown.width >> 1;
        renderView();
    });
    // Flicker: A and B in turn, twice a second.
    setInterval(() => {
        if (viewChosen() !== 'flicker') return;
        flickerOn = !flickerOn;
        renderView();
    }, 500);
    for (const id of ['width', 'height']) $(id).addEventListener('change', () => draw());
    $('frame').addEventListener('change', (e) => draw(e.timeStamp));
    $('seek').addEventListener('input', () => {
        $('frame').value = $('seek').value;
        draw();
    });
    $('previous').addEventListener('click', () => step(-1));
    $('next').addEventListener('click', () => step(1));
    $('play').addEventListener('click', togglePlaying);
    $('zoom').addEventListener('change', applyZoom);
    window.addEventListener('resize', applyZoom);
    // Whatever fails unforeseen still ends in a message.
    window.addEventListener('unhandledrejection', (e) => refuse(`uyvy2ppm: ${e.reason && e.reason.message || e.reason}`));
    // Keys, as raw players have them: arrows one frame, Page Up and Down
    // ten, Home and End the first and last, Space plays and pauses; ? shows
    // them all.
    const keys = { ArrowLeft: -1, ArrowRight: 1, PageUp: -10, PageDown: 10, Home: -Infinity, End: Infinity };
    const help = $('help');
    $('show-keys').addEventListener('click', () => { help.hidden = !help.hidden; });
    document.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') help.hidden = true;
        if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return;
        if (e.key === '?') {
            help.hidden = !help.hidden;
        } else if (e.key === ' ') {
            e.preventDefault();
            togglePlaying();
        } else if (e.key in keys) {
            e.preventDefault();
            const by = keys[e.key];
            if (Number.isFinite(by)) step(by);
            else {
                $('frame').value = by < 0 ? 1 : Number.MAX_SAFE_INTEGER;
                draw();
            }
        }
    });
    canvas.addEventListener('mousemove', readout);
    $('save-ppm').addEventListener('click', savePpm);
    $('save-png').addEventListener('click', savePng);

    // A file dropped is A; with Shift held, B.
    viewport.addEventListener('dragover', (e) => { e.preventDefault(); viewport.classList.add('drop'); });
    viewport.addEventListener('dragleave', () => viewport.classList.remove('drop'));
    viewport.addEventListener('drop', (e) => {
        e.preventDefault();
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
        if (splitting && shown) return dragDivider(e);
        if (!from) return;
        viewport.scrollLeft = from.left - (e.clientX - from.x);
        viewport.scrollTop = from.top - (e.clientY - from.y);
    });
}

loadModule().then(() => {
    wire();
    document.body.dataset.ready = 'yes';
}, (error) => report(`cannot start: ${error.message}`));
