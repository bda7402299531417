#!/usr/bin/python3
"""The real-world corpus (bench/gather-corpus.py) rebuilt by dovrel-repair beside `qpdf in out` and
`mutool clean in out`, and beside an earlier dovrel-repair when given one: each file intact and
after the damage the other benches make (structure only: wrong xref offsets, a garbled startxref,
a lost trailer, junk before the header; line ends converted to CR LF; cut off near its end).

For each tool and kind of damage: outputs written, outputs with the source's page count, outputs
that are the same document as the intact source (bench/faithfulness.py's aspects, those the
readers could read of the source), and outputs opened by each reader (`qpdf --check`, `mutool
pages`, poppler's pdfinfo and pdftotext) with at least one page. Of dovrel-repair's outputs also:
whether repairing one again gives the same document, and whether "No page could be recovered" is
said of a file in which a reader sees a page. Then the files where dovrel-repair fails while a
peer succeeds, so that their causes can be looked for. The exit status is 1 when there is any
such file (a check over the whole corpus: intact files must all come out right), else 0.

Without --all-kinds each file gets one kind of each chosen group, in turn by its hash, so that
every kind is measured on a share of the corpus at the cost of one damaged copy per group.

Usage: /usr/bin/python3 bench/realworld.py [--before PATH] [--groups intact,structure,line-ends,cut]
           [--all-kinds] [--limit N] [--match REGEX] [--jobs N] [--timeout S] [--keep DIR]
           DOVREL_REPAIR CORPUS_DIR
Progress goes to stderr, the figures to stdout. --keep DIR keeps the inputs and outputs of the
failures listed, and results.jsonl with every measurement."""
import argparse
import collections
import concurrent.futures
import json
import os
import random
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus  # noqa: E402
import faithfulness as made  # noqa: E402  (the damage, the tools and the readers are shared)

HERE = os.path.dirname(os.path.abspath(__file__))
OURS = "dovrel-repair"
PEERS = ("qpdf", "mutool clean")
NO_PAGE = "No page could be recovered"
READERS = ("qpdf", "mutool", "poppler")


