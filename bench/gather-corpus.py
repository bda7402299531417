#!/usr/bin/python3
"""Gathers a corpus of real-world PDFs for bench/realworld.py: the PDFs that Debian's documentation
packages ship (fetched with `apt-get download` and unpacked with `dpkg-deb -x`, nothing installed),
and documents written here by the producers this machine has (LibreOffice, Chromium, Qt, cairo,
Ghostscript, groff, TeX engines, ReportLab, img2pdf, Inkscape and more; one that is missing is left
out and named). Files are told apart by their SHA-256; each file's producer and creator as pdfinfo
shows them go into DIR/manifest.tsv.

Shipped documents are many and mostly of one typesetter, so at most --limit files are kept: every
written one, then the shipped ones taken in turn from each producer, so that rare producers stay.

Usage: /usr/bin/python3 bench/gather-corpus.py [--limit N] [--max-mb MB] DIR
The packages to fetch come from Debian's mirror; the corpus is never part of the repository."""
import argparse
import collections
import concurrent.futures
import glob
import gzip
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faithfulness as made  # noqa: E402  (producers, runner and readers are shared)
import corpus  # noqa: E402

# Documentation packages that ship PDFs, most of them typeset by many hands over many years.
SHIPPED = ["texlive-latex-extra-doc", "texlive-pictures-doc", "texlive-science-doc",
           "texlive-latex-recommended-doc", "texlive-publishers-doc", "texlive-fonts-extra-doc",
           "texlive-latex-base-doc", "texlive-fonts-recommended-doc", "texlive-metapost-doc",
           "texlive-pstricks-doc", "texlive-humanities-doc", "python-reportlab-doc", "r-doc-pdf",
           "ghostscript-doc", "docbook-xsl-doc-pdf", "lilypond-doc-pdf", "auto-multiple-choice-doc-pdf",
           "why3-doc-pdf", "gri-pdf-doc", "siscone-doc-pdf", "camlidl-doc", "freefem-doc"]
MAKE_TIMEOUT = 180


def run(args, folder, stdin=None, env=None):
    """Runs a producer in folder; its output is checked by the caller."""
    try:
        return subprocess.run(args, input=stdin, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=MAKE_TIMEOUT, env=dict(os.environ, **(env or {})))
    except (OSError, subprocess.TimeoutExpired):
        return None


def outputs(folder):
    return sorted(glob.glob(os.path.join(folder, "**", "*.pdf"), recursive=True))


# ---------------------------------------------------------------------------------------------
# What the producers are given: documents this machine already has, so that the written files
# carry real text, tables and pictures rather than one template.

def html_pages(count):
    pages = sorted(p for p in glob.glob("/usr/share/doc/**/*.html", recursive=True)
                   if 8000 < os.path.getsize(p) < 300000)
    return random.Random(1).sample(pages, min(count, len(pages)))


def man_pages(count):
    pages = sorted(glob.glob("/usr/share/man/man1/*.1.gz"))
    return random.Random(2).sample(pages, min(count, len(pages)))


def unpacked_man(folder, count):
    out = []
    for page in man_pages(count):
        target = os.path.join(folder, os.path.basename(page)[:-3])
        with gzip.open(page, "rb") as f, open(target, "wb") as g:
            g.write(f.read())
        out.append(target)
    return out


def text_files(count):
    files = sorted(p for p in glob.glob("/usr/share/common-licenses/*") if os.path.isfile(p))
    return files[:count]


def svg_files(count):
    files = sorted(p for p in glob.glob("/usr/share/icons/**/*.svg", recursive=True) + glob.glob(
        "/usr/share/**/*.svg", recursive=True) if 2000 < os.path.getsize(p) < 200000)
    return random.Random(3).sample(sorted(set(files)), min(count, len(set(files))))


def png_files(count):
    files = sorted(p for p in glob.glob("/usr/share/**/*.png", recursive=True)
                   if 3000 < os.path.getsize(p) < 500000)
    return random.Random(4).sample(files, min(count, len(files)))


