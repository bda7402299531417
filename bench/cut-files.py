#!/usr/bin/env python3
"""Cut-off files: documents of several producers cut at 40, 70 and 95 % of their length (an
interrupted download or copy), rebuilt by dovrel-repair beside `qpdf`, `mutool clean` and
Ghostscript's pdfwrite. For each tool: the files it gave a document with a page, the pages, the
text recovered (pdftotext of the output against pdftotext of the original, as a multiset of
words) and the pages that are no page of the source: a page whose words are not for the most
part those of one source page, and a blank page where the source has none.

Producers: Ghostscript from PostScript, groff, htmldoc, cairo, ReportLab, and a writer of our
own that puts every page's content stream first and the page dictionaries, fonts and page tree
last. A producer that is missing is left out.

Usage: cut-files.py DOVREL_REPAIR [FOLDER]
The texts are seeded: two runs make the same documents."""
import collections
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

PAGES = 10
LINES = 30
CUTS = (40, 70, 95)
TIMEOUT = 120
VOCABULARY = ("repair archive ledger harbour crystal meadow lantern quarry violet thunder pocket river "
              "saddle marble copper garden silver winter orange candle falcon timber window basket "
              "signal engine island jacket kettle ladder mirror needle oyster pepper rocket shadow "
              "tunnel velvet wagon yellow zephyr anchor bridge cotton desert feather glacier hammer "
              "insect jungle kitten lemon magnet napkin object parrot quilt ribbon summit tomato").split()


def page_lines(seed):
    rng = random.Random(seed)
    pages = []
    for page in range(PAGES):
        pages.append([" ".join(rng.choice(VOCABULARY) for _ in range(8)) + " p%d l%d" % (page + 1, line + 1)
                      for line in range(LINES)])
    return pages


def ps_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def ghostscript(path, pages):
    ps = path + ".ps"
    with open(ps, "w") as out:
        out.write("%!PS-Adobe-3.0\n")
        for lines in pages:
            out.write("/Times-Roman findfont 11 scalefont setfont\n")
            for i, line in enumerate(lines):
                out.write("72 %d moveto %s show\n" % (740 - 22 * i, ps_string(line)))
            out.write("showpage\n")
    run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-o", path, ps])


def groff(path, pages):
    text = ""
    for lines in pages:
        text += ".bp\n" + "".join(".br\n" + line + "\n" for line in lines)
    with open(path, "wb") as out:
        subprocess.run(["groff", "-Tpdf"], input=text.encode(), stdout=out, stderr=subprocess.DEVNULL,
                       timeout=TIMEOUT, check=True)


def htmldoc(path, pages):
    html = path + ".html"
    with open(html, "w") as out:
        out.write("<html><body>")
        for lines in pages:
            out.write("<!-- NEW PAGE -->" + "".join("<p>%s</p>" % line for line in lines))
        out.write("</body></html>")
    run(["htmldoc", "--webpage", "--quiet", "-f", path, html])


def cairo(path, pages):
    import cairo as c
    surface = c.PDFSurface(path, 595, 842)
    context = c.Context(surface)
    context.select_font_face("Serif")
    context.set_font_size(11)
    for lines in pages:
        for i, line in enumerate(lines):
            context.move_to(72, 100 + 22 * i)
            context.show_text(line)
        context.show_page()
    surface.finish()


def reportlab(path, pages):
    from reportlab.pdfgen import canvas
    sheet = canvas.Canvas(path, pageCompression=1)
    for lines in pages:
        sheet.setFont("Helvetica", 11)
        for i, line in enumerate(lines):
            sheet.drawString(72, 760 - 22 * i, line)
        sheet.showPage()
    sheet.save()


def contents_first(path, pages):
    """Every page's content stream first, then the font, the page dictionaries and the tree."""
    objects = {}
    count = len(pages)
    font, tree, catalog = 2 * count + 1, 2 * count + 2, 2 * count + 3
    for i, lines in enumerate(pages):
        content = "BT /F1 11 Tf 14 TL 72 760 Td " + " ".join(ps_string(line) + " '" for line in lines) + " ET"
        data = zlib.compress(content.encode())
        objects[i + 1] = b"<</Filter/FlateDecode/Length %d>>\nstream\n" % len(data) + data + b"\nendstream"
    objects[font] = b"<</Type/Font/Subtype/Type1/BaseFont/Times-Roman/Encoding/WinAnsiEncoding>>"
    for i in range(count):
        objects[count + 1 + i] = (b"<</Type/Page/Parent %d 0 R/MediaBox [0 0 595 842]/Resources <</Font <</F1 %d 0 R"
                                  b">>>>/Contents %d 0 R>>" % (tree, font, i + 1))
    kids = b" ".join(b"%d 0 R" % (count + 1 + i) for i in range(count))
    objects[tree] = b"<</Type/Pages/Kids [%s]/Count %d>>" % (kids, count)
    objects[catalog] = b"<</Type/Catalog/Pages %d 0 R>>" % tree
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (catalog + 1)
    for number in range(1, catalog + 1):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<</Size %d/Root %d 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (catalog + 1, catalog, xref)
    with open(path, "wb") as f:
        f.write(out)


