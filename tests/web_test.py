#!/usr/bin/python3
"""The browser page in a real browser: Debian's Chromium, headless, driven by
Selenium through Debian's chromedriver, the page loaded from file://.

Everything is checked through the page's automation contract (see the
README), against what this machine's uyvy2ppm writes and says for the same
bytes; every test runs twice, with the SIMD128 module and with the plain one.

    web_test.py <page.html> <uyvy2ppm> <examples dir> [--screenshot PNG | --screenshot-compare PNG |
                                                   --screenshot-inspect PNG]
    web_test.py <page.html> <uyvy2ppm> <examples dir> --bench [frames]
"""
import argparse
import base64
import json
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

import numpy

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

args = None
driver = None
scratch = None


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--no-first-run", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--enable-precise-memory-info", "--js-flags=--expose-gc", "--window-size=1280,900",
                 f"--user-data-dir={scratch}/profile"):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                            options=options)


def converter(width, height, data):
    """What uyvy2ppm writes, and says, for these bytes on its standard input."""
    run = subprocess.run([args.program, str(width), str(height)], input=data, capture_output=True)
    return run.stdout, run.stderr.decode().rstrip("\n")


def probe_program():
    """uyvyprobe, built beside the uyvy2ppm under test."""
    return os.path.join(os.path.dirname(args.program), "uyvyprobe")


def pack_program():
    """The tests' own packer of captures, built beside the uyvy2ppm under test."""
    return os.path.join(os.path.dirname(args.program), "tests", "pack_capture")


# Each format of the family by the name the page lists it under, its depth.
FORMATS = {"uyvy": 8, "yuy2": 8, "yvyu": 8, "vyuy": 8, "nv16": 8, "i422": 8,
           "v210": 10, "y210": 10, "p210": 10, "i422p10": 10, "uyvp": 10}
# The formats of other samplings: depth, and the chroma's shifts (None for grey).
OTHER_SAMPLINGS = {"i420": (8, 1, 1), "yv12": (8, 1, 1), "nv12": (8, 1, 1), "nv21": (8, 1, 1),
                   "i420p10": (10, 1, 1), "p010": (10, 1, 1), "i444": (8, 0, 0), "nv24": (8, 0, 0),
                   "i444p10": (10, 0, 0), "p410": (10, 0, 0), "v410": (10, 0, 0), "v308": (8, 0, 0),
                   "ayuv": (8, 0, 0), "gray": (8, None, None), "gray10": (10, None, None)}


def planar_frames(width, height, depth, frames, seed):
    """Frames of random planar 4:2:2 samples (Y, then Cb and Cr) at the
    depth, as ffmpeg's yuv422p or yuv422p10le hold them."""
    rng = numpy.random.default_rng(seed)
    samples = rng.integers(0, 1 << depth, size=frames * 2 * width * height, dtype=numpy.uint16)
    return samples.astype(numpy.uint8).tobytes() if depth == 8 else samples.astype("<u2").tobytes()


def pack(format, width, height, planar, stride=0, frame_header=0, file_header=0):
    """A capture of the format packed by the tests' own packer."""
    return subprocess.run([pack_program(), format, str(width), str(height), str(stride), str(frame_header),
                           str(file_header)], input=planar, capture_output=True, check=True).stdout


def probe_convert(path, width, height, *options):
    """What uyvyprobe convert writes for a frame of the capture."""
    run = subprocess.run([probe_program(), "convert", *options, str(width), str(height), path], capture_output=True)
    assert run.returncode == 0, run.stderr.decode()
    return run.stdout


def rgb_of_ppm(ppm):
    # P6\n<w> <h>\n255\n
    return ppm[ppm.index(b"\n255\n") + 5:]


