#!/usr/bin/env python3
"""Static throughput of each SIMD kernel's inner loop, from llvm-mca.

Each kernel file is compiled as the build compiles it (GCC, -O3, its
instruction set's flags; the aarch64 cross compiler for NEON), the loop
body of its kernel function is taken from the assembly (the longest block
from a label to a conditional branch back to it), and llvm-mca models it on
CPUs of several families. Prints a Markdown table: cycles per 16 pixels
(the static bound from the loop's micro-operations and the execution
resources they need), the busiest resource with its micro-operations per
16 pixels, and the cycles per 16 pixels of llvm-mca's timeline of 200
iterations. The timeline adds what the static bound leaves out: latencies,
the size of the scheduler and, on an in-order core, issue in program
order.

The newest llvm-mca installed is used (llvm-mca-NN, else llvm-mca): LLVM
14 has no model of Zen 4, Zen 5 or Sapphire Rapids, LLVM 19 has. CPUs that
the llvm-mca at hand does not know are left out.

Usage: bench/mca.py   (from anywhere; needs llvm-mca, g++ and, for NEON,
g++-aarch64-linux-gnu)
"""
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AVX2 = ["skylake-avx512", "icelake-server", "sapphirerapids", "alderlake", "znver3", "znver4", "znver5"]
AVX512BW = [cpu for cpu in AVX2 if cpu not in ("alderlake", "znver3")]
VBMI = [cpu for cpu in AVX512BW if cpu != "skylake-avx512"]
ARM = ["cortex-a72", "neoverse-n1", "cortex-a55"]

# kernel, source, compiler and flags, function, pixels per loop iteration, CPUs
KERNELS = [
    ("convert avx2", "converter/x86/convert_yuv_row_avx2.cpp", ["g++", "-mavx2"], "convert_yuv_row_avx2", 32, AVX2),
    ("convert avx512bw", "converter/x86/convert_yuv_row_avx512bw.cpp", ["g++", "-mavx512f", "-mavx512bw"],
     "convert_yuv_row_avx512bw", 32, AVX512BW),
    ("convert avx512vbmi", "converter/x86/convert_yuv_row_avx512vbmi.cpp", ["g++", "-mavx512f", "-mavx512bw", "-mavx512vbmi"],
     "convert_yuv_row_avx512vbmi", 64, VBMI),
    ("convert neon", "converter/arm/convert_yuv_row_neon.cpp", ["aarch64-linux-gnu-g++"], "convert_yuv_row_neon", 16, ARM),
    ("rgb avx2", "figures/kernels/x86/uyvy_to_rgb_avx2.cpp", ["g++", "-mavx2"], "uyvy_to_rgb_avx2", 16, AVX2),
    ("pack avx2", "imagelib/pack_bytes_avx2.cpp", ["g++", "-mavx2"], "pm_pack_bytes_avx2", 32 / 3, AVX2),
    ("pack avx512bw", "imagelib/pack_bytes_avx512bw.cpp", ["g++", "-mavx512f", "-mavx512bw"], "pm_pack_bytes_avx512bw",
     64 / 3, AVX512BW),
    ("pack neon", "imagelib/pack_bytes_neon.cpp", ["aarch64-linux-gnu-g++"], "pm_pack_bytes_neon", 16, ARM),
]


def assembly(compiler, source):
    command = compiler[:1] + ["-O3", "-std=c++17", "-S", "-o", "-", "-I", os.path.join(ROOT, "imagelib"),
                              "-I", os.path.join(ROOT, "converter"), "-I", os.path.join(ROOT, "figures"),
                              "-D_FILE_OFFSET_BITS=64"] + compiler[1:]
    return subprocess.run(command + [os.path.join(ROOT, source)], check=True, capture_output=True, text=True).stdout


# x86 jumps other than jmp; AArch64 b.cond (GCC writes bne), cbz, tbz.
CONDITIONAL_BRANCH = r"j(?!mp\b)\w+|b\.?(?:eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)|cbn?z|tbn?z"


