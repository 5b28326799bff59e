// The byte order of A's frame on screen, as the file holds it, and how to
// mend a file in the other order.

// A name as one shell word.
const shellWord = (name) => `'${name.replace(/'/g, "'\\''")}'`;

function showByteOrder(frame) {
    const box = $('diagnosis');
    delete box.dataset.order;
    box.replaceChildren();
    if (!frame) return;
    const text = address(wasm.byte_order_of(SLOT.a));
    const order = text ? cString(text) : 'unknown';
    box.dataset.order = order;
    if (order === 'cb-y-cr-y') box.textContent = 'Byte order: Cb Y Cr Y, as uyvy2ppm reads it.';
    else if (order === 'unknown') box.textContent = 'Byte order: the picture cannot tell.';
    else {
        const name = frame.a.name, base = name.replace(/\.[^.]*$/, '');
        const fix = document.createElement('code');
        fix.textContent = `dd conv=swab if=${shellWord(name)} of=${shellWord(`${base}_swab.uyvy`)}`;
        box.replaceChildren('Byte order: luma comes first (Y Cb Y Cr, as YUYV captures have it), so the ' +
                            'colours are wrong. Swap each byte pair to make it Cb Y Cr Y: ', fix);
    }
}
