#!/usr/bin/python3
"""Whether a rebuilt file is still the same document as its source: dovrel-repair beside
`qpdf in out` and `mutool clean in out`, and beside an earlier dovrel-repair when given one.

The sources are made here with the producers this machine has (Ghostscript, groff, cairo,
ReportLab, img2pdf, pdflatex, qpdf and a small writer of our own); a producer whose program or
module is missing is left out and named. qpdf rewrites some of them with object streams, linearized,
and encrypted (RC4 40 and 128 bits, AES 128 and 256 bits) with an empty user password and an owner
password, so that every reader opens them without being asked. Each intact source is also damaged in
its structure only (wrong cross-reference offsets, a garbled startxref, a lost trailer, junk before
the header), its objects untouched, so a rebuilt file can hold everything the intact one held.

Readers (pdfinfo, pdftotext, mutool show, qpdf --json) tell of each file its pages, page sizes and
rotations, text, outline, form fields, tagging, document information, links and page labels. A
rebuilt file is faithful when every one of these is what the readers show of the intact source,
also when it was rebuilt from a damaged copy.

Usage: /usr/bin/python3 bench/faithfulness.py [--repair PATH] [--before PATH] [--keep DIR]
Progress goes to stderr, the figures to stdout. --before PATH adds a column for a second dovrel-repair
(an earlier build), beside the first. --keep DIR keeps the sources and rebuilt files."""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import types
import zlib

TIMEOUT = 60
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INFO_KEYS = ("Title", "Subject", "Author", "Creator", "Producer", "CreationDate")
ASPECTS = ("pages", "page sizes", "text", "outline", "forms", "tagged", "info", "links", "labels")
OTHER_TOOLS = ("qpdf", "mutool clean")


def bench_script(name):
    """Another bench script as a module: their names have dashes, so they cannot be imported."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".py")
    module = types.ModuleType(name.replace("-", "_"))
    module.__file__ = path
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


def log(message):
    print(message, file=sys.stderr, flush=True)


def run(args, stdin=None, cwd=None):
    """The finished process, or None when the program is missing or ran past the timeout."""
    try:
        return subprocess.run(args, input=stdin, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT)
    except (OSError, subprocess.TimeoutExpired):
        return None


def have(*programs):
    return all(shutil.which(p) for p in programs)


def produced(path):
    return os.path.exists(path) and os.path.getsize(path) > 0


def checked(args, output, stdin=None):
    result = run(args, stdin=stdin)
    if result is None or not produced(output):
        reason = "timed out" if result is None else result.stderr.decode(errors="replace").strip()[-300:]
        raise RuntimeError("%s made nothing: %s" % (args[0], reason))
    return output


# ---------------------------------------------------------------------------------------------
# Our own writer: the inheritance and catalog entries that rebuilding most easily loses.

def stream(data):
    return b"<< /Length %d >>\nstream\n%s\nendstream" % (len(data), data)


def write_objects(objects, trailer, path):
    """objects: number -> body, numbered 1..n without gaps; a classic xref table."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (number, objects[number])
    start = len(out)
    size = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d %s >>\nstartxref\n%d\n%%%%EOF\n" % (size, trailer, start)
    with open(path, "wb") as f:
        f.write(out)
    return path


