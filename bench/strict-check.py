#!/usr/bin/python3
"""Every kind of damage the other benches make, on documents of several producers (those of
bench/cut-files.py), rebuilt by dovrel-repair beside `qpdf in out`, `mutool clean in out` and
Ghostscript's pdfwrite. For each kind and tool: the outputs written, their pages beside the
source's, the text recalled (pdftotext's words of the output that the intact source also has, as
multisets, over the source's words), and the share of the outputs that `qpdf --check` finds clean
(exit 0) and without an error (exit 0 or 3), and the seconds per file.

Kinds: cut at 40, 70 and 95 % (cut-files.py), 20 bytes XORed over the body (byte-flips.py), one
and eight flipped bits, a zeroed 1 KiB block and a cut end (stream-damage.py), 4 KiB of zeros over
the middle, and LF made CR LF three ways (lineend-files.py). The damage is seeded.

Usage: /usr/bin/python3 bench/strict-check.py [--copies N] [--jobs N] [--kinds K,...] [--said] [--keep DIR]
           DOVREL_REPAIR
--said prints, per kind, what qpdf --check said of dovrel-repair's outputs that were not clean."""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 120
OURS = "dovrel-repair"


sys.path.insert(0, HERE)
import faithfulness as made  # noqa: E402  (loads the other bench scripts)

cuts = made.bench_script("cut-files")
flips = made.bench_script("byte-flips")
streams = made.bench_script("stream-damage")
lineends = made.bench_script("lineend-files")


