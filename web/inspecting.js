// The inspector: the region, the statistics and the scope of the frame on
// screen. Every figure comes from the module; this part asks for them and
// draws them.

// The region typed: [x, y, width, height], all 0 for the whole frame, or
// null when the text is not four whole numbers.
function regionAsked() {
    const text = $('region').value.trim();
    if (text === '') return [0, 0, 0, 0];
    const numbers = text.split(/[\s,]+/).map(Number);
    return numbers.length === 4 && numbers.every(Number.isInteger) ? numbers : null;
}

// The capture the figures are of: B in view b, A otherwise.
function inspectedSlot() { return viewedCapture() === shown.a ? 0 : 1; }

// Works out the statistics and the scope of the frame shown.
function inspect() {
    const stats = $('stats');
    if (!shown) return;
    const region = regionAsked();
    const capture = viewedCapture();
    if (!region) {
        delete stats.dataset.figures;
        stats.textContent = 'region: type x y width height, or nothing for the whole frame';
        return;
    }
    const start = performance.now();
    const args = [inspectedSlot(), shown.width, shown.height, capture.delivered, ...region];
    // Each answer is read before the next call, which reuses its memory.
    const text = address(wasm.statistics(...args));
    const json = text ? cString(text) : null;
    const scope = $('scope').value;
    const scopeText = json && scope === 'histogram' ? address(wasm.histograms(...args)) : 0;
    const scopeJson = scopeText ? cString(scopeText) : null;
    stats.dataset.ms = (performance.now() - start).toFixed(2);
    if (!json) {
        delete stats.dataset.figures;
        stats.textContent = `region: ${region.join(' ')} lies outside the ${shown.width} x ${shown.height} frame`;
        drawScope(scope, null);
        return;
    }
    showStatistics(json, capture);
    drawScope(scope, scopeJson);
}

// The statistics for people and, in data-figures, for scripts.
function showStatistics(json, capture) {
    const stats = $('stats');
    stats.dataset.figures = json;
    const f = JSON.parse(json);
    const [x, y, w, h] = f.region;
    const header = document.createElement('p');
    header.textContent = `${capture === shown.a ? 'A' : 'B'}, frame ${shown.frame}: x ${x} y ${y}, ${w} x ${h}` +
        (f.short ? ' (the file ends inside it: only the pairs it holds are counted)' : '');
    const table = document.createElement('table');
    const row = (cells) => {
        const tr = table.insertRow();
        for (const text of cells) tr.insertCell().textContent = text;
    };
    const level = (v, digits = 0) => (v === null ? '–' : v.toFixed(digits));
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
    const clipped = document.createElement('p');
    clipped.textContent = `${f.clipped_pixels} pixels with a channel limited`;
    stats.replaceChildren(header, table, limits, clipped);
}

// The scope chosen, from the module's figures (null: nothing to draw).
function drawScope(scope, json) {
    const scopeCanvas = $('scope-canvas');
    scopeCanvas.hidden = scope === 'none';
    if (scope !== 'histogram' || !json) {
        delete scopeCanvas.dataset.figures;
        return;
    }
    scopeCanvas.dataset.figures = json;
    drawHistograms(scopeCanvas, JSON.parse(json));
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