PRODUCERS = [("ghostscript", "gs", ghostscript), ("groff", "groff", groff), ("htmldoc", "htmldoc", htmldoc),
             ("cairo", None, cairo), ("reportlab", None, reportlab), ("contents-first", None, contents_first)]


def run(command):
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)


def words(text):
    return re.findall(r"[a-z0-9]+", text.lower())


def page_texts(path):
    """The words of each page, or None when pdftotext cannot read the file."""
    try:
        done = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        return None
    texts = done.stdout.decode("latin-1").split("\f")
    if texts and not texts[-1].strip():
        texts.pop()
    return [collections.Counter(words(text)) for text in texts]


def foreign(page, source_pages):
    """A page of the output that is no page of the source."""
    total = sum(page.values())
    if total == 0:
        return not any(sum(p.values()) == 0 for p in source_pages)
    best = max(sum((page & p).values()) for p in source_pages)
    return best * 2 < total


def repair_dovrel(binary):
    def repair(source, out):
        folder = out + ".d"
        os.makedirs(folder, exist_ok=True)
        run([binary, "--force", "--quiet", "-o", folder, source])
        made = os.path.join(folder, os.path.basename(source))
        if os.path.exists(made):
            shutil.move(made, out)
    return repair


TOOLS = [("dovrel", None), ("qpdf", lambda s, o: run(["qpdf", s, o])),
         ("mutool", lambda s, o: run(["mutool", "clean", s, o])),
         ("gs", lambda s, o: run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-o", o, s]))]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="cut-files-")
    os.makedirs(folder, exist_ok=True)
    tools = [(name, repair_dovrel(binary) if name == "dovrel" else tool) for name, tool in TOOLS
             if name == "dovrel" or shutil.which(name)]
    totals = {name: collections.Counter() for name, _ in tools}
    source_words = 0
    files = 0
    print("%-15s %4s  " % ("producer", "cut") + "  ".join("%-26s" % name for name, _ in tools))
    print("%-15s %4s  " % ("", "") + "  ".join("%-26s" % "files pages text% foreign" for _ in tools))
    for seed, (producer, program, make) in enumerate(PRODUCERS):
        if program and not shutil.which(program):
            continue
        original = os.path.join(folder, producer + ".pdf")
        try:
            make(original, page_lines(seed))
        except Exception as error:  # a producer that fails is left out
            print("%-15s left out: %s" % (producer, error))
            continue
        source_pages = page_texts(original)
        if not source_pages:
            continue
        whole = sum(source_pages, collections.Counter())
        data = open(original, "rb").read()
        for cut in CUTS:
            source = os.path.join(folder, "%s-%d.pdf" % (producer, cut))
            with open(source, "wb") as f:
                f.write(data[:len(data) * cut // 100])
            source_words += sum(whole.values())
            files += 1
            row = []
            for name, tool in tools:
                out = os.path.join(folder, "%s-%d.%s.pdf" % (producer, cut, name))
                if os.path.exists(out):
                    os.remove(out)
                try:
                    tool(source, out)
                except subprocess.TimeoutExpired:
                    pass
                pages = page_texts(out) if os.path.exists(out) else None
                pages = pages or []
                recovered = sum((sum(pages, collections.Counter()) & whole).values())
                strange = sum(1 for page in pages if foreign(page, source_pages))
                total = totals[name]
                total["files"] += 1 if pages else 0
                total["pages"] += len(pages)
                total["words"] += recovered
                total["foreign"] += strange
                row.append("%5d %5d %5.1f %7d    " % (1 if pages else 0, len(pages),
                                                     100.0 * recovered / max(1, sum(whole.values())), strange))
            print("%-15s %3d%%  " % (producer, cut) + "  ".join(row))
    print("%-15s %4s  " % ("all", "") + "  ".join(
        "%5d %5d %5.1f %7d    " % (t["files"], t["pages"], 100.0 * t["words"] / max(1, source_words), t["foreign"])
        for t in (totals[name] for name, _ in tools)))
    print("cut files: %d, words in their originals: %d" % (files, source_words))


if __name__ == "__main__":
    main()