def zeros_in_middle(data, rng):
    out = bytearray(data)
    size = min(4096, len(data) // 4)
    at = len(data) // 2 - size // 2
    out[at:at + size] = bytes(size)
    return bytes(out)


def kinds():
    out = [("cut %d %%" % share, lambda d, rng, s=share: d[:len(d) * s // 100]) for share in cuts.CUTS]
    out.append(("20 bytes XORed", lambda d, rng: flips.damaged(d, 20, rng)))
    out += list(streams.KINDS.items())
    out.append(("4 KiB zeros", zeros_in_middle))
    out += [("CR LF, " + way, lambda d, rng, c=convert: c(d)) for way, convert in lineends.WAYS]
    return out


def run(args):
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    except (OSError, subprocess.TimeoutExpired):
        return None


def rebuild(tool, program, source, target):
    """What the tool wrote (None when nothing) and the seconds it took."""
    start = time.monotonic()
    if tool == OURS:
        folder = target + ".d"
        run([program, "-q", "--force", "-o", folder, source])
        made = os.path.join(folder, os.path.basename(source))
        if os.path.exists(made):
            shutil.move(made, target)
        shutil.rmtree(folder, ignore_errors=True)
    elif tool == "qpdf":
        run(["qpdf", source, target])
    elif tool == "mutool clean":
        run(["mutool", "clean", source, target])
    else:
        run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", target, source])
    seconds = time.monotonic() - start
    return (target if os.path.exists(target) and os.path.getsize(target) > 0 else None), seconds


def text_of(path):
    result = run(["pdftotext", path, "-"])
    if result is None or result.returncode != 0:
        return None
    pages = result.stdout.decode("latin-1").split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return pages


def qpdf_check(path):
    """qpdf's exit code and its first complaint."""
    result = run(["qpdf", "--check", path])
    if result is None:
        return 2, "timed out"
    said = (result.stderr + result.stdout).decode(errors="replace").replace(path, "FILE").splitlines()
    complaint = next((line for line in said if "WARNING" in line or "error" in line.lower()), "")
    return result.returncode, re.sub(r"\d+", "N", complaint)[:140]


def measure(tool, program, source, kind, words, target):
    out, seconds = rebuild(tool, program, source, target)
    record = {"tool": tool, "kind": kind, "seconds": seconds, "written": out is not None}
    if out is None:
        return record
    pages = text_of(out) or []
    seen = collections.Counter(w for page in pages for w in cuts.words(page))
    status, said = qpdf_check(out)
    record.update(pages=len(pages), words=sum((seen & words).values()), status=status, said=said)
    os.remove(out)
    return record


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("repair")
    parser.add_argument("--copies", type=int, default=3, help="damaged copies of each source per seeded kind")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--kinds", help="only the kinds whose names begin with one of these, comma-separated")
    parser.add_argument("--said", action="store_true")
    parser.add_argument("--keep", metavar="DIR")
    options = parser.parse_args()
    program = os.path.abspath(options.repair)
    tools = [OURS] + [t for t, needs in (("qpdf", "qpdf"), ("mutool clean", "mutool"), ("gs", "gs"))
                      if shutil.which(needs)]
    chosen = [k for k in kinds() if not options.kinds or any(k[0].startswith(p) for p in options.kinds.split(","))]
    work = os.path.abspath(options.keep) if options.keep else tempfile.mkdtemp(prefix="strict-check-")
    os.makedirs(work, exist_ok=True)
    try:
        sources = []
        for seed, (producer, needs, make) in enumerate(cuts.PRODUCERS):
            if needs and not shutil.which(needs):
                continue
            path = os.path.join(work, producer + ".pdf")
            try:
                make(path, cuts.page_lines(seed))
            except Exception as error:  # a producer that fails is left out
                print("%s left out: %s" % (producer, error), file=sys.stderr)
                continue
            pages = text_of(path)
            if pages:
                sources.append((producer, path, len(pages),
                                collections.Counter(w for page in pages for w in cuts.words(page))))
        jobs = []
        for kind, damage in chosen:
            copies = 1 if kind.startswith(("cut ", "CR LF")) else options.copies
            for producer, path, pages, words in sources:
                data = open(path, "rb").read()
                rng = random.Random(producer + kind)
                for copy in range(copies):
                    name = "%s-%s-%d" % (producer, re.sub(r"\W+", "_", kind), copy)
                    damaged = os.path.join(work, name + ".pdf")
                    with open(damaged, "wb") as f:
                        f.write(damage(data, rng))
                    for tool in tools:
                        target = os.path.join(work, "%s.%s.pdf" % (name, re.sub(r"\W+", "_", tool)))
                        jobs.append((kind, pages, words, (tool, program, damaged, kind, words, target)))
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            futures = [(kind, pages, words, pool.submit(measure, *args)) for kind, pages, words, args in jobs]
            results = [(kind, pages, words, f.result()) for kind, pages, words, f in futures]
        report(chosen, tools, results, options.said)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)


def report(chosen, tools, results, said):
    header = "%-20s %-13s %9s %11s %6s %9s %9s %7s" % ("damage", "tool", "written", "pages", "text",
                                                         "qpdf ok", "no error", "s/file")
    print(header)
    for kind, _ in chosen:
        mine = [r for r in results if r[0] == kind]
        files = sum(1 for r in mine if r[3]["tool"] == OURS)
        source_pages = sum(r[1] for r in mine if r[3]["tool"] == OURS)
        source_words = sum(sum(r[2].values()) for r in mine if r[3]["tool"] == OURS)
        for tool in tools:
            rows = [r[3] for r in mine if r[3]["tool"] == tool]
            written = [r for r in rows if r["written"]]
            clean = sum(1 for r in written if r["status"] == 0)
            fine = sum(1 for r in written if r["status"] in (0, 3))
            print("%-20s %-13s %4d/%-4d %5d/%-5d %6.3f %8.1f%% %8.1f%% %7.2f" % (
                kind, tool, len(written), files, sum(r["pages"] for r in written), source_pages,
                sum(r["words"] for r in written) / max(1, source_words),
                100.0 * clean / max(1, len(written)), 100.0 * fine / max(1, len(written)),
                sum(r["seconds"] for r in rows) / max(1, len(rows))))
        if said:
            complaints = collections.Counter(r[3]["said"] for r in mine
                                             if r[3]["tool"] == OURS and r[3]["written"] and r[3]["status"] != 0)
            for complaint, count in complaints.most_common(8):
                print("    %3d x %s" % (count, complaint))


if __name__ == "__main__":
    main()
