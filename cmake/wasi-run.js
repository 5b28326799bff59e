// Runs a WebAssembly command module under Node.js's WASI, with the current
// directory and /tmp open to it: node wasi-run.js program.wasm [args...]
'use strict';
process.removeAllListeners('warning');  // WASI is "experimental": say nothing of it
const { WASI } = require('wasi');
const fs = require('fs');
const path = require('path');

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
    version: 'preview1',
    args: [path.basename(program), ...args],
    env: process.env,
    preopens: { '.': process.cwd(), '/tmp': '/tmp' },
    returnOnExit: true,
});
WebAssembly.compile(fs.readFileSync(program))
    .then((module) => WebAssembly.instantiate(module, wasi.getImportObject()))
    .then((instance) => { process.exitCode = wasi.start(instance); })
    .catch((error) => { console.error(`${program}: ${error.message}`); process.exitCode = 70; });