LATEX_BODY = r"""\section{Gathered words}
\label{first}
TEXT
\subsection{A table}
\begin{tabular}{|l|r|r|}\hline name & pages & words\\\hline first & 12 & 3400\\ second & 7 & 1900\\\hline
\end{tabular}
\section{Further}
See section~\ref{first} and \href{https://example.org/tex}{the example site}.
\begin{equation} e^{i\pi} + 1 = 0 \end{equation}
TEXT
"""


def latex_source(folder, text, engine_line=""):
    body = LATEX_BODY.replace("TEXT", text.replace("\\", "").replace("&", "and").replace("%", "")
                              .replace("$", "").replace("#", "").replace("_", " ").replace("^", "")
                              .replace("{", "").replace("}", "").replace("~", "").replace("<", "")
                              .replace(">", ""))
    source = os.path.join(folder, "doc.tex")
    with open(source, "w") as f:
        f.write("\\documentclass{article}\n%s\\usepackage{hyperref}\n\\hypersetup{pdftitle={Corpus},"
                "pdfauthor={Bench}}\n\\begin{document}\n\\tableofcontents\n%s\n\\end{document}\n"
                % (engine_line, body))
    return source


def license_text(k):
    files = text_files(12)
    return open(files[k % len(files)], errors="replace").read()[:12000]


# ---------------------------------------------------------------------------------------------
# The producers. Each writes into its own folder and returns nothing: whatever PDFs it leaves there
# are taken.

def libreoffice(folder):
    profile = "-env:UserInstallation=file://" + os.path.join(folder, "profile")
    inputs = []
    for k, path in enumerate(html_pages(6)):
        target = os.path.join(folder, "page%d.html" % k)
        shutil.copyfile(path, target)
        inputs.append(target)
    for k, path in enumerate(text_files(3)):
        target = os.path.join(folder, "text%d.txt" % k)
        shutil.copyfile(path, target)
        inputs.append(target)
    with open(os.path.join(folder, "sheet.csv"), "w") as f:
        for row in range(400):
            f.write("%d,item %d,%d.%02d,%s\n" % (row, row, row * 7 % 97, row % 100, "abc" * (row % 5)))
    inputs.append(os.path.join(folder, "sheet.csv"))
    inputs += [shutil.copy(p, folder) for p in svg_files(3)]
    out = os.path.join(folder, "plain")
    run(["soffice", profile, "--headless", "--convert-to", "pdf", "--outdir", out] + inputs, folder)
    # Tagged PDF/A-2b with bookmarks: the export options a careful user sets.
    options = ('pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"},'
               '"UseTaggedPDF":{"type":"boolean","value":"true"},'
               '"ExportBookmarks":{"type":"boolean","value":"true"}}')
    run(["soffice", profile, "--headless", "--convert-to", options, "--outdir", os.path.join(folder, "pdfa")]
        + inputs[:6], folder)


def chromium(folder):
    for k, page in enumerate(html_pages(12)):
        target = os.path.join(folder, "page%d.pdf" % k)
        extra = ["--no-pdf-header-footer"] if k % 2 else []
        run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + os.path.join(folder, "u"),
             "--print-to-pdf=" + target] + extra + ["file://" + page], folder)


QT_SCRIPT = r"""
import sys
from PyQt5.QtWidgets import QApplication
from PyQt5.QtGui import QTextDocument, QPdfWriter, QPainter, QPageSize, QFont
from PyQt5.QtPrintSupport import QPrinter
app = QApplication([])
for k, path in enumerate(sys.argv[1:]):
    document = QTextDocument()
    document.setHtml(open(path, errors="replace").read())
    printer = QPrinter(QPrinter.HighResolution)
    printer.setOutputFormat(QPrinter.PdfFormat)
    printer.setOutputFileName("qprinter%d.pdf" % k)
    document.print_(printer)
writer = QPdfWriter("qpdfwriter.pdf")
writer.setPageSize(QPageSize(QPageSize.A4))
writer.setTitle("Painted by QPdfWriter")
painter = QPainter(writer)
painter.setFont(QFont("Sans", 12))
for page in range(5):
    for line in range(40):
        painter.drawText(200, 300 + line * 240, "QPdfWriter page %d line %d: painted text" % (page + 1, line + 1))
    painter.drawRect(100, 100, 8000, 11000)
    if page < 4:
        writer.newPage()
painter.end()
"""


