"""Builds the Python module with CMake (the `python` preset's options), for
pip: `python3 -m pip install --no-build-isolation .` from a clone."""
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

top = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(top, "CMakeLists.txt")) as f:
        return re.search(r"project\(uyvy2ppm VERSION ([0-9.]+)", f.read()).group(1)


class cmake_build(build_ext):
    """The extension built by CMake, for the Python that runs pip, into
    the package's place in the build."""

    def build_extension(self, ext):
        out = os.path.abspath(os.path.dirname(os.path.dirname(self.get_ext_fullpath(ext.name))))
        build = os.path.join(os.path.abspath(self.build_temp), "cmake")
        subprocess.run(["cmake", "-S", top, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DUYVY2PPM_TESTS=OFF", "-DUYVY2PPM_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}",
                        f"-DUYVY2PPM_PYTHON_OUT={out}"], check=True)
        subprocess.run(["cmake", "--build", build, "--target", "uyvy2ppm_python"], check=True)


setup(version=version(), packages=["uyvy2ppm"], package_dir={"": "python"},
      package_data={"uyvy2ppm": ["__init__.pyi", "py.typed"]},
      ext_modules=[Extension("uyvy2ppm._native", sources=[])], cmdclass={"build_ext": cmake_build})
