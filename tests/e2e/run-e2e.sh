#!/usr/bin/env bash
# As a pupil would: the real program under Xvfb, driven by X input only.
# Usage: run-e2e.sh PROGRAM OUTPUT_DIR
# Each step's screenshot lands in OUTPUT_DIR; exits 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
program=$(realpath "$1")
out=$2
here=$(dirname "$(realpath "$0")")

for tool in Xvfb xdotool xmodmap xwd import cupsd lpstat pdftotext; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

[ "$(id -u)" -eq 0 ] || { echo "SKIP: the private cupsd of the Print step needs root" >&2; exit 77; }
cups_script="$here/../report/cups/start-cupsd.sh"

mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.csv "$out"/*.txt
WORK=$(mktemp -d /tmp/pestrol-e2e.XXXXXX)
export LANG=C.UTF-8
. "$here/xsession.sh"

cleanup() {
    stop_pid "$PROGRAM_PID"
    "$cups_script" stop "$WORK/cupsd.state" 2>/dev/null || true
    cp "$WORK/program.log" "$out/program.log" 2>/dev/null || true
    end_session
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    shot failure
    exit 1
}

step=0
last_hash=
shot() {
    step=$((step + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$out" "$step" "$1")
    import -window root "$file"
    echo "screenshot: $file"
}

# A step must change the picture: a key or click that did nothing is a failure.
expect_change() {
    local now
    now=$(screen_hash)
    [ "$now" != "$last_hash" ] || fail "$1: the screen did not change"
    last_hash=$now
}

pupil="Петя Иванов"
report="$WORK/shared/VESK/00517 Тренажер «Пестроль».xls"

# A private scheduler with the printing tests' queues (B the default), for the Print step.
"$cups_script" start "$WORK/cupsd.state" || fail "no private cupsd"
CUPS_DIR=$(cat "$WORK/cupsd.state")/printers
export CUPS_SERVER=$CUPS_DIR/cups.sock

open_session "$program" || fail "start-up"
last_hash=$(screen_hash)
shot start-screen

type_text "$pupil" 100
sleep 0.5
expect_change "typing the name"
shot name-typed

press Return
expect_change "Enter on the start screen"
shot instruction

press Escape
expect_change "Esc on the instruction"
shot exercise

press F12
expect_change "F12"
shot exit-menu

# «Отмена», the menu's third button: back to the exercise.
click 397 363
expect_change "Cancel in the exit menu"

read_target || fail "the program did not trace its target"
dress_upper
shot half-dressed
dress_lower
shot solved
solved_hash=$(screen_hash)

# The chime, then the cloud with its cartoon: the screen moves while it plays.
praise_seen=
for _ in $(seq 60); do
    a=$(screen_hash); sleep 0.15; b=$(screen_hash)
    if [ "$a" != "$b" ] && [ "$a" != "$solved_hash" ]; then praise_seen=1; break; fi
    sleep 0.1
done
[ -n "$praise_seen" ] || fail "no praise after the target was solved"
shot praise
# The end screen: still again, once the cartoon is over.
for _ in $(seq 60); do
    a=$(screen_hash); sleep 0.5; b=$(screen_hash)
    [ "$a" = "$b" ] && break
done
[ "$a" = "$b" ] || fail "the praise did not end"
shot end-screen
last_hash=$b

# «Сохранить как...»: the path field holds the report's path with the caret at its end.
copy_dir="$WORK/teacher"
copy="$copy_dir/отчёт-копия.xls"
mkdir -p "$copy_dir"
click 202 513
expect_change "Save As on the end screen"
shot save-as
xdotool key --repeat ${#report} --delay 15 BackSpace
sleep 0.5
type_text "$copy" 40
sleep 0.5
shot save-as-typed
click 324 327
[ -f "$copy" ] || fail "Save As wrote no $copy"
shot saved

# «Печать»: the private scheduler's default queue B writes the job to a PDF.
click 72 513
expect_change "Print on the end screen"
shot printer-dialog
click 292 327
printed="$CUPS_DIR/out/B.pdf"
# Done when the queue is empty again and its file written.
for _ in $(seq 150); do
    if [ -s "$printed" ] && [ -z "$(lpstat -h "$CUPS_SERVER" -o B 2>/dev/null)" ]; then break; fi
    sleep 0.2
done
[ -s "$printed" ] || fail "nothing printed on queue B"
pdftotext -layout -enc UTF-8 "$printed" "$out/printed.txt"
grep -q "$pupil" "$out/printed.txt" || fail "the printed page does not name $pupil"
grep -q "Пол" "$out/printed.txt" || fail "the printed page has no times"
shot printed

# «Закрыть»: the program ends with the report saved.
click 715 513
for _ in $(seq 50); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end on «Закрыть»"
rc=0
wait "$PROGRAM_PID" || rc=$?
PROGRAM_PID=
[ $rc -eq 0 ] || fail "the program exited with $rc"

[ -f "$report" ] || fail "no report file in $WORK/shared/VESK"
for file in "$report" "$copy"; do
    grep -q "ss:Name=\"$pupil\"" "$file" || fail "no worksheet named $pupil in $file"
    grep -q "Время начала работы с упражнением" "$file" || fail "no start row in $file"
done

# The teacher's view: LibreOffice Calc reads both files as spreadsheets, with the start row,
# the seventeen times, the count and the total.
if command -v libreoffice >/dev/null; then
    cp "$report" "$WORK/report.xls"
    cp "$copy" "$WORK/copy.xls"
    # Every sheet to its own CSV, named after the sheet: <file>-<sheet>.csv.
    libreoffice -env:UserInstallation="file://$WORK/lo-profile" --headless \
        --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' \
        --outdir "$WORK" "$WORK/report.xls" "$WORK/copy.xls" >"$WORK/lo.log" 2>&1 \
        || { cat "$WORK/lo.log" >&2; fail "LibreOffice"; }
    for name in report copy; do
        sheet="$WORK/$name-$pupil.csv"
        [ -f "$sheet" ] || { cat "$WORK/lo.log" >&2; ls "$WORK" >&2; fail "LibreOffice shows no sheet $pupil in $name"; }
        cp "$sheet" "$out/$name.csv"
        for label in "Время начала работы с упражнением" Пол "Длина рукавов" "Волосы цвет" \
            "Количество дополнительных вызовов инструкций" "Общее время работы с упражнением"; do
            grep -q "^\"\\?$label" "$sheet" || fail "LibreOffice does not show the row $label in $name"
        done
    done
    cmp -s "$out/report.csv" "$out/copy.csv" || fail "the copy differs from the report"
    echo "LibreOffice reads the report:"
    cat "$out/report.csv"
else
    echo "note: LibreOffice is missing, the report was checked as text only"
fi
echo "PASS"
