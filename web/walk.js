// The walk: every frame of A that has a partner in B (see offsetOfB)
// compared, without drawing them (the frames on screen stay as they are),
// with a progress bar; then the figures offered as CSV, the summary given
// and the PSNR track drawn. A second click cancels it.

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
    const [framesA, framesB] = [captures.a, captures.b].map((c) => Math.ceil(c.file.size / size.frameBytes));
    const { first, last, count: common } = framesInCommon(framesA, framesB);
    const progress = $('compare-progress'), link = $('save-csv');
    progress.max = common;
    progress.value = 0;
    progress.dataset.state = 'running';
    $('compare-all').dataset.running = '1';
    $('compare-all').textContent = 'Cancel';
    // A as the picture shows it: with its byte pairs swapped, when asked.
    const swapped = $('swap-bytes').checked;
    const frames = common ? frameSequence(size, first, last, signal) : null;
    const psnrs = [];
    let csv = '';
    wasm.walk_begin();
    for (let n = first; n <= last; ++n) {
        const [dataA, dataB] = await frames.take();
        for (const [slot, data, swap] of [[SLOT.walk_a, dataA, swapped], [SLOT.walk_b, dataB, false]]) {
            const at = address(wasm.frame_buffer(slot, data.length));
            if (!at) throw new Error('out of memory');
            putFrame(data, at);
            if (!wasm.frame_record(slot, size.width, size.height, data.length, swap ? 1 : 0)) throw new Error('out of memory');
        }
        const figures = address(wasm.compare(SLOT.walk_a, n, 1));
        if (!figures) throw new Error('out of memory');
        const { psnr } = JSON.parse(cString(figures));
        const finite = Object.values(psnr).filter((p) => p !== 'inf');
        psnrs.push(finite.length ? Math.min(...finite) : 'inf');
        csv += cString(address(wasm.comparison_row(n, n === first ? 1 : 0)));
        progress.value = n - first + 1;
        if (n % 4 === 0) await nextTurn(signal);  // paint the progress, take a cancel
    }
    // The walk's summary: the pooled PSNR, the mean and least SSIM.
    const summary = JSON.parse(cString(address(wasm.walk_summary(framesA, framesB, offsetOfB())))).summary;
    const box = $('walk-summary');
    box.dataset.figures = JSON.stringify(summary);
    const least = summary.least_ssim && summary.least_ssim.all, mean = summary.ssim && summary.ssim.all;
    box.textContent = summary.frames_compared === 0 ? 'no frame in common'
        : mean === undefined || mean === null ? countOfFrames(summary.frames_compared)
        : `mean SSIM ${mean.toFixed(6)}` + (least ? `, the least ${least.ssim.toFixed(6)} at frame ${least.frame}` : '');
    link.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
    const base = (file) => file.name.replace(/\.[^.]*$/, '');
    link.download = `${base(captures.a.file)}${swapped ? '_swab' : ''}_vs_${base(captures.b.file)}.csv`;
    link.hidden = false;
    drawPsnrTrack(psnrs, first);
    return true;
}
