#!/usr/bin/env python3
"""Writes the one-file page: web/index.html with the style, the page's
script and the worker's, and both WebAssembly modules (with SIMD128 and
without) put inside it.

    build_page.py <module with SIMD128> <plain module> <output.html>

Each script is a set of ES modules by concern (web/page/ for the page, by
layer, and web/worker/ for the worker), joined here: each module becomes a
function that returns its exports, called once, after the modules it
imports, and its imports become names taken from their results. Modules
import and export names only (no default exports, no `export let`, whose
bindings would not follow the module's changes).
"""
import base64
import json
import pathlib
import re
import sys

web = pathlib.Path(__file__).resolve().parent

IMPORT = re.compile(r"^import\s*\{([^}]*)\}\s*from\s*'([^']+)';\s*$", re.M)
EXPORT = re.compile(r"^export\s+(?:async\s+)?(?:function\*?|const|class)\s+([A-Za-z_$][\w$]*)", re.M)
EXPORT_LIST = re.compile(r"^export\s*\{([^}]*)\};\s*$", re.M)


def imports_of(path):
    """[(module path, [(name, local)])] of a module's imports, in order."""
    found = []
    for names, source in IMPORT.findall(path.read_text(encoding="utf-8")):
        pairs = []
        for name in names.split(","):
            name = name.strip()
            if name:
                parts = name.split(" as ")
                pairs.append((parts[0].strip(), parts[-1].strip()))
        found.append(((path.parent / source).resolve(), pairs))
    return found


def joined(entry):
    """The modules reachable from `entry` as one script."""
    order, seen = [], set()

    def visit(path, stack):
        if path in seen:
            return
        if path in stack:
            raise SystemExit(f"import cycle: {' -> '.join(p.name for p in stack + [path])}")
        for source, _ in imports_of(path):
            visit(source, stack + [path])
        seen.add(path)
        order.append(path)

    visit(entry.resolve(), [])
    names = {path: f"module_{i}" for i, path in enumerate(order)}
    out = ["'use strict';"]
    for path in order:
        text = path.read_text(encoding="utf-8")
        exported = EXPORT.findall(text)
        for names_list in EXPORT_LIST.findall(text):
            exported += [n.strip() for n in names_list.split(",") if n.strip()]
        if re.search(r"^export\s+(default|let|var)\b", text, re.M):
            raise SystemExit(f"{path}: export default, let or var is not taken")
        taken = []
        for source, pairs in imports_of(path):
            taken.append(f"const {{ {', '.join(f'{n}: {l}' if n != l else n for n, l in pairs)} }} = {names[source]};")
        body = IMPORT.sub("", text)
        body = EXPORT_LIST.sub("", body)
        body = re.sub(r"^export\s+", "", body, flags=re.M)
        relative = path.relative_to(web)
        out.append(f"// {relative}\nconst {names[path]} = (() => {{\n{chr(10).join(taken)}\n{body}\n"
                   f"return {{ {', '.join(exported)} }};\n}})();")
    return "\n".join(out)


def main():
    simd128, plain, output = (pathlib.Path(a) for a in sys.argv[1:4])
    worker = joined(web / "worker" / "worker.js")
    script = joined(web / "page" / "controls" / "controls.js")
    for marker, text in (("'@MODULE_SIMD128@'", json.dumps(base64.b64encode(simd128.read_bytes()).decode("ascii"))),
                         ("'@MODULE_PLAIN@'", json.dumps(base64.b64encode(plain.read_bytes()).decode("ascii"))),
                         ("'@WORKER_SCRIPT@'", json.dumps(worker))):
        assert script.count(marker) == 1, marker
        script = script.replace(marker, text)
    # Inside the page's <script>: nothing may close it early.
    script = script.replace("</", "<\\/")
    page = (web / "index.html").read_text(encoding="utf-8")
    for marker, text in (("/*STYLE*/", (web / "viewer.css").read_text(encoding="utf-8")), ("/*SCRIPT*/", script)):
        assert page.count(marker) == 1, marker
        page = page.replace(marker, text)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(page, encoding="utf-8")
    print(f"wrote {output} ({len(page.encode()) // 1024} KiB)")


if __name__ == "__main__":
    main()