def own_tree(folder):
    """Five pages under two intermediate nodes; the pages carry no size, rotation or resources
    and take them from the nodes above (A4 from the root, Letter turned 90 from the second node)."""
    catalog, root, left, right, font, info, outlines = 1, 2, 3, 4, 5, 6, 7
    pages = [8, 9, 10, 11, 12]
    contents = [13, 14, 15, 16, 17]
    field, link, struct_root, struct_doc, struct_p = 18, 19, 20, 21, 22
    entries = [23, 24, 25]
    o = {}
    o[catalog] = (b"<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R /PageMode /UseOutlines"
                  b" /PageLabels << /Nums [0 << /S /r >> 2 << /S /D /P (A-) >>] >>"
                  b" /AcroForm << /Fields [18 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>"
                  b" /StructTreeRoot 20 0 R /MarkInfo << /Marked true >> /Lang (en-GB)"
                  b" /ViewerPreferences << /DisplayDocTitle true /HideToolbar false >> >>")
    o[root] = (b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 /MediaBox [0 0 595 842]"
               b" /Resources << /Font << /F1 5 0 R >> /ProcSet [/PDF /Text] >> >>")
    o[left] = b"<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 9 0 R 10 0 R] /Count 3 >>"
    o[right] = (b"<< /Type /Pages /Parent 2 0 R /Kids [11 0 R 12 0 R] /Count 2"
                b" /MediaBox [0 0 612 792] /Rotate 90 >>")
    o[font] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    o[info] = (b"<< /Title (Inherited page attributes) /Author (Bench Writer) /Subject (Page tree)"
               b" /Creator (faithfulness.py) /Producer (hand-written objects)"
               b" /CreationDate (D:20240102030405Z) >>")
    o[outlines] = b"<< /Type /Outlines /First 23 0 R /Last 25 0 R /Count 3 >>"
    titles = [b"Opening page", b"Third page", b"Turned letter page"]
    targets = [pages[0], pages[2], pages[3]]
    for k, number in enumerate(entries):
        links = b""
        if k > 0:
            links += b" /Prev %d 0 R" % entries[k - 1]
        if k < len(entries) - 1:
            links += b" /Next %d 0 R" % entries[k + 1]
        o[number] = (b"<< /Title (%s) /Parent 7 0 R%s /Dest [%d 0 R /Fit] >>"
                     % (titles[k], links, targets[k]))
    for k, (page, content) in enumerate(zip(pages, contents)):
        parent = left if k < 3 else right
        extra = b""
        if k == 0:
            extra = b" /Annots [18 0 R] /StructParents 0"
        elif k == 1:
            extra = b" /Annots [19 0 R]"
        o[page] = b"<< /Type /Page /Parent %d 0 R /Contents %d 0 R%s >>" % (parent, content, extra)
        line = b"BT /F1 18 Tf 72 700 Td (Own writer page %d inherits its attributes) Tj ET" % (k + 1)
        if k == 0:
            line = b"/P << /MCID 0 >> BDC " + line + b" EMC"
        o[content] = stream(line)
    o[field] = (b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (reader) /V (Ada) /F 4 /P 8 0 R"
                b" /Rect [72 600 272 620] /DA (/Helv 12 Tf 0 g) >>")
    o[link] = (b"<< /Type /Annot /Subtype /Link /Rect [72 690 400 720] /Border [0 0 0]"
               b" /A << /S /URI /URI (https://example.org/inherited) >> >>")
    o[struct_root] = b"<< /Type /StructTreeRoot /K 21 0 R /ParentTree << /Nums [0 [22 0 R]] >> >>"
    o[struct_doc] = b"<< /Type /StructElem /S /Document /P 20 0 R /K [22 0 R] >>"
    o[struct_p] = b"<< /Type /StructElem /S /P /P 21 0 R /Pg 8 0 R /K 0 >>"
    trailer = (b"/Root 1 0 R /Info 6 0 R"
               b" /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]")
    return [("own-tree", write_objects(o, trailer, os.path.join(folder, "own-tree.pdf")))]


# ---------------------------------------------------------------------------------------------
# Ghostscript

POSTSCRIPT = """%!PS-Adobe-3.0
/pdfmark where { pop } { userdict /pdfmark /cleartomark load put } ifelse
MARKS
/page {
  /text exch def /height exch def /width exch def
  << /PageSize [width height] >> setpagedevice
  /Helvetica findfont 16 scalefont setfont
  72 height 100 sub moveto text show
  72 height 130 sub moveto (A second line so the page has more than one run of text.) show
  showpage
} def
595 842 (PostScript page one, A4 upright) page
842 595 (PostScript page two, A4 on its side) page
595 842 (PostScript page three, upright again) page
842 595 (PostScript page four, on its side) page
595 842 (PostScript page five, the last) page
"""

PDFMARKS = """[ /Title (TITLE) /Author (Bench Distiller) /Subject (Distilled pages)
  /Keywords (bench faithfulness) /Creator (faithfulness.py) /DOCINFO pdfmark
[ /Title (First page) /Page 1 /View [/XYZ null null null] /OUT pdfmark
[ /Count 2 /Title (Middle pages) /Page 2 /View [/Fit] /OUT pdfmark
[ /Title (Second page) /Page 2 /View [/Fit] /OUT pdfmark
[ /Title (Third page) /Page 3 /View [/Fit] /OUT pdfmark
[ /Title (Last page) /Page 5 /View [/Fit] /OUT pdfmark
"""


def ghostscript(folder):
    plain = os.path.join(folder, "ps-plain.ps")
    marked = os.path.join(folder, "ps-marks.ps")
    with open(plain, "w") as f:
        f.write(POSTSCRIPT.replace("MARKS", ""))
    with open(marked, "w") as f:
        f.write(POSTSCRIPT.replace("MARKS", PDFMARKS.replace("TITLE", "PostScript with marks")))
    out = []
    for name, source in (("ps2pdf-plain", plain), ("ps2pdf-marks", marked)):
        target = os.path.join(folder, name + ".pdf")
        out.append((name, checked(["ps2pdf", "-sPAPERSIZE=a4", source, target], target)))
    # Re-distilling a PDF: our writer's pages, with information and outline given as pdfmarks.
    marks = os.path.join(folder, "redistill-marks.ps")
    with open(marks, "w") as f:
        f.write(PDFMARKS.replace("TITLE", "Re-distilled by pdfwrite"))
    place = os.path.join(folder, "gs-input")
    os.makedirs(place, exist_ok=True)
    tree = own_tree(place)[0][1]
    target = os.path.join(folder, "gs-redistill.pdf")
    out.append(("gs-redistill", checked(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                         "-sOutputFile=" + target, tree, marks], target)))
    return out


# ---------------------------------------------------------------------------------------------
# groff

