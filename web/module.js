// The WebAssembly module built from uyvy2ppm's own sources, and the ways
// into its memory.
'use strict';

// The module twice, built with SIMD128 and without (the build puts them here
// as base64). A browser that validates a SIMD128 instruction gets the first.
const MODULE_SIMD128 = '@MODULE_SIMD128@';
const MODULE_PLAIN = '@MODULE_PLAIN@';
// () -> v128 { i8x16.splat(i32.const 0) }
const SIMD128_PROBE = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0,
                                      0x0a, 8, 1, 6, 0, 0x41, 0, 0xfd, 0x0f, 0x0b]);

let wasm = null;  // the module's exports
// The module's slots, by name: a and b (the frames on screen), walk_a and
// walk_b (a walk's), difference (A - B for the inspector).
let SLOT = null;

// A view of the module's memory, taken anew after any call that can grow it.
function bytes() { return new Uint8Array(wasm.memory.buffer); }
// wasm32 pointers come back as signed numbers: past 2 GiB they read negative.
const address = (pointer) => pointer >>> 0;

async function loadModule() {
    // ?module=plain takes the module without SIMD128 whatever the browser has.
    const plain = new URLSearchParams(location.search).get('module') === 'plain';
    const simd = !plain && WebAssembly.validate(SIMD128_PROBE);
    const binary = Uint8Array.from(atob(simd ? MODULE_SIMD128 : MODULE_PLAIN), (c) => c.charCodeAt(0));
    // The C library's output calls are linked in but never made.
    const unused = () => 52;  // ENOSYS
    const imports = { wasi_snapshot_preview1: new Proxy({}, { get: () => unused }) };
    const { instance } = await WebAssembly.instantiate(binary, imports);
    // A plain copy of the exports (theirs is frozen): tests replace a call
    // with one that fails, to see the page cope.
    wasm = { ...instance.exports };
    wasm._initialize();
    SLOT = JSON.parse(cString(address(wasm.slot_names())));
    document.body.dataset.kernel = cString(address(wasm.kernel_name()));
}

function cString(pointer) {
    const memory = bytes();
    const end = memory.indexOf(0, pointer);
    return new TextDecoder().decode(memory.subarray(pointer, end));
}

// Puts a text in the module's text buffer; its length in bytes.
function putText(text) {
    const encoded = new TextEncoder().encode(text);
    const pointer = address(wasm.text_buffer(encoded.length));
    if (!pointer) throw new Error('out of memory');
    bytes().set(encoded, pointer);
    return encoded.length;
}

