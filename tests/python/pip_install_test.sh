#!/usr/bin/env bash
# The module installed as a user installs it: pip, from a copy of the
# source, into a virtual environment that sees Debian's numpy, with no
# package index; then the module's tests against the installed module.
#   pip_install_test.sh <python3>
set -euo pipefail
python=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/source" && (cd "$top" && git ls-files -z | xargs -0 cp --parents -t "$scratch/source")
"$python" -m venv --system-site-packages "$scratch/venv"
(cd "$scratch/source" && "$scratch/venv/bin/python3" -m pip install -q --no-index --no-build-isolation .)
cd "$scratch"
"$scratch/venv/bin/python3" -c "import uyvy2ppm, numpy; print(uyvy2ppm.convert(open('$top/examples/colorbars_720x480.uyvy','rb').read(), 720, 480).shape)" |
    grep -qx '(480, 720, 3)'
UYVY2PPM_INSTALLED=1 "$scratch/venv/bin/python3" -m pytest -q -p no:cacheprovider "$top/tests/python"
echo "pip_install_test: installed from a copy of the source, its tests pass"
