// The picture on screen: the view the worker drew (A, B, their
// difference, a split, a flicker or the SSIM's map; a channel or a field of
// one capture), the clip map over it, the zoom, the split's divider, and
// where a pointer is over it.
import { giveBack } from '../bridge/bridge.js';
import { $ } from '../shared/dom.js';

const canvas = $('image'), context = canvas.getContext('2d');
const viewport = $('viewport');

// What the picture holds: the frame's size, the view's rows, and the
// pictures of the flicker; the split's column.
const picture = { width: 0, height: 0, rows: 0, field: 'both', view: 'a', flicker: null, splitAt: 0, zoom: 'fit',
                  outlined: null };
let flickerTimer = 0, flickerOn = false;

export function pictureShown() { return picture.width > 0; }
export function viewShown() { return picture.view; }

// Pixels from the worker ({buffer, width, rows}) drawn on a canvas, their
// buffer given back.
export function putPixels(pen, pixels) {
    pen.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer), pixels.width, pixels.rows), 0, 0);
    giveBack([pixels.buffer]);
}

// Draws a view from the worker (see renderView there) at the zoom asked
// for; `frame` is its frame's record.
export function drawView(frame, view, settings) {
    stopFlicker();
    Object.assign(picture, { width: frame.width, height: frame.height, rows: view.rows, field: view.field,
                             view: view.view, splitAt: settings.splitAt });
    if (canvas.width !== frame.width || canvas.height !== view.rows) {
        canvas.width = frame.width;
        canvas.height = view.rows;
    }
    Object.assign(canvas.dataset, { view: view.view, channel: view.channel, field: view.field });
    // Flicker: A and B in turn, twice a second.
    if (view.alternate) {
        const images = [view.picture, view.alternate].map(
            (p) => new ImageData(new Uint8ClampedArray(p.buffer), p.width, p.rows));
        picture.flicker = [view.picture.buffer, view.alternate.buffer];
        context.putImageData(images[0], 0, 0);
        flickerOn = false;
        flickerTimer = setInterval(() => {
            flickerOn = !flickerOn;
            context.putImageData(images[flickerOn ? 1 : 0], 0, 0);
        }, 500);
    } else {
        putPixels(context, view.picture);
    }
    const overlay = $('clip-overlay');
    overlay.hidden = !view.overlay;
    if (view.overlay) {
        if (overlay.width !== frame.width || overlay.height !== frame.height) {
            overlay.width = frame.width;
            overlay.height = frame.height;
        }
        const pen = overlay.getContext('2d');
        putPixels(pen, view.overlay);
        overlay.dataset.gamut = settings.gamut;
    }
    applyZoom(picture.zoom);
}

function stopFlicker() {
    clearInterval(flickerTimer);
    flickerTimer = 0;
    if (picture.flicker) giveBack(picture.flicker);
    picture.flicker = null;
}

export function emptyPicture() {
    stopFlicker();
    picture.width = 0;
    for (const key of ['frame', 'view', 'channel', 'field', 'swapped']) delete canvas.dataset[key];
    context.clearRect(0, 0, canvas.width, canvas.height);
    $('clip-overlay').hidden = true;
    $('divider').hidden = true;
}

// Zoom: fit the view, or whole pixels at 1 to 16 screen pixels each; the
// overlays over the picture follow it. It stays for the views after.
export function applyZoom(zoom) {
    picture.zoom = zoom;
    if (!picture.width) return;
    let scale = Number(zoom);
    if (zoom === 'fit')
        scale = Math.min(viewport.clientWidth / picture.width, viewport.clientHeight / picture.rows, 1) || 1;
    canvas.style.width = `${picture.width * scale}px`;
    canvas.style.height = `${picture.rows * scale}px`;
    const overlay = $('clip-overlay');
    overlay.style.width = canvas.style.width;
    overlay.style.height = canvas.style.height;
    placeDivider(picture.splitAt);
    outlineRegion(picture.outlined);
}

// The divider over the picture, where the split view has it and at the
// picture's zoom; hidden in the other views.
export function placeDivider(splitAt) {
    const divider = $('divider');
    picture.splitAt = splitAt;
    divider.hidden = !picture.width || picture.view !== 'split';
    if (divider.hidden) return;
    divider.style.left = `${Math.min(Math.max(splitAt, 0), picture.width) * canvas.clientWidth / picture.width}px`;
    divider.style.height = `${canvas.clientHeight}px`;
}

// The column under the pointer, for the divider dragged there.
export function splitColumnAt(event) {
    const column = (event.clientX - canvas.getBoundingClientRect().left) * picture.width / canvas.clientWidth;
    return Math.min(Math.max(Math.round(column), 0), picture.width);
}

// The frame row of a canvas row.
function frameRow(row) {
    return picture.field === 'both' ? row : 2 * row + (picture.field === 'bottom' ? 1 : 0);
}

// The frame pixel at a point on screen (client coordinates): [x, y], y a
// frame row; null off the picture. `clamped` takes the nearest pixel
// instead.
export function pixelAtPoint(x, y, clamped = false) {
    if (!picture.width) return null;
    const box = canvas.getBoundingClientRect();
    let column = Math.floor((x - box.left) * picture.width / box.width);
    let row = Math.floor((y - box.top) * picture.rows / box.height);
    if (clamped) {
        column = Math.min(Math.max(column, 0), picture.width - 1);
        row = Math.min(Math.max(row, 0), picture.rows - 1);
    } else if (column < 0 || row < 0 || column >= picture.width || row >= picture.rows) {
        return null;
    }
    return [column, frameRow(row)];
}

// Outlines a region over the picture at its zoom (none for the whole
// frame, or in a field).
export function outlineRegion(region) {
    picture.outlined = region;
    const box = $('selection');
    box.hidden = !picture.width || !region || region[2] <= 0 || region[3] <= 0 || picture.field !== 'both';
    if (box.hidden) return;
    const sx = canvas.clientWidth / picture.width, sy = canvas.clientHeight / picture.height;
    Object.assign(box.style, { left: `${region[0] * sx}px`, top: `${region[1] * sy}px`,
                               width: `${region[2] * sx}px`, height: `${region[3] * sy}px` });
}

// The canvas as it is, as a PNG: the view on screen.
export function pictureAsPng() { return canvas.toDataURL('image/png'); }