def make_file(name, data):
    path = os.path.join(scratch, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def wait_for(script, timeout=60):
    """Waits until the script's value is truthy, and returns it."""
    end = time.time() + timeout
    while True:
        value = driver.execute_script(script)
        if value:
            return value
        if time.time() > end:
            raise AssertionError(f"timed out waiting for: {script}")
        time.sleep(0.02)


# Which module the page is run with: the one the browser picks (SIMD128
# here), or the plain one, which the page takes when asked in its query.
module = {"query": "", "kernel": "wasm_simd128"}


def load_page():
    driver.get("file://" + os.path.abspath(args.page) + module["query"])
    wait_for("return document.body.dataset.ready === 'yes'")
    kernel = driver.execute_script("return document.body.dataset.kernel")
    if kernel != module["kernel"]:
        raise AssertionError(f"the page runs the {kernel} kernel, not {module['kernel']}")


def open_file(path):
    """Sets a file on the input; returns once the page has made its
    suggestions and shown or refused a frame. The page says 'reading' from
    the moment it takes the file, and 'loading' on the picture until the
    frame is shown or refused."""
    driver.execute_script("delete document.getElementById('suggestions').dataset.state")
    driver.find_element(By.ID, "file").send_keys(os.path.abspath(path))
    wait_for("return ['done', 'failed'].includes(document.getElementById('suggestions').dataset.state)")
    return wait_for("const s = document.getElementById('image').dataset.state; return s !== 'loading' && s")


def set_fields(**fields):
    """Sets width, height and frame as a person would, each with its change
    event, and waits for the page to answer the last one: its change says
    'loading' at once, and the last request is the one answered."""
    driver.execute_script("""
        arguments[0].forEach(([id, value]) => {
            const input = document.getElementById(id);
            input.value = value;
            input.dispatchEvent(new Event('change'));
        });""", list(fields.items()))  # in the order given
    return wait_for("const s = document.getElementById('image').dataset.state; return s !== 'loading' && s")


def canvas_rgb():
    """The canvas's backing store as packed RGB, after checking that every
    alpha is 255 and that it has the expected size."""
    encoded = driver.execute_script("""
        const c = document.getElementById('image');
        const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const rgb = new Uint8Array(c.width * c.height * 3);
        let opaque = true;
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
            rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
            opaque = opaque && rgba[i + 3] === 255;
        }
        let text = '';
        for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
        return [c.width, c.height, opaque, btoa(text)];""")
    width, height, opaque, data = encoded
    return width, height, opaque, base64.b64decode(data)


def state():
    return driver.execute_script("""
        const c = document.getElementById('image');
        return {state: c.dataset.state, frame: c.dataset.frame, message: document.getElementById('message').textContent,
                suggestions: [...document.getElementById('suggestions').children].map(
                    (b) => [Number(b.dataset.width), Number(b.dataset.height)])};""")

# Clicks a save link as a person would and returns [its download name, its
# contents in base64]. The page has the worker make the file, puts it on
# the link (data-state "ready", or "failed" when there is none) and follows
# it; the download itself is stopped here. The page may fetch nothing (its
# policy allows no connection), so the blobs that it makes into URLs are
# kept to be read here. BEFORE and AFTER are statements run just before and
# after the click, in the same task.
SAVE = """
    const [id, done] = arguments;
    const link = document.getElementById(id);
    const blobs = new Map(), make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { const url = make(blob); blobs.set(url, blob); return url; };
    const stop = (e) => e.preventDefault();
    window.addEventListener('click', stop);
    delete link.dataset.state;
    BEFORE;
    link.click();
    AFTER;
    const read = (b) => {
        const bytes = new Uint8Array(b);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    };
    const finish = () => {
        window.removeEventListener('click', stop);
        URL.createObjectURL = make;
        if (link.dataset.state !== 'ready') return done([link.download, null]);
        if (link.href.startsWith('data:')) return done([link.download, link.href.split(',')[1]]);
        if (!blobs.has(link.href)) return done([link.download, null]);
        blobs.get(link.href).arrayBuffer().then((b) => done([link.download, read(b)]));
    };
    const wait = () => (['ready', 'failed'].includes(link.dataset.state) ? finish() : setTimeout(wait, 10));
    wait();"""


def save(link, before="", after=""):
    name, data = driver.execute_async_script(SAVE.replace("BEFORE", before or "0").replace("AFTER", after or "0"),
                                             link)
    return name, base64.b64decode(data) if data is not None else None


# Sets a field and sends its change event, in a script.
CHANGE = "((id, v) => { const i = document.getElementById(id); i.value = v; i.dispatchEvent(new Event('change')); })"


def settled(script):
    """Runs a script that changes controls, and waits until the page has
    drawn what they ask: the picture says 'loading' from the change until
    the view is drawn again (or a frame shown or refused)."""
    driver.execute_script(script)
    return wait_for("const s = document.getElementById('image').dataset.state; return s !== 'loading' && (s || 'none')")


def fail_module_calls(*names):
    """Makes the module's calls of these names fail from now on, as if
    memory could not be had; none, and all work again."""
    driver.execute_async_script("window.failModuleCalls(arguments[0]).then(arguments[1])", list(names))

# Records every frame the canvas is given (data-frame as it changes), and
# the playback figures beside it.
RECORD_FRAMES = """
    window.framesShown = [];
    window.playbackFigures = [];
    window.framesObserver = window.framesObserver || new MutationObserver(() => {
        const c = document.getElementById('image');
        if (c.dataset.state !== 'shown' || Number(c.dataset.frame) === window.framesShown.at(-1)) return;
        window.framesShown.push(Number(c.dataset.frame));
        window.playbackFigures.push([c.dataset.fps, c.dataset.dropped]);
    });
    window.framesObserver.observe(document.getElementById('image'),
                                  {attributes: true, attributeFilter: ['data-frame', 'data-state']});"""



def figures_of(a, b, width, height):
    """The figures of frame A against frame B, computed here: Y, Cb and Cr
    from the whole pairs both hold, R, G and B from the converter's output
    for each, the differing pixels and the first of them."""
    common = min(len(a), len(b)) // 4 * 4
    raw_a = numpy.frombuffer(a[:common], numpy.uint8).astype(numpy.int64)
    raw_b = numpy.frombuffer(b[:common], numpy.uint8).astype(numpy.int64)
    rgb_a = numpy.frombuffer(rgb_of_ppm(converter(width, height, a)[0]), numpy.uint8).astype(numpy.int64)
    rgb_b = numpy.frombuffer(rgb_of_ppm(converter(width, height, b)[0]), numpy.uint8).astype(numpy.int64)
    differences = {"y": (raw_a - raw_b).reshape(-1, 2)[:, 1], "cb": (raw_a - raw_b)[0::4],
                   "cr": (raw_a - raw_b)[2::4], "r": (rgb_a - rgb_b)[0::3], "g": (rgb_a - rgb_b)[1::3],
                   "b": (rgb_a - rgb_b)[2::3]}
    psnr, largest = {}, {}
    for name, d in differences.items():
        squared = int((d * d).sum())
        psnr[name] = "inf" if squared == 0 else 10 * numpy.log10(255 * 255 * d.size / squared)
        largest[name] = int(numpy.abs(d).max()) if d.size else 0
    differing = numpy.flatnonzero((rgb_a != rgb_b).reshape(-1, 3).any(axis=1))
    first = [int(differing[0] % width), int(differing[0] // width)] if differing.size else None
    return {"psnr": psnr, "max": largest, "differing_pixels": int(differing.size), "first": first}


def inspected(data, width, height, region):
    """The inspector's figures of a frame over a region (x, y, w, h of
    whole pairs), counted here with numpy: Y, Cb and Cr from the bytes, R,
    G and B from the converter's output, the limits from the sums as
    written down."""
    x, y, w, h = region
    raw = numpy.frombuffer(data, numpy.uint8).reshape(height, width // 2, 4)[y:y + h, x // 2:(x + w) // 2]
    rgb = numpy.frombuffer(rgb_of_ppm(converter(width, height, data)[0]), numpy.uint8).reshape(height, width, 3)
    rgb = rgb[y:y + h, x:x + w]
    cb, cr = raw[..., 0].astype(numpy.int64), raw[..., 2].astype(numpy.int64)
    ys = raw[..., [1, 3]].astype(numpy.int64)
    luma = 76310 * numpy.maximum(ys - 16, 0)
    u, v = (cb - 128)[..., None], (cr - 128)[..., None]
    sums = [luma + 104635 * v, luma - 53294 * v - 25690 * u, luma + 132278 * u]
    levels = {"y": ys, "cb": cb, "cr": cr}
    figures = {"region": [x, y, w, h]}
    for name, values in levels.items():
        figures[name] = {"min": int(values.min()), "max": int(values.max()), "mean": round(float(values.mean()), 2)}
    figures["below"] = {name: int((values < 16).sum()) for name, values in levels.items()}
    figures["above"] = {name: int((values > (235 if name == "y" else 240)).sum()) for name, values in levels.items()}
    limited = [(s < 0) | (s > 0xFFFFFF) for s in sums]
    figures["clipped_pixels"] = int((limited[0] | limited[1] | limited[2]).sum())
    figures["clipped"] = {c: [int((s < 0).sum()), int((s > 0xFFFFFF).sum())] for c, s in zip("rgb", sums)}
    # EBU R 103: -5 % to 105 % of 255 levels, as sums of 65536 a level.
    low, high = -0.05 * 255 * 65536, 1.05 * 255 * 65536
    outside = [(s < low) | (s > high) for s in sums]
    figures["out_of_gamut"] = {"pixels": int((outside[0] | outside[1] | outside[2]).sum()),
                               **{c: [int((s < low).sum()), int((s > high).sum())] for c, s in zip("rgb", sums)}}
    histograms = {name: numpy.bincount(values.ravel(), minlength=256).tolist() for name, values in levels.items()}
    for i, c in enumerate("rgb"):
        histograms[c] = numpy.bincount(rgb[..., i].ravel(), minlength=256).tolist()
    return figures, histograms


class page(unittest.TestCase):
    def setUp(self):
        # Each test's files in a folder of its own, within the run's, and
        # removed after it.
        global scratch
        self.run_folder = scratch
        scratch = tempfile.mkdtemp(dir=self.run_folder)

    def tearDown(self):
        global scratch
        shutil.rmtree(scratch, ignore_errors=True)
        scratch = self.run_folder

    def assert_shows(self, width, height, frame_bytes, frame=1):
        """The canvas holds exactly what uyvy2ppm makes of frame_bytes."""
        now = state()
        self.assertEqual(now["state"], "shown", now["message"])
        self.assertEqual(now["frame"], str(frame))
        got_width, got_height, opaque, rgb = canvas_rgb()
        self.assertEqual((got_width, got_height), (width, height))
        self.assertTrue(opaque, "an alpha other than 255")
        expected, _ = converter(width, height, frame_bytes)
        self.assertTrue(rgb == rgb_of_ppm(expected), "the canvas differs from uyvy2ppm's output")

    def test_bundled_samples_are_shown_as_the_converter_writes_them(self):
        for name, width, height in (("colorbars_720x480.uyvy", 720, 480), ("wizard_480x640.uyvy", 480, 640)):
            with self.subTest(name):
                load_page()
                path = os.path.join(args.examples, name)
                # The size in the name is the first suggestion, applied at once.
                open_file(path)
                self.assertEqual(state()["suggestions"][0], [width, height])
                with open(path, "rb") as sample:
                    self.assert_shows(width, height, sample.read())
                self.assertEqual(state()["message"], "")

    def test_a_capture_is_stepped_through_to_its_third_frame(self):
        rng = random.Random(3)
        frames = [bytes(rng.randrange(256) for _ in range(2 * 64 * 48)) for _ in range(3)]
        load_page()
        open_file(make_file("capture_64x48.uyvy", b"".join(frames)))
        self.assert_shows(64, 48, frames[0])
        # The arrow key, then the button.
        driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_RIGHT)
        wait_for("return document.getElementById('image').dataset.frame === '2'")
        self.assert_shows(64, 48, frames[1], frame=2)
        driver.find_element(By.ID, "next").click()
        wait_for("return document.getElementById('image').dataset.frame === '3'")
        self.assert_shows(64, 48, frames[2], frame=3)
        set_fields(frame=1)
        self.assert_shows(64, 48, frames[0], frame=1)

    def test_a_short_last_frame_is_drawn_and_reported_as_the_converter_does(self):
        rng = random.Random(4)
        data = rng.randbytes(2 * 2 * 40 * 30 + 1000)
        load_page()
        open_file(make_file("short_40x30.uyvy", data))
        set_fields(frame=3)
        last = data[2 * 2 * 40 * 30:]
        self.assert_shows(40, 30, last, frame=3)
        # Both of the converter's reports: of the whole file, given by its
        # name, and of the last frame, cut out and converted on its own.
        of_file = subprocess.run([args.program, "40", "30", "short_40x30.uyvy"], cwd=scratch,
                                 capture_output=True).stderr.decode().splitlines()[0]
        self.assertEqual(of_file, "uyvy2ppm: short_40x30.uyvy holds 5800 bytes, not a whole number of frames of "
                                  "2400 bytes: the width or height may be wrong")
        _, of_frame = converter(40, 30, last)
        self.assertEqual(of_frame,
                         "uyvy2ppm: short input: standard input ended after 1000 of 2400 bytes (40 x 30 x 2)")
        self.assertEqual(state()["message"],
                         of_file + "\n" + of_frame.replace("standard input", "short_40x30.uyvy"))
        # A whole frame of the same file: the file's report alone.
        set_fields(frame=2)
        self.assertEqual(state()["message"], of_file)

    def test_refusals_are_the_converters(self):
        load_page()
        path = os.path.join(args.examples, "colorbars_720x480.uyvy")
        open_file(path)
        for fields, argv in (({"width": 719}, ["719", "480", path]),
                             ({"width": 0, "height": 480}, ["0", "480", path]),
                             ({"width": 720, "height": -3}, ["720", "-3", path])):
            with self.subTest(fields):
                self.assertEqual(set_fields(**fields), "refused")
                said = subprocess.run([args.program, *argv], capture_output=True).stderr.decode().splitlines()[0]
                self.assertEqual(state()["message"], said)
        # Too large for a canvas: refused before anything is allocated.
        self.assertEqual(set_fields(width=40000, height=40000), "refused")
        self.assertIn("too large", state()["message"])
        self.assertEqual(set_fields(width=720, height=480), "shown")
        # An empty file.
        self.assertEqual(open_file(make_file("empty_720x480.uyvy", b"")), "refused")
        self.assertEqual(state()["message"], "uyvy2ppm: short input: empty_720x480.uyvy ended after 0 of 691200 bytes "
                                             "(720 x 480 x 2)")

    def test_suggestions_for_a_named_and_an_unnamed_file(self):
        with open(os.path.join(args.examples, "wizard_480x640.uyvy"), "rb") as sample:
            wizard = sample.read()
        load_page()
        open_file(make_file("cap_720x576_3.uyvy", bytes(2 * 720 * 576 * 3)))
        self.assertEqual(state()["suggestions"][0], [720, 576])
        open_file(make_file("frame.raw", wizard))
        self.assertIn([480, 640], state()["suggestions"][:3])
        # A click applies one.
        driver.find_element(By.CSS_SELECTOR, "#suggestions [data-width='480'][data-height='640']").click()
        wait_for("return document.getElementById('width').value === '480' && "
                 "document.getElementById('image').dataset.state === 'shown'")
        self.assert_shows(480, 640, wizard)

    def test_saved_images_are_the_converters(self):
        path = os.path.join(args.examples, "wizard_480x640.uyvy")
        load_page()
        open_file(path)
        with open(path, "rb") as sample:
            expected, _ = converter(480, 640, sample.read())
        saved = {link: save(link) for link in ("save-ppm", "save-png")}
        name, ppm = saved["save-ppm"]
        self.assertEqual(name, "wizard_480x640_frame1.ppm")
        self.assertTrue(ppm == expected, "the saved PPM differs from uyvy2ppm's output")
        name, png = saved["save-png"]
        self.assertEqual(name, "wizard_480x640_frame1.png")
        png_path = make_file("saved.png", png)
        decoded = subprocess.run(["convert", png_path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        self.assertTrue(decoded == rgb_of_ppm(expected), "the saved PNG differs from uyvy2ppm's output")

    def test_a_save_and_a_readout_during_a_draw_act_on_one_whole_frame(self):
        # Three frames of 1920 x 1080, 12 MB: more than the page samples, and
        # each frame's read takes a while.
        width, height = 1920, 1080
        frames = [random.Random(10 + i).randbytes(2 * width * height) for i in range(3)]
        load_page()
        open_file(make_file("race_1920x1080.uyvy", b"".join(frames)))
        self.assert_shows(width, height, frames[0])
        driver.execute_script(RECORD_FRAMES)
        # Frame 2 asked for; while it is read, a save, a readout, then frame 3.
        point = (1234, 567)
        name, ppm = save("save-ppm", before=f"{CHANGE}('frame', 2)", after=f"""
            const c = document.getElementById('image'), r = c.getBoundingClientRect();
            c.dispatchEvent(new MouseEvent('mousemove', {{clientX: r.left + ({point[0]} + 0.5) * r.width / c.width,
                                                          clientY: r.top + ({point[1]} + 0.5) * r.height / c.height}}));
            // The readout as it comes, before the next frame is asked for.
            window.readoutDuringDraw = new Promise((resolve) => new MutationObserver((changes, o) => {{
                o.disconnect();
                resolve(document.getElementById('readout').textContent);
            }}).observe(document.getElementById('readout'), {{childList: true, characterData: true, subtree: true}}));
            {CHANGE}('frame', 3)""")
        wait_for("return document.getElementById('image').dataset.frame === '3'")
        self.assert_shows(width, height, frames[2], frame=3)
        # The saved image is the converter's for the frame its name gives.
        self.assertRegex(name, r"^race_1920x1080_frame[123]\.ppm$")
        saved_frame = int(name[-5])
        expected, _ = converter(width, height, frames[saved_frame - 1])
        self.assertTrue(ppm == expected, f"the PPM saved as {name} is not frame {saved_frame}")
        # The readout names the bytes and samples of one frame.
        readout = driver.execute_async_script("window.readoutDuringDraw.then(arguments[0])")
        x, y = (int(v) for v in re.match(r"x (\d+) y (\d+) ", readout).groups())
        # Within a screen pixel of the point (the event's coordinates are
        # whole screen pixels), at the zoom that fits the frame.
        pixel = math.ceil(driver.execute_script("const c = document.getElementById('image');"
                                                "return c.width / c.getBoundingClientRect().width"))
        self.assertLessEqual(max(abs(x - point[0]), abs(y - point[1])), pixel, readout)
        for data in frames:
            pair = data[2 * width * y + 4 * (x // 2):][:4]
            rgb = rgb_of_ppm(converter(width, height, data)[0])[3 * (width * y + x):][:3]
            if readout == f"x {x} y {y}   Cb {pair[0]} Y {pair[1 + 2 * (x & 1)]} Cr {pair[2]}   " \
                          f"R {rgb[0]} G {rgb[1]} B {rgb[2]}":
                break
        else:
            self.fail(f"the readout is of no frame: {readout}")
        # Frame 2 was asked for, then frame 3 before it was drawn: only 3 shows.
        self.assertEqual(driver.execute_script("return window.framesShown"), [3])

    def test_overlapping_draws_end_with_the_last_request_alone(self):
        rng = random.Random(11)
        frames = [rng.randbytes(2 * 1280 * 720) for _ in range(8)]
        load_page()
        open_file(make_file("burst_1280x720.uyvy", b"".join(frames)))
        driver.execute_script(RECORD_FRAMES)
        # A held arrow key: seven steps at once.
        driver.execute_script("""
            for (let i = 0; i < 7; ++i)
                document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}));""")
        wait_for("return document.getElementById('image').dataset.frame === '8'")
        time.sleep(0.3)
        self.assertEqual(driver.execute_script("return window.framesShown"), [8])
        self.assert_shows(1280, 720, frames[7], frame=8)
        # A new file dropped while a frame is read: the new file's frame and
        # sizes, and nothing of the frame asked for before it.
        driver.execute_script(RECORD_FRAMES)
        driver.execute_script(f"""
            {CHANGE}('frame', 5);
            const bytes = new Uint8Array(2 * 720 * 576 * 2);
            for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 7 + (i >> 11)) & 255;
            const dropped = new DataTransfer();
            dropped.items.add(new File([bytes], 'next_720x576.uyvy'));
            document.getElementById('viewport').dispatchEvent(new DragEvent('drop', {{dataTransfer: dropped}}));""")
        wait_for("return document.getElementById('suggestions').dataset.state === 'done'")
        wait_for("const s = document.getElementById('image').dataset.state; return s !== 'loading' && s")
        other = bytes((i * 7 + (i >> 11)) & 255 for i in range(2 * 720 * 576 * 2))
        # The size its name gives is taken; the suggestions are the new file's.
        self.assertEqual(state()["suggestions"][0], [720, 576])
        self.assertEqual(driver.execute_script("return [document.getElementById('width').value, "
                                               "document.getElementById('height').value]"), ["720", "576"])
        set_fields(frame=2)
        self.assert_shows(720, 576, other[2 * 720 * 576:], frame=2)
        self.assertNotIn(5, driver.execute_script("return window.framesShown"))

    def test_a_draw_while_a_new_file_is_sampled_leaves_the_new_files_sizes(self):
        load_page()
        open_file(os.path.join(args.examples, "wizard_480x640.uyvy"))
        big = random.Random(13).randbytes(2 * 1920 * 1080 * 5)
        driver.find_element(By.ID, "file").send_keys(make_file("take_1920x1080.uyvy", big))
        # An arrow key and a width change at once, while the file is sampled.
        driver.execute_script(f"""
            document.dispatchEvent(new KeyboardEvent('keydown', {{key: 'ArrowRight', bubbles: true}}));
            {CHANGE}('width', 480);""")
        wait_for("return document.getElementById('suggestions').dataset.state === 'done'")
        self.assertEqual(state()["suggestions"][0], [1920, 1080])

    def test_failures_end_in_a_message_and_a_state(self):
        rng = random.Random(14)
        frames = [rng.randbytes(2 * 64 * 48) for _ in range(3)]
        load_page()
        path = make_file("gone_64x48.uyvy", b"".join(frames))
        open_file(path)
        self.assert_shows(64, 48, frames[0])
        # The file removed after it was opened.
        os.remove(path)
        self.assertEqual(set_fields(frame=2), "refused")
        self.assertRegex(state()["message"], r"^uyvy2ppm: cannot read frame 2 of gone_64x48\.uyvy: ")
        # A module call that fails.
        path = make_file("fails_64x48.uyvy", b"".join(frames))
        open_file(path)
        self.assert_shows(64, 48, frames[0])
        fail_module_calls("convert_frame")
        self.assertEqual(set_fields(frame=2), "refused")
        self.assertEqual(state()["message"], "out of memory: cannot hold a frame of 64 x 48")
        fail_module_calls()
        self.assertEqual(set_fields(frame=3), "shown")
        self.assert_shows(64, 48, frames[2], frame=3)
        # Something unforeseen: an exception from the browser as the frame
        # is drawn.
        driver.execute_script("window.realPut = CanvasRenderingContext2D.prototype.putImageData; "
                              "CanvasRenderingContext2D.prototype.putImageData = function () { "
                              "throw new Error('no drawing today'); };")
        self.assertEqual(set_fields(width=32, height=96, frame=1), "refused")
        self.assertEqual(state()["message"], "uyvy2ppm: cannot show frame 1: no drawing today")
        driver.execute_script("CanvasRenderingContext2D.prototype.putImageData = window.realPut;")
        self.assertEqual(set_fields(width=64, height=48), "shown")
        # A B that cannot be read: removed, with its reason; A shown alone,
        # nothing of the B before it left.
        driver.find_element(By.ID, "file-b").send_keys(make_file("other_b.uyvy", b"".join(frames[::-1])))
        wait_for("return JSON.parse(document.getElementById('compare').dataset.figures || '{}').differing_pixels > 0")
        fail_module_calls("start_buffer")
        driver.find_element(By.ID, "file-b").send_keys(make_file("unread_b.uyvy", b"".join(frames)))
        wait_for("return document.getElementById('message').textContent.startsWith('uyvy2ppm: cannot read unread')")
        fail_module_calls()
        self.assertEqual(state()["message"], "uyvy2ppm: cannot read unread_b.uyvy: out of memory")
        self.assertEqual(driver.execute_script(
            "const $ = (id) => document.getElementById(id); return [$('image').dataset.state, "
            "$('compare').dataset.figures || null, $('file-b-name').textContent, $('remove-b').hidden, "
            "$('compare-all').disabled];"), ["shown", None, "", True, True])
        self.assert_shows(64, 48, frames[0])
        # The suggestions cannot be made: said in their row; the frame is drawn.
        fail_module_calls("head_buffer")
        self.assertEqual(open_file(make_file("again_64x48.uyvy", b"".join(frames))), "shown")
        self.assertEqual(driver.execute_script("const s = document.getElementById('suggestions');"
                                               "return [s.dataset.state, s.textContent];"),
                         ["failed", "none: cannot read again_64x48.uyvy: out of memory"])
        fail_module_calls()
        # Nothing to save from a refused frame, and nothing stale either.
        self.assertEqual(set_fields(width=63), "refused")
        self.assertEqual(save("save-ppm")[1], None)

    def test_typed_sizes_are_read_as_the_converter_reads_them(self):
        path = os.path.join(args.examples, "colorbars_720x480.uyvy")
        with open(path, "rb") as sample:
            bars = sample.read()
        load_page()
        open_file(path)
        self.assertEqual(set_fields(width="720.5", height="480"), "shown")
        self.assert_shows(720, 480, bars)
        self.assertEqual(state()["message"], 'width "720.5" reads as 720, as uyvy2ppm reads it')
        self.assertEqual(set_fields(width="720", height="4.8e2"), "shown")
        self.assert_shows(720, 4, bars)
        self.assertEqual(state()["message"], 'height "4.8e2" reads as 4, as uyvy2ppm reads it')
        for width, height in (("1e3", "480"), (" 7x", "480"), ("abc", "480"), ("720", "-480")):
            with self.subTest(width=width, height=height):
                self.assertEqual(set_fields(width=width, height=height), "refused")
                said = subprocess.run([args.program, width, height, path],
                                      capture_output=True).stderr.decode().splitlines()[0]
                self.assertEqual(state()["message"].splitlines()[-1], said)

    def test_a_flat_file_is_given_a_size_said_to_be_a_guess(self):
        load_page()
        open_file(make_file("blank.uyvy", b"\x80" * (2 * 1920 * 1080 * 2)))
        self.assertEqual(state()["suggestions"][0], [1920, 1080])
        guess = driver.execute_script("const s = document.getElementById('suggestions');"
                                      "return [s.dataset.guess, s.textContent];")
        self.assertEqual(guess[0], "1")
        self.assertIn("guess", guess[1])
        self.assert_shows(1920, 1080, b"\x80" * (2 * 1920 * 1080))
        # A sample whose content tells: no guess.
        open_file(os.path.join(args.examples, "wizard_480x640.uyvy"))
        self.assertIsNone(driver.execute_script("return document.getElementById('suggestions').dataset.guess"))

    def test_memory_for_frames_comes_back_down_after_a_large_one(self):
        big = random.Random(15).randbytes(2 * 3840 * 2160)
        load_page()
        open_file(make_file("uhd_3840x2160.uyvy", big))
        self.assert_shows(3840, 2160, big)
        held = lambda: driver.execute_script("return [Number(document.body.dataset.heldBytes), "
                                             "Number(document.body.dataset.moduleMemory)]")
        large, memory = held()
        self.assertGreaterEqual(large, 6 * 3840 * 2160)
        set_fields(width=640, height=480)
        small, _ = held()
        self.assertLess(small, 6 * 640 * 480 * 2, "the large frame's buffers are still held")
        set_fields(width=3840, height=2160)
        again, memory_again = held()
        self.assertEqual(again, large)
        self.assertEqual(memory_again, memory, "a second large allocation beside the first")
        print(f"\n    module buffers: {large} bytes for 3840 x 2160, {small} for 640 x 480, {again} again; "
              f"module memory {memory} bytes, then {memory_again}", file=sys.stderr)

    def test_playback_draws_every_frame_in_order_and_stops_at_the_last(self):
        rng = random.Random(16)
        frames = [rng.randbytes(2 * 320 * 240) for _ in range(6)]
        load_page()
        open_file(make_file("play_320x240.uyvy", b"".join(frames)))
        driver.execute_script(RECORD_FRAMES)
        driver.execute_script("document.getElementById('rate').value = 0")
        driver.find_element(By.ID, "play").click()
        wait_for("return !document.getElementById('play').dataset.playing")
        self.assertEqual(driver.execute_script("return window.framesShown"), [2, 3, 4, 5, 6])
        self.assert_shows(320, 240, frames[5], frame=6)
        # The rate achieved while it played; gone once it stopped.
        figures = driver.execute_script("return window.playbackFigures")
        self.assertTrue(all(fps is not None and dropped == "0" for fps, dropped in figures), figures)
        self.assertEqual(driver.execute_script("const d = document.getElementById('image').dataset;"
                                               "return [d.fps, d.dropped]"), [None, None])
        # Played to its end, nothing of it stays in the worker.
        wait_for("return document.body.dataset.workerJobs === '0'", timeout=5)
        # From the last frame, play starts again at the first; with loop on it
        # goes round until Space pauses it, each time round in one sequence of
        # reads (the one before ended): one, with a frame's read or show.
        driver.execute_script(RECORD_FRAMES + "document.getElementById('loop').checked = true;")
        body = driver.find_element(By.TAG_NAME, "body")
        body.send_keys(Keys.SPACE)
        wait_for("return window.framesShown.length >= 20")
        self.assertLessEqual(int(driver.execute_script("return document.body.dataset.workerJobs")), 2)
        body.send_keys(Keys.SPACE)
        wait_for("return !document.getElementById('play').dataset.playing")
        seen = driver.execute_script("return window.framesShown")
        self.assertEqual(seen, [(i % 6) + 1 for i in range(len(seen))], "frames out of order")
        now = state()
        time.sleep(0.2)
        self.assertEqual(state()["frame"], now["frame"], "playback went on after the pause")
        self.assert_shows(320, 240, frames[int(now["frame"]) - 1], frame=int(now["frame"]))

    def test_a_set_rate_is_kept_and_keys_move_through_the_capture(self):
        rng = random.Random(17)
        frames = [rng.randbytes(2 * 64 * 48) for _ in range(30)]
        load_page()
        open_file(make_file("keys_64x48.uyvy", b"".join(frames)))
        # Nine frames at 25 a second take at least 9 / 25 s; none is dropped
        # from a file this small.
        driver.execute_script(RECORD_FRAMES)
        driver.execute_script("document.getElementById('rate').value = 25")
        started = time.time()
        driver.find_element(By.ID, "play").click()
        wait_for("return window.framesShown.length >= 10")
        self.assertGreaterEqual(time.time() - started, 9 / 25)
        driver.find_element(By.ID, "play").click()
        wait_for("return !document.getElementById('play').dataset.playing")
        self.assertEqual({dropped for _, dropped in driver.execute_script("return window.playbackFigures")}, {"0"})
        seen = driver.execute_script("return window.framesShown")
        self.assertEqual(seen, list(range(2, 2 + len(seen))))
        body = driver.find_element(By.TAG_NAME, "body")
        for key, frame in ((Keys.HOME, 1), (Keys.PAGE_DOWN, 11), (Keys.ARROW_RIGHT, 12), (Keys.END, 30),
                           (Keys.PAGE_UP, 20), (Keys.ARROW_LEFT, 19), (Keys.PAGE_DOWN, 29), (Keys.PAGE_DOWN, 30)):
            body.send_keys(key)
            wait_for(f"return document.getElementById('image').dataset.frame === '{frame}'")
            self.assert_shows(64, 48, frames[frame - 1], frame=frame)
        # The slider.
        driver.execute_script("const s = document.getElementById('seek'); s.value = 7;"
                              "s.dispatchEvent(new Event('input'));")
        wait_for("return document.getElementById('image').dataset.frame === '7'")
        self.assert_shows(64, 48, frames[6], frame=7)

    def test_two_captures_are_compared_frame_by_frame(self):
        width, height = 64, 48
        frame = 2 * width * height
        rng = random.Random(18)
        a = [rng.randbytes(frame) for _ in range(6)]
        b = [bytearray(f) for f in a]
        b[1][2 * (width * 7 + 13) + 1] ^= 0x40                       # one luma sample
        b[2][2 * width * 10:2 * width * 11] = bytes(255 - v for v in b[2][2 * width * 10:2 * width * 11])  # a row
        b[3] = bytearray(rng.randbytes(frame))                       # a whole frame
        b[4][frame - 4] ^= 0xff                                      # the last pair's Cb
        b[5] = b[5][:1000]                                           # cut short
        b = [bytes(f) for f in b]
        load_page()
        path_a, path_b = make_file("a_64x48.uyvy", b"".join(a)), make_file("b.uyvy", b"".join(b))
        open_file(path_a)
        driver.find_element(By.ID, "file-b").send_keys(path_b)
        wait_for("return document.getElementById('compare').dataset.figures")
        # The command line's figures of the same files, a line a frame.
        probed = subprocess.run([probe_program(), "compare", "--json", "--ssim", "64", "48", path_a, path_b],
                                capture_output=True, text=True).stdout.splitlines()
        for n in range(1, 7):
            with self.subTest(frame=n):
                set_fields(frame=n)
                shown = driver.execute_script("return document.getElementById('compare').dataset.figures")
                self.assertEqual(shown, probed[n - 1], "the page and uyvyprobe disagree")
                got = json.loads(shown)
                # A frame of B cut short is measured over what arrived in
                # both, here the same bytes as A's, and said to be short.
                short = len(b[n - 1]) < frame
                want = figures_of(a[n - 1], a[n - 1] if short else b[n - 1], width, height)
                self.assertEqual(got.get("short", False), short)
                self.assertEqual(got["frame"], n)
                for channel, value in want["psnr"].items():
                    if value == "inf":
                        self.assertEqual(got["psnr"][channel], "inf", channel)
                    else:
                        self.assertNotEqual(got["psnr"][channel], "inf", channel)
                        self.assertAlmostEqual(got["psnr"][channel], value, delta=0.01, msg=channel)
                self.assertEqual(got["max"], want["max"])
                self.assertEqual(got["differing_pixels"], want["differing_pixels"])
                self.assertEqual(got["first"], want["first"])
                text = driver.execute_script("return document.getElementById('compare').textContent")
                self.assertEqual("A and B are identical" in text, n == 1, text)
                self.assertEqual("cut short" in text, short, text)
                self.assertIn("6 frames in common", text)
        # The short frame is reported as the converter reports it.
        self.assertIn("uyvy2ppm: short input: b.uyvy ended after 1000 of 6144 bytes (64 x 48 x 2)",
                      state()["message"])

    def test_statistics_and_histograms_are_the_counts_of_the_bytes_and_the_converters_output(self):
        width, height = 64, 48
        rng = random.Random(31)
        frame = bytearray(rng.randbytes(2 * width * height))
        # Pairs that limit R, G and B both ways, and black, whose sums of
        # 0 are not limited.
        for i, pair in enumerate(([0, 16, 0, 16], [255, 255, 255, 255], [255, 16, 255, 16], [0, 255, 0, 255],
                                  [128, 16, 128, 16])):
            for at in range(i * 37, width * height // 2, 97):
                frame[4 * at:4 * at + 4] = bytes(pair)
        frame = bytes(frame)
        load_page()
        path = make_file("limits_64x48.uyvy", frame)
        open_file(path)
        settled(f"{CHANGE}('scope', 'histogram')")
        for typed, region in (("", (0, 0, 64, 48)), ("5 10 29 17", (4, 10, 30, 17)), ("0 21 64 1", (0, 21, 64, 1))):
            with self.subTest(region=typed):
                settled(f"{CHANGE}('region', '{typed}')")
                stats = json.loads(driver.execute_script("return document.getElementById('stats').dataset.figures"))
                counts = json.loads(driver.execute_script(
                    "return document.getElementById('scope-canvas').dataset.figures"))
                want_stats, want_counts = inspected(frame, width, height, region)
                # The command line's statistics of the same file and region.
                probed = subprocess.run([probe_program(), "stats", "--json", *(["--region", typed.replace(" ", ",")]
                                                                              if typed else []), "64", "48", path],
                                        capture_output=True, text=True).stdout.splitlines()[0]
                self.assertEqual(probed, '{"frame": 1, ' + driver.execute_script(
                    "return document.getElementById('stats').dataset.figures")[1:])
                stats.pop("short")
                self.assertEqual((stats.pop("format"), stats.pop("depth")), ("uyvy", 8))
                self.assertEqual(stats, want_stats)
                self.assertEqual(counts, want_counts)
        # Shift-drag from pixel (3, 4) to (20, 9) at zoom 4: the region those
        # pixels span, widened to whole pairs; a picked row is the row.
        settled(f"{CHANGE}('zoom', '4'); {CHANGE}('region', '')")
        image = driver.find_element(By.ID, "image")
        at = lambda x, y: (-width * 2 + 4 * x + 2, -height * 2 + 4 * y + 2)  # from the centre of the 256 x 192 canvas
        ActionChains(driver).move_to_element_with_offset(image, *at(3, 4)).key_down(Keys.SHIFT).click_and_hold() \
            .move_to_element_with_offset(image, *at(20, 9)).release().key_up(Keys.SHIFT).perform()
        self.assertEqual(driver.execute_script("return document.getElementById('region').value"), "3 4 18 6")
        stats = json.loads(driver.execute_script("return document.getElementById('stats').dataset.figures"))
        self.assertEqual(stats["region"], [2, 4, 20, 6])
        self.assertFalse(driver.execute_script("return document.getElementById('selection').hidden"))
        driver.find_element(By.ID, "pick-row").click()
        ActionChains(driver).move_to_element_with_offset(image, *at(30, 33)).click().perform()
        self.assertEqual(driver.execute_script("return document.getElementById('region').value"), "0 33 64 1")
        driver.find_element(By.ID, "pick-row").click()
        settled(f"{CHANGE}('zoom', 'fit'); {CHANGE}('region', '')")
        whole, _ = inspected(frame, width, height, (0, 0, 64, 48))
        self.assertTrue(all(low > 0 and high > 0 for low, high in whole["clipped"].values()))
        # The clip map: each pixel by the gamut chosen, on an overlay; the
        # picture's pixels stay the converter's.
        driver.find_element(By.ID, "clip-map").click()
        raw = numpy.frombuffer(frame, numpy.uint8).reshape(height, width // 2, 4).astype(numpy.int64)
        luma = 76310 * numpy.maximum(raw[..., [1, 3]] - 16, 0)
        u, v = (raw[..., 0] - 128)[..., None], (raw[..., 2] - 128)[..., None]
        sums = [luma + 104635 * v, luma - 53294 * v - 25690 * u, luma + 132278 * u]
        for gamut, least, most in (("exact", 0, 0xFFFFFF), ("r103", -0.05 * 255 * 65536, 1.05 * 255 * 65536)):
            with self.subTest(gamut=gamut):
                settled(f"{CHANGE}('gamut', '{gamut}')")
                overlay = driver.execute_script("""
                    const o = document.getElementById('clip-overlay');
                    return o.hidden ? null : Array.from(o.getContext('2d').getImageData(0, 0, o.width, o.height).data);""")
                low = ((sums[0] < least) | (sums[1] < least) | (sums[2] < least)).reshape(height, width)
                high = ((sums[0] > most) | (sums[1] > most) | (sums[2] > most)).reshape(height, width)
                want = numpy.zeros((height, width, 4), numpy.uint8)
                want[...] = (0, 0, 0, 160)
                want[low & ~high] = (40, 120, 255, 255)
                want[high & ~low] = (255, 60, 40, 255)
                want[low & high] = (255, 220, 0, 255)
                self.assertTrue(numpy.array_equal(numpy.array(overlay, numpy.uint8).reshape(height, width, 4), want))
        _, _, _, rgb = canvas_rgb()
        self.assertTrue(rgb == rgb_of_ppm(converter(width, height, frame)[0]))

    def test_the_packed_order_is_diagnosed_and_a_swapped_file_shown_as_dd_swab_makes_it(self):
        bars = os.path.join(args.examples, "colorbars_720x480.uyvy")
        swapped = os.path.join(scratch, "colorbars_yuyv_720x480.yuv")
        subprocess.run(["dd", "conv=swab", f"if={bars}", f"of={swapped}", "status=none"], check=True)
        swab_of_swapped = os.path.join(scratch, "swab_of_swapped.uyvy")
        subprocess.run(["dd", "conv=swab", f"if={swapped}", f"of={swab_of_swapped}", "status=none"], check=True)
        diagnosis = "return document.getElementById('diagnosis'){}"
        with open(bars, "rb") as made:
            expected_bars, _ = converter(720, 480, made.read())
        load_page()
        # Each file read as UYVY: the order its bytes are in.
        for path, order in ((bars, "uyvy"), (swapped, "yuy2"),
                            (make_file("grey_720x480.uyvy", bytes([128]) * (720 * 480 * 2)), "unknown")):
            with self.subTest(order=order):
                open_file(path)
                settled(f"{CHANGE}('format', 'uyvy')")
                self.assertEqual(driver.execute_script(diagnosis.format(".dataset.order")), order)
        # A YUYV capture is opened as YUY2, its sizes and format told from
        # its bytes: the bars as they are.
        open_file(swapped)
        self.assertEqual(driver.execute_script("return document.getElementById('format').value"), "yuy2")
        self.assertEqual(driver.execute_script(diagnosis.format(".textContent")), "Byte order: yuy2, as read.")
        self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(expected_bars))
        # Read as UYVY: the format to open it as, and the command that makes
        # a UYVY file of it.
        settled(f"{CHANGE}('format', 'uyvy')")
        self.assertIn("dd conv=swab if='colorbars_yuyv_720x480.yuv' of='colorbars_yuyv_720x480_swab.uyvy'",
                      driver.execute_script(diagnosis.format(".textContent")))
        self.assertNotIn("swapped", driver.execute_script("return document.getElementById('image').dataset"))
        # Swapped: the converter's pixels of what dd conv=swab makes.
        driver.find_element(By.ID, "swap-bytes").click()
        wait_for("return document.getElementById('image').dataset.swapped === '1'")
        with open(swab_of_swapped, "rb") as made:
            expected, _ = converter(720, 480, made.read())
        self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(expected))
        name, ppm = save("save-ppm")
        self.assertEqual(name, "colorbars_yuyv_720x480_swab_frame1.ppm")
        self.assertTrue(ppm == expected)
        # The diagnosis stays of the file as it is.
        self.assertEqual(driver.execute_script(diagnosis.format(".dataset.order")), "yuy2")
        # Its button opens the capture as the order its bytes are in.
        driver.find_element(By.ID, "swap-bytes").click()
        wait_for("return document.getElementById('image').dataset.swapped === undefined && "
                 "document.getElementById('open-as')")
        driver.find_element(By.ID, "open-as").click()
        wait_for("return document.getElementById('format').value === 'yuy2' && "
                 "document.getElementById('image').dataset.format === 'yuy2'")
        self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(expected_bars))
        # Of the frame shown, not of the file's first: a flat frame, then a
        # luma-first one; then another file, whose own order is said.
        with open(swapped, "rb") as made:
            luma_first = made.read()
        open_file(make_file("flat_then_yuyv_720x480.yuv", bytes([128]) * (720 * 480 * 2) + luma_first))
        settled(f"{CHANGE}('format', 'uyvy')")
        self.assertEqual(driver.execute_script(diagnosis.format(".dataset.order")), "unknown")
        set_fields(frame=2)
        self.assertEqual(driver.execute_script(diagnosis.format(".dataset.order")), "yuy2")
        self.assertIn("if='flat_then_yuyv_720x480.yuv'", driver.execute_script(diagnosis.format(".textContent")))
        open_file(bars)
        self.assertEqual(driver.execute_script(diagnosis.format(".dataset.order")), "uyvy")
        self.assertNotIn("dd conv=swab", driver.execute_script(diagnosis.format(".textContent")))

    def test_channel_and_field_views_and_the_planes_saved(self):
        width, height = 64, 47  # an odd height: the top field has one row more
        rng = random.Random(37)
        frame = rng.randbytes(2 * width * height)
        raw = numpy.frombuffer(frame, numpy.uint8).reshape(height, width // 2, 4)
        planes = {"y": raw[..., [1, 3]].reshape(height, width),
                  "cb": numpy.repeat(raw[..., 0], 2, axis=1), "cr": numpy.repeat(raw[..., 2], 2, axis=1)}
        expected_ppm, _ = converter(width, height, frame)
        rgb = numpy.frombuffer(rgb_of_ppm(expected_ppm), numpy.uint8).reshape(height, width, 3)
        load_page()
        open_file(make_file("planes_64x47.uyvy", frame))
        for channel in ("rgb", "y", "cb", "cr"):
            for field, rows in (("both", slice(0, None)), ("top", slice(0, None, 2)), ("bottom", slice(1, None, 2))):
                with self.subTest(channel=channel, field=field):
                    settled(f"{CHANGE}('channel', '{channel}'); {CHANGE}('field', '{field}');")
                    data = driver.execute_script("return document.getElementById('image').dataset")
                    self.assertEqual((data["channel"], data["field"]), (channel, field))
                    got_width, got_height, opaque, got = canvas_rgb()
                    want = rgb if channel == "rgb" else numpy.repeat(planes[channel][..., None], 3, axis=2)
                    want = want[rows]
                    self.assertEqual((got_width, got_height), (width, want.shape[0]))
                    self.assertTrue(numpy.array_equal(numpy.frombuffer(got, numpy.uint8), want.ravel()))
        # In a field, the readout names the frame row: row 5 of the bottom
        # field is frame row 11.
        settled(f"{CHANGE}('channel', 'rgb'); {CHANGE}('field', 'bottom'); {CHANGE}('zoom', '4');")
        ActionChains(driver).move_to_element_with_offset(driver.find_element(By.ID, "image"),
                                                         -width * 2 + 4 * 9 + 2, -(height // 2) * 2 + 4 * 5 + 2).perform()
        self.assertTrue(driver.execute_script("return document.getElementById('readout').textContent")
                        .startswith("x 9 y 11 "))
        # Saved: the PGM of the plane in view, byte for byte; the PPM in RGB.
        for channel, plane in (("y", planes["y"]), ("cb", raw[..., 0]), ("cr", raw[..., 2])):
            settled(f"{CHANGE}('channel', '{channel}')")
            name, pgm = save("save-ppm")
            self.assertEqual(name, f"planes_64x47_frame1_{channel}.pgm")
            self.assertTrue(pgm == f"P5\n{plane.shape[1]} {height}\n255\n".encode() + plane.tobytes())
        settled(f"{CHANGE}('channel', 'rgb')")
        name, ppm = save("save-ppm")
        self.assertEqual(name, "planes_64x47_frame1.ppm")
        self.assertTrue(ppm == expected_ppm)

    def test_the_scopes_show_the_colour_bars_on_their_targets(self):
        load_page()
        open_file(os.path.join(args.examples, "colorbars_720x480.uyvy"))
        for scope, size in (("waveform", [510, 256]), ("parade", [510, 256]), ("vectorscope", [256, 256])):
            with self.subTest(scope=scope):
                settled(f"{CHANGE}('scope', '{scope}')")
                self.assertEqual(driver.execute_script(
                    "const c = document.getElementById('scope-canvas'); return [c.width, c.height, c.hidden]"),
                    [*size, False])
        # Each bar's colour lights the vectorscope inside its 75% box.
        targets = json.loads(driver.execute_script("return document.getElementById('scope-canvas').dataset.targets"))
        lit = driver.execute_script("""
            const c = document.getElementById('scope-canvas');
            const data = c.getContext('2d').getImageData(0, 0, 256, 256).data;
            return arguments[0].map((t) => {
                let brightest = 0;
                for (let y = 255 - t.cr - 2; y <= 255 - t.cr + 2; ++y)
                    for (let x = t.cb - 2; x <= t.cb + 2; ++x) brightest = Math.max(brightest, data[4 * (256 * y + x)]);
                return brightest;
            });""", [t for t in targets["targets"] if t["level"] == 75])
        self.assertEqual(len(lit), 6)
        self.assertTrue(all(v > 100 for v in lit), lit)

    def test_the_workspace_is_dark_grey_and_keeps_the_scope_beside_or_below_the_picture(self):
        load_page()
        open_file(os.path.join(args.examples, "colorbars_720x480.uyvy"))
        grey = driver.execute_script(
            "return getComputedStyle(document.getElementById('viewport')).backgroundColor")
        r, g, b = (int(v) for v in re.findall(r"\d+", grey)[:3])
        self.assertTrue(r == g == b and r < 64, grey)
        boxes = """const box = (id) => document.getElementById(id).getBoundingClientRect();
                   const v = box('viewport'), i = box('inspector');
                   return [v.left, v.right, v.top, v.bottom, i.left, i.top];"""
        try:
            driver.set_window_size(1400, 900)
            v_left, v_right, v_top, v_bottom, i_left, i_top = driver.execute_script(boxes)
            self.assertGreaterEqual(i_left, v_right - 1)  # the scope to the right of the picture
            driver.set_window_size(700, 900)
            v_left, v_right, v_top, v_bottom, i_left, i_top = driver.execute_script(boxes)
            self.assertGreaterEqual(i_top, v_bottom - 1)  # below it in a narrow window
        finally:
            driver.set_window_size(1280, 900)  # as the browser starts
        # ? shows the keys, and Escape hides them.
        help_hidden = "return document.getElementById('help').hidden"
        driver.find_element(By.TAG_NAME, "body").send_keys("?")
        self.assertFalse(driver.execute_script(help_hidden))
        self.assertIn("Page Up", driver.find_element(By.ID, "help").text)
        driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
        self.assertTrue(driver.execute_script(help_hidden))

    def test_the_views_of_two_captures(self):
        width, height = 64, 48
        rng = random.Random(19)
        a = rng.randbytes(2 * width * height)
        b = bytes(v ^ 0x03 if i % 7 == 0 else v for i, v in enumerate(a))
        load_page()
        open_file(make_file("a_64x48.uyvy", a))
        driver.find_element(By.ID, "file-b").send_keys(make_file("b_64x48.uyvy", b))
        wait_for("return document.getElementById('compare').dataset.figures")
        rgb_a = numpy.frombuffer(rgb_of_ppm(converter(width, height, a)[0]), numpy.uint8).astype(numpy.int64)
        rgb_b = numpy.frombuffer(rgb_of_ppm(converter(width, height, b)[0]), numpy.uint8).astype(numpy.int64)
        for view, gain, want in (("a", 1, rgb_a), ("b", 1, rgb_b),
                                 ("diff", 1, numpy.abs(rgb_a - rgb_b)),
                                 ("diff", 16, numpy.minimum(numpy.abs(rgb_a - rgb_b) * 16, 255))):
            with self.subTest(view=view, gain=gain):
                settled(f"{CHANGE}('gain', '{gain}'); {CHANGE}('view', '{view}');")
                self.assertEqual(driver.execute_script("return document.getElementById('image').dataset.view"), view)
                got_width, got_height, opaque, rgb = canvas_rgb()
                self.assertTrue(opaque)
                self.assertTrue(numpy.array_equal(numpy.frombuffer(rgb, numpy.uint8), want.astype(numpy.uint8)))
        # Split: A left of the divider, B from it on.
        settled(f"{CHANGE}('view', 'split'); const s = document.getElementById('split-at');"
                              "s.value = 20; s.dispatchEvent(new Event('input'));")
        _, _, _, rgb = canvas_rgb()
        got = numpy.frombuffer(rgb, numpy.uint8).reshape(height, width, 3)
        self.assertTrue(numpy.array_equal(got[:, :20], rgb_a.astype(numpy.uint8).reshape(height, width, 3)[:, :20]))
        self.assertTrue(numpy.array_equal(got[:, 20:], rgb_b.astype(numpy.uint8).reshape(height, width, 3)[:, 20:]))
        # The divider dragged 16 pixels to the right (the picture is shown
        # at 1:1): the split moves with it.
        ActionChains(driver).click_and_hold(driver.find_element(By.ID, "divider")).move_by_offset(16, 0) \
            .release().perform()
        at = int(driver.execute_script("return document.getElementById('split-at').value"))
        self.assertIn(at, (35, 36, 37))
        _, _, _, rgb = canvas_rgb()
        got = numpy.frombuffer(rgb, numpy.uint8).reshape(height, width, 3)
        self.assertTrue(numpy.array_equal(got[:, :at], rgb_a.astype(numpy.uint8).reshape(height, width, 3)[:, :at]))
        self.assertTrue(numpy.array_equal(got[:, at:], rgb_b.astype(numpy.uint8).reshape(height, width, 3)[:, at:]))
        # The saved PPM is the capture in view: B in view b.
        settled(f"{CHANGE}('view', 'b')")
        name, ppm = save("save-ppm")
        self.assertEqual(name, "b_64x48_frame1.ppm")
        self.assertTrue(ppm == converter(width, height, b)[0])

    def test_the_difference_view_is_inspected_as_a_less_b(self):
        width, height = 64, 48
        rng = random.Random(23)
        a = rng.randbytes(2 * width * height)
        b = bytearray(a)
        for _ in range(300):
            b[rng.randrange(len(b))] = rng.randrange(256)
        b[0:4] = bytes(255 - v for v in a[0:4])  # differences past 127, which the scopes limit
        b = bytes(b[:2 * width * 30 + 202])  # B ends mid-pair in row 30
        load_page()
        open_file(make_file("a_64x48.uyvy", a))
        driver.find_element(By.ID, "file-b").send_keys(make_file("b_64x48.uyvy", b))
        wait_for("return document.getElementById('compare').dataset.figures")
        settled(f"{CHANGE}('view', 'diff'); {CHANGE}('scope', 'histogram')")
        common = len(b) // 4 * 4
        raw = [numpy.frombuffer(f[:common], numpy.uint8).astype(numpy.int64) for f in (a, b)]
        rgb = [numpy.frombuffer(rgb_of_ppm(converter(width, height, f)[0]), numpy.uint8).astype(numpy.int64)
               for f in (a, b)]
        d = raw[0] - raw[1]
        pair_at = numpy.arange(0, common, 4)  # the pairs both hold, by their first byte
        per_pair = {"cb": d[0::4], "y0": d[1::4], "cr": d[2::4], "y1": d[3::4]}
        drgb = (rgb[0] - rgb[1]).reshape(height * width, 3)[:common // 2].reshape(-1, 2, 3)  # their pixels, by pair
        for typed, region in (("", (0, 0, 64, 48)), ("5 10 29 27", (4, 10, 30, 27))):
            with self.subTest(region=typed):
                settled(f"{CHANGE}('region', '{typed}')")
                x, y, w, h = region
                column, row = pair_at // 2 % width, pair_at // 2 // width
                inside = (column >= x) & (column < x + w) & (row >= y) & (row < y + h)
                values = {"y": numpy.stack([per_pair["y0"][inside], per_pair["y1"][inside]], axis=1),
                          "cb": per_pair["cb"][inside], "cr": per_pair["cr"][inside],
                          "r": drgb[inside][..., 0], "g": drgb[inside][..., 1], "b": drgb[inside][..., 2]}
                got = json.loads(driver.execute_script("return document.getElementById('stats').dataset.figures"))
                self.assertEqual(got["region"], list(region))
                self.assertEqual(got["short"], y + h > 30)
                self.assertEqual(got["differing_pixels"], int((drgb[inside] != 0).any(axis=2).sum()))
                for name, v in values.items():
                    self.assertEqual(got["difference"][name], {"min": int(v.min()), "max": int(v.max()),
                                                               "mean": round(float(v.mean()), 2)}, name)
                counts = json.loads(driver.execute_script(
                    "return document.getElementById('scope-canvas').dataset.figures"))
                for name, v in values.items():
                    want = numpy.bincount(numpy.clip(128 + v.ravel(), 0, 255), minlength=256).tolist()
                    self.assertEqual(counts[name], want, name)
        self.assertIn("A − B", driver.execute_script("return document.getElementById('stats').textContent"))

    def test_an_offset_lines_b_up_and_the_ssim_is_shown_mapped_and_summed(self):
        width, height = 64, 48
        frame = 2 * width * height
        rng = random.Random(31)
        # Smooth pictures, so that the SSIM says something; B holds two other
        # frames first, then A's with the third one noisy.
        def picture(seed):
            x = numpy.arange(2 * width)[None, :]
            y = numpy.arange(height)[:, None]
            base = 120 + 70 * numpy.sin((x + 7 * seed) / 9.0) * numpy.cos(y / 6.0)
            return bytes(numpy.clip(base + numpy.random.default_rng(seed).integers(0, 5, base.shape), 0, 255)
                         .astype(numpy.uint8).tobytes())
        a = [picture(n) for n in range(5)]
        noisy = bytes(min(255, max(0, v + rng.randint(-12, 12))) for v in a[2])
        b = [rng.randbytes(frame), rng.randbytes(frame)] + a[:2] + [noisy] + a[3:]
        load_page()
        path_a, path_b = make_file("lined_64x48.uyvy", b"".join(a)), make_file("lined_b.uyvy", b"".join(b))
        open_file(path_a)
        driver.find_element(By.ID, "file-b").send_keys(path_b)
        wait_for("return document.getElementById('compare').dataset.figures")
        probed = subprocess.run([probe_program(), "compare", "--json", "--ssim", "--offset", "2", "64", "48", path_a,
                                 path_b], capture_output=True, text=True).stdout.splitlines()
        set_fields(offset=2, frame=1)
        for n in range(1, 6):
            with self.subTest(frame=n):
                set_fields(frame=n)
                shown = driver.execute_script("return document.getElementById('compare').dataset.figures")
                self.assertEqual(shown, probed[n - 1], "the page and uyvyprobe disagree")
                figures = json.loads(shown)
                self.assertEqual(figures["ssim"]["all"] < 0.99, n == 3, figures)
                text = driver.execute_script("return document.getElementById('compare').textContent")
                self.assertIn(f"frame {n} against B's frame {n + 2}", text)
                self.assertIn("5 frames in common", text)
                self.assertIn("SSIM", text)
        # Playback moves both, lined up: from frame 1 to A's last, each shown
        # against its partner.
        driver.execute_script("document.getElementById('rate').value = 0;")
        set_fields(frame=1)
        seen = driver.execute_async_script("""
            const done = arguments[0], play = document.getElementById('play'), box = document.getElementById('compare');
            const seen = [];
            new MutationObserver((changes) => {
                if (box.dataset.figures && changes.some((c) => c.attributeName === 'data-figures'))
                    seen.push([JSON.parse(box.dataset.figures).frame, box.textContent.split(':')[0]]);
                if (!play.dataset.playing) done(seen);
            }).observe(document.body, {attributes: true, subtree: true, attributeFilter: ['data-figures', 'data-playing']});
            play.click();""")
        self.assertIn([5, "frame 5 against B's frame 7"], seen)
        self.assertEqual(sorted({frame for frame, _ in seen}), [2, 3, 4, 5])
        # The SSIM's map: white where alike, darker where B is noisy; the
        # readout gives the window under the pointer.
        set_fields(frame=3)
        driver.execute_script("const v = document.getElementById('view'); v.value = 'ssim'; v.dispatchEvent(new Event('change'));")
        wait_for("return document.getElementById('image').dataset.view === 'ssim'")
        _, _, opaque, rgb = canvas_rgb()
        pixels = numpy.frombuffer(rgb, numpy.uint8).reshape(height, width, 3)
        self.assertTrue(opaque)
        self.assertTrue((pixels[:, :, 0] == pixels[:, :, 1]).all() and (pixels[:, :, 1] == pixels[:, :, 2]).all(),
                        "grey")
        self.assertLess(int(pixels.min()), 250)
        driver.execute_script("""
            const c = document.getElementById('image'), box = c.getBoundingClientRect();
            c.dispatchEvent(new MouseEvent('mousemove', {clientX: box.left + box.width * 20.5 / 64,
                                                         clientY: box.top + box.height * 10.5 / 48, bubbles: true}));""")
        readout = wait_for("return document.getElementById('readout').textContent")
        self.assertIn("x 20 y 10", readout)
        self.assertRegex(readout, r"SSIM 0\.\d{6} \(window at x 16 y 8\)$")
        set_fields(frame=1)
        _, _, _, rgb = canvas_rgb()
        self.assertEqual(set(rgb), {255}, "equal frames map white")
        # The walk: A's five frames against B's from the third; its CSV and
        # summary are the command line's.
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').dataset.state === 'done'")
        self.assertEqual(driver.execute_script("return document.getElementById('compare-progress').max"), 5)
        summary = json.loads(driver.execute_script("return document.getElementById('walk-summary').dataset.figures"))
        probed_summary = json.loads(probed[-1])["summary"]
        for key in ("frames_compared", "psnr", "least_psnr", "ssim", "least_ssim", "offset"):
            self.assertEqual(summary[key], probed_summary[key], key)
        self.assertEqual(summary["least_ssim"]["all"]["frame"], 3)
        text = driver.execute_script("return document.getElementById('walk-summary').textContent")
        self.assertIn(f"the least {summary['least_ssim']['all']['ssim']:.6f} at frame 3", text)
        # Another offset forgets the walk; frames without a partner say so.
        set_fields(offset=-1, frame=1)
        self.assertIsNone(driver.execute_script("return document.getElementById('walk-summary').dataset.figures"))
        self.assertEqual(driver.execute_script("return document.getElementById('compare').textContent"),
                         "frame 1: B has no frame 0")

    def test_the_pages_ssim_is_ffmpegs_on_a_size_not_a_multiple_of_8(self):
        width, height = 70, 38
        x = numpy.arange(2 * width)[None, :]
        y = numpy.arange(height)[:, None]
        noise = numpy.random.default_rng(4)
        a, b = [], []
        for n in range(3):
            picture = 120 + 70 * numpy.sin((x + 5 * n) / 8.0) * numpy.cos(y / 5.0) + noise.integers(0, 6, (height, 2 * width))
            blurred = (numpy.roll(picture, 4, axis=1) + 2 * picture + numpy.roll(picture, -4, axis=1)) / 4
            a.append(numpy.clip(picture, 0, 255).astype(numpy.uint8).tobytes())
            b.append(numpy.clip(blurred + noise.normal(0, 4, picture.shape), 0, 255).astype(numpy.uint8).tobytes())
        path_a, path_b = make_file("ff_70x38.uyvy", b"".join(a)), make_file("ff_b.uyvy", b"".join(b))
        log = os.path.join(scratch, "ssim.log")
        raw = ["-f", "rawvideo", "-pix_fmt", "uyvy422", "-s", "70x38", "-i"]
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", *raw, path_a, *raw, path_b, "-lavfi",
                        f"ssim=stats_file={log}", "-f", "null", "-"], check=True)
        with open(log) as lines:
            theirs = [dict(field.split(":") for field in line.split()[1:5]) for line in lines]
        load_page()
        open_file(path_a)
        driver.find_element(By.ID, "file-b").send_keys(path_b)
        wait_for("return document.getElementById('compare').dataset.figures")
        for n in range(1, 4):
            with self.subTest(frame=n):
                set_fields(frame=n)
                ssim = json.loads(driver.execute_script("return document.getElementById('compare').dataset.figures"))["ssim"]
                for ours, name in (("y", "Y"), ("cb", "U"), ("cr", "V"), ("all", "All")):
                    self.assertAlmostEqual(ssim[ours], float(theirs[n - 1][name]), delta=5e-5, msg=ours)
                self.assertLess(ssim["all"], 0.99)

    def test_every_frame_in_common_is_compared_into_a_csv(self):
        width, height = 64, 48
        frame = 2 * width * height
        rng = random.Random(20)
        a = [rng.randbytes(frame) for _ in range(7)]
        b = [bytearray(f) for f in a[:5]]
        b[1][2 * (width * 5 + 9) + 1] ^= 0x08       # one luma sample
        b[3] = bytearray(rng.randbytes(frame))     # a whole frame
        b[4] = b[4][:2000]                         # cut short: B has 5 frames, A 7
        b = [bytes(f) for f in b]
        load_page()
        path_a, path_b = make_file("walk_64x48.uyvy", b"".join(a)), make_file("walk_b.uyvy", b"".join(b))
        open_file(path_a)
        driver.find_element(By.ID, "file-b").send_keys(path_b)
        wait_for("return document.getElementById('compare').dataset.figures")
        # The CSV's blob, kept as the page makes it (the page may fetch
        # nothing, its own blobs included).
        driver.execute_script("""
            const make = URL.createObjectURL;
            window.blobsMade = new Map();
            URL.createObjectURL = (blob) => { const url = make(blob); window.blobsMade.set(url, blob); return url; };""")
        # Once as the files are, once with A's byte pairs swapped, as the
        # picture then shows it.
        swab = lambda data: bytes(v for i in range(0, len(data), 2) for v in data[i:i + 2][::-1])
        for swapped, name_of_a in ((False, "walk_64x48"), (True, "walk_64x48_swab")):
            if swapped:
                driver.find_element(By.ID, "swap-bytes").click()
                wait_for("return document.getElementById('image').dataset.swapped === '1'")
            driver.find_element(By.ID, "compare-all").click()
            wait_for("return document.getElementById('compare-progress').dataset.state === 'done'")
            name, text = driver.execute_async_script("""
                const done = arguments[0], link = document.getElementById('save-csv');
                window.blobsMade.get(link.href).text().then((text) => done([link.download, text]));""")
            self.assertEqual(name, f"{name_of_a}_vs_walk_b.csv")
            lines = text.splitlines()
            self.assertEqual(lines[0], "frame,psnr_y,psnr_cb,psnr_cr,psnr_r,psnr_g,psnr_b,max_y,max_cb,max_cr,max_r,"
                                       "max_g,max_b,differing_pixels,ssim_y,ssim_cb,ssim_cr,ssim_all,short")
            self.assertEqual(len(lines), 1 + 5)
            channels = ("y", "cb", "cr", "r", "g", "b")
            for n, line in enumerate(lines[1:], 1):
                with self.subTest(frame=n, swapped=swapped):
                    cells = line.split(",")
                    # B's last frame is cut short: measured over the part
                    # that arrived in both, as uyvyprobe measures it (A
                    # swapped is A read as YUY2), and said to be short.
                    short = len(b[n - 1]) < frame
                    self.assertEqual(cells[-1], "true" if short else "false")
                    if short:
                        probed = subprocess.run(
                            [probe_program(), "compare", "--csv", "--ssim", "--allow-short", "--format",
                             "yuy2" if swapped else "uyvy", "--format-b", "uyvy", "64", "48", path_a, path_b],
                            capture_output=True, text=True).stdout.splitlines()
                        self.assertEqual(line, probed[n])
                        continue
                    want = figures_of(swab(a[n - 1]) if swapped else a[n - 1], b[n - 1], width, height)
                    self.assertEqual(int(cells[0]), n)
                    for channel, cell in zip(channels, cells[1:7]):
                        if want["psnr"][channel] == "inf":
                            self.assertEqual(cell, "inf", channel)
                        else:
                            self.assertAlmostEqual(float(cell), want["psnr"][channel], delta=0.01, msg=channel)
                    self.assertEqual([int(c) for c in cells[7:13]], [want["max"][c] for c in channels])
                    self.assertEqual(int(cells[13]), want["differing_pixels"])
            if swapped:
                driver.find_element(By.ID, "swap-bytes").click()
                wait_for("return document.getElementById('image').dataset.swapped === undefined")
        # The least PSNR of each frame is drawn along the slider; the frame
        # on screen is as it was, until a click on the track goes to the
        # frame under it.
        self.assertTrue(driver.execute_script("""
            const t = document.getElementById('psnr-track');
            return t.getContext('2d').getImageData(0, 0, t.width, t.height).data.some((v) => v !== 0);"""))
        self.assert_shows(64, 48, a[0])
        driver.execute_script("""
            const t = document.getElementById('psnr-track'), box = t.getBoundingClientRect();
            t.dispatchEvent(new MouseEvent('click', {clientX: box.left + 0.7 * box.width, clientY: box.top + 2,
                                                     bubbles: true}));""")
        wait_for("return document.getElementById('image').dataset.frame === '4'")
        self.assert_shows(64, 48, a[3], frame=4)

    def test_a_walk_through_the_whole_capture_can_be_cancelled(self):
        frame = 2 * 1280 * 720
        data = random.Random(21).randbytes(frame) * 40
        load_page()
        open_file(make_file("long_1280x720.uyvy", data))
        driver.find_element(By.ID, "file-b").send_keys(make_file("long_b.uyvy", data))
        wait_for("return document.getElementById('compare').dataset.figures")
        # Cancelled while its first frames are read.
        driver.execute_script("const b = document.getElementById('compare-all'); b.click(); b.click();")
        wait_for("return document.getElementById('compare-progress').dataset.state === 'cancelled'")
        self.assertLess(driver.execute_script("return document.getElementById('compare-progress').value"), 40)
        self.assertTrue(driver.execute_script("return document.getElementById('save-csv').hidden"))
        self.assertIsNone(driver.execute_script("return document.getElementById('compare-all').dataset.running"))
        self.assertEqual(set_fields(frame=3), "shown")
        # A new B in the middle of a walk: the walk ends, and says nothing
        # of the old files; the frame shown is compared with the new B.
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').dataset.state === 'running'")
        other = bytearray(data[:frame])
        other[0] ^= 0xff
        driver.find_element(By.ID, "file-b").send_keys(make_file("other_b.uyvy", bytes(other) * 40))
        wait_for("return JSON.parse(document.getElementById('compare').dataset.figures || '{}').differing_pixels > 0")
        time.sleep(0.3)
        self.assertEqual(driver.execute_script("""
            const $ = (id) => document.getElementById(id);
            return [$('compare-progress').dataset.state || null, $('save-csv').hidden,
                    $('compare-all').dataset.running || null, $('psnr-track').dataset.frames || null];"""),
            [None, True, None, None])


    # What every per-frame widget says: of the frame shown, or cleared.
    WIDGETS = """
        const $ = (id) => document.getElementById(id), c = $('image');
        return {state: c.dataset.state, frame: c.dataset.frame || null, message: $('message').textContent,
                readout: $('readout').textContent, compare: $('compare').dataset.figures || null,
                stats: $('stats').dataset.figures || null, scope: $('scope-canvas').dataset.targets || null,
                scopeLit: (() => { const s = $('scope-canvas');
                                   return s.getContext('2d').getImageData(0, 0, s.width, s.height).data.some((v) => v); })(),
                order: $('diagnosis').dataset.order || null, overlay: !$('clip-overlay').hidden,
                outline: !$('selection').hidden};"""

    def assert_cleared(self, reason):
        now = driver.execute_script(self.WIDGETS)
        self.assertEqual(now, {"state": "refused", "frame": None, "message": now["message"], "readout": "",
                               "compare": None, "stats": None, "scope": None, "scopeLit": False, "order": None,
                               "overlay": False, "outline": False})
        self.assertIn(reason, now["message"])

    def assert_of_frame(self, frame, data, width):
        now = driver.execute_script(self.WIDGETS)
        self.assertEqual((now["state"], now["frame"]), ("shown", str(frame)), now["message"])
        self.assertEqual(json.loads(now["compare"])["frame"], frame)
        self.assertIsNotNone(now["stats"])
        self.assertTrue(now["scope"] and now["scopeLit"] and now["order"] and now["overlay"] and now["outline"], now)
        # The readout, under the still pointer, is of this frame's bytes.
        self.assertRegex(now["readout"], r"^x \d+ y \d+ ", now)
        x, y = (int(v) for v in re.match(r"x (\d+) y (\d+) ", now["readout"]).groups())
        pair = data[2 * width * y + 4 * (x // 2):][:4]
        self.assertIn(f"Cb {pair[0]} Y {pair[1 + 2 * (x & 1)]} Cr {pair[2]}", now["readout"])

    def test_every_widget_is_of_the_frame_shown_or_cleared_after_each_action(self):
        width, height = 64, 48
        rng = random.Random(41)
        a = [rng.randbytes(2 * width * height) for _ in range(4)]
        b = [rng.randbytes(2 * width * height) for _ in range(4)]
        load_page()
        open_file(make_file("stale_64x48.uyvy", b"".join(a)))
        driver.find_element(By.ID, "file-b").send_keys(make_file("stale_b.uyvy", b"".join(b)))
        wait_for("return document.getElementById('compare').dataset.figures")
        settled(f"""{CHANGE}('zoom', '4'); {CHANGE}('scope', 'vectorscope');
                                  {CHANGE}('region', '4 4 20 10'); document.getElementById('clip-map').click();""")
        ActionChains(driver).move_to_element_with_offset(driver.find_element(By.ID, "image"), 10, 6).perform()
        self.assert_of_frame(1, a[0], width)
        actions = (
            ("a step", lambda: set_fields(frame=2), 2),
            ("a refusal", lambda: set_fields(width=63), "Number of columns (63) is odd"),
            ("a size again", lambda: set_fields(width=64), 2),
            ("a failure inside a view",
             lambda: (fail_module_calls("plane_image"), settled(f"{CHANGE}('channel', 'y');"), set_fields(frame=3)),
             "cannot make the view"),
            ("the view again", lambda: (fail_module_calls(), settled(f"{CHANGE}('channel', 'rgb');"),
                                        set_fields(frame=3)), 3),
            ("a failure inside the inspector",
             lambda: (fail_module_calls("scope_image"), set_fields(frame=4)), "cannot draw the scope"),
            ("the inspector again", lambda: (fail_module_calls(), set_fields(frame=4)), 4),
            ("a failure in the clip map, on a change of it",
             lambda: (fail_module_calls("clip_overlay"), settled(f"{CHANGE}('gamut', 'exact');")),
             "cannot make the clip map"),
            ("the clip map again", lambda: (fail_module_calls(), set_fields(frame=1)), 1),
        )
        image = driver.find_element(By.ID, "image")
        hover = lambda: ActionChains(driver).move_by_offset(0, -300).move_to_element_with_offset(image, 10, 6).perform()
        for name, act, then in actions:
            with self.subTest(name):
                act()
                if isinstance(then, int):
                    # After a refusal the message above moved the picture
                    # from under the pointer: it is brought back.
                    if "again" in name:
                        hover()
                    self.assert_of_frame(then, a[then - 1], width)
                else:
                    self.assert_cleared(then)
        # A walk, then a new B: the walk's results go with the old B.
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').dataset.state === 'done'")
        walk = "const $ = (id) => document.getElementById(id); return [$('save-csv').hidden, " \
               "$('compare-progress').dataset.state || null, $('psnr-track').dataset.frames || null];"
        self.assertEqual(driver.execute_script(walk), [False, "done", "4"])
        driver.find_element(By.ID, "file-b").send_keys(make_file("stale_c.uyvy", b"".join(a)))
        wait_for("return JSON.parse(document.getElementById('compare').dataset.figures || '{}').differing_pixels === 0")
        self.assertEqual(driver.execute_script(walk), [True, None, None])
        # A walk at a refused size fails and says why; B removed, there is
        # nothing to walk.
        set_fields(width=63)
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').dataset.state === 'failed'")
        self.assertIn("Number of columns (63) is odd", state()["message"])
        set_fields(width=64)
        driver.find_element(By.ID, "remove-b").click()
        wait_for("return document.getElementById('image').dataset.state === 'shown'")
        self.assertEqual(driver.execute_script("const $ = (id) => document.getElementById(id); return "
                                               "[$('compare').dataset.figures || null, $('compare-all').disabled, "
                                               "$('file-b-name').textContent]"), [None, True, ""])
        # A new A: nothing of the old one stays, its size is the one its
        # name gives.
        open_file(make_file("next_32x16.uyvy", a[0][:2 * 32 * 16]))
        self.assertEqual(driver.execute_script("return [document.getElementById('width').value,"
                                               "document.getElementById('height').value]"), ["32", "16"])
        self.assertEqual(state()["state"], "shown")

    def test_the_bundled_bars_are_in_gamut_and_on_the_targets_of_their_standard(self):
        load_page()
        open_file(os.path.join(args.examples, "colorbars_720x480.uyvy"))
        stats = json.loads(driver.execute_script("return document.getElementById('stats').dataset.figures"))
        self.assertGreater(stats["clipped_pixels"], 0)
        self.assertEqual(stats["out_of_gamut"], {"pixels": 0, "r": [0, 0], "g": [0, 0], "b": [0, 0]})
        marked = """const o = document.getElementById('clip-overlay');
                    return o.getContext('2d').getImageData(0, 0, o.width, o.height).data.filter(
                        (v, i) => i % 4 === 3 && v === 255).length;"""
        settled("document.getElementById('clip-map').click()")
        self.assertEqual(driver.execute_script(marked), 0)
        settled(f"{CHANGE}('gamut', 'exact')")
        self.assertEqual(driver.execute_script(marked), stats["clipped_pixels"])
        settled(f"{CHANGE}('scope', 'vectorscope'); {CHANGE}('targets', '709')")
        targets = json.loads(driver.execute_script("return document.getElementById('scope-canvas').dataset.targets"))
        self.assertEqual(targets["standard"], "709")
        red = [t for t in targets["targets"] if t["colour"] == "red" and t["level"] == 75][0]
        self.assertEqual((red["cb"], red["cr"]), (109, 212))

    def test_keys_drops_and_saved_names(self):
        rng = random.Random(43)
        frames = [rng.randbytes(2 * 64 * 48) for _ in range(30)]
        load_page()
        open_file(make_file("names_64x48.uyvy", b"".join(frames)))
        # Space, with a checkbox focused after a click on it, plays, and the
        # checkbox stays as the click left it.
        loop = driver.find_element(By.ID, "loop")
        loop.click()
        loop.send_keys(Keys.SPACE)
        wait_for("return document.getElementById('play').dataset.playing")
        loop.send_keys(Keys.SPACE)
        wait_for("return !document.getElementById('play').dataset.playing")
        self.assertTrue(loop.is_selected())
        # A file dropped beside the picture does not take the browser away.
        self.assertTrue(driver.execute_script("""
            const dropped = new DataTransfer();
            dropped.items.add(new File([new Uint8Array(8)], 'x.uyvy'));
            const drop = new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true});
            document.getElementById('toolbar').dispatchEvent(drop);
            return drop.defaultPrevented;"""))
        set_fields(frame=1)
        driver.find_element(By.ID, "file-b").send_keys(make_file("other.uyvy", b"".join(frames)))
        wait_for("return document.getElementById('compare').dataset.figures")
        for settings, name in (({"view": "diff"}, "names_64x48_frame1_diff.png"),
                               ({"view": "split"}, "names_64x48_frame1_split.png"),
                               ({"view": "a", "channel": "y"}, "names_64x48_frame1_y.png"),
                               ({"channel": "rgb", "field": "bottom"}, "names_64x48_frame1_bottom.png")):
            with self.subTest(name):
                settled("".join(f"{CHANGE}('{k}', '{v}');" for k, v in settings.items()))
                self.assertEqual(save("save-png")[0], name)
        # The region's outline follows the zoom.
        settled(f"{CHANGE}('field', 'both'); {CHANGE}('region', '8 8 16 8'); {CHANGE}('zoom', '2')")
        width2 = driver.execute_script("return document.getElementById('selection').getBoundingClientRect().width")
        settled(f"{CHANGE}('zoom', '8')")
        width8 = driver.execute_script("return document.getElementById('selection').getBoundingClientRect().width")
        self.assertAlmostEqual(width8, 4 * width2, delta=1)

    def test_playback_listens_no_more_as_it_plays_and_a_burst_shows_the_last_at_once(self):
        # Listeners on the jobs' signals, counted as they are added: bound
        # to a signal of their own (gone with it), or left for good.
        rng = random.Random(44)
        load_page()
        open_file(make_file("many_64x48.uyvy", rng.randbytes(2 * 64 * 48 * 50)))
        driver.execute_script("""
            window.listeners = [];
            const add = EventTarget.prototype.addEventListener;
            AbortSignal.prototype.addEventListener = function (type, f, options) {
                window.listeners.push(options && options.signal || null);
                return add.call(this, type, f, options);
            };
            document.getElementById('rate').value = 100;
            document.getElementById('loop').checked = true;""" + RECORD_FRAMES)
        driver.find_element(By.ID, "play").click()
        wait_for("return window.framesShown.length >= 100")
        driver.find_element(By.ID, "play").click()
        left = driver.execute_script("return window.listeners.filter((s) => !s || !s.aborted).length")
        self.assertLessEqual(left, 2, "listeners left behind by playback")
        # Seven steps in one burst on a 1080p capture: the last is shown in
        # about the time of one step, the others never read.
        frames = [rng.randbytes(2 * 1920 * 1080) for _ in range(8)]
        open_file(make_file("burst_1920x1080.uyvy", b"".join(frames)))
        single = []
        for frame in (2, 1, 2, 1):
            set_fields(frame=frame)
            single.append(float(driver.execute_script("return document.getElementById('image').dataset.stepMs")))
        burst = driver.execute_async_script("""
            const done = arguments[0], c = document.getElementById('image'), start = performance.now();
            new MutationObserver((changes, observer) => {
                if (c.dataset.state !== 'shown' || c.dataset.frame !== '8') return;
                observer.disconnect();
                done(performance.now() - start);
            }).observe(c, {attributes: true});
            for (let i = 0; i < 7; ++i)
                document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight', bubbles: true}));""")
        step = statistics.median(single)
        print(f"\n    a step {step:.1f} ms, a burst of seven {burst:.1f} ms", file=sys.stderr)
        self.assertLess(burst, 2 * step + 50, f"one step takes {step:.1f} ms, the burst {burst:.1f} ms")
        self.assert_shows(1920, 1080, frames[7], frame=8)

    def test_a_stall_in_playback_drops_one_frame_not_a_run(self):
        # Frames read well ahead at 25 a second; the page stalls once for
        # half a second. Playback then goes on from the frame it has, after
        # dropping the one that came late, rather than dropping frames to
        # catch the old clock up.
        load_page()
        open_file(make_file("stall_64x48.uyvy", random.Random(46).randbytes(2 * 64 * 48 * 60)))
        driver.execute_script("""
            document.getElementById('rate').value = 25;
            document.getElementById('loop').checked = true;
            // The page's thread busy for half a second as the next frame comes.
            new MutationObserver(() => {
                if (!window.stall) return;
                window.stall = false;
                for (const end = performance.now() + 500; performance.now() < end;);
            }).observe(document.getElementById('image'), {attributes: true, attributeFilter: ['data-frame']});""" +
                              RECORD_FRAMES)
        driver.find_element(By.ID, "play").click()
        wait_for("return window.framesShown.length >= 10")
        driver.execute_script("window.stall = true")
        wait_for("return !window.stall && window.framesShown.length >= 30")
        dropped = driver.execute_script("return Number(document.getElementById('image').dataset.dropped)")
        driver.find_element(By.ID, "play").click()
        print(f"\n    {dropped} dropped after a stall of 500 ms", file=sys.stderr)
        self.assertLessEqual(dropped, 1, "a run of frames dropped after one stall")

    def test_every_format_opens_as_its_name_says_and_shows_uyvyprobes_pixels(self):
        width, height = 64, 48
        load_page()
        for format, depth in FORMATS.items():
            with self.subTest(format):
                path = make_file(f"family_{width}x{height}.{format}",
                                 pack(format, width, height, planar_frames(width, height, depth, 2, len(format))))
                self.assertEqual(open_file(path), "shown", state()["message"])
                self.assertEqual(driver.execute_script("const c = document.getElementById('image'); return "
                                                       "[document.getElementById('format').value, c.dataset.format, "
                                                       "c.dataset.depth]"), [format, format, str(depth)])
                self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(probe_convert(path, width, height, "--format", format)))
                set_fields(frame=2)
                self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(probe_convert(path, width, height, "--format", format,
                                                                            "--frames", "2")))
                # The readout: the pixel's codes at the capture's depth.
                rgb = rgb_of_ppm(probe_convert(path, width, height, "--format", format, "--frames", "2"))
                driver.execute_script("""
                    const c = document.getElementById('image'), r = c.getBoundingClientRect();
                    c.dispatchEvent(new MouseEvent('mousemove', {clientX: r.left + 5.5 * r.width / c.width,
                                                                 clientY: r.top + 3.5 * r.height / c.height}));""")
                readout = wait_for("const t = document.getElementById('readout').textContent; return t && t")
                self.assertRegex(readout, rf"^x 5 y 3   Cb \d+ Y \d+ Cr \d+   R {rgb[3 * (3 * width + 5)]} ")
                codes = [int(v) for v in re.match(r"x 5 y 3   Cb (\d+) Y (\d+) Cr (\d+)", readout).groups()]
                self.assertTrue(max(codes) < (1 << depth))
                # Saved: uyvyprobe convert's bytes, at 8 and 16 bits.
                self.assertTrue(save("save-ppm")[1] == probe_convert(path, width, height, "--format", format,
                                                                      "--frames", "2"))
                name, deep = save("save-ppm16")
                self.assertEqual(name, f"family_{width}x{height}_frame2_16bit.ppm")
                self.assertTrue(deep == probe_convert(path, width, height, "--format", format, "--frames", "2",
                                                      "--depth", "16"))

    def test_every_other_sampling_opens_reads_out_and_saves_its_planes_at_their_own_sizes(self):
        # 4:2:0 at 64 x 48; 4:4:4 and grey at odd sizes. The readout gives the
        # pixel's Y and the Cb and Cr that cover it; a plane saves at its
        # own size, its codes at the capture's depth.
        load_page()
        for format, (depth, shift_x, shift_y) in OTHER_SAMPLINGS.items():
            width, height = (64, 48) if shift_y else (63, 47)
            grey = shift_x is None
            cw, ch = (0, 0) if grey else ((width + shift_x) >> shift_x, (height + shift_y) >> shift_y)
            per_frame = width * height + 2 * cw * ch
            samples = numpy.random.default_rng(len(format)).integers(0, 1 << depth, size=2 * per_frame)
            planar = samples.astype(numpy.uint8 if depth == 8 else "<u2")
            second = planar[per_frame:]
            planes = {"y": second[:width * height].reshape(height, width)}
            if not grey:
                planes["cb"] = second[width * height:width * height + cw * ch].reshape(ch, cw)
                planes["cr"] = second[width * height + cw * ch:].reshape(ch, cw)
            with self.subTest(format):
                path = make_file(f"sampling_{width}x{height}.{format}", pack(format, width, height, planar.tobytes()))
                self.assertEqual(open_file(path), "shown", state()["message"])
                self.assertEqual(driver.execute_script("return document.getElementById('format').value"), format)
                self.assertEqual(set_fields(frame=2), "shown")
                rgb = rgb_of_ppm(probe_convert(path, width, height, "--format", format, "--frames", "2"))
                self.assertTrue(canvas_rgb()[3] == rgb)
                driver.execute_script("""
                    const c = document.getElementById('image'), r = c.getBoundingClientRect();
                    c.dispatchEvent(new MouseEvent('mousemove', {clientX: r.left + 5.5 * r.width / c.width,
                                                                 clientY: r.top + 3.5 * r.height / c.height}));""")
                readout = wait_for("const t = document.getElementById('readout').textContent; return t && t")
                y = planes["y"][3, 5]
                codes = f"Y {y}" if grey else (f"Cb {planes['cb'][3 >> shift_y, 5 >> shift_x]} Y {y} "
                                               f"Cr {planes['cr'][3 >> shift_y, 5 >> shift_x]}")
                at = 3 * (3 * width + 5)
                self.assertEqual(readout, f"x 5 y 3   {codes}   R {rgb[at]} G {rgb[at + 1]} B {rgb[at + 2]}")
                for channel, plane in planes.items():
                    settled(f"{CHANGE}('channel', '{channel}')")
                    name, pgm = save("save-ppm")
                    self.assertEqual(name, f"sampling_{width}x{height}_frame2_{channel}.pgm")
                    body = plane.tobytes() if depth == 8 else plane.astype(">u2").tobytes()
                    head = f"P5\n{plane.shape[1]} {plane.shape[0]}\n{(1 << depth) - 1}\n".encode()
                    self.assertEqual(pgm[:len(head)], head)
                    self.assertTrue(pgm == head + body, channel)
                settled(f"{CHANGE}('channel', 'rgb')")

    def test_a_padded_stride_headers_bt709_and_a_stream_are_read_as_uyvyprobe_reads_them(self):
        width, height = 1280, 4
        load_page()
        for format in ("v210", "i422p10", "nv16", "uyvy"):
            with self.subTest(format):
                depth = FORMATS[format]
                planar = planar_frames(width, height, depth, 3, 7)
                natural = len(pack(format, width, 1, planar[:2 * width * (1 if depth == 8 else 2)]))
                stride, frame_header, file_header = natural + 64, 16, 100
                path = make_file(f"padded_{width}x{height}.{format}",
                                 pack(format, width, height, planar, stride, frame_header, file_header))
                open_file(path)
                self.assertEqual(set_fields(stride=stride, **{"frame-header": frame_header,
                                                              "file-header": file_header}), "shown",
                                 state()["message"])
                self.assertEqual(state()["message"], "")
                options = ["--format", format, "--stride", str(stride), "--frame-header", str(frame_header),
                           "--file-header", str(file_header)]
                self.assertEqual(set_fields(frame=3), "shown")
                self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(probe_convert(path, width, height, *options,
                                                                            "--frames", "3")))
                self.assertEqual(set_fields(matrix=709), "shown")
                self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(probe_convert(path, width, height, *options,
                                                                            "--frames", "3", "--matrix", "709")))
                set_fields(matrix=601, stride="", **{"frame-header": "", "file-header": ""})
        # A YUV4MPEG2 stream opens at the size and format its header gives.
        stream = os.path.join(scratch, "bars.y4m")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "smptebars=size=320x240:rate=25", "-frames:v", "2", "-pix_fmt", "yuv422p10le", "-strict", "-1",
                        stream], check=True)
        self.assertEqual(open_file(stream), "shown", state()["message"])
        self.assertEqual(driver.execute_script("return ['format', 'width', 'height'].map((id) => "
                                               "document.getElementById(id).value)"), ["i422p10", "320", "240"])
        self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(probe_convert(stream, 320, 240)))
        set_fields(frame=2)
        self.assertTrue(canvas_rgb()[3] == rgb_of_ppm(probe_convert(stream, 320, 240, "--frames", "2")))

    def test_a_size_typed_after_the_file_is_chosen_wins_over_a_later_suggestion(self):
        # 32 MiB of noise, named by nothing: the suggestion takes longer than
        # the 10 ms after which a person types 256 x 16384 (4 frames).
        path = make_file("typed.raw", random.Random(41).randbytes(32 << 20))
        load_page()
        driver.execute_script("""
            window.typedWhile = null;
            document.getElementById('file').addEventListener('change', () => setTimeout(() => {
                window.typedWhile = document.getElementById('suggestions').dataset.state;
                for (const [id, value] of [['width', '256'], ['height', '16384']]) {
                    const input = document.getElementById(id);
                    input.value = value;
                    input.dispatchEvent(new Event('input'));
                    input.dispatchEvent(new Event('change'));
                }
            }, 10), {once: true});""")
        driver.find_element(By.ID, "file").send_keys(os.path.abspath(path))
        wait_for("return document.getElementById('suggestions').dataset.state === 'done'", timeout=120)
        self.assertEqual(driver.execute_script("return window.typedWhile"), "reading")  # typed before it came
        wait_for("return document.getElementById('image').dataset.state === 'shown'", timeout=120)
        time.sleep(0.5)  # any late draw of the suggestion's size would have begun
        wait_for("return document.getElementById('image').dataset.state === 'shown'", timeout=120)
        self.assertEqual(driver.execute_script("return ['width', 'height'].map((id) => "
                                               "document.getElementById(id).value)"), ["256", "16384"])
        self.assertEqual(driver.execute_script(
            "const c = document.getElementById('image'); return [c.width, c.height]"), [256, 16384])

    def test_a_refused_layout_says_the_librarys_reason_and_leaves_nothing_stale(self):
        width, height = 1280, 16
        load_page()
        path = make_file(f"refuse_{width}x{height}.v210", pack("v210", width, height, planar_frames(width, height, 10, 2, 3)))
        open_file(path)
        self.assertEqual(state()["state"], "shown")
        settled(f"{CHANGE}('zoom', '4'); {CHANGE}('scope', 'vectorscope'); {CHANGE}('region', '4 4 20 4');"
                "document.getElementById('clip-map').click();")
        for fields, said in (({"stride": 3000}, "uyvy2ppm: a stride of 3000 bytes is less than the 3424 bytes of a "
                                                 "v210 row 1280 pixels wide"),
                             ({"stride": "", "file-header": 10 ** 9},
                              "uyvy2ppm: the headers (1000000000 bytes, and 0 before each frame) lie past the end of "
                              f"refuse_{width}x{height}.v210"),
                             ({"file-header": "", "stride": "12x"}, 'stride: type a whole number of bytes')):
            with self.subTest(said):
                self.assertEqual(set_fields(**fields), "refused")
                self.assert_cleared(said)
                self.assertEqual(save("save-ppm")[1], None)
        self.assertEqual(set_fields(stride=""), "shown")

    def test_a_10_bit_walk_against_another_format_is_uyvyprobes(self):
        width, height = 96, 32
        planar = planar_frames(width, height, 10, 4, 11)
        other = bytearray(planar)
        frame_bytes = 2 * 2 * width * height
        for n, at in ((1, 500), (2, 3000), (3, 100)):  # a sample of Y in frames 2 to 4, then a Cb
            other[n * frame_bytes + 2 * at] ^= 0x07
        other[3 * frame_bytes + 2 * width * height + 10] ^= 0x20
        a = make_file(f"walk10_{width}x{height}.v210", pack("v210", width, height, planar))
        b = make_file("walk10_b.p210", pack("p210", width, height, bytes(other)))
        load_page()
        open_file(a)
        driver.find_element(By.ID, "file-b").send_keys(b)
        wait_for("return document.getElementById('compare').dataset.figures")
        self.assertEqual(driver.execute_script("return document.getElementById('format-b').value"), "p210")
        probed = subprocess.run([probe_program(), "compare", "--json", "--ssim", "--format", "v210", "--format-b",
                                 "p210", str(width), str(height), a, b], capture_output=True, text=True)
        lines = probed.stdout.splitlines()
        for n in range(1, 5):
            self.assertEqual(set_fields(frame=n), "shown")
            self.assertEqual(driver.execute_script("return document.getElementById('compare').dataset.figures"),
                             lines[n - 1])
        driver.execute_script("""
            const make = URL.createObjectURL;
            window.blobsMade = new Map();
            URL.createObjectURL = (blob) => { const url = make(blob); window.blobsMade.set(url, blob); return url; };""")
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').dataset.state === 'done'")
        summary = json.loads(driver.execute_script("return document.getElementById('walk-summary').dataset.figures"))
        self.assertEqual(summary, json.loads(lines[-1])["summary"])
        csv = driver.execute_async_script("""
            const link = document.getElementById('save-csv');
            window.blobsMade.get(link.href).text().then(arguments[0]);""")
        self.assertEqual(csv, subprocess.run([probe_program(), "compare", "--csv", "--ssim", "--format", "v210",
                                              "--format-b", "p210", str(width), str(height), a, b],
                                             capture_output=True, text=True).stdout)
        # The inspector at 10 bits: uyvyprobe's statistics, 1024 codes of Y.
        settled(f"{CHANGE}('scope', 'histogram')")
        stats = driver.execute_script("return document.getElementById('stats').dataset.figures")
        probed_stats = subprocess.run([probe_program(), "stats", "--json", "--format", "v210", "--frames", "4",
                                       str(width), str(height), a], capture_output=True, text=True).stdout
        self.assertEqual('{"frame": 4, ' + stats[1:], probed_stats.splitlines()[0])
        counts = json.loads(driver.execute_script("return document.getElementById('scope-canvas').dataset.figures"))
        self.assertEqual([len(counts[c]) for c in ("y", "cb", "cr", "r", "g", "b")], [1024] * 3 + [256] * 3)
        self.assertEqual(sum(counts["y"]), width * height)

    def test_a_y4m_a_against_a_raw_b_reads_b_by_the_librarys_rule(self):
        # A 4:2:0 stream, and B its frames raw with one sample changed, named
        # by nothing: B takes A's format and the header's size, as uyvyprobe
        # takes them with no W and H.
        stream = os.path.join(scratch, "rule_a.y4m")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=64x48:rate=25", "-frames:v", "3", "-pix_fmt", "yuv420p", stream], check=True)
        raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", stream, "-f", "rawvideo", "-"],
                             capture_output=True, check=True).stdout
        changed = bytearray(raw)
        changed[64 * 48 * 3 // 2 + 100] ^= 0x10  # a Y sample of frame 2
        b = make_file("rule_b.raw", bytes(changed))
        load_page()
        self.assertEqual(open_file(stream), "shown", state()["message"])
        driver.find_element(By.ID, "file-b").send_keys(b)
        wait_for("return document.getElementById('compare').dataset.figures")
        lines = subprocess.run([probe_program(), "compare", "--json", "--ssim", stream, b], capture_output=True,
                               text=True).stdout.splitlines()
        for n in (1, 2):
            self.assertEqual(set_fields(frame=n), "shown")
            self.assertEqual(driver.execute_script("return document.getElementById('compare').dataset.figures"),
                             lines[n - 1])
        self.assertIn('"format": "i420"', lines[1])
        self.assertNotIn("format_b", lines[1])  # B read as A is
        # A B stream of another size is refused with the library's words.
        other = os.path.join(scratch, "rule_other.y4m")
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=32x48:rate=25", "-frames:v", "1", "-pix_fmt", "yuv420p", other], check=True)
        driver.find_element(By.ID, "file-b").send_keys(other)
        wait_for("return document.getElementById('image').dataset.state === 'refused'")
        self.assertIn("B: rule_a.y4m is 64 x 48, rule_other.y4m 32 x 48: frames of one size compare",
                      state()["message"])

    def test_a_4k_walk_with_ssim_is_cancelled_in_the_worker_at_once(self):
        # Both captures 4K: each frame's comparison, SSIM included, is the
        # longest the worker works without looking at its messages.
        frame = 2 * 3840 * 2160
        data = random.Random(22).randbytes(1 << 20) * (frame * 12 >> 20)
        load_page()
        open_file(make_file("cancel_3840x2160.uyvy", data))
        driver.find_element(By.ID, "file-b").send_keys(make_file("cancel_b.uyvy", data))
        wait_for("return document.getElementById('compare').dataset.figures")
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').value >= 1", timeout=120)
        took = driver.execute_async_script("""
            const done = arguments[0], start = performance.now();
            document.getElementById('compare-all').click();
            const wait = () => document.body.dataset.workerJobs === '0'
                ? done([performance.now() - start, document.getElementById('compare-progress').dataset.state])
                : setTimeout(wait, 1);
            wait();""")
        print(f"\n    a 4K walk with SSIM cancelled in {took[0]:.0f} ms", file=sys.stderr)
        self.assertEqual(took[1], "cancelled")
        # The worker ended it, well before its frames were done.
        self.assertLess(took[0], 1000)
        self.assertLess(driver.execute_script("return document.getElementById('compare-progress').value"), 12)

    def test_playback_and_a_walk_leave_the_pages_thread_free(self):
        # No task of the page's thread longer than 50 ms (a long task) while
        # 1080p plays as fast as it is read, nor while a walk runs.
        frame = 2 * 1920 * 1080
        data = random.Random(23).randbytes(1 << 20) * (frame * 24 >> 20)
        load_page()
        open_file(make_file("free_1920x1080.uyvy", data))
        driver.execute_script("""
            window.longTasks = [];
            new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
                .observe({type: 'longtask'});
            document.getElementById('rate').value = 0;""" + RECORD_FRAMES)
        driver.find_element(By.ID, "play").click()
        wait_for("return window.framesShown.length >= 20", timeout=120)
        driver.find_element(By.ID, "play").click()
        driver.find_element(By.ID, "file-b").send_keys(make_file("free_b.uyvy", data))
        wait_for("return document.getElementById('compare').dataset.figures")
        driver.find_element(By.ID, "compare-all").click()
        wait_for("return document.getElementById('compare-progress').dataset.state === 'done'", timeout=120)
        long_tasks = driver.execute_script("return window.longTasks")
        print(f"\n    long tasks: {long_tasks}", file=sys.stderr)
        self.assertEqual(long_tasks, [])

    def test_a_rate_the_reads_cannot_hold_keeps_showing_frames(self):
        # A 4K capture at 25 frames a second, more than this machine reads.
        width, height = 3840, 2160
        pattern = random.Random(45).randbytes(1 << 16) * (2 * width * height >> 16)
        path = os.path.join(scratch, "uhd_3840x2160.uyvy")
        with open(path, "wb") as out:
            for i in range(12):
                out.write(pattern[i:] + pattern[:i])
        load_page()
        open_file(path)
        driver.execute_script("document.getElementById('rate').value = 25;"
                              "document.getElementById('loop').checked = true;" + RECORD_FRAMES)
        driver.find_element(By.ID, "play").click()
        # Playback that falls behind keeps showing frames: a loop through the
        # file's 12 comes, however slowly this machine reads (a stall would
        # not end).
        started = time.monotonic()
        while time.monotonic() - started < 60 and driver.execute_script("return window.framesShown.length") < 12:
            time.sleep(0.25)
        shown_count, dropped = driver.execute_script("return [window.framesShown.length, "
                                                     "Number(document.getElementById('image').dataset.dropped)]")
        seconds = time.monotonic() - started
        driver.find_element(By.ID, "play").click()
        os.remove(path)
        print(f"\n    4K at 25 fps: {shown_count} frames shown in {seconds:.1f} s, {dropped} dropped", file=sys.stderr)
        self.assertGreaterEqual(shown_count, 12, "playback stopped showing frames")
        # A frame is dropped only to catch up with one already read, and the
        # clock starts again from the next: never a run of drops.
        self.assertLessEqual(dropped, shown_count, "more frames dropped than shown")


def screenshot(path):
    load_page()
    open_file(os.path.join(args.examples, "wizard_480x640.uyvy"))
    # The pointer on the wizard's hat, for the readout under the picture.
    canvas = driver.find_element(By.ID, "image")
    webdriver.ActionChains(driver).move_to_element_with_offset(canvas, -60, -150).perform()
    driver.save_screenshot(path)
    print(f"screenshot: {path}")


def screenshot_compare(path):
    """The wizard against a copy whose picture on the easel was brightened
    by one level of luma: the difference view at gain 64, and the figures."""
    with open(os.path.join(args.examples, "wizard_480x640.uyvy"), "rb") as sample:
        wizard = bytearray(sample.read())
    for y in range(350, 420):
        for x in range(230, 300):
            at = 2 * (480 * y + x) + 1
            wizard[at] = min(wizard[at] + 1, 255)
    load_page()
    open_file(os.path.join(args.examples, "wizard_480x640.uyvy"))
    driver.find_element(By.ID, "file-b").send_keys(make_file("wizard_retouched.uyvy", bytes(wizard)))
    wait_for("return document.getElementById('compare').dataset.figures")
    settled(f"{CHANGE}('gain', '64'); {CHANGE}('view', 'diff');")
    driver.save_screenshot(path)
    print(f"screenshot: {path}")


def screenshot_inspect(path):
    """The page with the bundled colour bars and the vectorscope, for the README."""
    driver.set_window_size(1400, 1000)
    load_page()
    open_file(os.path.join(args.examples, "colorbars_720x480.uyvy"))
    settled(f"{CHANGE}('scope', 'vectorscope')")
    driver.save_screenshot(path)
    print(f"screenshot: {path}")


def bench(frames):
    """Steps through a 3840 x 2160 capture: the conversion inside the page,
    the whole step from the change event to the pixels on the canvas, and
    the memory of the page before and after."""
    driver.set_script_timeout(300)  # playback and walks through whole captures
    width, height = 3840, 2160
    frame_bytes = 2 * width * height
    rng = random.Random(5)
    frame = (bytes(rng.getrandbits(8) for _ in range(1 << 16)) * ((frame_bytes >> 16) + 1))[:frame_bytes]
    path = os.path.join(scratch, "bench_3840x2160.uyvy")
    with open(path, "wb") as out:
        for i in range(frames + 1):
            out.write(frame[i:] + frame[:i])
    load_page()
    open_file(path)
    # What the page holds once garbage is collected, before the steps and
    # after them (collections between steps would slow the steps).
    held = """const done = arguments[0];
        setTimeout(() => { gc(); setTimeout(() => { gc();
            done([performance.memory.usedJSHeapSize, Number(document.body.dataset.moduleMemory)]); }, 200); }, 200);"""
    before = driver.execute_async_script(held)
    # The steps, driven from inside the page, each after the one before has
    # drawn: the frame number set and its change event sent, as a person's
    # typing would.
    steps = driver.execute_async_script("""
        const [first, last, done] = arguments;
        const canvas = document.getElementById('image'), frame = document.getElementById('frame');
        const figures = [];
        const step = (n) => {
            if (n > last) return done(figures);
            new MutationObserver((changes, observer) => {
                if (canvas.dataset.frame !== String(n) || canvas.dataset.state !== 'shown') return;
                observer.disconnect();
                figures.push([canvas.dataset.copyMs, canvas.dataset.convertMs, canvas.dataset.stepMs,
                              canvas.dataset.readMs, canvas.dataset.putMs, canvas.dataset.renderMs].map(Number));
                setTimeout(() => step(n + 1), 0);
            }).observe(canvas, {attributes: true});
            frame.value = n;
            frame.dispatchEvent(new Event('change'));
        };
        step(first);""", 2, frames + 1)
    figures = {name: [s[i] for s in steps]
               for i, name in enumerate(("copy", "convert", "step", "read", "put", "render"))}
    inspector = inspector_times()
    # The conversion alone, of the frame shown, many times over in the
    # worker: the steps' own figures are few, and share the machine with
    # the reads.
    conversion = driver.execute_async_script("window.measureInWorker({kind: 'module'}).then(arguments[0])")
    after = driver.execute_async_script(held)
    os.remove(path)
    # The inspector again, on a picture: the bundled sample scaled to the
    # frame with camera-like noise.
    path = os.path.join(scratch, "picture_3840x2160.uyvy")
    with open(path, "wb") as out:
        out.write(picture(os.path.join(args.examples, "wizard_480x640.uyvy"), 480, 640, width, height))
    open_file(path)
    inspector_on_picture = inspector_times()
    os.remove(path)
    playback = {f"{w}x{h}": playback_figures(w, h, n, frame) for w, h, n in ((1920, 1080, 40), (3840, 2160, 20))}
    playback["3840x2160 v210"] = playback_figures(3840, 2160, 20, frame, "v210")
    result = {
        "browser": "Chromium " + driver.capabilities.get("browserVersion", "?"),
        "kernel": driver.execute_script("return document.body.dataset.kernel"),
        "frames": frames,
        **{f"{name}_ms_median": statistics.median(values) for name, values in figures.items()},
        **{f"{name}_ms": values for name, values in figures.items()},
        "conversion_alone_ms_median": conversion["convert_ms"],
        "inspector_ms_median": inspector,
        "inspector_on_picture_ms_median": inspector_on_picture,
        "js_heap_bytes_before": before[0],
        "js_heap_bytes_after": after[0],
        "module_memory_bytes_before": before[1],
        "module_memory_bytes_after": after[1],
        "playback": playback,
    }
    print(json.dumps(result))


def inspector_times():
    """The statistics of the whole frame shown with each scope, worked out
    in the worker 20 times each (the region typed anew): the median of
    data-ms on stats, for each scope."""
    out = {}
    for scope in ("none", "waveform", "parade", "vectorscope", "histogram"):
        times = []
        for i in range(20):
            settled(f"{CHANGE}('scope', '{scope}'); {CHANGE}('region', '{'' if i % 2 else '0 0 0 0'}')")
            times.append(float(driver.execute_script("return document.getElementById('stats').dataset.ms")))
        out[scope] = statistics.median(times)
    settled(f"{CHANGE}('scope', 'none'); {CHANGE}('region', '')")
    return out


def picture(path, width, height, to_width, to_height):
    """A capture's frame scaled to to_width x to_height: each place of the
    pair (Cb, Y0, Cr, Y1) as a plane, scaled bilinearly, with noise of 1.5
    levels as a camera's; the bytes of the frame."""
    planes = numpy.fromfile(path, numpy.uint8).reshape(height, width // 2, 4).astype(float)
    ys = numpy.linspace(0, height - 1, to_height)
    xs = numpy.linspace(0, width // 2 - 1, to_width // 2)
    y0, x0 = ys.astype(int), xs.astype(int)
    y1, x1 = numpy.minimum(y0 + 1, height - 1), numpy.minimum(x0 + 1, width // 2 - 1)
    fy, fx = (ys - y0)[:, None, None], (xs - x0)[None, :, None]
    scaled = (planes[y0][:, x0] * (1 - fy) * (1 - fx) + planes[y0][:, x1] * (1 - fy) * fx +
              planes[y1][:, x0] * fy * (1 - fx) + planes[y1][:, x1] * fy * fx)
    scaled += numpy.random.default_rng(1).normal(0, 1.5, scaled.shape)
    return numpy.clip(numpy.rint(scaled), 0, 255).astype(numpy.uint8).tobytes()


def playback_figures(width, height, frames, pattern, format="uyvy"):
    """Frames a second of rate-0 playback through a capture in the page
    cache, the inspector's statistics on, with no scope and with each scope,
    beside the read floors: the same file read frame by frame, nothing else
    done, with File.slice().arrayBuffer() and with one File.stream(), in
    the page and in its worker, and in the worker into a buffer of its own
    (the fastest is the floor). A capture of
    another format than UYVY is the same frames' samples packed in it."""
    uyvy_bytes = 2 * width * height
    path = os.path.join(scratch, f"play_{width}x{height}.{format}")
    with open(path, "wb") as out:
        for i in range(frames):
            frame = (pattern[i:] + pattern[:i])[:uyvy_bytes]
            if format != "uyvy":  # its samples, planar, then packed
                pairs = numpy.frombuffer(frame, numpy.uint8).reshape(-1, 4).astype(numpy.uint16) << 2
                planar = numpy.concatenate((pairs[:, [1, 3]].ravel(), pairs[:, 0], pairs[:, 2])).astype("<u2")
                frame = pack(format, width, height, planar.tobytes())
            out.write(frame)
    frame_bytes = os.path.getsize(path) // frames
    load_page()
    open_file(path)
    floor = driver.execute_async_script("""
        const [frameBytes, frames, done] = arguments;
        const file = document.getElementById('file').files[0];
        (async () => {
            const start = performance.now();
            for (let n = 0; n < frames; ++n) await file.slice(n * frameBytes, (n + 1) * frameBytes).arrayBuffer();
            done(frames * 1000 / (performance.now() - start));
        })();""", frame_bytes, frames)
    floor_stream = driver.execute_async_script("""
        const [frameBytes, frames, done] = arguments;
        const file = document.getElementById('file').files[0];
        (async () => {
            const start = performance.now(), reader = file.stream().getReader();
            for (let got = 0; ; ) {
                const { done: end, value } = await reader.read();
                if (end) break;
                got += value.length;
            }
            done(frames * 1000 / (performance.now() - start));
        })();""", frame_bytes, frames)
    in_worker = driver.execute_async_script(
        "window.measureInWorker({kind: 'reads', frames: arguments[0], frameBytes: arguments[1]}).then(arguments[2])",
        frames, frame_bytes)
    # The heap once garbage is collected, reads in flight landed included.
    heap = """const done = arguments[0];
        setTimeout(() => { gc(); setTimeout(() => { gc(); done(performance.memory.usedJSHeapSize); }, 300); }, 300);"""
    driver.execute_script("document.getElementById('rate').value = 0;")
    play_through = """
        const done = arguments[0];
        const play = document.getElementById('play');
        document.getElementById('frame').value = 1;
        const start = performance.now();
        new MutationObserver((changes, observer) => {
            if (play.dataset.playing) return;
            observer.disconnect();
            done([performance.now() - start, document.getElementById('image').dataset.frame]);
        }).observe(play, {attributes: true});
        play.click();"""
    before = driver.execute_async_script(heap)
    set_fields(frame=1)
    played = driver.execute_async_script(play_through)
    after = driver.execute_async_script(heap)
    assert played[1] == str(frames), f"playback ended at frame {played[1]} of {frames}"
    with_scope = {}
    for scope in ("waveform", "parade", "vectorscope", "histogram"):
        settled(f"{CHANGE}('scope', '{scope}')")
        set_fields(frame=1)
        took, last = driver.execute_async_script(play_through)
        assert last == str(frames), f"playback with the {scope} ended at frame {last} of {frames}"
        with_scope[scope] = (frames - 1) * 1000 / took
    settled(f"{CHANGE}('scope', 'none')")
    # 300 frames more, looping, and the memory after them.
    driver.execute_async_script("""
        const done = arguments[0];
        const canvas = document.getElementById('image'), play = document.getElementById('play');
        document.getElementById('loop').checked = true;
        let count = 0;
        new MutationObserver((changes, observer) => {
            if (++count < 300) return;
            observer.disconnect();
            play.click();
            setTimeout(done, 100);
        }).observe(canvas, {attributes: true, attributeFilter: ['data-frame']});
        play.click();""")
    after_loop = [driver.execute_async_script(heap),
                  driver.execute_script("return Number(document.body.dataset.moduleMemory)")]
    figures = {"frames": frames, "format": format, "read_floor_fps": floor, "read_floor_stream_fps": floor_stream,
               "worker_read_floor_fps": in_worker["slices_fps"], "worker_read_floor_stream_fps": in_worker["stream_fps"],
               "worker_read_floor_own_buffer_fps": in_worker["own_buffer_fps"],
               "playback_fps": (frames - 1) * 1000 / played[0], "playback_with_scope_fps": with_scope,
               "js_heap_bytes_before": before, "js_heap_bytes_after": after,
               "js_heap_bytes_after_300_more": after_loop[0], "module_memory_bytes_after_300_more": after_loop[1]}
    if format != "uyvy":
        os.remove(path)
        return figures
    # A capture that differs from it in every row as B: every frame
    # compared, nothing drawn.
    path_b = os.path.join(scratch, f"play_b_{width}x{height}.uyvy")
    with open(path_b, "wb") as out:
        for i in range(frames):
            out.write((pattern[i + 1:] + pattern[:i + 1])[:frame_bytes])
    driver.find_element(By.ID, "file-b").send_keys(path_b)
    wait_for("return document.getElementById('compare').dataset.figures")
    # The read floor of the two: each frame of A and B read together.
    floor_both = driver.execute_async_script("""
        const [frameBytes, frames, done] = arguments;
        const files = ['file', 'file-b'].map((id) => document.getElementById(id).files[0]);
        (async () => {
            const start = performance.now();
            for (let n = 0; n < frames; ++n)
                await Promise.all(files.map((f) => f.slice(n * frameBytes, (n + 1) * frameBytes).arrayBuffer()));
            done(frames * 1000 / (performance.now() - start));
        })();""", frame_bytes, frames)
    # The comparison of the pair on screen, with its SSIM and without, many
    # times over in the worker.
    measured = driver.execute_async_script("window.measureInWorker({kind: 'module'}).then(arguments[0])")
    compare_ms = {"with_ssim": measured["compare_with_ssim_ms"], "without_ssim": measured["compare_without_ssim_ms"]}
    walk = """
        const done = arguments[0];
        const progress = document.getElementById('compare-progress');
        const start = performance.now();
        new MutationObserver((changes, observer) => {
            if (!['done', 'failed'].includes(progress.dataset.state)) return;
            observer.disconnect();
            done([performance.now() - start, progress.dataset.state]);
        }).observe(progress, {attributes: true});
        document.getElementById('compare-all').click();"""
    walked, walk_state = driver.execute_async_script(walk)
    assert walk_state == "done", f"the walk {walk_state}"
    os.remove(path)
    os.remove(path_b)
    return {**figures, "read_floor_both_fps": floor_both, "compare_all_fps": frames * 1000 / walked,
            "compare_ms_median": compare_ms}


def main():
    global args, driver, scratch
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("examples")
    parser.add_argument("--screenshot")
    parser.add_argument("--screenshot-compare")
    parser.add_argument("--screenshot-inspect")
    parser.add_argument("--bench", type=int, nargs="?", const=20)
    parser.add_argument("--module", choices=("simd128", "plain"), help="run the tests with this module alone")
    args, rest = parser.parse_known_args()
    args.program = os.path.abspath(args.program)
    scratch = tempfile.mkdtemp(prefix="uyvy2ppm-web-")
    driver = start_browser()
    try:
        if args.screenshot:
            screenshot(args.screenshot)
            return 0
        if args.screenshot_compare:
            screenshot_compare(args.screenshot_compare)
            return 0
        if args.screenshot_inspect:
            screenshot_inspect(args.screenshot_inspect)
            return 0
        if args.bench:
            bench(args.bench)
            return 0
        # Every test twice: with the module the browser picks, and with the
        # plain one, as a browser without SIMD128 runs it.
        passed = True
        for query, kernel in (("", "wasm_simd128"), ("?module=plain", "c")):
            if args.module and (args.module == "plain") != (kernel == "c"):
                continue
            module.update(query=query, kernel=kernel)
            print(f"\n== the page with the {kernel} kernel", file=sys.stderr, flush=True)
            result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
            passed = passed and result.wasSuccessful()
        return 0 if passed else 1
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