def qt(folder):
    script = os.path.join(folder, "qt.py")
    with open(script, "w") as f:
        f.write(QT_SCRIPT)
    run(["/usr/bin/python3", script] + html_pages(5), folder, env={"QT_QPA_PLATFORM": "offscreen"})


def wkhtmltopdf(folder):
    for k, page in enumerate(html_pages(6)):
        run(["wkhtmltopdf", "-q", "--enable-local-file-access", page, "wk%d.pdf" % k], folder,
            env={"QT_QPA_PLATFORM": "offscreen"})


def weasyprint(folder):
    for k, page in enumerate(html_pages(6)):
        run(["weasyprint", page, "weasy%d.pdf" % k], folder)


def htmldoc(folder):
    for k, page in enumerate(html_pages(6)):
        run(["htmldoc", "--quiet", "--webpage", "-f", "htmldoc%d.pdf" % k, page], folder)
    run(["htmldoc", "--quiet", "--book", "--toclevels", "2", "-f", "book.pdf"] + html_pages(4), folder)


def cairo_tools(folder):
    for k, svg in enumerate(svg_files(6)):
        run(["rsvg-convert", "-f", "pdf", "-o", "rsvg%d.pdf" % k, svg], folder)
    for k, text in enumerate(text_files(4)):
        result = run(["paps", "--format=pdf", text], folder)
        if result is not None and result.stdout:
            open(os.path.join(folder, "paps%d.pdf" % k), "wb").write(result.stdout)
    with open(os.path.join(folder, "graph.dot"), "w") as f:
        f.write("digraph corpus {\n" + "\n".join("n%d -> n%d [label=\"edge %d\"];" % (k, (k * 7 + 3) % 40, k)
                                                 for k in range(60)) + "\n}\n")
    run(["dot", "-Tpdf", "-o", "graphviz.pdf", "graph.dot"], folder)
    run(["gnuplot", "-e", "set terminal pdfcairo; set output 'gnuplot.pdf'; plot sin(x), cos(x);"
         " set output 'gnuplot2.pdf'; splot x*y"], folder)
    run(["pdftocairo", "-pdf", os.path.join(folder, "graphviz.pdf"), "pdftocairo.pdf"], folder)


def inkscape(folder):
    for k, svg in enumerate(svg_files(10)[4:]):
        run(["inkscape", "--export-type=pdf", "--export-filename=" + os.path.join(folder, "ink%d.pdf" % k), svg],
            folder, env={"HOME": folder})


def postscript_tools(folder):
    """Ghostscript's pdfwrite behind groff, enscript and a2ps, with its size settings."""
    settings = ["/screen", "/ebook", "/printer", "/prepress", "/default"]
    for k, page in enumerate(unpacked_man(folder, 10)):
        ps = run(["groff", "-man", "-Tps", page], folder)
        if ps is not None and ps.stdout:
            run(["ps2pdf", "-dPDFSETTINGS=" + settings[k % len(settings)], "-", "gs-man%d.pdf" % k], folder,
                stdin=ps.stdout)
    for k, text in enumerate(text_files(4)):
        run(["enscript", "-q", "-p", "enscript%d.ps" % k, "-G", text], folder)
        run(["ps2pdf14" if k % 2 else "ps2pdf", "enscript%d.ps" % k, "enscript%d.pdf" % k], folder)
        run(["a2ps", "-q", "-o", "a2ps%d.ps" % k, text], folder)
        run(["ps2pdf", "-dCompatibilityLevel=2.0" if k % 2 else "-dCompatibilityLevel=1.3", "a2ps%d.ps" % k,
             "a2ps%d.pdf" % k], folder)