def ms_document():
    lines = [".pdfinfo /Title Measured Rebuilding", ".pdfinfo /Author Bench Typesetter",
             ".pdfinfo /Subject Several pages of ms", ".TL", "Measured Rebuilding", ".AU", "Bench Typesetter"]
    for section in range(1, 7):
        lines += [".pdfbookmark 1 \"Section %d\"" % section, ".NH", "Section %d" % section]
        for paragraph in range(4):
            lines += [".PP"] + ["Section %d paragraph %d sentence %d tells of pages, fonts and words that "
                                "a faithful rebuild keeps exactly as they were." % (section, paragraph, s)
                                for s in range(5)]
    # For -Tps the pdfmark macros hold back the information and the last bookmark until synced.
    return "\n".join(lines + [".pdfsync"]) + "\n"


def man_document():
    lines = [".TH FAITHFUL 1 2024-01-02 bench \"Bench Manual\"", ".SH NAME",
             "faithful \\- keeps documents as they were", ".SH SYNOPSIS", ".B faithful",
             "[\\fB\\-k\\fR] \\fIfile\\fR...", ".SH DESCRIPTION"]
    for paragraph in range(40):
        lines += [".PP", "Paragraph %d of the description: the rebuilt file shows the same pages, the "
                  "same words and the same outline as the file it was made from." % paragraph]
        if paragraph % 10 == 9:
            lines += [".SH \"MORE %d\"" % paragraph, ".TP", ".B \\-k", "Keeps everything."]
    return "\n".join(lines) + "\n"


def groff(folder):
    ms = os.path.join(folder, "doc.ms")
    man = os.path.join(folder, "faithful.1")
    with open(ms, "w") as f:
        f.write(ms_document())
    with open(man, "w") as f:
        f.write(man_document())
    out = []
    target = os.path.join(folder, "groff-ms.pdf")
    result = run(["groff", "-ms", "-mpdfmark", "-Tpdf", "-dpaper=a4", "-P-pa4", ms])
    if result is not None and result.stdout:
        open(target, "wb").write(result.stdout)
        out.append(("groff-ms", target))
    target = os.path.join(folder, "groff-man.pdf")
    result = run(["groff", "-man", "-Tpdf", "-dpaper=letter", "-P-pletter", man])
    if result is not None and result.stdout:
        open(target, "wb").write(result.stdout)
        out.append(("groff-man", target))
    if have("ps2pdf"):
        result = run(["groff", "-ms", "-mpdfmark", "-Tps", "-dpaper=a4", "-P-pa4", ms])
        if result is not None and result.stdout:
            target = os.path.join(folder, "groff-ps2pdf.pdf")
            out.append(("groff-ps2pdf", checked(["ps2pdf", "-sPAPERSIZE=a4", "-", target], target,
                                                stdin=result.stdout)))
    return out


# ---------------------------------------------------------------------------------------------
# cairo

def cairo_files(folder):
    import cairo
    out = []
    target = os.path.join(folder, "cairo-mixed.pdf")
    surface = cairo.PDFSurface(target, 595.28, 841.89)
    surface.set_metadata(cairo.PDFMetadata.TITLE, "Cairo pages of two sizes")
    surface.set_metadata(cairo.PDFMetadata.AUTHOR, "Bench Painter")
    surface.set_metadata(cairo.PDFMetadata.SUBJECT, "A4 and Letter")
    surface.set_metadata(cairo.PDFMetadata.CREATOR, "faithfulness.py")
    surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2024-01-02T03:04:05Z")
    context = cairo.Context(surface)
    sizes = [(595.28, 841.89), (612, 792), (595.28, 841.89), (792, 612)]
    parent = getattr(cairo, "PDF_OUTLINE_ROOT", 0)
    for k, (width, height) in enumerate(sizes):
        surface.set_size(width, height)
        context.select_font_face("Sans")
        context.set_font_size(16)
        context.move_to(72, 100)
        context.show_text("Cairo page %d of %d, %g by %g points" % (k + 1, len(sizes), width, height))
        if k == 1 and hasattr(cairo, "TAG_LINK"):  # links and outlines came with cairo 1.16
            context.tag_begin(cairo.TAG_LINK, "uri='https://example.org/cairo'")
            context.move_to(72, 140)
            context.show_text("A link to the example site")
            context.tag_end(cairo.TAG_LINK)
        if hasattr(surface, "add_outline"):
            item = surface.add_outline(parent, "Cairo page %d" % (k + 1), "page=%d" % (k + 1), 0)
            if k == 0:
                parent = item
        context.show_page()
    surface.finish()
    out.append(("cairo-mixed", target))

    target = os.path.join(folder, "cairo-tagged.pdf")
    surface = cairo.PDFSurface(target, 595.28, 841.89)
    surface.set_metadata(cairo.PDFMetadata.TITLE, "Tagged cairo document")
    surface.set_metadata(cairo.PDFMetadata.AUTHOR, "Bench Painter")
    context = cairo.Context(surface)
    context.tag_begin("Document", "")
    for k in range(3):
        context.select_font_face("Serif")
        context.set_font_size(14)
        context.tag_begin("H1", "")
        context.move_to(72, 90)
        context.show_text("Heading of tagged page %d" % (k + 1))
        context.tag_end("H1")
        context.tag_begin("P", "")
        context.move_to(72, 130)
        context.show_text("A paragraph under the heading, marked as such.")
        context.tag_end("P")
        context.show_page()
    context.tag_end("Document")
    surface.finish()
    out.append(("cairo-tagged", target))
    return out