def loop_body(asm, function):
    """The instructions of the longest loop in the function: from a label to
    the last conditional branch back to it. An unconditional jump back is
    where GCC rejoins the paths of a prologue or an epilogue, not a loop."""
    lines = asm.splitlines()
    start = next(i for i, line in enumerate(lines) if re.match(r"^_?\w*%s\w*:" % function, line))
    end = next(i for i in range(start, len(lines)) if lines[i].strip().startswith((".cfi_endproc", ".size")))
    body = lines[start:end]
    labels = {m.group(1): i for i, line in enumerate(body) if (m := re.match(r"^(\.L\w+):", line))}
    best = []
    for i, line in enumerate(body):
        m = re.match(r"^\s+(%s)\s+(?:.*,\s*)?(\.L\w+)\s*$" % CONDITIONAL_BRANCH, line)
        if m and m.group(2) in labels and labels[m.group(2)] < i:
            block = [l for l in body[labels[m.group(2)] + 1:i + 1] if l.startswith("\t") and not l.strip().startswith(".")]
            if len(block) > len(best):
                best = block
    # GCC writes a byte immediate of movi sign-extended to 64 bits
    # (0xffffffffffffff80), which LLVM's assembler refuses: the byte is meant.
    best = [re.sub(r"^(\s+movi\s+v\d+\.(?:8|16)b,\s*)0xf+([0-9a-f]{2})$", r"\g<1>0x\2", line) for line in best]
    return "\n".join(best) + "\n"


def newest_mca():
    """The llvm-mca of the newest LLVM on PATH, or None."""
    found = []
    for directory in os.environ.get("PATH", "").split(os.pathsep):
        if os.path.isdir(directory):
            found += [int(m.group(1)) for name in os.listdir(directory) if (m := re.match(r"^llvm-mca-(\d+)$", name))]
    if found:
        return "llvm-mca-%d" % max(found)
    return shutil.which("llvm-mca") and "llvm-mca"


def known_cpus(mca, triple):
    out = subprocess.run([mca, "-mtriple=" + triple, "-mcpu=help"], capture_output=True, text=True)
    return set(re.findall(r"^\s+(\S+)\s+- Select", out.stdout + out.stderr, re.M))


def model(mca, body, triple, cpu):
    out = subprocess.run([mca, "-mtriple=" + triple, "-mcpu=" + cpu, "-iterations=200"], input=body,
                         check=True, capture_output=True, text=True).stdout
    throughput = float(re.search(r"Block RThroughput:\s*([\d.]+)", out).group(1))
    names = dict(re.findall(r"^\[(\d+(?:\.\d+)?)\]\s+-\s+(\S+)", out, re.M))
    header = re.search(r"Resource pressure per iteration:\n(.*)\n(.*)\n", out)
    columns = re.findall(r"\[(\d+(?:\.\d+)?)\]", header.group(1))
    values = [0.0 if v == "-" else float(v) for v in header.group(2).split()]
    busiest = max(range(len(values)), key=lambda i: values[i])
    iterations, total = (int(re.search(r"%s:\s*(\d+)" % field, out).group(1)) for field in ("Iterations", "Total Cycles"))
    timeline = total / iterations
    return throughput, names.get(columns[busiest], columns[busiest]), values[busiest], timeline


def main():
    mca = newest_mca()
    if not mca:
        sys.exit("mca: llvm-mca is missing (it comes with LLVM: apt-get install --no-install-recommends llvm)")
    rows = ["| kernel | CPU model (llvm-mca) | cycles per 16 pixels | busiest resource | its uops per 16 pixels "
            "| timeline: cycles per 16 pixels |", "|---|---|---|---|---|---|"]
    for name, source, compiler, function, pixels, cpus in KERNELS:
        if not shutil.which(compiler[0]):
            rows.append(f"| {name} | | {compiler[0]} is missing | | | |")
            continue
        body = loop_body(assembly(compiler, source), function)
        triple = "aarch64-linux-gnu" if "aarch64" in compiler[0] else "x86_64-linux-gnu"
        known = known_cpus(mca, triple)
        for cpu in [cpu for cpu in cpus if cpu in known]:
            cycles, resource, pressure, timeline = model(mca, body, triple, cpu)
            scale = 16 / pixels
            rows.append(f"| {name} | {cpu} | {cycles * scale:.1f} | {resource} | {pressure * scale:.1f} "
                        f"| {timeline * scale:.1f} |")
    version = subprocess.run([mca, "--version"], capture_output=True, text=True).stdout
    release = re.search(r"LLVM version (\S+)", version)
    print("Modelled by llvm-mca of LLVM %s.\n" % (release.group(1) if release else "(unknown release)"))
    print("\n".join(rows))


if __name__ == "__main__":
    main()
