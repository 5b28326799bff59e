#!/usr/bin/env python3
"""The page's script keeps its layers: each part of web/page/ lies in the
folder of its layer (controls, then jobs, then presenter, then the bridge;
shared helpers beside the bridge), imports only from its own layer or the
ones below, and the worker's parts (web/worker/) and the page's import
nothing of each other. Only the bridge talks to the worker, and no part
below the controls reads an input: none finds an input or a select by its
id.

    web_layers_test.py <web directory>
"""
import pathlib
import re
import sys
import unittest

web = None
LAYERS = {"controls": 3, "jobs": 2, "presenter": 1, "bridge": 0, "shared": 0}
IMPORT = re.compile(r"^import\s*\{[^}]*\}\s*from\s*'([^']+)';", re.M)


def parts(folder):
    return sorted((web / folder).rglob("*.js"))


def layer_of(path):
    relative = path.relative_to(web / "page")
    return relative.parts[0]


class layers(unittest.TestCase):
    def test_every_part_is_in_a_layer_and_imports_none_above_it(self):
        found = parts("page")
        self.assertGreater(len(found), 8)
        for path in found:
            with self.subTest(str(path.relative_to(web))):
                self.assertIn(layer_of(path), LAYERS)
                for source in IMPORT.findall(path.read_text(encoding="utf-8")):
                    imported = (path.parent / source).resolve()
                    self.assertTrue(imported.is_file(), source)
                    self.assertTrue(imported.is_relative_to(web / "page"), f"imports {source}: not the page's")
                    self.assertLessEqual(LAYERS[layer_of(imported)], LAYERS[layer_of(path)],
                                         f"imports {source}, a layer above it")

    def test_the_workers_parts_import_only_each_other(self):
        for path in parts("worker"):
            for source in IMPORT.findall(path.read_text(encoding="utf-8")):
                with self.subTest(f"{path.name}: {source}"):
                    self.assertTrue((path.parent / source).resolve().is_relative_to(web / "worker"))

    def test_only_the_bridge_talks_to_the_worker(self):
        talk = re.compile(r"postMessage\s*\(|new\s+Worker\s*\(|\.onmessage\b|\.terminate\s*\(")
        for path in parts("page"):
            with self.subTest(str(path.relative_to(web))):
                if path.relative_to(web).as_posix() == "page/bridge/bridge.js":
                    continue
                # A port of the part's own (a MessageChannel) is not the worker.
                text = re.sub(r"turns\.port2\.postMessage", "", path.read_text(encoding="utf-8"))
                found = talk.search(text)
                self.assertIsNone(found, f"talks to the worker: {found and found.group(0)}")

    def test_no_part_below_the_controls_reads_an_input(self):
        page = (web / "index.html").read_text(encoding="utf-8")
        inputs = set(re.findall(r"<(?:input|select|textarea)\b[^>]*\bid=\"([^\"]+)\"", page))
        self.assertIn("width", inputs)
        self.assertIn("format", inputs)
        for path in parts("page"):
            if layer_of(path) == "controls":
                continue
            text = path.read_text(encoding="utf-8")
            for name in inputs:
                with self.subTest(f"{path.relative_to(web)}: {name}"):
                    # An element found by its id: $('width'), getElementById("width"), querySelector('#width').
                    found = re.search(rf"(\$|getElementById)\(\s*['\"`]{re.escape(name)}['\"`]\s*\)|"
                                      rf"querySelector(All)?\(\s*['\"`][^'\"`]*#{re.escape(name)}\b", text)
                    self.assertIsNone(found, f"finds the input {name}: only the controls read inputs")


if __name__ == "__main__":
    web = pathlib.Path(sys.argv.pop(1)).resolve()
    unittest.main()
