#!/usr/bin/python3
"""The browser page in a real browser: Debian's Chromium, headless, driven by
Selenium through Debian's chromedriver, the page loaded from file://.

Everything is checked through the page's automation contract (the ids
file, width, height, frame, image, message, suggestions, save-ppm,
save-png), against what this machine's uyvy2ppm writes for the same bytes.

    web_test.py <page.html> <uyvy2ppm> <examples dir> [--screenshot PNG]
    web_test.py <page.html> <uyvy2ppm> <examples dir> --bench [frames]
"""
import argparse
import base64
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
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


def load_page():
    driver.get("file://" + os.path.abspath(args.page))
    wait_for("return document.body.dataset.ready === 'yes'")


def open_file(path):
    """Sets a file on the input; returns once the page has shown or refused it."""
    driver.execute_script("document.getElementById('image').dataset.state = 'loading'")
    driver.find_element(By.ID, "file").send_keys(os.path.abspath(path))
    return wait_for("const s = document.getElementById('image').dataset.state; return s !== 'loading' && s")


def set_fields(**fields):
    """Sets width, height and frame as a person would, each with its change
    event, and waits for the page to answer the last one."""
    driver.execute_script("document.getElementById('image').dataset.state = 'loading'")
    driver.execute_script("""
        for (const [id, value] of Object.entries(arguments[0])) {
            const input = document.getElementById(id);
            input.value = value;
            input.dispatchEvent(new Event('change'));
        }""", fields)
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


class page(unittest.TestCase):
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
        data = bytes(rng.randrange(256) for _ in range(2 * 2 * 40 * 30 + 1000))
        load_page()
        open_file(make_file("short_40x30.uyvy", data))
        set_fields(frame=3)
        last = data[2 * 2 * 40 * 30:]
        self.assert_shows(40, 30, last, frame=3)
        _, said = converter(40, 30, last)
        self.assertEqual(said, "uyvy2ppm: short input: standard input ended after 1000 of 2400 bytes (40 x 30 x 2)")
        self.assertEqual(state()["message"], said.replace("standard input", "short_40x30.uyvy"))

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
        saved = {}
        for link in ("save-ppm", "save-png"):
            # The link's own handler fills its href; the download itself is
            # stopped once it has.
            # The page may fetch nothing (its policy allows no connection),
            # so the blobs that it makes into URLs are kept to be read here.
            saved[link] = driver.execute_async_script("""
                const [id, done] = arguments;
                const link = document.getElementById(id);
                const blobs = new Map(), make = URL.createObjectURL;
                URL.createObjectURL = (blob) => { const url = make(blob); blobs.set(url, blob); return url; };
                window.addEventListener('click', (e) => e.preventDefault(), {once: true});
                link.click();
                URL.createObjectURL = make;
                if (link.href.startsWith('data:')) return done([link.download, link.href.split(',')[1]]);
                const contents = blobs.has(link.href) ? blobs.get(link.href).arrayBuffer()
                                                      : fetch(link.href).then((r) => r.arrayBuffer());
                contents.then((b) => {
                    const bytes = new Uint8Array(b);
                    let text = '';
                    for (let i = 0; i < bytes.length; i += 0x8000)
                        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
                    done([link.download, btoa(text)]);
                }, (error) => done([link.href, String(error)]));""", link)
        name, ppm = saved["save-ppm"]
        self.assertEqual(name, "wizard_480x640_frame1.ppm")
        self.assertTrue(base64.b64decode(ppm) == expected, "the saved PPM differs from uyvy2ppm's output")
        name, png = saved["save-png"]
        self.assertEqual(name, "wizard_480x640_frame1.png")
        png_path = make_file("saved.png", base64.b64decode(png))
        decoded = subprocess.run(["convert", png_path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        self.assertTrue(decoded == rgb_of_ppm(expected), "the saved PNG differs from uyvy2ppm's output")


def screenshot(path):
    load_page()
    open_file(os.path.join(args.examples, "wizard_480x640.uyvy"))
    # The pointer on the wizard's hat, for the readout under the picture.
    canvas = driver.find_element(By.ID, "image")
    webdriver.ActionChains(driver).move_to_element_with_offset(canvas, -60, -150).perform()
    driver.save_screenshot(path)
    print(f"screenshot: {path}")


def bench(frames):
    """Steps through a 3840 x 2160 capture: the conversion inside the page,
    the whole step from the change event to the pixels on the canvas, and
    the memory of the page before and after."""
    width, height = 3840, 2160
    frame_bytes = 2 * width * height
    rng = random.Random(5)
    frame = bytes(rng.getrandbits(8) for _ in range(1 << 16)) * (frame_bytes >> 16)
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
                figures.push([canvas.dataset.convertMs, canvas.dataset.stepMs, canvas.dataset.readMs,
                              canvas.dataset.putMs].map(Number));
                setTimeout(() => step(n + 1), 0);
            }).observe(canvas, {attributes: true});
            frame.value = n;
            frame.dispatchEvent(new Event('change'));
        };
        step(first);""", 2, frames + 1)
    figures = {name: [s[i] for s in steps] for i, name in enumerate(("convert", "step", "read", "put"))}
    after = driver.execute_async_script(held)
    os.remove(path)
    result = {
        "browser": "Chromium " + driver.capabilities.get("browserVersion", "?"),
        "kernel": driver.execute_script("return document.body.dataset.kernel"),
        "frames": frames,
        **{f"{name}_ms_median": statistics.median(values) for name, values in figures.items()},
        **{f"{name}_ms": values for name, values in figures.items()},
        "js_heap_bytes_before": before[0],
        "js_heap_bytes_after": after[0],
        "module_memory_bytes_before": before[1],
        "module_memory_bytes_after": after[1],
    }
    print(json.dumps(result))


def main():
    global args, driver, scratch
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("examples")
    parser.add_argument("--screenshot")
    parser.add_argument("--bench", type=int, nargs="?", const=20)
    args, rest = parser.parse_known_args()
    scratch = tempfile.mkdtemp(prefix="uyvy2ppm-web-")
    driver = start_browser()
    try:
        if args.screenshot:
            screenshot(args.screenshot)
            return 0
        if args.bench:
            bench(args.bench)
            return 0
        result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
