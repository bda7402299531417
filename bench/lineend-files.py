#!/usr/bin/python3
"""How much of a file whose line ends were converted comes back: dovrel-repair beside `qpdf in out`,
`mutool clean in out` and Ghostscript's pdfwrite, and beside an earlier dovrel-repair when given one.

The sources are made with the producers of bench/faithfulness.py (Ghostscript, groff, cairo,
ReportLab; one missing is left out), and qpdf encrypts some of them with AES (128 and 256 bits,
the latter also with object streams) under an empty user password. Each is then converted in three
ways: every bare LF turned into CR LF ("whole"), every one but the header line's ("head LF kept"),
and wholly with an update of a few lines appended afterwards, itself unconverted ("update after").

For each way and tool: the files written, the pages they have beside the source's, and the text
recalled: the words pdftotext reads from the rebuilt files that it also reads from the sources,
taken as multisets, over all the source's words.

Usage: /usr/bin/python3 bench/lineend-files.py [--repair PATH] [--before PATH] [--keep DIR]
Progress goes to stderr, the figures to stdout."""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faithfulness as made  # noqa: E402  (the producers and readers are shared)

PRODUCERS = [p for p in made.PRODUCERS if p[0] in ("Ghostscript", "groff", "cairo", "ReportLab")]
ENCRYPTED_FROM = ("reportlab-canvas", "groff-ms", "cairo-mixed")
AES = [(suffix, options) for suffix, options in made.ENCRYPTIONS if suffix in ("r4", "r6", "r6+objstm")]


def whole(data):
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


def head_kept(data):
    first = data.index(b"\n") + 1
    return data[:first] + whole(data[first:])


def update_after(data):
    """The converted file with an update appended as a writer would append it: one object and a
    trailer that names the same catalog and encryption, and the table before it (whose offset the
    conversion moved)."""
    out = whole(data)
    root = re.findall(rb"/Root\s+(\d+)\s+0\s+R", data)
    size = max([int(s) for s in re.findall(rb"/Size\s+(\d+)", data)] or [1])
    previous = re.findall(rb"startxref\s+(\d+)", data)
    extra = b"/Prev " + previous[-1] if previous else b""
    for key in (rb"/Encrypt\s+\d+\s+0\s+R", rb"/ID\s*\[[^\]]*\]"):
        found = re.search(key, data)
        if found:
            extra += found.group(0)
    at = len(out) + 1
    out += b"\n%d 0 obj\n<</Type/Bench/Count 1>>\nendobj\n" % size
    table = len(out)
    out += (b"xref\n0 1\n0000000000 65535 f \n%d 1\n%010d 00000 n \ntrailer\n<</Size %d/Root %s 0 R%s>>\n"
            b"startxref\n%d\n%%%%EOF\n" % (size, at, size + 1, root[-1] if root else b"1", extra, table))
    return out


WAYS = [("whole", whole), ("head LF kept", head_kept), ("update after", update_after)]


def sources(folder, skipped):
    out = []
    for name, present, needs, make in PRODUCERS:
        if not present():
            skipped.append("%s (%s missing)" % (name, needs))
            continue
        place = os.path.join(folder, "made", name)
        os.makedirs(place, exist_ok=True)
        try:
            out += make(place)
        except Exception as error:  # a producer's failure leaves only its own files out
            skipped.append("%s (%s)" % (name, error))
    for name, path in list(out):
        if name in ENCRYPTED_FROM:
            for suffix, options in AES:
                target = os.path.join(folder, "made", "%s+%s.pdf" % (name, suffix))
                if made.encrypt(path, target, options):
                    out.append((name + "+" + suffix, target))
    return out


def rebuild(tool, program, source, folder):
    target = os.path.join(folder, os.path.basename(source))
    made.run(made.tool_command(program, tool, source, folder))
    return target if made.produced(target) else None


def word_counts(path):
    pages = made.words(path)
    return None if pages is None else collections.Counter(w for page in pages for w in page)


def pages_of(path):
    text = made.pdfinfo(path)
    found = re.search(r"^Pages:\s+(\d+)", text or "", re.M)
    return int(found.group(1)) if found else 0


def measure(tool, program, way, label, path, reference, folder):
    target = rebuild(tool, program, path, folder)
    if target is None:
        return tool, way, label, None, 0, 0
    seen = word_counts(target) or collections.Counter()
    return tool, way, label, target, pages_of(target), sum((seen & reference[1]).values())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repair", default=os.path.join(made.ROOT, "build", "cli", "dovrel-repair"))
    parser.add_argument("--before", metavar="PATH", help="an earlier dovrel-repair, in a row of its own")
    parser.add_argument("--keep", metavar="DIR", help="make and keep the files in DIR")
    options = parser.parse_args()
    programs = {"dovrel-repair": os.path.abspath(options.repair)}
    if options.before:
        programs["before"] = os.path.abspath(options.before)
    tools = list(programs) + [t for t, needs in (("qpdf", "qpdf"), ("mutool clean", "mutool"),
                                                 ("gs pdfwrite", "gs")) if made.have(needs)]
    work = os.path.abspath(options.keep) if options.keep else tempfile.mkdtemp(prefix="lineend-files-")
    os.makedirs(work, exist_ok=True)
    try:
        skipped = []
        intact = sources(work, skipped)
        references = {name: (pages_of(path), word_counts(path) or collections.Counter()) for name, path in intact}
        inputs = []
        for way, convert in WAYS:
            folder = os.path.join(work, way.replace(" ", "-"))
            os.makedirs(folder, exist_ok=True)
            for name, path in intact:
                target = os.path.join(folder, name + ".pdf")
                with open(path, "rb") as f, open(target, "wb") as g:
                    g.write(convert(f.read()))
                inputs.append((way, name, target))
        made.log("%d sources, %d converted files" % (len(intact), len(inputs)))
        futures = []
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for tool in tools:
                for way, name, path in inputs:
                    folder = os.path.join(work, "out", tool.replace(" ", "-"), way.replace(" ", "-"))
                    os.makedirs(folder, exist_ok=True)
                    futures.append(pool.submit(measure, tool, programs.get(tool), way, name, path,
                                               references[name], folder))
            results = [f.result() for f in futures]
        report(tools, results, references, skipped)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)


def report(tools, results, references, skipped):
    for way, _ in WAYS:
        for group, chosen in (("all files", lambda n: True), ("AES files", lambda n: "+r" in n)):
            names = sorted(n for n in references if chosen(n))
            if not names:
                continue
            pages = sum(references[n][0] for n in names)
            words = sum(sum(references[n][1].values()) for n in names)
            rows = []
            for tool in tools:
                mine = [r for r in results if r[0] == tool and r[1] == way and r[2] in names]
                written = sum(1 for r in mine if r[3] is not None)
                whole_text = sum(1 for r in mine if r[5] == sum(references[r[2]][1].values()))
                rows.append([tool, "%d/%d" % (written, len(names)), "%d/%d" % (sum(r[4] for r in mine), pages),
                             "%.3f" % (sum(r[5] for r in mine) / words if words else 0),
                             "%d/%d" % (whole_text, len(names))])
            print("\n%s, %s (%d files)" % (way, group, len(names)))
            print(made.table(rows, ["tool", "written", "pages", "text recall", "all text"]))
    if skipped:
        print("\nleft out: " + "; ".join(skipped))


if __name__ == "__main__":
    main()