def groff_pdf(folder):
    for k, page in enumerate(unpacked_man(folder, 20)):
        result = run(["groff", "-man", "-Tpdf", page], folder)
        if result is not None and result.stdout:
            open(os.path.join(folder, "gropdf%d.pdf" % k), "wb").write(result.stdout)


def tex_engines(folder):
    for k, (engine, commands) in enumerate([
            ("pdflatex", [["pdflatex"]]), ("xelatex", [["xelatex"]]), ("lualatex", [["lualatex"]]),
            ("dvipdfmx", [["latex"], ["dvipdfmx", "doc.dvi"]]),
            ("dvips", [["latex"], ["dvips", "-q", "doc.dvi", "-o", "doc.ps"], ["ps2pdf", "doc.ps", "doc.pdf"]])]):
        place = os.path.join(folder, engine)
        os.makedirs(place, exist_ok=True)
        latex_source(place, license_text(k), "\\usepackage[%s]{graphicx}\n" % ("dvipdfmx" if engine == "dvipdfmx"
                                                                                else "dvips" if engine == "dvips"
                                                                                else ""))
        for _ in range(2):
            for command in commands:
                run(command + (["-interaction=batchmode", "doc.tex"] if len(command) == 1 else []), place)
        for stray in glob.glob(os.path.join(place, "*.ps")):
            os.remove(stray)
    place = os.path.join(folder, "context")
    os.makedirs(place, exist_ok=True)
    with open(os.path.join(place, "ctx.tex"), "w") as f:
        f.write("\\setupinteraction[state=start]\n\\starttext\n\\startchapter[title=Context]\n%s\n\\stopchapter\n"
                "\\stoptext\n" % license_text(3).replace("\\", "").replace("%", "").replace("#", ""))
    run(["context", "--batchmode", "ctx.tex"], place)
    texinfo = sorted(glob.glob("/usr/share/doc/**/*.texi", recursive=True))
    if texinfo:
        run(["texi2pdf", "-q", "-b", texinfo[0]], folder)


def python_writers(folder):
    script = os.path.join(folder, "writers.py")
    with open(script, "w") as f:
        f.write(PYTHON_WRITERS)
    run(["/usr/bin/python3", script] + png_files(6) + text_files(3), folder, env={"MPLBACKEND": "pdf"})


PYTHON_WRITERS = r"""
import sys
args = sys.argv[1:]
images = [a for a in args if a.endswith(".png")]
texts = [a for a in args if not a.endswith(".png")]
try:
    import matplotlib.pyplot as plt
    from matplotlib.backends.backend_pdf import PdfPages
    with PdfPages("matplotlib.pdf", metadata={"Title": "Plots"}) as pdf:
        for k in range(4):
            plt.figure()
            plt.plot([x * x * k for x in range(30)], label="curve %d" % k)
            plt.legend()
            plt.title("Figure %d" % k)
            pdf.savefig()
            plt.close()
except Exception as error:
    print(error, file=sys.stderr)
try:
    from PIL import Image
    frames = [Image.open(p).convert("RGB") for p in images]
    frames[0].save("pillow.pdf", save_all=True, append_images=frames[1:])
    for k, p in enumerate(images[:3]):
        Image.open(p).convert("RGB").save("pillow%d.tif" % k)
except Exception as error:
    print(error, file=sys.stderr)
try:
    import fitz
    document = fitz.open()
    for k, text in enumerate(texts):
        page = document.new_page()
        page.insert_text((72, 72), open(text, errors="replace").read()[:3000], fontsize=9)
    document.set_metadata({"title": "Written by PyMuPDF"})
    document.set_toc([[1, "First", 1], [1, "Last", len(texts)]])
    document.save("pymupdf.pdf")
    document.save("pymupdf-deflate.pdf", garbage=4, deflate=True)
except Exception as error:
    print(error, file=sys.stderr)
try:
    from pypdf import PdfReader, PdfWriter
    writer = PdfWriter()
    for name in ("matplotlib.pdf", "pymupdf.pdf"):
        for page in PdfReader(name).pages:
            writer.add_page(page)
    writer.add_metadata({"/Title": "Merged by pypdf"})
    with open("pypdf-merged.pdf", "wb") as f:
        writer.write(f)
except Exception as error:
    print(error, file=sys.stderr)
try:
    import pikepdf
    with pikepdf.open("pymupdf.pdf") as pdf:
        pdf.save("pikepdf-objstm.pdf", object_stream_mode=pikepdf.ObjectStreamMode.generate)
except Exception as error:
    print(error, file=sys.stderr)
"""


