#!/usr/bin/env python3
"""XORs random bytes over the bodies of intact PDFs (past the header, before the last
cross-reference section), rebuilds each damaged copy with one or more builds of dovrel-repair,
and prints per build the text recall (the share of the source's words, as pdftotext reads
them, that the rebuilt file gives back, counted with repeats), the bytes found again, and the
time per file. The damage is seeded: two runs damage the files alike.

Usage: byte-flips.py [--bytes N] [--copies N] LABEL=DOVREL_REPAIR... -- INTACT.pdf..."""
import collections
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def words(path):
    run = subprocess.run(["pdftotext", path, "-"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return collections.Counter(run.stdout.split()) if run.returncode == 0 else collections.Counter()


def damaged(data, count, rng):
    out = bytearray(data)
    body_end = data.rfind(b"startxref")
    body_end = body_end if body_end > 0 else len(data)
    for _ in range(count):
        at = rng.randrange(16, body_end)
        out[at] ^= rng.randrange(1, 256)
    return bytes(out)


def recall(source_words, path):
    if not os.path.exists(path):
        return 0.0
    got = words(path)
    total = sum(source_words.values())
    return sum(min(n, got[w]) for w, n in source_words.items()) / total if total else 1.0


def main():
    args = sys.argv[1:]
    options = {"--bytes": 20, "--copies": 3}
    for name in list(options):
        if name in args:
            i = args.index(name)
            options[name] = int(args[i + 1])
            del args[i:i + 2]
    split = args.index("--")
    builds = [a.split("=", 1) for a in args[:split]]
    sources = args[split + 1:]
    work = tempfile.mkdtemp(prefix="byte-flips-")
    rows = {label: {"recall": 0.0, "found": 0, "seconds": 0.0, "slowest": 0.0} for label, _ in builds}
    survive = 0.0
    files = 0
    try:
        for source in sources:
            data = open(source, "rb").read()
            source_words = words(source)
            if not source_words:
                continue
            rng = random.Random(os.path.basename(source))
            for copy in range(options["--copies"]):
                path = os.path.join(work, "damaged.pdf")
                open(path, "wb").write(damaged(data, options["--bytes"], rng))
                survive += recall(source_words, path)
                files += 1
                for label, repair in builds:
                    out = os.path.join(work, label)
                    shutil.rmtree(out, ignore_errors=True)
                    start = time.monotonic()
                    run = subprocess.run([repair, "--json", "-q", "--force", "-o", out, path],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                    took = time.monotonic() - start
                    row = rows[label]
                    row["seconds"] += took
                    row["slowest"] = max(row["slowest"], took)
                    line = json.loads(run.stdout.decode().splitlines()[0]) if run.stdout else {}
                    row["found"] += line.get("bytes_found_again", 0)
                    row["recall"] += recall(source_words, os.path.join(out, "damaged.pdf"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{files} damaged files ({files // options['--copies']} sources with text x {options['--copies']}, "
          f"{options['--bytes']} bytes XORed each)")
    print(f"{'':12} {'text recall':>11} {'bytes found':>11} {'s/file':>7} {'slowest':>7}")
    print(f"{'damaged':12} {survive / files:11.3f}")
    for label, row in rows.items():
        print(f"{label:12} {row['recall'] / files:11.3f} {row['found']:11d} {row['seconds'] / files:7.3f} "
              f"{row['slowest']:7.3f}")


if __name__ == "__main__":
    main()
