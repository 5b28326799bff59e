// The walk: every frame that A and B have in common compared, without
// drawing them (the frames on screen stay as they are), with a progress
// bar; then the figures offered as CSV and the PSNR track drawn. A second
// click cancels it.

function compareAll() {
    if ($('compare-all').dataset.running) return stopJob();
    const signal = takeOver();
    const progress = $('compare-progress');
    const walk = walkAll(signal), generation = walkGeneration;  // walkAll forgets the walk before it
    // A walk whose files or size changed meanwhile says nothing of them.
    const current = () => generation === walkGeneration;
    return walk.then((done) => {
        if (current()) progress.dataset.state = done ? 'done' : 'failed';
    }, (error) => {
        if (!current()) return;
        progress.dataset.state = signal.aborted ? 'cancelled' : 'failed';
        if (!signal.aborted) report(`uyvy2ppm: cannot compare every frame: ${error.message || error}`);
    }).finally(() => {
        wasm.release_frame(SLOT.walk_a);
        wasm.release_frame(SLOT.walk_b);
        endJob(signal);
    });
}

// True once every frame is compared; false, with the reason said, when the
// size is refused.
async function walkAll(signal) {
    if (!captures.a.file || !captures.b.file) throw new Error('there is no B to compare with');
    forgetWalk();
    const size = frameSize();
    if (size.refusal) {
        report(...size.refusal);
        return false;
    }
    const common = Math.min(...[captures.a, captures.b].map((c) => Math.ceil(c.file.size / size.frameBytes)));
    const progress = $('compare-progress'), link = $('save-csv');
    progress.max = common;
    progress.value = 0;
    progress.dataset.state = 'running';
    $('compare-all').dataset.running = '1';
    $('compare-all').textContent = 'Cancel';
    // A as the picture shows it: with its byte pairs swapped, when asked.
    const swapped = $('swap-bytes').checked;
    const frames = frameSequence(size, 1, common, signal);
    const psnrs = [];
    let csv = '';
    for (let n = 1; n <= common; ++n) {
        const [dataA, dataB] = await frames.take();
        for (const [slot, data, swap] of [[SLOT.walk_a, dataA, swapped], [SLOT.walk_b, dataB, false]]) {
            const at = address(wasm.frame_buffer(slot, data.length));
            if (!at) throw new Error('out of memory');
            putFrame(data, at);
            if (!wasm.frame_record(slot, size.width, size.height, data.length, swap ? 1 : 0)) throw new Error('out of memory');
        }
        const figures = address(wasm.compare(SLOT.walk_a, n));
        if (!figures) throw new Error('out of memory');
        const { psnr } = JSON.parse(cString(figures));
        const finite = Object.values(psnr).filter((p) => p !== 'inf');
        psnrs.push(finite.length ? Math.min(...finite) : 'inf');
        csv += cString(address(wasm.comparison_row(n)));
        progress.value = n;
        if (n % 4 === 0) await nextTurn(signal);  // paint the progress, take a cancel
    }
    link.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
    const base = (file) => file.name.replace(/\.[^.]*$/, '');
    link.download = `${base(captures.a.file)}${swapped ? '_swab' : ''}_vs_${base(captures.b.file)}.csv`;
    link.hidden = false;
    drawPsnrTrack(psnrs);
    return true;
}
