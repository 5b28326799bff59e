"""The README's Python example, as it stands there: its shell block makes
the captures, its Python block runs on them (pictures drawn off screen),
and what it prints is what uyvyprobe says of the same captures."""
import os
import re
import subprocess
import sys

from conftest import probe, top


def blocks():
    text = open(os.path.join(top, "README.md")).read()
    found = {}
    for marker, language in (("<!-- python example: captures -->", "sh"), ("<!-- python example -->", "python")):
        at = text.index(marker)
        found[language] = re.search(r"```" + language + r"\n(.*?)```", text[at:], re.S).group(1)
    return found


def test_the_readme_example_runs_as_written(tmp_path):
    code = blocks()
    subprocess.run(["bash", "-euo", "pipefail", "-c", code["sh"]], cwd=tmp_path, check=True)
    env = dict(os.environ, MPLBACKEND="Agg", PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    done = subprocess.run([sys.executable, "-c", code["python"]], cwd=tmp_path, env=env, capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "<uyvy2ppm.Capture 'ref_1280x720.uyvy': 50 frames of 1280 x 720 uyvy>"
    figures = probe("compare", "--json", "--ssim", 1280, 720, tmp_path / "ref_1280x720.uyvy",
                    tmp_path / "coded_1280x720.uyvy")[:-1]
    worst = min(figures, key=lambda f: f["ssim"]["all"])
    assert lines[1] == (f"worst frame: {worst['frame']}, SSIM {worst['ssim']['all']}, "
                        f"PSNR Y {worst['psnr']['y']} dB")
