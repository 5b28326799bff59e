// The inspector: the region, the statistics and the scope of the frame on
// screen. Every figure comes from the module; this part asks for them and
// draws them, for the presenter.

// The region typed: [x, y, width, height], all 0 for the whole frame, or
// null when the text is not four whole numbers.
function regionAsked() {
    const text = $('region').value.trim();
    if (text === '') return [0, 0, 0, 0];
    const numbers = text.split(/[\s,]+/).map(Number);
    return numbers.length === 4 && numbers.every(Number.isInteger) ? numbers : null;
}

// The region outlined over the picture, as the module counted it, or null.
let regionShown = null;

// The slot the figures are of: in the difference view, the difference
// made anew from the pairs both captures hold (null when it cannot be
// made); else the capture in view.
function inspectedSlot() {
    if (viewChosen() !== 'diff') return viewedSlot();
    return wasm.difference_capture() < 0 ? null : SLOT.difference;
}

// The frame pixel under a pointer event: [x, y], y a frame row.
function pixelAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * shown.width / canvas.clientWidth);
    const row = Math.floor((event.clientY - box.top) * rowsShown() / canvas.clientHeight);
    return [Math.min(Math.max(x, 0), shown.width - 1), frameRow(Math.min(Math.max(row, 0), rowsShown() - 1))];
}

// Outlines a region over the picture at its zoom (none for the whole
// frame, or in a field).
function outlineRegion(region) {
    const box = $('selection');
    box.hidden = !shown || !region || region[2] <= 0 || region[3] <= 0 || fieldShown() !== 'both';
    if (box.hidden) return;
    const sx = canvas.clientWidth / shown.width, sy = canvas.clientHeight / shown.height;
    Object.assign(box.style, { left: `${region[0] * sx}px`, top: `${region[1] * sy}px`,
                               width: `${region[2] * sx}px`, height: `${region[3] * sy}px` });
}

// Shift-drag selects a rectangle, followed by `follow(region)` and given to
// `done(region)` on release; with "Pick a row", a click picks the row under
// it. True when the press is taken for that, not for panning.
function startSelecting(event, done) {
    if (!shown || event.target !== canvas) return false;
    if ($('pick-row').checked && !event.shiftKey) {
        const [, y] = pixelAt(event);
        done([0, y, shown.width, 1]);
        return true;
    }
    if (!event.shiftKey) return false;
    const [x0, y0] = pixelAt(event);
    const follow = (e) => {
        const [x1, y1] = pixelAt(e);
        const region = [Math.min(x0, x1), Math.min(y0, y1), Math.abs(x1 - x0) + 1, Math.abs(y1 - y0) + 1];
        outlineRegion(region);
        return region;
    };
    const dragging = new AbortController();
    window.addEventListener('mousemove', (e) => shown && follow(e), { signal: dragging.signal });
    window.addEventListener('mouseup', (e) => {
        dragging.abort();
        if (shown) done(follow(e));
    }, { signal: dragging.signal });
    event.preventDefault();
    return true;
}

// The inspector emptied: no figures, a blank scope, no outline.
function clearInspector() {
    const stats = $('stats'), scopeCanvas = $('scope-canvas');
    delete stats.dataset.figures;
    delete stats.dataset.ms;
    stats.replaceChildren();
    delete scopeCanvas.dataset.figures;
    delete scopeCanvas.dataset.targets;
    scopeCanvas.getContext('2d').clearRect(0, 0, scopeCanvas.width, scopeCanvas.height);
    regionShown = null;
    outlineRegion(null);
}

