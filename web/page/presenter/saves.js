// The saved images: the file the worker made of the frame on screen (the
// converter's PPM, at 8 or 16 bits, or a plane's PGM) or the canvas as a
// PNG, offered on a link under a name that says what it is.
import { pictureAsPng } from './views.js';

// The saved file's name: the capture, the frame, and what the picture is.
function baseName(name, frame, swapped) { return `${name.replace(/\.[^.]*$/, '')}${swapped ? '_swab' : ''}_frame${frame}`; }

let savedUrl = null;

// Offers the worker's image (see saveImage there) on the link: `kind`
// ppm, ppm16 or pgm (of `channel`). data-state says ready, or failed with
// the reason in the message.
export function offerImage(link, image, kind, channel) {
    if (savedUrl) URL.revokeObjectURL(savedUrl);
    const type = kind === 'pgm' ? 'image/x-portable-graymap' : 'image/x-portable-pixmap';
    savedUrl = URL.createObjectURL(new Blob([image.bytes], { type }));
    link.href = savedUrl;
    const base = baseName(image.name, image.frame, image.swapped);
    link.download = kind === 'pgm' ? `${base}_${channel}.pgm` : kind === 'ppm16' ? `${base}_16bit.ppm` : `${base}.ppm`;
    link.dataset.state = 'ready';
}

export function refuseImage(link) {
    link.removeAttribute('href');
    link.dataset.state = 'failed';
}

// The canvas as it is, named for the frame and the view on screen.
export function offerPng(link, frame, settings) {
    const ofB = frame.hasB && settings.view === 'b';
    const view = frame.hasB ? settings.view : 'a', single = view === 'a' || view === 'b';
    const channel = single ? settings.channel : 'rgb', field = single ? settings.field : 'both';
    const suffix = (['diff', 'split'].includes(view) ? `_${view}` : '') + (channel !== 'rgb' ? `_${channel}` : '') +
                   (field !== 'both' ? `_${field}` : '');
    link.href = pictureAsPng();
    link.download = `${baseName(ofB ? frame.nameB : frame.nameA, frame.number, !ofB && frame.swapped)}${suffix}.png`;
    link.dataset.state = 'ready';
}
