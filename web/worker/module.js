// The WebAssembly module built from uyvy2ppm's own sources, in the worker,
// and the ways into its memory.

// The module's exports (a plain copy: tests make a call fail, to see the
// page cope) and its slots by name: a and b (the frames on screen), walk_a
// and walk_b (a walk's), difference (A - B for the inspector).
export const module = { wasm: null, slot: null, kernel: '', failing: new Set() };

// A view of the module's memory, taken anew after any call that can grow it.
export function bytes() { return new Uint8Array(module.wasm.memory.buffer); }
// wasm32 pointers come back as signed numbers: past 2 GiB they read negative.
export const address = (pointer) => pointer >>> 0;

export async function startModule(compiled) {
    // The C library's output calls are linked in but never made.
    const unused = () => 52;  // ENOSYS
    const imports = { wasi_snapshot_preview1: new Proxy({}, { get: () => unused }) };
    const instance = await WebAssembly.instantiate(compiled, imports);
    // Every call goes through here (a plain copy of the exports, whose own
    // object is frozen), so that a test can make one fail as if memory
    // could not be had.
    module.wasm = new Proxy({ ...instance.exports }, {
        get: (target, name) => (module.failing.has(name) ? () => 0 : target[name]),
    });
    module.wasm._initialize();
    module.slot = JSON.parse(cString(address(module.wasm.slot_names())));
    module.kernel = cString(address(module.wasm.kernel_name()));
}

export function cString(pointer) {
    const memory = bytes();
    const end = memory.indexOf(0, pointer);
    return new TextDecoder().decode(memory.subarray(pointer, end));
}

// An export's text answer, or null for none.
export function answer(pointer) { return pointer ? cString(address(pointer)) : null; }

// Puts a text in the module's text buffer; its length in bytes.
export function putText(text) {
    const encoded = new TextEncoder().encode(text);
    const pointer = address(module.wasm.text_buffer(encoded.length));
    if (!pointer) throw new Error('out of memory');
    bytes().set(encoded, pointer);
    return encoded.length;
}

// Copies a frame's bytes, read as parts, to `at` in the module's memory.
export function putParts(parts, at) {
    const memory = bytes();
    for (const part of parts) {
        memory.set(part, at);
        at += part.length;
    }
}
