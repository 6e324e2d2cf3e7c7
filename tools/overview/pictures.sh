#!/usr/bin/env bash
# The README's pictures of the class overview's pages: a made-up class (the tests' sample
# report, 12 pupils, 9 attempts each, 2 runs' rows not merged yet) and a second report with
# what the last page lists (a report saved again as .ods, an attempt cut short), through
# `pestrol --summary`, each page as docs/overview/page-N.png at 60 dpi.
# Usage: tools/overview/pictures.sh [BUILD_DIR=build]
set -euo pipefail
repo=$(realpath "$(dirname "$0")/../..")
build=$(realpath "${1:-$repo/build}")
work=$(mktemp -d /tmp/pestrol-pictures.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$build/tests/sample_report" "$work/класс.xls" 12 9 2
printf 'PK\003\004mimetypeapplication/vnd.oasis.opendocument.spreadsheet' >"$work/лаборатория-2.xls"
cat >"$work/лаборатория-3.xls" <<'XML'
<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="Сидоров Олег"><Table><Row><Cell><Data ss:Type="String">Время начала работы с упражнением</Data></Cell><Cell><Data ss:Type="String">01-January-2999 10:00</Data></Cell></Row><Row><Cell><Data ss:Type="String">Пол</Data></Cell><Cell><Data ss:Type="String">быстро</Data></Cell></Row></Table></Worksheet></Workbook>
XML
cd "$work"
"$build/pestrol" --summary overview.pdf класс.xls лаборатория-2.xls лаборатория-3.xls
rm -f "$repo"/docs/overview/page-*.png
mkdir -p "$repo/docs/overview"
pdftoppm -r 60 -png overview.pdf "$repo/docs/overview/page"
ls "$repo/docs/overview"