// Works out the statistics and the scope of the frame shown; the reason
// when the module cannot.
function inspect() {
    const stats = $('stats');
    const region = regionAsked();
    clearInspector();
    const scope = $('scope').value, scopeCanvas = $('scope-canvas');
    scopeCanvas.hidden = scope === 'none';
    scopeCanvas.dataset.scope = scope;
    if (!region) {
        stats.textContent = 'region: type x y width height, or nothing for the whole frame';
        return '';
    }
    const start = performance.now();
    const slot = inspectedSlot();
    if (slot === null) return 'out of memory: cannot inspect the difference';
    const args = [slot, ...region];
    // Each answer is read before the next call, which reuses its memory.
    const text = address(wasm.statistics(...args));
    if (!text) {
        stats.textContent = `region: ${region.join(' ')} lies outside the ${shown.width} x ${shown.height} frame`;
        return '';
    }
    const json = cString(text);
    if (scope === 'histogram') {
        const counts = address(wasm.histograms(...args));
        if (!counts) return 'out of memory: cannot count the histograms';
        scopeCanvas.dataset.figures = cString(counts);
        setScopeSize(scopeCanvas, 256, 192);
        drawHistograms(scopeCanvas, JSON.parse(scopeCanvas.dataset.figures));
    } else if (scope !== 'none') {
        const kind = SCOPES.indexOf(scope);
        const pointer = address(wasm.scope_image(...args, kind));
        if (!pointer) return 'out of memory: cannot draw the scope';
        const refusal = drawCountsScope(scope, pointer, wasm.scope_width(kind));
        if (refusal) return refusal;
    }
    stats.dataset.ms = (performance.now() - start).toFixed(2);
    showStatistics(json);
    if ($('region').value.trim()) {
        regionShown = JSON.parse(json).region;
        outlineRegion(regionShown);
    }
    return '';
}

// The statistics for people and, in data-figures, for scripts.
function showStatistics(json) {
    const stats = $('stats');
    stats.dataset.figures = json;
    const f = JSON.parse(json);
    const [x, y, w, h] = f.region;
    const header = document.createElement('p');
    const of = f.difference ? 'A − B' : viewChosen() === 'b' ? 'B' : 'A';
    header.textContent = `${of}, frame ${shown.frame}: x ${x} y ${y}, ${w} x ${h}` +
        (f.short ? ` (${f.difference ? 'a file' : 'the file'} ends inside it: only the pairs ` +
                   `${f.difference ? 'both hold' : 'it holds'} are counted)` : '');
    const table = document.createElement('table');
    const row = (cells) => {
        const tr = table.insertRow();
        for (const text of cells) tr.insertCell().textContent = text;
    };
    const level = (v, digits = 0) => (v === null ? '–' : v.toFixed(digits));
    if (f.difference) {
        row(['A − B', 'min', 'max', 'mean']);
        for (const [name, c] of [['Y', 'y'], ['Cb', 'cb'], ['Cr', 'cr'], ['R', 'r'], ['G', 'g'], ['B', 'b']]) {
            const d = f.difference[c];
            row([name, level(d.min), level(d.max), level(d.mean, 2)]);
        }
        const differing = document.createElement('p');
        differing.textContent = `${f.differing_pixels} pixels differ; the scopes show 128 + A − B`;
        stats.replaceChildren(header, table, differing);
        return;
    }
    row(['', 'min', 'max', 'mean', '< 16', '> max']);
    for (const [name, c, top] of [['Y', 'y', 235], ['Cb', 'cb', 240], ['Cr', 'cr', 240]]) {
        row([name, level(f[c].min), level(f[c].max), level(f[c].mean, 2), String(f.below[c]),
             `${f.above[c]} (> ${top})`]);
    }
    const limits = document.createElement('table');
    const limitRow = (cells) => {
        const tr = limits.insertRow();
        for (const text of cells) tr.insertCell().textContent = text;
    };
    limitRow(['limited', 'below 0', 'above 255']);
    for (const [name, c] of [['R', 'r'], ['G', 'g'], ['B', 'b']]) limitRow([name, ...f.clipped[c].map(String)]);
    limitRow(['outside R 103', 'below −5 %', 'above 105 %']);
    for (const [name, c] of [['R', 'r'], ['G', 'g'], ['B', 'b']]) limitRow([name, ...f.out_of_gamut[c].map(String)]);
    const clipped = document.createElement('p');
    clipped.textContent = `${f.clipped_pixels} pixels with a channel limited; ` +
        `${f.out_of_gamut.pixels} out of gamut by EBU R 103`;
    stats.replaceChildren(header, table, limits, clipped);
}

const SCOPES = ['waveform', 'parade', 'vectorscope'];