# ---------------------------------------------------------------------------------------------
# ReportLab

def reportlab_files(folder):
    from reportlab.lib.pagesizes import A4, letter
    from reportlab.pdfgen import canvas
    out = []
    target = os.path.join(folder, "reportlab-canvas.pdf")
    c = canvas.Canvas(target, pagesize=A4, pageCompression=0)
    c.setTitle("ReportLab with a form")
    c.setAuthor("Bench Drawer")
    c.setSubject("Outline, link and fields")
    c.setCreator("faithfulness.py")
    for k in range(4):
        c.bookmarkPage("p%d" % k)
        c.addOutlineEntry("ReportLab page %d" % (k + 1), "p%d" % k, level=0 if k % 2 == 0 else 1)
        c.setFont("Helvetica", 16)
        c.drawString(72, 760, "ReportLab canvas page %d" % (k + 1))
        if k == 0:
            c.drawString(72, 700, "Name:")
            c.acroForm.textfield(name="name", tooltip="Name", x=140, y=690, width=200, height=22, value="Ada")
            c.drawString(72, 650, "Agreed:")
            c.acroForm.checkbox(name="agreed", tooltip="Agreed", x=140, y=645, size=18, checked=True)
        if k == 1:
            c.drawString(72, 700, "A link to the example site")
            c.linkURL("https://example.org/reportlab", (72, 695, 300, 715), relative=0)
        if k == 2:
            c.setPageRotation(90)
        c.showPage()
    c.save()
    out.append(("reportlab-canvas", target))

    from reportlab.lib.styles import getSampleStyleSheet
    from reportlab.platypus import Paragraph, SimpleDocTemplate
    target = os.path.join(folder, "reportlab-platypus.pdf")
    styles = getSampleStyleSheet()
    story = []
    for k in range(60):
        if k % 15 == 0:
            story.append(Paragraph("Chapter %d" % (k // 15 + 1), styles["Heading1"]))
        story.append(Paragraph("Flowing paragraph %d. A faithful rebuild keeps every word of every page "
                               "in its order, and the pages in theirs." % k, styles["BodyText"]))
    SimpleDocTemplate(target, pagesize=letter, title="Flowing ReportLab text", author="Bench Drawer",
                      subject="Paragraphs", creator="faithfulness.py").build(story)
    out.append(("reportlab-platypus", target))
    return out


# ---------------------------------------------------------------------------------------------
# img2pdf, with PNG images written here

def png(path, width, height, shade):
    rows = b"".join(b"\x00" + b"".join(bytes((x * 255 // width, y * 255 // height, shade)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    return path


def img2pdf_files(folder):
    images = [png(os.path.join(folder, "image%d.png" % k), w, h, k * 80)
              for k, (w, h) in enumerate([(120, 80), (64, 128), (100, 100)])]
    out = []
    target = os.path.join(folder, "img2pdf-a4.pdf")
    out.append(("img2pdf-a4", checked(["img2pdf", "--pagesize", "A4", "--title", "Three images",
                                       "--author", "Bench Imager", "-o", target] + images, target)))
    target = os.path.join(folder, "img2pdf-native.pdf")
    out.append(("img2pdf-native", checked(["img2pdf", "--title", "Images at their own size",
                                           "-o", target] + images[:2], target)))
    return out


# ---------------------------------------------------------------------------------------------
# pdflatex with hyperref: outline, information, links and roman-then-arabic page labels.

LATEX = r"""\documentclass[a4paper]{article}
\usepackage[pdftitle={Typeset with hyperref},pdfauthor={Bench Typesetter},pdfsubject={Labels and links},
  pdfcreator={faithfulness.py},bookmarks=true]{hyperref}
\begin{document}
\pagenumbering{roman}
\tableofcontents
\newpage
\pagenumbering{arabic}
BODY
\end{document}
"""


def latex_files(folder):
    body = []
    for section in range(1, 6):
        body.append(r"\section{Section %d}" % section)
        body.append(r"See \href{https://example.org/latex%d}{the example site} or section~\ref{s%d}."
                    % (section, max(1, section - 1)))
        body.append(r"\label{s%d}" % section)
        for paragraph in range(6):
            body.append("Section %d paragraph %d. " % (section, paragraph) +
                        "Typeset words that a faithful rebuild keeps in their order. " * 8 + "\n")
        body.append(r"\newpage")
    with open(os.path.join(folder, "latex.tex"), "w") as f:
        f.write(LATEX.replace("BODY", "\n".join(body)))
    target = os.path.join(folder, "latex.pdf")
    for _ in range(2):  # the second pass fills in the contents and references
        run(["pdflatex", "-interaction=batchmode", "-halt-on-error", "latex.tex"], cwd=folder)
    if not produced(target):
        raise RuntimeError("pdflatex made nothing")
    return [("pdflatex", target)]


# ---------------------------------------------------------------------------------------------

def module_present(name):
    try:
        __import__(name)
        return True
    except ImportError:
        return False


PRODUCERS = [
    ("own writer", lambda: True, "", own_tree),
    ("Ghostscript", lambda: have("gs", "ps2pdf"), "gs/ps2pdf", ghostscript),
    ("groff", lambda: have("groff"), "groff", groff),
    ("cairo", lambda: module_present("cairo"), "python3-cairo", cairo_files),
    ("ReportLab", lambda: module_present("reportlab"), "python3-reportlab", reportlab_files),
    ("img2pdf", lambda: have("img2pdf"), "img2pdf", img2pdf_files),
    ("pdflatex", lambda: have("pdflatex"), "pdflatex", latex_files),
]


# Sources whose title, outline, form fields or inherited attributes are strings and objects that a
# rebuild has to carry through the encryption as they were.
ENCRYPTED_FROM = ("own-tree", "reportlab-canvas", "groff-ms", "pdflatex")
EMPTY_USER_PASSWORD = ["--encrypt", "", "owner"]
ENCRYPTIONS = [
    ("r2", EMPTY_USER_PASSWORD + ["40", "--"]),
    ("r3", EMPTY_USER_PASSWORD + ["128", "--use-aes=n", "--"]),
    ("r4", EMPTY_USER_PASSWORD + ["128", "--use-aes=y", "--"]),
    ("r6", EMPTY_USER_PASSWORD + ["256", "--"]),
    ("r4+objstm", ["--object-streams=generate"] + EMPTY_USER_PASSWORD + ["128", "--use-aes=y", "--"]),
    ("r6+objstm", ["--object-streams=generate"] + EMPTY_USER_PASSWORD + ["256", "--"]),
]
ENCRYPTED_NAME = re.compile(r"\+r\d(\+|$)")


def encrypt(source, target, options):
    # qpdf from 10.4 on writes RC4 only when told weak crypto is wanted; older ones know no such option.
    for weak in (["--allow-weak-crypto"], []):
        result = run(["qpdf"] + weak + options + [source, target])
        if result is not None and result.returncode in (0, 3) and produced(target):
            return True
    return False


def make_sources(folder, skipped):
    sources = []
    for name, present, needs, make in PRODUCERS:
        if not present():
            skipped.append("%s (%s missing)" % (name, needs))
            log("skipping %s: %s missing" % (name, needs))
            continue
        place = os.path.join(folder, "made", name.replace(" ", "-"))
        os.makedirs(place, exist_ok=True)
        try:
            made = make(place)
        except Exception as error:  # a producer's failure leaves only its own files out
            skipped.append("%s (%s)" % (name, str(error).splitlines()[0][:120] if str(error) else type(error).__name__))
            log("skipping %s: %s" % (name, error))
            continue
        log("%s: %s" % (name, ", ".join(n for n, _ in made)))
        sources += made
    intact = os.path.join(folder, "intact")
    os.makedirs(intact, exist_ok=True)
    out = []
    for name, path in sources:
        target = os.path.join(intact, name + ".pdf")
        shutil.copyfile(path, target)
        out.append((name, target))
    if have("qpdf"):
        for name, path in sources:
            target = os.path.join(intact, name + "+objstm.pdf")
            if run(["qpdf", "--object-streams=generate", path, target]) is not None and produced(target):
                out.append((name + "+objstm", target))
        for name, path in sources:
            if name in ("own-tree", "reportlab-canvas", "pdflatex"):
                target = os.path.join(intact, name + "+linear.pdf")
                if run(["qpdf", "--linearize", path, target]) is not None and produced(target):
                    out.append((name + "+linear", target))
        for name, path in sources:
            if name in ENCRYPTED_FROM:
                for suffix, options in ENCRYPTIONS:
                    target = os.path.join(intact, "%s+%s.pdf" % (name, suffix))
                    if encrypt(path, target, options):
                        out.append((name + "+" + suffix, target))
                    else:
                        skipped.append("%s+%s (qpdf could not encrypt it)" % (name, suffix))
    else:
        skipped.append("qpdf rewrites (qpdf missing)")
    return out


# ---------------------------------------------------------------------------------------------
# Damage to the structure only: every object stays where and as it was.

XREF_ENTRY = re.compile(rb"(\d{10})( \d{5} n)")


def wrong_offsets(data, rng):
    if not XREF_ENTRY.search(data):
        return None  # the cross-reference is a stream; its offsets are binary
    return XREF_ENTRY.sub(lambda m: b"%010d" % rng.randrange(16, len(data)) + m.group(2), data)


def garbled_startxref(data, rng):
    found = list(re.finditer(rb"startxref\s+(\d+)", data))
    if not found:
        return None
    m = found[-1]
    return data[:m.start(1)] + b"%d" % (len(data) // 3 + rng.randrange(100)) + data[m.end(1):]


def lost_trailer(data, rng):
    start = data.rfind(b"trailer")
    end = data.rfind(b"%%EOF")
    if start >= 0 and end > start and data.rfind(b"endobj") < start:
        return data[:start] + b" " * (end - start) + data[end:]
    # The trailer lives in the last xref stream: everything from startxref on goes.
    cut = data.rfind(b"startxref")
    return data[:cut] if cut > 0 else None


def junk_before_header(data, rng):
    letters = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;\n"
    junk = "".join(rng.choice(letters) for _ in range(300)).encode()
    return junk + b"\n" + data


DAMAGES = [("xref", wrong_offsets), ("startxref", garbled_startxref), ("trailer", lost_trailer),
           ("junk", junk_before_header)]
DAMAGE_NAMES = {"xref": "xref offsets wrong", "startxref": "startxref garbled", "trailer": "trailer lost",
                "junk": "junk before header"}


def damage_all(intact, folder):
    os.makedirs(folder, exist_ok=True)
    out = []
    for name, path in intact:
        data = open(path, "rb").read()
        for kind, damage in DAMAGES:
            damaged = damage(data, random.Random(name + kind))
            if damaged is None or damaged == data:
                continue
            target = os.path.join(folder, "%s~%s.pdf" % (name, kind))
            with open(target, "wb") as f:
                f.write(damaged)
            out.append((name + "~" + kind, name, target))
    return out


# ---------------------------------------------------------------------------------------------
# What the readers show of a file.

def pdfinfo(path, *extra):
    result = run(["pdfinfo"] + list(extra) + [path])
    if result is None or result.returncode != 0:
        return None
    return result.stdout.decode("utf-8", errors="replace")


def fields_of(text):
    out = {}
    for line in text.splitlines():
        key, sep, value = line.partition(":")
        if sep:
            out[key.strip()] = value.strip()
    return out


def page_sizes(path, pages):
    if not pages:
        return ()
    text = pdfinfo(path, "-f", "1", "-l", str(pages))
    if text is None:
        return None
    sizes = {int(k): (round(float(w), 1), round(float(h), 1))
             for k, w, h in re.findall(r"^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+)", text, re.M)}
    turns = {int(k): int(r) for k, r in re.findall(r"^Page\s+(\d+) rot:\s+(-?\d+)", text, re.M)}
    return tuple((sizes.get(k), turns.get(k)) for k in range(1, pages + 1))


def words(path):
    result = run(["pdftotext", "-enc", "UTF-8", path, "-"])
    if result is None or result.returncode != 0:
        return None
    return tuple(tuple(page.split()) for page in result.stdout.decode("utf-8", errors="replace").split("\f"))


def outline(path):
    """Titles, depths, open or closed, and target pages as mutool resolves them; not the place on
    the page, whose numbers a rewrite may round."""
    result = run(["mutool", "show", path, "outline"])
    if result is None or result.returncode != 0:
        return None
    return tuple(re.sub(r"(#page=\d+)\S*", r"\1", line.rstrip())
                 for line in result.stdout.decode("utf-8", errors="replace").splitlines() if line.strip())


def qpdf_json(path, *keys):
    result = run(["qpdf", "--json=2"] + ["--json-key=" + key for key in keys] + [path])
    if result is None or result.returncode not in (0, 3):
        return None
    try:
        return json.loads(result.stdout)
    except ValueError:
        return None


REFERENCE = re.compile(r"\d+ \d+ R")


def resolver(document):
    parts = document.get("qpdf", [])
    objects = parts[1] if len(parts) > 1 else {}  # the first part tells of the file, the second holds the objects

    def resolve(value):
        for _ in range(20):  # a chain of references longer than this is a loop
            if not (isinstance(value, str) and REFERENCE.fullmatch(value)):
                return value
            entry = objects.get("obj:" + value, {})
            value = entry.get("value", entry.get("stream", {}).get("dict"))
        return None
    return resolve


def links(document):
    """Per page, the links' targets: the URI, or "inside" for a link within the document."""
    resolve = resolver(document)
    out = []
    for page in document.get("pages", []):
        found = []
        page_dict = resolve(page.get("object"))
        annotations = resolve(page_dict.get("/Annots")) if isinstance(page_dict, dict) else None
        for item in annotations if isinstance(annotations, list) else []:
            annotation = resolve(item)
            if not isinstance(annotation, dict) or annotation.get("/Subtype") != "/Link":
                continue
            action = resolve(annotation.get("/A")) or {}
            target = resolve(action.get("/URI")) if isinstance(action, dict) else None
            found.append(target if isinstance(target, str) else "inside")
        out.append(tuple(sorted(found)))
    return tuple(out)


def form_fields(document):
    form = document.get("acroform", {})
    return tuple(sorted(((f.get("fullname"), f.get("fieldtype"), json.dumps(f.get("value")), f.get("pageposfrom1"))
                         for f in form.get("fields", [])), key=repr))


def labels(document):
    """Where each range of page labels begins, with its style, prefix and first number; not which
    object holds it."""
    out = []
    for item in document.get("pagelabels", []):
        label = item.get("label")
        if isinstance(label, dict):
            label = tuple(sorted((k, json.dumps(v)) for k, v in label.items() if k != "/Type"))
        out.append((item.get("index"), label))
    return tuple(out)


def view(path):
    """Each aspect as the readers show it; None where a reader could not read the file."""
    info_text = pdfinfo(path)
    info = fields_of(info_text) if info_text is not None else {}
    pages = int(info["Pages"]) if info.get("Pages", "").isdigit() else None
    # The form apart: qpdf gives up halfway through its JSON when a widget has no form above it,
    # which would hide the links and labels too.
    document = qpdf_json(path, "pages", "pagelabels", "qpdf")
    form = qpdf_json(path, "acroform")
    return {
        "pages": pages,
        "page sizes": page_sizes(path, pages),
        "text": words(path),
        "outline": outline(path),
        "forms": (info.get("Form"), form_fields(form) if form is not None else None),
        "tagged": info.get("Tagged"),
        "info": tuple(info.get(k) for k in INFO_KEYS) if info_text is not None else None,
        "links": links(document) if document is not None else None,
        "labels": labels(document) if document is not None else None,
    }


def differing(reference, seen):
    return [aspect for aspect in ASPECTS if reference[aspect] != seen[aspect]]


# ---------------------------------------------------------------------------------------------
# The tools

def tool_command(repair, tool, source, folder):
    """The command that rebuilds source into folder under its own name: dovrel-repair when repair
    (its program) is given, else the peer named tool (qpdf, mutool clean, or Ghostscript)."""
    target = os.path.join(folder, os.path.basename(source))
    if repair is not None:
        return [repair, "-q", "-o", folder, "--force", source]
    if tool == "qpdf":
        return ["qpdf", source, target]
    if tool == "mutool clean":
        return ["mutool", "clean", source, target]
    return ["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", target, source]


def rebuild(tool, repair, source, folder):
    """The rebuilt file's path and a note; the path is None when the tool made nothing. repair is
    the dovrel-repair program for its columns, None for the other tools."""
    name = os.path.basename(source)
    if repair is not None:
        folder = os.path.join(folder, os.path.splitext(name)[0])  # each run its own folder
        os.makedirs(folder, exist_ok=True)
    args = tool_command(repair, tool, source, folder)
    target = os.path.join(folder, name)
    start = time.monotonic()
    try:
        result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "timed out after %d s" % TIMEOUT, time.monotonic() - start
    except OSError as error:
        return None, "could not start: %s" % error.strerror, time.monotonic() - start
    seconds = time.monotonic() - start
    if not produced(target):
        reason = (result.stderr or result.stdout).decode(errors="replace").strip().splitlines()
        said = reason[-1].replace(source, "FILE")[:100] if reason else ""
        return None, "exit %d%s" % (result.returncode, ": " + said if said else ""), seconds
    return target, "", seconds


def job(tool, repair, label, source, reference, folder):
    target, note, seconds = rebuild(tool, repair, source, folder)
    if target is None:
        return tool, label, ["no output"], note, seconds
    try:
        return tool, label, differing(reference, view(target)), "", seconds
    except Exception as error:  # a reader's answer of a shape not foreseen: count the file as unlike
        return tool, label, list(ASPECTS), "reading failed: %s" % error, seconds


# ---------------------------------------------------------------------------------------------

def table(rows, header):
    widths = [max(len(str(row[k])) for row in [header] + rows) for k in range(len(header))]
    lines = []
    for row in [header] + rows:
        lines.append("  ".join(str(cell).ljust(widths[k]) if k == 0 else str(cell).rjust(widths[k])
                               for k, cell in enumerate(row)))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repair", default=os.path.join(ROOT, "build", "cli", "dovrel-repair"),
                        help="the dovrel-repair program (default: build/cli/dovrel-repair)")
    parser.add_argument("--before", metavar="PATH",
                        help="an earlier dovrel-repair, shown in a column of its own beside the first")
    parser.add_argument("--keep", metavar="DIR", help="make and keep the files in DIR")
    options = parser.parse_args()
    programs = {"dovrel-repair": os.path.abspath(options.repair)}
    if options.before:
        programs["before"] = os.path.abspath(options.before)
    for tool, program in programs.items():
        if not os.access(program, os.X_OK):
            sys.exit("%s: no program at %s (build it with scripts/build build, or give --%s)"
                     % (sys.argv[0], program, "repair" if tool == "dovrel-repair" else "before"))
    tools = list(programs) + list(OTHER_TOOLS)
    missing = [p for p in ("pdfinfo", "pdftotext", "mutool", "qpdf") if not have(p)]
    if missing:
        sys.exit("%s: the readers need %s (poppler-utils, mupdf-tools, qpdf)" % (sys.argv[0], ", ".join(missing)))
    if options.keep:
        work = os.path.abspath(options.keep)
        os.makedirs(work, exist_ok=True)
    else:
        work = tempfile.mkdtemp(prefix="faithfulness-")
    began = time.monotonic()
    try:
        skipped = []
        intact = make_sources(work, skipped)
        damaged = damage_all(intact, os.path.join(work, "damaged"))
        log("%d intact sources, %d damaged copies" % (len(intact), len(damaged)))
        workers = os.cpu_count() or 2
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            references = dict(zip([n for n, _ in intact], pool.map(lambda item: view(item[1]), intact)))
            for name, seen in references.items():
                unread = [aspect for aspect in ASPECTS if seen[aspect] is None]
                if unread:
                    log("the readers could not read %s of the intact %s" % (", ".join(unread), name))
                # A rewrite by qpdf is the same document; where the readers say otherwise (a password
                # they did not try, say) the rewrite's own view is no fair measure of the rebuilds.
                plain = references.get(name.split("+")[0])
                unlike = differing(plain, seen) if plain is not None else []
                if unlike:
                    log("the readers show %s of %s otherwise than of %s"
                        % (", ".join(unlike), name, name.split("+")[0]))
            inputs = [(n, n, p, "intact") for n, p in intact] + [(n, s, p, "damaged") for n, s, p in damaged]
            kind_of = {n: k for n, _, _, k in inputs}
            futures = []
            for tool in tools:
                folder = os.path.join(work, "out", tool.replace(" ", "-"))
                os.makedirs(folder, exist_ok=True)
                for label, source_name, path, _ in inputs:
                    futures.append(pool.submit(job, tool, programs.get(tool), label, path, references[source_name],
                                               folder))
            results = []
            for k, future in enumerate(concurrent.futures.as_completed(futures), 1):
                results.append(future.result())
                if k % 25 == 0 or k == len(futures):
                    log("compared %d of %d rebuilt files (%.0f s)" % (k, len(futures), time.monotonic() - began))
        report(programs, tools, results, kind_of, skipped, time.monotonic() - began)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)


def source_of(label):
    return label.split("~", 1)[0]


def report(programs, tools, results, kind_of, skipped, seconds):
    groups = ("intact", "damaged")
    totals = {kind: sum(1 for k in kind_of.values() if k == kind) for kind in groups}
    encrypted = {kind: sum(1 for label, k in kind_of.items() if k == kind and ENCRYPTED_NAME.search(source_of(label)))
                 for kind in groups}
    faithful = {(t, k): 0 for t in tools for k in groups}
    faithful_encrypted = {(t, k): 0 for t in tools for k in groups}
    differ = {(t, k, a): 0 for t in tools for k in groups for a in ("no output",) + ASPECTS}
    tool_seconds = {t: 0.0 for t in tools}
    unfaithful = {t: {} for t in programs}
    for tool, label, aspects, note, spent in results:
        kind = kind_of[label]
        tool_seconds[tool] += spent
        if not aspects:
            faithful[tool, kind] += 1
            faithful_encrypted[tool, kind] += bool(ENCRYPTED_NAME.search(source_of(label)))
        for aspect in aspects:
            differ[tool, kind, aspect] += 1
        if tool in programs and aspects:
            unfaithful[tool][label] = ", ".join(aspects) + (" (%s)" % note if note else "")

    kinds = [kind for kind, _ in DAMAGES]
    by_kind = {(t, k): [0, 0] for t in tools for k in kinds}
    for tool, label, aspects, _, _ in results:
        if kind_of[label] == "damaged":
            counts = by_kind[tool, label.rsplit("~", 1)[1]]
            counts[0] += not aspects
            counts[1] += 1
    rows = []
    for kind in groups:
        rows.append(["%s (%d files)" % ("intact sources" if kind == "intact" else "damaged copies", totals[kind])]
                    + [""] * len(tools))
        rows.append(["  faithful"] + ["%d/%d" % (faithful[t, kind], totals[kind]) for t in tools])
        if kind == "damaged":
            rows += [["    %s" % DAMAGE_NAMES[k]] + ["%d/%d" % tuple(by_kind[t, k]) for t in tools]
                     for k in kinds]
        if encrypted[kind]:
            rows.append(["    encrypted" if kind == "intact" else "    of encrypted sources"]
                        + ["%d/%d" % (faithful_encrypted[t, kind], encrypted[kind]) for t in tools])
        rows.append(["  no output"] + ["%d/%d" % (differ[t, kind, "no output"], totals[kind]) for t in tools])
        rows += [["  %s differ" % aspect] + ["%d/%d" % (differ[t, kind, aspect], totals[kind]) for t in tools]
                 for aspect in ASPECTS]
    print("Faithful rebuilds: every aspect as the readers show the intact source.")
    for tool, program in programs.items():
        print("%s: %s" % (tool, program))
    print("A file with no output counts only under \"no output\".")
    print()
    print(table(rows, [""] + tools))
    print()
    print("time in each tool: " + ", ".join("%s %.1f s" % (t, tool_seconds[t]) for t in tools))
    print()
    ours = unfaithful["dovrel-repair"]
    if "before" not in programs:
        print("dovrel-repair, files not faithful (%d):" % len(ours))
        print("\n".join("  %-34s %s" % item for item in sorted(ours.items())) if ours else "  none")
    else:
        older = unfaithful["before"]
        mended = [label for label in older if label not in ours]
        print("dovrel-repair, files not faithful (%d; before: %d, of them faithful now: %d):"
              % (len(ours), len(older), len(mended)))
        rows = [["", "now", "before"]]
        rows += [["  " + label, ours[label], older.get(label, "faithful")] for label in sorted(ours)]
        # Left-aligned: the cells are lists of aspects, not figures.
        widths = [max(len(row[k]) for row in rows) for k in range(3)]
        for row in rows if ours else []:
            print("  ".join(cell.ljust(widths[k]) for k, cell in enumerate(row)).rstrip())
        if not ours:
            print("  none")
    if skipped:
        print()
        print("left out: " + "; ".join(skipped))
    log("whole run %.0f s" % seconds)


if __name__ == "__main__":
    main()
