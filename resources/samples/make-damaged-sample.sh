#!/usr/bin/env bash
# Writes a small damaged PDF: three pages of text and drawings whose cross-reference table
# points to the wrong places, with garbage between objects and the end of the file cut off.
# Usage: make-damaged-sample.sh [OUTPUT]   (default: damaged-sample.pdf beside this script)
set -euo pipefail
out="${1:-$(dirname "$0")/damaged-sample.pdf}"

pdf=""
obj() { pdf+="$1 0 obj"$'\n'"$2"$'\n'"endobj"$'\n'; }
stream() { obj "$1" "<</Length ${#2}>>"$'\n'"stream"$'\n'"$2"$'\n'"endstream"; }
page_text() {
  printf '0.2 0.4 0.8 rg 72 640 468 80 re f\nBT /F1 28 Tf 1 1 1 rg 90 670 Td (Dovrel sample, page %s of 3) Tj ET\n' "$1"
  printf '0 0 0 rg BT /F1 14 Tf 72 600 Td (This file was damaged on purpose: its cross-reference table is wrong,) Tj ET\n'
  printf 'BT /F1 14 Tf 72 580 Td (garbage lies between its objects and its end is missing.) Tj ET\n'
  printf '0.8 0.3 0.2 RG 4 w 72 520 m 540 520 l S'
}

pdf+=$'%PDF-1.4\n%\xE2\xE3\xCF\xD3\n'
obj 1 "<</Type/Catalog/Pages 2 0 R>>"
obj 2 "<</Type/Pages/Kids [4 0 R 6 0 R 8 0 R]/Count 3/MediaBox [0 0 612 792]>>"
obj 3 "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"
for n in 1 2 3; do
  page=$((2 + 2 * n)); content=$((page + 1))
  obj "$page" "<</Type/Page/Parent 2 0 R/Resources <</Font <</F1 3 0 R>>>>/Contents $content 0 R>>"
  stream "$content" "$(page_text "$n")"
  pdf+=$'%%\x01\x02\x03 garbage left by a broken transfer \xFF\xFE\xFD\n'
done
# A table whose offsets are all wrong, then the file ends in the middle of its trailer.
pdf+=$'xref\n0 10\n0000000000 65535 f \n'
for n in $(seq 1 9); do pdf+="$(printf '%010d' $((n * 1000))) 00000 n "$'\n'; done
pdf+=$'trailer\n<</Size 10/Root 1 0 R/ID [<4E4F54415245414C4944454E54494659> <4E4F54415245414C4944454E54494659>]>>\nstartxref\n99999\n%%E'

printf '%s' "$pdf" > "$out"
