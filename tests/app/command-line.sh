#!/usr/bin/env bash
# The real program's command line: the answers that need no display, then under Xvfb the
# window --window asks for and the full screen that no argument keeps.
# Usage: command-line.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
here=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d /tmp/pestrol-cmdline.XXXXXX)
. "$here/../e2e/xsession.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program with the arguments; sets rc, out and err.
answer() {
    rc=0
    timeout 10 "$program" "$@" >"$WORK/out" 2>"$WORK/err" || rc=$?
    out=$(cat "$WORK/out")
    err=$(cat "$WORK/err")
}

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
answer --version
[ $rc -eq 0 ] && [ "$out" = "pestrol $version" ] && [ -z "$err" ] ||
    fail "--version: exit $rc, '$out', '$err' (debian/changelog says $version)"

answer --help
[ $rc -eq 0 ] && [ -z "$err" ] || fail "--help: exit $rc, '$err'"
for option in --window --version 'pestrol(6)' PESTROL_SHARED_DIR; do
    grep -qF -- "$option" "$WORK/out" || fail "--help does not mention $option"
done

for bad in --bogus -x window --window=1; do
    answer "$bad"
    [ $rc -eq 2 ] || fail "$bad: exit $rc, expected 2"
    [ -z "$out" ] || fail "$bad wrote to stdout: $out"
    grep -q '^usage: pestrol' "$WORK/err" || fail "$bad: no usage line on stderr: $err"
    [ "$(wc -l <"$WORK/err")" -le 2 ] || fail "$bad: more than a short usage: $err"
done
echo "--help, --version and unknown options answer as they should"

# The class overview without a display: the PDF and both CSV files from a given report; a
# bad argument, a missing report or an output that cannot be written says so and fails.
report="$WORK/class.xls"
cat >"$report" <<'XML'
<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="李雷"><Table><Row><Cell><Data ss:Type="String">Время начала работы с упражнением</Data></Cell><Cell><Data ss:Type="String">09-December-2026 14:05</Data></Cell></Row></Table></Worksheet></Workbook>
XML
answer --summary "$WORK/out.pdf" --csv "$WORK/out.csv" --from 2026-12-01 "$report"
[ $rc -eq 0 ] && [ -z "$out$err" ] || fail "--summary: exit $rc, '$out', '$err'"
pdftotext "$WORK/out.pdf" "$WORK/out.txt"
grep -q "попытка прервана" "$WORK/out.txt" || fail "--summary: the PDF lacks the data problem"
grep -q '李雷' "$WORK/out.csv" && [ -s "$WORK/out.attributes.csv" ] || fail "--summary: the CSV files are not right"
! grep -q "кому трудно" "$WORK/out.txt" || fail "--summary: ordered by who needs help unasked"
answer --summary "$WORK/ranked.pdf" --rank "$report"
[ $rc -eq 0 ] && [ -z "$out$err" ] || fail "--summary --rank: exit $rc, '$out', '$err'"
pdftotext "$WORK/ranked.pdf" "$WORK/ranked.txt"
grep -q "Сначала те, кому трудно" "$WORK/ranked.txt" || fail "--summary --rank: the pages do not say their order"
for bad in "--summary" "--summary $WORK/x.pdf --from 2026-02-30" "--csv $WORK/x.csv" "--teacher --csv $WORK/x.csv" "--rank"; do
    # shellcheck disable=SC2086
    answer $bad
    [ $rc -eq 2 ] && grep -q '^usage: pestrol' "$WORK/err" || fail "$bad: exit $rc, '$err'"
done
answer --summary "$WORK/x.pdf" "$WORK/missing.xls"
[ $rc -eq 1 ] && grep -q 'missing.xls: no such report' "$WORK/err" || fail "a missing report: exit $rc, '$err'"
answer --summary "$WORK/no/such/folder/x.pdf" "$report"
[ $rc -eq 1 ] && grep -q 'cannot write' "$WORK/err" || fail "an unwritable PDF: exit $rc, '$err'"
[ ! -e "$WORK/x.pdf" ] || fail "a failed summary left a PDF"
echo "--summary writes the PDF and the CSV; bad arguments and outputs fail with a reason"

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "note: no Xvfb or xdotool, the window sizes were not checked"
    exit 0
fi
start_xvfb

# Sets size to that of the program's window once it has drawn; then ends it with SIGTERM.
window_size() {
    local black
    black=$(screen_hash)
    start_program "$program" "$@"
    wait_first_frame "$black" 500 || fail "pestrol $* drew nothing"
    local id
    id=$(xdotool search --pid "$PROGRAM_PID" --name 'Пестроль' | head -n1)
    [ -n "$id" ] || fail "pestrol $*: no window found"
    size=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    terminate_program
    [ $rc -eq 0 ] || fail "pestrol $* ended with $rc"
}

window_size --window
[ "$size" = 800x600 ] || fail "--window made a window of $size"
window_size
[ "$size" = "${SCREEN_W}x${SCREEN_H}" ] || fail "with no argument the window is $size"
echo "--window: 800x600; no argument: the full ${SCREEN_W}x${SCREEN_H} screen"
echo "PASS"
