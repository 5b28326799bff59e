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

// The module's slot of the difference of A and B, which the figures and
// scopes of the difference view are of.
const DIFFERENCE_SLOT = 4;

// The slot and its bytes that the figures are of: in the difference view,
// the difference made anew from the pairs both captures hold; null when
// it cannot be made.
function inspectedFrame() {
    if (viewChosen() !== 'diff') return { slot: inspectedSlot(), delivered: viewedCapture().delivered };
    const made = wasm.difference_capture(shown.width, shown.height, Math.min(shown.a.delivered, shown.b.delivered));
    return made < 0 ? null : { slot: DIFFERENCE_SLOT, delivered: made };
}

// The frame pixel under a pointer event: [x, y], y a frame row.
function pixelAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * shown.width / canvas.clientWidth);
    const row = Math.floor((event.clientY - box.top) * rowsShown() / canvas.clientHeight);
    return [Math.min(Math.max(x, 0), shown.width - 1), frameRow(Math.min(Math.max(row, 0), rowsShown() - 1))];
}

// Sets the region, as typed, and works the figures out again.
function setRegion(x, y, w, h) {
    $('region').value = `${x} ${y} ${w} ${h}`;
    inspect();
}

// Outlines the region over the picture (none for the whole frame).
function outlineRegion(region) {
    const box = $('selection');
    box.hidden = !shown || !region || region[2] <= 0 || region[3] <= 0 || fieldShown() !== 'both';
    if (box.hidden) return;
    const sx = canvas.clientWidth / shown.width, sy = canvas.clientHeight / shown.height;
    Object.assign(box.style, { left: `${region[0] * sx}px`, top: `${region[1] * sy}px`,
                               width: `${region[2] * sx}px`, height: `${region[3] * sy}px` });
}

// Shift-drag selects a rectangle; with "Pick a row", a click picks the
// row under it. True when the press is taken for that, not for panning.
function startSelecting(event) {
    if (!shown || event.target !== canvas) return false;
    if ($('pick-row').checked && !event.shiftKey) {
        const [, y] = pixelAt(event);
        setRegion(0, y, shown.width, 1);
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
    const move = (e) => follow(e);
    const up = (e) => {
        window.removeEventListener('mousemove', move);
        window.removeEventListener('mouseup', up);
        setRegion(...follow(e));
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
    event.preventDefault();
    return true;
}

// Works out the statistics and the scope of the frame shown.
function inspect() {
    const stats = $('stats');
    if (!shown) return;
    const region = regionAsked();
    const capture = viewedCapture();
    outlineRegion(null);
    if (!region) {
        delete stats.dataset.figures;
        stats.textContent = 'region: type x y width height, or nothing for the whole frame';
        return;
    }
    const start = performance.now();
    const inspected = inspectedFrame();
    if (!inspected) return refuse('out of memory: cannot inspect the difference');
    const args = [inspected.slot, shown.width, shown.height, inspected.delivered, ...region];
    // Each answer is read before the next call, which reuses its memory.
    const text = address(wasm.statistics(...args));
    const json = text ? cString(text) : null;
    const scope = $('scope').value;
    const scopeText = json && scope === 'histogram' ? address(wasm.histograms(...args)) : 0;
    const scopeJson = scopeText ? cString(scopeText) : null;
    const scopeKind = SCOPES.indexOf(scope);
    const scopePtr = json && scopeKind >= 0 ? address(wasm.scope_image(...args, scopeKind)) : 0;
    if (scopePtr) drawCountsScope(scope, scopePtr, wasm.scope_width(scopeKind));
    stats.dataset.ms = (performance.now() - start).toFixed(2);
    if (!json) {
        delete stats.dataset.figures;
        stats.textContent = `region: ${region.join(' ')} lies outside the ${shown.width} x ${shown.height} frame`;
        drawScope(scope, null);
        return;
    }
    showStatistics(json, capture);
    if ($('region').value.trim()) outlineRegion(JSON.parse(json).region);
    drawScope(scope, scopeJson);
}

// The clip map over the picture, in views of one capture in RGB and both
// fields: the module's map of limited pixels on its own canvas, so that the
// picture's pixels stay exact.
function drawClipMap() {
    const overlay = $('clip-overlay');
    const on = $('clip-map').checked && shown && ['a', 'b'].includes(viewChosen()) && channelShown() === 'rgb' &&
               fieldShown() === 'both';
    overlay.hidden = !on;
    if (!on) return;
    const capture = viewedCapture();
    const pointer = address(wasm.clip_overlay(inspectedSlot(), shown.width, shown.height, capture.delivered));
    if (!pointer) return refuse('out of memory: cannot make the clip map');
    if (overlay.width !== shown.width || overlay.height !== shown.height) {
        overlay.width = shown.width;
        overlay.height = shown.height;
    }
    overlay.getContext('2d').putImageData(new ImageData(
        new Uint8ClampedArray(wasm.memory.buffer, pointer, 4 * shown.width * shown.height), shown.width, shown.height), 0, 0);
    overlay.style.width = canvas.style.width;
    overlay.style.height = canvas.style.height;
}

// The statistics for people and, in data-figures, for scripts.
function showStatistics(json, capture) {
    const stats = $('stats');
    stats.dataset.figures = json;
    const f = JSON.parse(json);
    const [x, y, w, h] = f.region;
    const header = document.createElement('p');
    const of = f.difference ? 'A − B' : capture === shown.a ? 'A' : 'B';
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
    const clipped = document.createElement('p');
    clipped.textContent = `${f.clipped_pixels} pixels with a channel limited`;
    stats.replaceChildren(header, table, limits, clipped);
}

const SCOPES = ['waveform', 'parade', 'vectorscope'];

// The histogram, from the module's counts (null: nothing to draw); the
// other scopes are drawn by drawCountsScope.
function drawScope(scope, json) {
    const scopeCanvas = $('scope-canvas');
    scopeCanvas.hidden = scope === 'none';
    scopeCanvas.dataset.scope = scope;
    if (scope !== 'vectorscope') delete scopeCanvas.dataset.targets;
    if (scope !== 'histogram' || !json) {
        delete scopeCanvas.dataset.figures;
        return;
    }
    scopeCanvas.dataset.figures = json;
    setScopeSize(scopeCanvas, 256, 192);
    drawHistograms(scopeCanvas, JSON.parse(json));
}

function setScopeSize(scopeCanvas, width, height) {
    if (scopeCanvas.width !== width) scopeCanvas.width = width;
    if (scopeCanvas.height !== height) scopeCanvas.height = height;
}

// A waveform, parade or vectorscope: the module's picture of the counts,
// then the graticule over it.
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
        const targets = JSON.parse(cString(address(wasm.vectorscope_targets())));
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