def kinds_of_damage():
    """Group -> [(kind, damage(data, rng) -> bytes or None)]."""
    lineend = made.bench_script("lineend-files")
    return {
        "structure": list(made.DAMAGES),
        "line-ends": [("crlf" if way == "whole" else "crlf-" + way.split()[0], lambda d, rng, c=convert: c(d))
                      for way, convert in lineend.WAYS],
        "cut": [("cut%d" % share, lambda d, rng, s=share: d[:len(d) * s // 100]) for share in (95, 70)],
    }


def describe_kind(kind):
    return made.DAMAGE_NAMES.get(kind, {"crlf": "every LF made CR LF", "crlf-head": "CR LF, header's LF kept",
                                        "crlf-update": "CR LF, then an update appended",
                                        "cut95": "cut at 95 %", "cut70": "cut at 70 %"}.get(kind, kind))


# ---------------------------------------------------------------------------------------------
# What the readers make of an output

def qpdf_check(path):
    """(opens, without warnings, what it said last)."""
    result = made.run(["qpdf", "--check", path])
    if result is None:
        return False, False, "timed out"
    said = (result.stderr + result.stdout).decode(errors="replace").replace(path, "FILE").strip().splitlines()
    last = "" if result.returncode == 0 else next(
        (line for line in reversed(said) if "WARNING" in line or "error" in line.lower()), said[-1] if said else "")
    return result.returncode in (0, 3), result.returncode == 0, last[:160]


def mutool_pages(path):
    """The pages mutool can read. Where it finds no page tree it still lists pages, each saying
    "Failed to gather information": those are not pages."""
    result = made.run(["mutool", "pages", path])
    if result is None or result.returncode != 0:
        return 0
    return sum(1 for page in re.findall(rb"<page pagenum=.*?</page>", result.stdout, re.S) if b"Failed" not in page)


def readers(path, seen):
    """Reader -> whether it opens the file with a page."""
    opens, clean, said = qpdf_check(path)
    return {"qpdf": opens, "mutool": mutool_pages(path) > 0, "poppler": bool(seen["pages"]) and seen["text"] is not None,
            "qpdf clean": clean, "qpdf said": said}


def pages_seen(path):
    """The most pages any reader sees in a file (for an input: did it have a page to give?)."""
    info = made.pdfinfo(path)
    found = re.search(r"^Pages:\s+(\d+)", info or "", re.M)
    return max(int(found.group(1)) if found else 0, mutool_pages(path))


def comparable(reference, seen):
    """The aspects that differ, of those the readers could read of the source."""
    return [a for a in made.differing(reference, seen) if reference[a] is not None]


# ---------------------------------------------------------------------------------------------

def measure(tool, program, source, kind, reference, folder):
    target, note, seconds = made.rebuild(tool, program, source, folder)
    record = {"tool": tool, "kind": kind, "written": target is not None, "note": note,
              "seconds": round(seconds, 2)}
    if target is None:
        if NO_PAGE in note:
            record["no page, readers see"] = pages_seen(source)
        return record, None
    try:
        seen = made.view(target)
    except Exception as error:  # a reader's answer of a shape not foreseen: the file counts as unlike
        record.update(pages=None, differ=list(made.ASPECTS), note="reading failed: %s" % error)
        return record, target
    record.update(pages=seen["pages"], differ=comparable(reference, seen), readers=readers(target, seen))
    if program is not None:
        again, note_again, _ = made.rebuild(tool, program, target, os.path.join(os.path.dirname(target), "again"))
        if again is None:
            record["again"] = "no output: " + note_again
        else:
            record["again"] = ", ".join(comparable(seen, made.view(again)))
    return record, target


def succeeded(record, reference_pages):
    """The criteria a record meets."""
    met = set()
    if record["written"]:
        met.add("written")
        if record.get("pages") == reference_pages:
            met.add("pages")
        if not record.get("differ"):
            met.add("same")
        opened = record.get("readers", {})
        if all(opened.get(r) for r in READERS):
            met.add("opened")
    return met


def symptom(record, reference_pages):
    if not record["written"]:
        return "no output (%s)" % record["note"]
    parts = []
    if record.get("pages") != reference_pages:
        parts.append("%s of %d pages" % (record.get("pages"), reference_pages))
    if record.get("differ"):
        parts.append("differ: " + ", ".join(record["differ"]))
    opened = record.get("readers", {})
    shut = [r for r in READERS if not opened.get(r)]
    if shut:
        parts.append("not opened by " + "/".join(shut) + (" (qpdf: %s)" % opened["qpdf said"]
                                                            if "qpdf" in shut and opened.get("qpdf said") else ""))
    return "; ".join(parts)


def symptom_classes(record, reference_pages):
    """The symptoms of a failure, without the file's particulars, so that failures can be counted."""
    if not record["written"]:
        reason = re.sub(r"^exit \d+: FILE: not repaired: ", "", record["note"])
        return ["no output: " + re.sub(r"\d+", "N", reason)[:80]]
    out = []
    pages = record.get("pages") or 0
    if pages != reference_pages:
        out.append("fewer pages" if pages < reference_pages else "more pages")
    out += ["differs: " + aspect for aspect in record.get("differ", []) if aspect != "pages"]
    out += ["not opened by " + r for r in READERS if not record.get("readers", {}).get(r)]
    if record.get("again"):
        out.append("repaired again differs")
    if record.get("no page, readers see"):
        out.append("no page, yet a reader sees one")
    return out


def examine(entry, top, inputs, tools, programs, work, keep):
    """Every measurement of one corpus file: its intact self and its damaged copies, by every tool."""
    source = os.path.join(top, entry["path"])
    name = os.path.basename(source)
    reference = made.view(source)
    records = []
    data = None
    for kind, damage in inputs:
        path = source
        if damage is not None:
            data = data if data is not None else open(source, "rb").read()
            damaged = damage(data, random.Random(entry["sha256"] + kind))
            if damaged is None or damaged == data:
                continue
            path = os.path.join(work, "in", kind, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(damaged)
        outcome = {}
        for tool in tools:
            folder = os.path.join(work, "out", tool.replace(" ", "-"), kind)
            os.makedirs(folder, exist_ok=True)
            record, target = measure(tool, programs.get(tool), path, kind, reference, folder)
            record["file"] = entry["path"]
            record["met"] = sorted(succeeded(record, reference["pages"]))
            outcome[tool] = (record, target)
            records.append(record)
        peers_met = set().union(*(set(outcome[t][0]["met"]) for t in PEERS if t in outcome))
        ours = outcome[OURS][0]
        missed = peers_met - set(ours["met"])
        ours["fails where a peer succeeds"] = sorted(missed)
        if keep and (missed or ours.get("no page, readers see") or ours.get("again")):
            place = os.path.join(keep, "failures", kind)
            os.makedirs(place, exist_ok=True)
            shutil.copyfile(path, os.path.join(place, name))
            if outcome[OURS][1]:
                shutil.copyfile(outcome[OURS][1], os.path.join(place, name[:-4] + ".dovrel.pdf"))
        for tool, (record, target) in outcome.items():
            if target is None:
                continue
            if programs.get(tool):  # dovrel-repair's output has a folder of its own, its second repair inside
                shutil.rmtree(os.path.dirname(target), ignore_errors=True)
            elif os.path.exists(target):
                os.remove(target)
        if path != source:
            os.remove(path)
    return entry, reference["pages"], records


# ---------------------------------------------------------------------------------------------

CRITERIA = [("written", "output written"), ("pages", "page count right"), ("same", "same document"),
            ("opened", "opened by qpdf, mutool, poppler")]


def report(tools, results, seconds):
    kinds = []
    for _, _, records in results:
        for record in records:
            if record["kind"] not in kinds:
                kinds.append(record["kind"])
    rows = []
    for kind in kinds:
        mine = [(pages, r) for _, pages, records in results for r in records if r["kind"] == kind]
        total = sum(1 for _, r in mine if r["tool"] == OURS)
        rows.append(["%s (%d files)" % (describe_kind(kind), total)] + [""] * len(tools))
        for key, label in CRITERIA:
            rows.append(["  " + label] + ["%d (%.1f %%)" % (n, 100.0 * n / total) if total else "-" for n in
                                          (sum(1 for _, r in mine if r["tool"] == t and key in r["met"])
                                           for t in tools)])
        for reader in READERS + ("qpdf clean",):
            label = "    qpdf --check without warnings" if reader == "qpdf clean" else "    opened by " + reader
            rows.append([label] + ["%d" % sum(1 for _, r in mine if r["tool"] == t and r.get("readers", {}).get(reader))
                                   for t in tools])
        if kind.startswith("cut"):
            wanted = sum(p or 0 for p, r in mine if r["tool"] == OURS)
            rows.append(["  pages back (of %d)" % wanted] + ["%d" % sum(min(r.get("pages") or 0, p or 0)
                                                                      for p, r in mine if r["tool"] == t)
                                                             for t in tools])
        for tool in tools:
            if tool in PEERS:
                continue
            same_again = sum(1 for _, r in mine if r["tool"] == tool and r.get("again") == "")
            again = sum(1 for _, r in mine if r["tool"] == tool and "again" in r)
            rows.append(["  %s: repaired again, same document" % tool] + [
                "%d/%d" % (same_again, again) if t == tool else "" for t in tools])
            lost = sum(1 for _, r in mine if r["tool"] == tool and r.get("no page, readers see"))
            rows.append(["  %s: \"no page\" where a reader sees one" % tool] + [
                "%d" % lost if t == tool else "" for t in tools])
    print(made.table(rows, [""] + tools))
    print()
    spent = {t: sum(r["seconds"] for _, _, records in results for r in records if r["tool"] == t) for t in tools}
    print("time in each tool: " + ", ".join("%s %.0f s" % (t, spent[t]) for t in tools)
          + ("; whole run %.0f s" % seconds if seconds is not None else ""))
    print()
    failing = [(entry, pages, r) for entry, pages, records in results for r in records
               if r["tool"] == OURS and (r["fails where a peer succeeds"] or r.get("no page, readers see")
                                         or r.get("again"))]
    symptoms = collections.Counter(s for _, pages, record in failing for s in symptom_classes(record, pages))
    print("dovrel-repair's failures below, by symptom:")
    for name, count in sorted(symptoms.items(), key=lambda item: (-item[1], item[0])):
        print("  %5d  %s" % (count, name))
    print()
    print("dovrel-repair fails where qpdf or mutool clean succeeds, or says no page, or differs when "
          "repaired again (%d):" % len(failing))
    for entry, pages, record in sorted(failing, key=lambda x: (x[2]["kind"], x[0]["path"])):
        extra = []
        if record.get("no page, readers see"):
            extra.append("no page, yet a reader sees %d" % record["no page, readers see"])
        if record.get("again"):
            extra.append("repaired again differs: " + record["again"])
        print("  %-11s %s [%s]: %s" % (record["kind"], entry["path"], corpus.family(entry),
                                       "; ".join([s for s in [symptom(record, pages)] + extra if s])))
    return len(failing)


def reprint(results_file, top):
    entries = {e["path"]: e for e in corpus.read_manifest(top)}
    by_file = collections.OrderedDict()
    with open(results_file) as f:
        for line in f:
            record = json.loads(line)
            by_file.setdefault(record["file"], (entries.get(record["file"], {"path": record["file"]}),
                                                record["source_pages"], []))[2].append(record)
    tools = list(dict.fromkeys(r["tool"] for _, _, records in by_file.values() for r in records))
    print("Real-world corpus: %d files in %s (from %s)" % (len(by_file), top, results_file))
    print()
    return report(tools, list(by_file.values()), None)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("repair", metavar="DOVREL_REPAIR")
    parser.add_argument("corpus", metavar="CORPUS_DIR")
    parser.add_argument("--before", metavar="PATH", help="an earlier dovrel-repair, in a column of its own")
    parser.add_argument("--groups", default="intact,structure",
                        help="of: intact, structure, line-ends, cut (default intact,structure)")
    parser.add_argument("--all-kinds", action="store_true", help="every kind of each group on every file")
    parser.add_argument("--limit", type=int, help="only the first N files (in the order of their hashes)")
    parser.add_argument("--match", metavar="REGEX", help="only the files whose path in the corpus matches")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2))
    parser.add_argument("--timeout", type=int, default=60, help="seconds for each run of a tool or reader")
    parser.add_argument("--keep", metavar="DIR", help="keep the failures' files and results.jsonl in DIR")
    parser.add_argument("--results", metavar="FILE",
                        help="print the figures of a results.jsonl that --keep left, running nothing")
    options = parser.parse_args()
    if options.results:
        sys.exit(1 if reprint(options.results, os.path.abspath(options.corpus)) else 0)
    made.TIMEOUT = options.timeout
    programs = {OURS: os.path.abspath(options.repair)}
    if options.before:
        programs["before"] = os.path.abspath(options.before)
    for program in programs.values():
        if not os.access(program, os.X_OK):
            sys.exit("%s: no program at %s" % (sys.argv[0], program))
    missing = [p for p in ("pdfinfo", "pdftotext", "mutool", "qpdf") if not made.have(p)]
    if missing:
        sys.exit("%s: the readers need %s (poppler-utils, mupdf-tools, qpdf)" % (sys.argv[0], ", ".join(missing)))
    top = os.path.abspath(options.corpus)
    entries = sorted((e for e in corpus.read_manifest(top) if not options.match or re.search(options.match, e["path"])),
                     key=lambda e: e["sha256"])[:options.limit]
    if not entries:
        sys.exit("%s: no %s in %s (make the corpus with bench/gather-corpus.py)" % (sys.argv[0], corpus.MANIFEST,
                                                                                   top))
    groups = kinds_of_damage()
    chosen = [g.strip() for g in options.groups.split(",") if g.strip()]
    unknown = [g for g in chosen if g not in groups and g != "intact"]
    if unknown:
        sys.exit("%s: no group of damage named %s" % (sys.argv[0], ", ".join(unknown)))
    tools = list(programs) + list(PEERS)
    work = tempfile.mkdtemp(prefix="realworld-")
    keep = os.path.abspath(options.keep) if options.keep else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    began = time.monotonic()

    def inputs_of(entry):
        out = [("intact", None)] if "intact" in chosen else []
        turn = int(entry["sha256"][:8], 16)
        for group in (g for g in chosen if g != "intact"):
            kinds = groups[group]
            out += kinds if options.all_kinds else [kinds[turn % len(kinds)]]
        return out

    try:
        results = []
        log_file = open(os.path.join(keep, "results.jsonl"), "w") if keep else None
        # Each file is one task that runs its tools and readers one after another: at most --jobs
        # programs run at once.
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            futures = [pool.submit(examine, e, top, inputs_of(e), tools, programs, work, keep) for e in entries]
            for k, future in enumerate(concurrent.futures.as_completed(futures), 1):
                entry, pages, records = future.result()
                results.append((entry, pages, records))
                if log_file:
                    for record in records:
                        log_file.write(json.dumps(dict(record, source_pages=pages)) + "\n")
                    log_file.flush()
                if k % 20 == 0 or k == len(futures):
                    made.log("%d of %d files (%.0f s)" % (k, len(futures), time.monotonic() - began))
        families = {corpus.family(e) for e in entries}
        print("Real-world corpus: %d files from %d producers in %s" % (len(entries), len(families), top))
        for tool, program in programs.items():
            print("%s: %s" % (tool, program))
        print()
        failing = report(tools, results, time.monotonic() - began)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failing else 0)


if __name__ == "__main__":
    main()