def image_tools(folder):
    images = png_files(8)
    run(["img2pdf", "-o", "img2pdf-shipped.pdf"] + images[:4], folder)
    # Debian's ImageMagick may not write PDF; a TIFF for tiff2pdf it writes.
    convert = shutil.which("convert-im6.q16") or "convert"
    for k, image in enumerate(images[:2]):
        run([convert, image, "picture%d.tif" % k], folder)
        run(["tiff2pdf", "-o", "tiff2pdf%d.pdf" % k, "picture%d.tif" % k], folder)
    run(["podofoimg2pdf", "podofo.pdf"] + images[:3], folder)
    run(["tesseract", images[2], "tesseract", "pdf"], folder)


FO = """<?xml version="1.0"?>
<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">
 <fo:layout-master-set><fo:simple-page-master master-name="a4" page-height="29.7cm" page-width="21cm"
   margin="2cm"><fo:region-body/></fo:simple-page-master></fo:layout-master-set>
 <fo:page-sequence master-reference="a4"><fo:flow flow-name="xsl-region-body">
 BLOCKS
 </fo:flow></fo:page-sequence></fo:root>
"""


def other_writers(folder):
    """Writers of other languages: Java (FOP, pdftk's iText), Ruby (Prawn), R, music and vector tools."""
    blocks = "".join("<fo:block space-after=\"6pt\">%s</fo:block>" % line.replace("&", "and").replace("<", "")
                     for line in license_text(1).splitlines() if line.strip())
    with open(os.path.join(folder, "doc.fo"), "w") as f:
        f.write(FO.replace("BLOCKS", blocks))
    run(["fop", "-fo", "doc.fo", "-pdf", "fop.pdf"], folder)
    run(["ruby", "-rprawn", "-e", "Prawn::Document.generate('prawn.pdf') { |pdf| 60.times { |k| "
         "pdf.text \"Prawn line #{k}: \" + ('words ' * 12) }; pdf.start_new_page; pdf.text 'Last page' }"], folder)
    run(["Rscript", "-e", "pdf('r-pdf.pdf'); plot(1:40, (1:40)^2, main='R plot'); hist(rnorm(500)); dev.off();"
         " cairo_pdf('r-cairo.pdf'); plot(sin, -pi, pi); dev.off()"], folder)
    with open(os.path.join(folder, "tune.ly"), "w") as f:
        f.write("\\version \"2.24.0\"\n\\header { title = \"Corpus tune\" }\n"
                "\\relative c' { c4 d e f | g a b c | c b a g | f e d c | \\bar \"|.\" }\n")
    run(["lilypond", "-s", "-o", "lilypond", "tune.ly"], folder)
    run(["lilypond", "-s", "-dbackend=cairo", "-o", "lilypond-cairo", "tune.ly"], folder)
    with open(os.path.join(folder, "shape.fig"), "w") as f:
        f.write("#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"
                "2 2 0 1 0 7 50 -1 -1 0.000 0 0 -1 0 0 5\n\t 1200 1200 4800 1200 4800 3600 1200 3600 1200 1200\n"
                "4 0 0 50 -1 0 24 0.0000 4 270 1500 1500 2400 Fig text\\001\n")
    run(["fig2dev", "-L", "pdf", "shape.fig", "fig2dev.pdf"], folder)
    with open(os.path.join(folder, "plot.asy"), "w") as f:
        f.write("size(200); draw(unitcircle); label(\"Asymptote\", (0,0));\n")
    run(["asy", "-f", "pdf", "plot.asy"], folder)
    with open(os.path.join(folder, "cells.csv"), "w") as f:
        f.write("\n".join("%d,%d,cell %d" % (k, k * k, k) for k in range(200)) + "\n")
    run(["ssconvert", "cells.csv", "gnumeric.pdf"], folder)
    with open(os.path.join(folder, "abi.txt"), "w") as f:
        f.write(license_text(2))
    run(["abiword", "--to=pdf", "abi.txt"], folder, env={"HOME": folder})
    text = os.path.join(folder, "mutool.txt")
    with open(text, "w") as f:
        f.write("%%MediaBox 0 0 595 842\nBT /Helv 12 Tf 72 760 Td (Written by mutool create) Tj ET\n")
    run(["mutool", "create", "-o", "mutool-create.pdf", text], folder)
    pages = html_pages(2)
    if pages:
        run(["mutool", "convert", "-o", "mutool-convert.pdf", pages[0]], folder)


