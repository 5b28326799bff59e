// The packed order of A's bytes, as the file holds them, told from the
// picture by the module; and what mends a capture read in another: the
// format to open it as, and the command that rewrites it as UYVY.
import { $ } from '../shared/dom.js';

export function showOrder(frame) {
    const box = $('diagnosis');
    delete box.dataset.order;
    delete box.dataset.guess;
    box.replaceChildren();
    if (!frame || !frame.order) return;
    const { order, fix, rewrite, certain, content } = frame.order;
    box.dataset.order = order;
    if (!certain) box.dataset.guess = '1';
    else delete box.dataset.guess;
    if (content) {
        box.textContent = `Byte order: the bytes are ${content}, not 8-bit packed 4:2:2: no order to mend.`;
        return;
    }
    if (order === 'unknown') {
        box.textContent = 'Byte order: the picture cannot tell.';
        return;
    }
    const guess = certain ? '' : ' (a guess: Cb and Cr could not be told apart)';
    if (!fix) {
        box.textContent = `Byte order: ${order}, as read${guess}.`;
        return;
    }
    const open = document.createElement('button');
    open.type = 'button';
    open.id = 'open-as';
    open.dataset.format = order;
    open.textContent = `Open as ${order}`;
    const parts = [`Byte order: the bytes are ${order}${guess}, read as ${frame.format}, so the colours are wrong. `, open];
    if (rewrite) {
        const command = document.createElement('code');
        command.textContent = rewrite;
        parts.push(' or rewrite the file as UYVY: ', command);
    }
    box.replaceChildren(...parts);
}
