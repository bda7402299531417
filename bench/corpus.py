"""The real-world corpus as bench/gather-corpus.py leaves it and bench/realworld.py reads it: a folder
of PDFs with manifest.tsv, one line a file, telling where it came from and what pdfinfo says made it."""
import csv
import os
import re

import faithfulness as made

MANIFEST = "manifest.tsv"
COLUMNS = ("path", "sha256", "origin", "size", "pages", "version", "encrypted", "producer", "creator")


def read_manifest(folder):
    path = os.path.join(folder, MANIFEST)
    if not os.path.exists(path):
        return []
    with open(path, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def write_manifest(folder, entries):
    path = os.path.join(folder, MANIFEST)
    with open(path + ".part", "w", newline="") as f:
        writer = csv.DictWriter(f, COLUMNS, delimiter="\t", extrasaction="ignore", lineterminator="\n")
        writer.writeheader()
        for entry in sorted(entries, key=lambda e: e["path"]):
            writer.writerow({k: " ".join(str(entry.get(k, "")).split()) for k in COLUMNS})
    os.replace(path + ".part", path)


def describe(path):
    """What pdfinfo tells of the file; pages "0" when it cannot read it."""
    text = made.pdfinfo(path)
    info = made.fields_of(text) if text is not None else {}
    pages = info.get("Pages", "0")
    return {"pages": pages if pages.isdigit() else "0", "version": info.get("PDF version", ""),
            "encrypted": info.get("Encrypted", "").split(" ")[0], "producer": info.get("Producer", ""),
            "creator": info.get("Creator", "")}


def family(entry):
    """The producer without its version, build and platform: "pdfTeX-1.40.24" and "pdfTeX-1.40.21"
    are one producer, as are "GPL Ghostscript 9.50" and "GPL Ghostscript 10.00.0"."""
    name = entry.get("producer") or entry.get("creator") or "unknown"
    name = re.sub(r"\([^)]*\)|<[^>]*>|https?://\S+|www\.\S+", " ", name).split(",")[0].split(";")[0]
    name = re.sub(r"(^|[-_/ :])[vm]?\d[\w.+~-]*", " ", name)
    name = re.sub(r"\b(version|copyright|by|for|git|command|with|build|release)\b|[\u00ae\u2122]", " ", name,
                  flags=re.I)
    words = [w for w in name.split() if re.search(r"[A-Za-z]", w)][:3]
    return " ".join(words).strip(" -:,").lower() or "unknown"