def rewriters(folder, inputs):
    """Tools that rewrite an existing document: pdftk (iText), qpdf, pdfunite, Ghostscript."""
    for k, source in enumerate(inputs[:4]):
        run(["pdftk", source, "cat", "output", "pdftk%d.pdf" % k], folder)
        run(["qpdf", "--object-streams=generate", source, "qpdf-objstm%d.pdf" % k], folder)
        run(["qpdf", "--linearize", source, "qpdf-linear%d.pdf" % k], folder)
        run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", "gs-redistill%d.pdf" % k,
             source], folder)
    run(["pdfunite"] + inputs[:3] + ["pdfunite.pdf"], folder)
    if len(inputs) > 4:
        run(["ocrmypdf", "-q", "--force-ocr", inputs[4], "ocrmypdf.pdf"], folder)


def faithfulness_sources(folder):
    """The bench's own producers with qpdf's object-stream, linearized and encrypted rewrites."""
    made.make_sources(folder, [])
    shutil.rmtree(os.path.join(folder, "made"), ignore_errors=True)


PRODUCERS = [("libreoffice", libreoffice), ("chromium", chromium), ("qt", qt), ("wkhtmltopdf", wkhtmltopdf),
             ("weasyprint", weasyprint), ("htmldoc", htmldoc), ("cairo", cairo_tools), ("inkscape", inkscape),
             ("postscript", postscript_tools), ("groff", groff_pdf), ("tex", tex_engines),
             ("python", python_writers), ("images", image_tools), ("others", other_writers),
             ("faithfulness", faithfulness_sources)]


# ---------------------------------------------------------------------------------------------

def fetch_shipped(cache):
    """Unpacks each documentation package once into cache; the packages' folders."""
    os.makedirs(cache, exist_ok=True)
    out = []
    for package in SHIPPED:
        tree = os.path.join(cache, package)
        if not os.path.isdir(tree):
            debs = glob.glob(os.path.join(cache, package + "_*.deb"))
            if not debs:
                run(["apt-get", "download", package], cache)
                debs = glob.glob(os.path.join(cache, package + "_*.deb"))
            if not debs:
                made.log("could not fetch %s" % package)
                continue
            run(["dpkg-deb", "-x", debs[0], tree + ".part"], cache)
            os.rename(tree + ".part", tree)
        out.append((package, tree))
    return out


def pdf_bytes(path, max_bytes):
    """The file's bytes when it is a PDF (gzipped or not) of at most max_bytes, else None."""
    try:
        if os.path.getsize(path) > max_bytes:
            return None
        if path.endswith(".gz"):
            with gzip.open(path, "rb") as f:
                data = f.read(max_bytes + 1)
        else:
            with open(path, "rb") as f:
                data = f.read()
    except (OSError, EOFError, gzip.BadGzipFile):
        return None
    if len(data) > max_bytes or b"%PDF-" not in data[:1024]:
        return None
    return data


def candidates(origin, tree):
    for path in sorted(glob.glob(os.path.join(tree, "**", "*"), recursive=True)):
        if re.search(r"\.pdf(\.gz)?$", path, re.I) and os.path.isfile(path) and not os.path.islink(path):
            yield origin, path, os.path.basename(path)


