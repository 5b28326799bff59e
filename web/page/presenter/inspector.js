// The inspector: the statistics and the scope of the frame on screen, over
// the region. Every figure comes from the module; this part draws them.
import { $ } from '../shared/dom.js';
import { outlineRegion, putPixels } from './views.js';

// The inspector emptied: no figures, a blank scope, no outline.
export function clearInspector() {
    const stats = $('stats'), scopeCanvas = $('scope-canvas');
    delete stats.dataset.figures;
    delete stats.dataset.ms;
    stats.replaceChildren();
    delete scopeCanvas.dataset.figures;
    delete scopeCanvas.dataset.targets;
    scopeCanvas.getContext('2d').clearRect(0, 0, scopeCanvas.width, scopeCanvas.height);
    outlineRegion(null);
}

// Shows the worker's figures of the view (see inspect there) of frame
// `frame`, of `of` (A, B or A − B); `outlined` says whether the region was
// typed (and is outlined).
export function showInspector(inspector, frame, of, outlined) {
    clearInspector();
    const stats = $('stats'), scopeCanvas = $('scope-canvas');
    scopeCanvas.hidden = inspector.scope === 'none';
    scopeCanvas.dataset.scope = inspector.scope;
    if (!inspector.stats) {
        stats.textContent = inspector.note;
        return;
    }
    const figures = JSON.parse(inspector.stats);
    if (inspector.histogram) {
        scopeCanvas.dataset.figures = inspector.histogram;
        setScopeSize(scopeCanvas, 256, 192);
        drawHistograms(scopeCanvas, JSON.parse(inspector.histogram));
    } else if (inspector.pixels) {
        drawCountsScope(scopeCanvas, inspector, figures.depth);
    }
    stats.dataset.ms = inspector.ms.toFixed(2);
    showStatistics(inspector.stats, figures, frame, of);
    if (outlined) outlineRegion(figures.region);
}

// The statistics for people and, in data-figures, for scripts.
function showStatistics(json, f, frame, of) {
    const stats = $('stats');
    stats.dataset.figures = json;
    const [x, y, w, h] = f.region;
    const header = document.createElement('p');
    header.textContent = `${of}, frame ${frame}: x ${x} y ${y}, ${w} x ${h}` +
        (f.short ? ` (${f.difference ? 'a file' : 'the file'} ends inside it: only the pairs ` +
                   `${f.difference ? 'both hold' : 'it holds'} are counted)` : '');
    const table = document.createElement('table');
    const row = (into, cells) => {
        const tr = into.insertRow();
        for (const text of cells) tr.insertCell().textContent = text;
    };
    const level = (v, digits = 0) => (v === null ? '–' : v.toFixed(digits));
    if (f.difference) {
        row(table, ['A − B', 'min', 'max', 'mean']);
        for (const [name, c] of [['Y', 'y'], ['Cb', 'cb'], ['Cr', 'cr'], ['R', 'r'], ['G', 'g'], ['B', 'b']]) {
            const d = f.difference[c];
            row(table, [name, level(d.min), level(d.max), level(d.mean, 2)]);
        }
        const differing = document.createElement('p');
        const middle = 1 << (f.depth - 1);
        differing.textContent = `${f.differing_pixels} pixels differ; the scopes show ${middle} + A − B`;
        stats.replaceChildren(header, table, differing);
        return;
    }
    // The limits at the frame's depth: 16, 235 and 240 at 8 bits.
    const scale = 1 << (f.depth - 8);
    row(table, ['', 'min', 'max', 'mean', `< ${16 * scale}`, '> max']);
    for (const [name, c, top] of [['Y', 'y', 235], ['Cb', 'cb', 240], ['Cr', 'cr', 240]]) {
        row(table, [name, level(f[c].min), level(f[c].max), level(f[c].mean, 2), String(f.below[c]),
                    `${f.above[c]} (> ${top * scale})`]);
    }
    const limits = document.createElement('table');
    row(limits, ['limited', 'below 0', 'above 255']);
    for (const [name, c] of [['R', 'r'], ['G', 'g'], ['B', 'b']]) row(limits, [name, ...f.clipped[c].map(String)]);
    row(limits, ['outside R 103', 'below −5 %', 'above 105 %']);
    for (const [name, c] of [['R', 'r'], ['G', 'g'], ['B', 'b']]) row(limits, [name, ...f.out_of_gamut[c].map(String)]);
    const clipped = document.createElement('p');
    clipped.textContent = `${f.clipped_pixels} pixels with a channel limited; ` +
        `${f.out_of_gamut.pixels} out of gamut by EBU R 103`;
    stats.replaceChildren(header, table, limits, clipped);
}

function setScopeSize(scopeCanvas, width, height) {
    if (scopeCanvas.width !== width) scopeCanvas.width = width;
    if (scopeCanvas.height !== height) scopeCanvas.height = height;
}

// A waveform, parade or vectorscope: the module's picture of the counts,
// then the graticule over it. Codes of a deeper capture are scaled to the
// scope's 256 levels; the lines are labelled in its codes.
function drawCountsScope(scopeCanvas, inspector, depth) {
    const width = inspector.scopeWidth, scope = inspector.scope, scale = 1 << (depth - 8);
    setScopeSize(scopeCanvas, width, 256);
    const c = scopeCanvas.getContext('2d');
    putPixels(c, inspector.pixels);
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
            label(String(level * scale), 2, at(level) + (level === 16 ? 11 : -3));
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
        const targets = JSON.parse(inspector.targets);
        scopeCanvas.dataset.targets = inspector.targets;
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
// highest count, a deeper capture's codes across the same width.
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
        const most = Math.max(...bins) || 1, across = width / bins.length;
        c.strokeStyle = colour;
        c.beginPath();
        bins.forEach((n, level) => {
            const at = top + half - 2 - (half - 4) * n / most;
            if (level === 0) c.moveTo(level * across + 0.5, at);
            else c.lineTo(level * across + 0.5, at);
        });
        c.stroke();
    }
    c.globalCompositeOperation = 'source-over';
}
