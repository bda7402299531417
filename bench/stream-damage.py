#!/usr/bin/env python3
"""Damages intact PDFs in the ways streams suffer (flipped bits, zeroed blocks, cut ends),
rebuilds each damaged copy with dovrel-repair and counts how many rebuilt files qpdf --check
finds clean (exit 0) or accepts with warnings (exit 3), per kind of damage.

Usage: stream-damage.py DOVREL_REPAIR INTACT.pdf... [--copies N]
The damage is seeded, so two runs over the same files damage them alike."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def flipped(count):
    def damage(data, rng):
        out = bytearray(data)
        for _ in range(count):
            at = rng.randrange(len(out))
            out[at] ^= 1 << rng.randrange(8)
        return bytes(out)
    return damage


def zeroed(data, rng):
    out = bytearray(data)
    size = 1024
    at = rng.randrange(len(out) - size)
    out[at:at + size] = bytes(size)
    return bytes(out)


def cut(data, rng):
    return data[:rng.randrange(len(data) // 10, len(data))]


KINDS = {"one flipped bit": flipped(1), "8 flipped bits": flipped(8), "zeroed block": zeroed, "cut end": cut}


def qpdf_status(path):
    return subprocess.run(["qpdf", "--check", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def main():
    args = sys.argv[1:]
    copies = 20
    if "--copies" in args:
        i = args.index("--copies")
        copies = int(args[i + 1])
        del args[i:i + 2]
    repair, sources = args[0], args[1:]
    work = tempfile.mkdtemp(prefix="stream-damage-")
    seconds = 0.0
    try:
        for kind, damage in KINDS.items():
            clean = accepted = written = total = 0
            for source in sources:
                data = open(source, "rb").read()
                rng = random.Random(os.path.basename(source) + kind)
                for k in range(copies):
                    folder = os.path.join(work, "in")
                    os.makedirs(folder, exist_ok=True)
                    damaged = os.path.join(folder, "d%d.pdf" % k)
                    open(damaged, "wb").write(damage(data, rng))
                    out = os.path.join(work, "out")
                    start = time.monotonic()
                    result = subprocess.run([repair, "-q", "-f", "-o", out, damaged],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
                    seconds += time.monotonic() - start
                    total += 1
                    rebuilt = os.path.join(out, os.path.basename(damaged))
                    if result == 0 and os.path.exists(rebuilt):
                        written += 1
                        status = qpdf_status(rebuilt)
                        clean += status == 0
                        accepted += status in (0, 3)
                    shutil.rmtree(out, ignore_errors=True)
            print("%-15s %4d files  written %4d  qpdf clean %4d (%5.1f %%)  accepted %4d (%5.1f %%)"
                  % (kind, total, written, clean, 100.0 * clean / total, accepted, 100.0 * accepted / total))
        print("repair time, all files: %.2f s" % seconds)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
