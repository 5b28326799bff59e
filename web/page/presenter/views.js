// The picture on screen: the view the worker drew (A, B, their
// difference, a split, a flicker or the SSIM's map; a channel or a field of
// one capture), the clip map over it, the zoom, the split's divider, and
// where a pointer is over it.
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
    context.drawImage(view.picture, 0, 0);
    view.picture.close();
    // Flicker: A and B in turn, twice a second.
    if (view.alternate) {
        picture.flicker = [null, view.alternate];
        flickerOn = false;
        flickerTimer = setInterval(() => {
            flickerOn = !flickerOn;
            if (!picture.flicker[0]) picture.flicker[0] = canvasBitmap();
            const next = picture.flicker[flickerOn ? 1 : 0];
            if (next) context.drawImage(next, 0, 0);
        }, 500);
    }
    const overlay = $('clip-overlay');
    overlay.hidden = !view.overlay;
    if (view.overlay) {
        if (overlay.width !== frame.width || overlay.height !== frame.height) {
            overlay.width = frame.width;
            overlay.height = frame.height;
        }
        const pen = overlay.getContext('2d');
        pen.clearRect(0, 0, overlay.width, overlay.height);  // its pixels are translucent: none drawn over another's
        pen.drawImage(view.overlay, 0, 0);
        view.overlay.close();
        overlay.dataset.gamut = settings.gamut;
    }
    applyZoom(picture.zoom);
}

// The picture as it is, for the flicker to come back to.
function canvasBitmap() {
    const copy = new OffscreenCanvas(canvas.width, canvas.height);
    copy.getContext('2d').drawImage(canvas, 0, 0);
    return copy;
}

function stopFlicker() {
    clearInterval(flickerTimer);
    flickerTimer = 0;
    if (picture.flicker && picture.flicker[1]) picture.flicker[1].close();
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