function setScopeSize(scopeCanvas, width, height) {
    if (scopeCanvas.width !== width) scopeCanvas.width = width;
    if (scopeCanvas.height !== height) scopeCanvas.height = height;
}

// A waveform, parade or vectorscope: the module's picture of the counts,
// then the graticule over it.
// The reason when the targets cannot be had.
function drawCountsScope(scope, pointer, width) {
    const scopeCanvas = $('scope-canvas');
    setScopeSize(scopeCanvas, width, 256);
    const c = scopeCanvas.getContext('2d');
    c.putImageData(new ImageData(new Uint8ClampedArray(wasm.memory.buffer, pointer, 4 * width * 256), width, 256), 0, 0);
    c.font = '10px ui-monospace, monospace';
    c.lineWidth = 1;
    const line = (x0, y0, x1, y1, colour, dash = []) => {
        c.strokeStyle = colour;
        c.setLineDash(dash);
        c.beginPath();
        c.moveTo(x0, y0);
        c.lineTo(x1, y1);
        c.stroke();
        c.setLineDash([]);
    };
    const label = (text, x, y) => {
        c.fillStyle = '#c8c8c8';
        c.fillText(text, x, y);
    };
    // Level n is row 255 - n; lines on the half pixel.
    const at = (level) => 255 - level + 0.5;
    if (scope === 'waveform') {
        for (const level of [16, 235]) {
            line(0, at(level), width, at(level), '#d0a040');
            label(String(level), 2, at(level) + (level === 16 ? 11 : -3));
        }
    } else if (scope === 'parade') {
        const panel = width / 3;
        for (let p = 0; p < 3; ++p) {
            for (const level of [0, 255]) line(p * panel, at(level), (p + 1) * panel - 2, at(level), '#d0a040');
            if (p > 0) line(p * panel - 0.5, 0, p * panel - 0.5, 256, '#555');
        }
        label('255', 2, 11);
        label('0', 2, 251);
    } else {
        const text = address(wasm.vectorscope_targets(Number($('targets').value)));
        if (!text) return 'out of memory: cannot place the targets';
        const targets = JSON.parse(cString(text));
        scopeCanvas.dataset.targets = JSON.stringify(targets);
        line(128, 0, 128, 256, '#444');
        line(0, 128, 256, 128, '#444');
        line(128, 128, targets.skin[0] + 0.5, at(targets.skin[1]), '#d08060', [4, 3]);
        for (const t of targets.targets) {
            const size = 2 * targets.box + 1;
            c.strokeStyle = t.level === 75 ? '#d0a040' : '#7a6030';
            c.strokeRect(t.cb - targets.box - 0.5, 255 - t.cr - targets.box - 0.5, size + 1, size + 1);
            const beside = t.cb > 200 ? t.cb - 22 : t.cb + 7;  // inside the scope
            if (t.level === 100) label(t.colour.slice(0, 2).toUpperCase(), beside, 255 - t.cr + 4);
        }
    }
    return '';
}

// Y, Cb and Cr above, R, G and B below; each curve scaled to its own
// highest count.
function drawHistograms(scopeCanvas, counts) {
    const c = scopeCanvas.getContext('2d');
    const { width, height } = scopeCanvas;
    c.fillStyle = '#111';
    c.fillRect(0, 0, width, height);
    const half = height / 2;
    const curves = [['y', '#ddd', 0], ['cb', '#6aa0ff', 0], ['cr', '#ff6a6a', 0],
                    ['r', '#ff4040', half], ['g', '#40ff40', half], ['b', '#4080ff', half]];
    c.globalCompositeOperation = 'lighter';
    for (const [name, colour, top] of curves) {
        const bins = counts[name];
        const most = Math.max(...bins) || 1;
        c.strokeStyle = colour;
        c.beginPath();
        bins.forEach((n, level) => {
            const at = top + half - 2 - (half - 4) * n / most;
            if (level === 0) c.moveTo(level + 0.5, at);
            else c.lineTo(level + 0.5, at);
        });
        c.stroke();
    }
    c.globalCompositeOperation = 'source-over';
}