def plain_name(origin, name):
    """The file's place in the corpus without its hash."""
    name = re.sub(r"\.pdf(\.gz)?$", "", name.replace(os.sep, "_"), flags=re.I)
    return os.path.join(origin, re.sub(r"[^A-Za-z0-9._+-]", "_", name)[:60])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", metavar="DIR")
    parser.add_argument("--limit", type=int, default=1600, help="files kept at most (default 1600)")
    parser.add_argument("--max-mb", type=float, default=8, help="largest file taken, in MB (default 8)")
    parser.add_argument("--jobs", type=int, default=6)
    options = parser.parse_args()
    top = os.path.abspath(options.folder)
    work = os.path.join(top, ".work")
    os.makedirs(work, exist_ok=True)

    def produce(item):
        name, make = item
        place = os.path.join(work, "made", name)
        shutil.rmtree(place, ignore_errors=True)
        os.makedirs(place)
        try:
            make(place)
        except Exception as error:  # one producer's failure leaves only its own files out
            made.log("%s failed: %s" % (name, error))
        found = outputs(place)
        made.log("%s: %d files" % (name, len(found)))
        return [("made-" + name, p, os.path.relpath(p, place)) for p in found]

    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        shipped = pool.submit(fetch_shipped, os.path.join(work, "debs"))
        written = [f for group in pool.map(produce, PRODUCERS) for f in group]
        doc_inputs = [p for _, p, _ in written if "/made/tex/" in p or "/made/groff/" in p]
        written += produce(("rewriters", lambda place: rewriters(place, doc_inputs + [p for _, p, _ in written][::7])))
        shipped = [c for package, tree in shipped.result() for c in candidates(package, tree)]
    made.log("%d written, %d shipped candidates" % (len(written), len(shipped)))

    max_bytes = int(options.max_mb * 1e6)
    entries = corpus.read_manifest(top)
    seen = {e["sha256"] for e in entries}
    # A written file differs from run to run (its dates); gathered again, the first one stays.
    written_before = {re.sub(r"-[0-9a-f]{8}\.pdf$", "", e["path"]) for e in entries}
    chosen = []

    def consider(origin, path, name):
        data = pdf_bytes(path, max_bytes)
        if data is None:
            return None
        digest = hashlib.sha256(data).hexdigest()
        return origin, path, digest, data, name

    def admit(item, info):
        origin, path, digest, data, name = item
        relative = "%s-%s.pdf" % (plain_name(origin, name), digest[:8])
        target = os.path.join(top, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        seen.add(digest)
        chosen.append(dict(info, path=relative, sha256=digest, origin=origin, size=str(len(data))))

    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        def described(item):
            return item, corpus.describe(item[1])
        # Written files all go in; shipped ones by turns of producer.
        for item, info in pool.map(described, [x for x in map(lambda c: consider(*c), written) if x]):
            if item[2] not in seen and info["pages"] != "0" and plain_name(item[0], item[4]) not in written_before:
                admit(item, info)
        room = options.limit - len(entries) - len(chosen)
        pool_items = [x for x in pool.map(lambda c: consider(*c), shipped) if x and x[2] not in seen]
        unique = {}
        for item in pool_items:
            unique.setdefault(item[2], item)
        described_items = list(pool.map(described, sorted(unique.values(), key=lambda x: x[1])))
    by_family = collections.defaultdict(list)
    for item, info in described_items:
        if info["pages"] != "0":
            by_family[corpus.family(info)].append((item, info))
    for group in by_family.values():
        random.Random(5).shuffle(group)
    while room > 0 and any(by_family.values()):
        for family in sorted(by_family, key=lambda f: len(by_family[f])):
            if by_family[family] and room > 0:
                admit(*by_family[family].pop())
                room -= 1
    corpus.write_manifest(top, entries + chosen)
    everything = entries + chosen
    families = collections.Counter(corpus.family(e) for e in everything)
    print("%d files in %s from %d producers" % (len(everything), top, len(families)))
    for family, count in families.most_common():
        print("  %5d  %s" % (count, family))


if __name__ == "__main__":
    main()
