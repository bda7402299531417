#!/usr/bin/env python3
"""Damages intact PDFs in the ways streams suffer, rebuilds each damaged copy with dovrel-repair beside
`qpdf in out`, `mutool clean in out` and Ghostscript's pdfwrite, and prints per kind of damage and
tool: the outputs written, their pages beside the sources', the text recalled (the source's words, as
pdftotext reads them, that the output gives back, counted with repeats), the words added (those beyond
the source's, as a share of its words: text that damage made a reader repeat or invent), the outputs `qpdf --check`
finds clean (exit 0), and the time per file (mean and slowest). The row "damaged" is the damaged file
read as it is.

The kinds (--kinds, comma-separated; the first four by default):
  xor20        20 bytes of the body XORed with random values (past the header, before the last startxref)
  zeros4k      4 KiB of zeros written over the middle half of the file
  crlf         every bare LF turned into CR LF
  content-xor  5 bytes XORed inside the page content of the file with its streams uncompressed
               (qpdf --stream-data=uncompress), so that operators and operands break
  one-bit, eight-bits, zeros1k, cut   a flipped bit, 8 flipped bits, 1 KiB of zeros, a cut end

Sources: the files given, or with --corpus DIR (bench/gather-corpus.py's folder) up to --per-producer
files (default 4) of each of --producers producer families (default 10), small and unencrypted.
The damage is seeded, so two runs over the same files damage them alike.

Usage: stream-damage.py DOVREL_REPAIR [INTACT.pdf...] [--corpus DIR] [--per-producer N]
           [--producers N] [--copies N] [--kinds K,...] [--tools T,...] [--jobs N] [--before PATH]"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402
import faithfulness as made  # noqa: E402  (the tools and the readers are shared)


def body_end(data):
    end = data.rfind(b"startxref")
    return end if end > 16 else len(data)


def xored(count):
    def damage(data, rng):
        out = bytearray(data)
        for _ in range(count):
            at = rng.randrange(16, body_end(data))
            out[at] ^= rng.randrange(1, 256)
        return bytes(out)
    return damage


def flipped(count):
    def damage(data, rng):
        out = bytearray(data)
        for _ in range(count):
            at = rng.randrange(len(out))
            out[at] ^= 1 << rng.randrange(8)
        return bytes(out)
    return damage


def zeroed(size, middle=False):
    def damage(data, rng):
        out = bytearray(data)
        low, high = (len(out) // 4, len(out) * 3 // 4) if middle else (0, len(out))
        at = rng.randrange(low, max(low + 1, high - size))
        out[at:at + size] = bytes(min(size, len(out) - at))
        return bytes(out)
    return damage


def crlf(data, rng):
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


def cut(data, rng):
    return data[:rng.randrange(len(data) // 10, len(data))]


CONTENT_STREAM = re.compile(rb"\d+\s+\d+\s+obj\s*<<((?:(?!>>\s*stream).)*)>>\s*stream\r?\n", re.S)


def content_xored(data, rng):
    """5 bytes XORed inside streams whose dictionaries read as page content (no filter, no type)."""
    spans = []
    for found in CONTENT_STREAM.finditer(data):
        dictionary = found.group(1)
        if re.search(rb"/(Filter|Type|Subtype|Length1|Width|FunctionType|ShadingType|N)\b", dictionary):
            continue
        end = data.find(b"endstream", found.end())
        if end > found.end() + 16:
            spans.append((found.end(), end))
    if not spans:
        return None
    out = bytearray(data)
    for _ in range(5):
        start, end = rng.choice(spans)
        at = rng.randrange(start, end)
        out[at] ^= rng.randrange(1, 256)
    return bytes(out)


KINDS = {
    "xor20": xored(20),
    "zeros4k": zeroed(4096, middle=True),
    "crlf": crlf,
    "content-xor": content_xored,
    "one-bit": flipped(1),
    "eight-bits": flipped(8),
    "zeros1k": zeroed(1024),
    "cut": cut,
}
DEFAULT_KINDS = ["xor20", "zeros4k", "crlf", "content-xor"]
OURS = "dovrel-repair"
BEFORE = "before"
PEERS = ["qpdf", "mutool clean", "gs pdfwrite"]


def uncompressed(source, folder):
    target = os.path.join(folder, "u-" + os.path.basename(source))
    made.run(["qpdf", "--stream-data=uncompress", "--object-streams=disable", "--decode-level=generalized",
              source, target])
    return target if made.produced(target) else None


def rebuild(tool, repair, source, folder):
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(source))
    start = time.monotonic()
    made.run(made.tool_command(repair if tool in (OURS, BEFORE) else None, tool, source, folder))
    return (target if made.produced(target) else None), time.monotonic() - start


def word_counts(path):
    pages = made.words(path) if path else None
    return collections.Counter(w for page in pages or () for w in page)


def pages_of(path):
    found = re.search(r"^Pages:\s+(\d+)", made.pdfinfo(path) or "", re.M) if path else None
    return int(found.group(1)) if found else 0


def qpdf_clean(path):
    result = made.run(["qpdf", "--check", path]) if path else None
    return result is not None and result.returncode == 0


def measure(tool, repair, path, reference, folder):
    """(written, pages, words recalled, qpdf clean, seconds, words added) of one tool on one damaged
    file; words added are those beyond what the source has (text the damage made readers repeat)."""
    if tool == "damaged":
        target, seconds = path, 0.0
    else:
        target, seconds = rebuild(tool, repair, path, folder)
    if target is None:
        return 0, 0, 0, 0, seconds, 0
    seen = word_counts(target)
    recalled = sum((seen & reference[1]).values())
    return 1, pages_of(target), recalled, int(qpdf_clean(target)), seconds, sum((seen - reference[1]).values())


def corpus_sources(folder, per_producer, producers):
    entries = [e for e in corpus.read_manifest(folder) if e.get("encrypted") == "no"
               and 0 < int(e.get("pages") or 0) <= 40 and int(e.get("size") or 0) <= 3_000_000]
    families = collections.defaultdict(list)
    for entry in sorted(entries, key=lambda e: e["sha256"]):
        families[corpus.family(entry)].append(os.path.join(folder, entry["path"]))
    chosen = sorted(families.items(), key=lambda item: (-len(item[1]), item[0]))[:producers]
    # Files with some text: recall says nothing of the others.
    return [(family, path) for family, paths in chosen
            for path in [p for p in paths if sum(word_counts(p).values()) >= 100][:per_producer]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("repair")
    parser.add_argument("sources", nargs="*")
    parser.add_argument("--corpus", metavar="DIR")
    parser.add_argument("--per-producer", type=int, default=4)
    parser.add_argument("--producers", type=int, default=10)
    parser.add_argument("--copies", type=int, default=1)
    parser.add_argument("--kinds", default=",".join(DEFAULT_KINDS))
    parser.add_argument("--tools", default=",".join([OURS] + PEERS))
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--before", metavar="PATH", help="an earlier dovrel-repair, in a row of its own")
    options = parser.parse_args()
    kinds = options.kinds.split(",")
    tools = [t for t in options.tools.split(",") if t == OURS or made.have(t.split()[0])]
    before = os.path.abspath(options.before) if options.before else None
    if before:
        tools.insert(1, BEFORE)
    sources = [("given", os.path.abspath(s)) for s in options.sources]
    if options.corpus:
        sources += corpus_sources(options.corpus, options.per_producer, options.producers)
    repair = os.path.abspath(options.repair)
    work = tempfile.mkdtemp(prefix="stream-damage-")
    try:
        references = {}
        for family, path in sources:
            words = word_counts(path)
            if words:
                references[path] = (pages_of(path), words, family)
        made.log("%d sources of %d producers" % (len(references), len({r[2] for r in references.values()})))
        inputs = []
        for kind in kinds:
            for n, path in enumerate(references):
                base = uncompressed(path, work) if kind == "content-xor" else path
                data = open(base, "rb").read() if base else b""
                rng = random.Random(os.path.basename(path) + kind)
                for copy in range(options.copies):
                    damaged = KINDS[kind](data, rng) if data else None
                    if damaged is None:
                        continue
                    target = os.path.join(work, kind, "%d-%d" % (n, copy), os.path.basename(path))
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    open(target, "wb").write(damaged)
                    inputs.append((kind, path, target))
        made.log("%d damaged files" % len(inputs))
        # One damaged file's tools run one after another: a repair job locks its source, so a
        # second one at the same time would be refused.
        def every_tool(path, target):
            measured = []
            for tool in ["damaged"] + tools:
                folder = os.path.join(os.path.dirname(target), tool.replace(" ", "-"))
                program = before if tool == BEFORE else repair
                measured.append((tool, measure(tool, program, target, references[path], folder)))
            return measured

        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            futures = {pool.submit(every_tool, path, target): (kind, path) for kind, path, target in inputs}
            results = collections.defaultdict(list)
            for future in concurrent.futures.as_completed(futures):
                kind, path = futures[future]
                for tool, measured in future.result():
                    results[kind, tool].append((path, measured))
        report(kinds, ["damaged"] + tools, results, references)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report(kinds, tools, results, references):
    for kind in kinds:
        if not results.get((kind, tools[0])):
            continue
        paths = [path for path, _ in results[kind, tools[0]]]
        pages = sum(references[p][0] for p in paths)
        words = sum(sum(references[p][1].values()) for p in paths)
        rows = []
        for tool in tools:
            mine = [r for _, r in results.get((kind, tool), [])]
            seconds = [r[4] for r in mine]
            rows.append([tool, "%d/%d" % (sum(r[0] for r in mine), len(mine)),
                         "%d/%d" % (sum(r[1] for r in mine), pages),
                         "%.3f" % (sum(r[2] for r in mine) / words if words else 0),
                         "%.3f" % (sum(r[5] for r in mine) / words if words else 0),
                         "%d/%d" % (sum(r[3] for r in mine), len(mine)),
                         "%.3f" % (sum(seconds) / len(seconds)) if seconds and tool != "damaged" else "",
                         "%.3f" % max(seconds) if seconds and tool != "damaged" else ""])
        print("\n%s (%d files of %d producers, %d pages, %d words)"
              % (kind, len(paths), len({references[p][2] for p in paths}), pages, words))
        print(made.table(rows, ["tool", "written", "pages", "text recall", "words added", "qpdf clean", "s/file",
                                 "slowest"]))


if __name__ == "__main__":
    main()
