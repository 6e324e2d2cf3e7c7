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

XVFB_PID= PROGRAM_PID=
cleanup() {
    stop_pid "$PROGRAM_PID"
    stop_pid "$XVFB_PID"
    "$cups_script" stop "$WORK/cupsd.state" 2>/dev/null || true
    cp "$WORK/program.log" "$out/program.log" 2>/dev/null || true
    rm -rf "$WORK"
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

start_xvfb
black=$(screen_hash)
start_program "$program"
wait_first_frame "$black" 500 || fail "start-up"
sleep 1
# Keys go to the window under the pointer when there is no window manager.
xdotool mousemove "$(scaled 400)" "$(scaled 300)"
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

# The target the program drew, as its trace tells: attribute=value, colours as the swatch's
# place in its row.
declare -A T=()
line=$(grep 'target:' "$WORK/program.log" | tail -n1)
[ -n "$line" ] || fail "the program did not trace its target"
for pair in ${line#*target: }; do T[${pair%%=*}]=${pair#*=}; done
echo "solving $line"

# The panel scrolls by 375 pixels; a control at panel height y is on the screen at y - scroll.
scroll=0
reveal() {
    local y=$1
    if [ "$y" -lt "$scroll" ]; then quick_click 292 100; scroll=0; fi
    if [ $((y + 16)) -gt $((scroll + 600)) ]; then quick_click 292 500; scroll=375; fi
}
quick_click() {
    xdotool mousemove "$(scaled "$1")" "$(scaled "$2")"
    sleep 0.2
    xdotool click 1
    sleep 0.4
}
# A check box, radio button or swatch whose 16 x 16 square starts at (x, y) of the panel.
panel_click() {
    reveal "$2"
    quick_click $(($1 + 8)) $(($2 + 8 - scroll))
}
swatch() { panel_click $(($1 + 20 * $3)) "$2"; }
# A three-position slider at (x, y): its thumb dragged from one position to another, 49 apart.
slide() {
    local x=$1 y=$2 from=$3 to=$4
    [ "$from" != "$to" ] || return 0
    reveal "$y"
    local sx=$((x + 49 * from + 4)) sy=$((y + 8 - scroll)) ex=$((x + 49 * to + 4))
    xdotool mousemove "$(scaled $sx)" "$(scaled $sy)"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove "$(scaled $(((sx + ex) / 2)))" "$(scaled $sy)"
    sleep 0.1
    xdotool mousemove "$(scaled $ex)" "$(scaled $sy)"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.4
}

# The pupil starts as a girl in white with everything short and nothing worn.
[ "${T[Sex]}" = 1 ] && panel_click 20 55
[ "${T[Headwear]}" = 1 ] && panel_click 15 130
[ "${T[Glasses]}" = 1 ] && panel_click 15 160
[ "${T[Bag]}" = 1 ] && panel_click 15 190
# A boy keeps the girl's hair until it is unticked; a drawn boy is always bald.
[ "${T[Sex]}" = 1 ] && [ "${T[HairPresent]}" = 0 ] && panel_click 15 235
if [ "${T[HairPresent]}" = 1 ]; then
    slide 20 280 0 "${T[HairLength]}"
    [ "${T[HairType]}" = 2 ] && panel_click 20 365
    swatch 170 280 "${T[HairColour]}"
fi
slide 20 480 0 "${T[SleeveLength]}"
swatch 170 480 "${T[TopColour]}"
if [ "${T[Tie]}" = 1 ]; then
    panel_click 20 565
    swatch 170 580 "${T[TieColour]}"
fi
shot half-dressed
[ "${T[BottomType]}" = 2 ] && panel_click 20 725
slide 20 790 0 "${T[BottomLength]}"
swatch 170 790 "${T[BottomColour]}"
[ "${T[ShoeType]}" = 2 ] && panel_click 20 925
swatch 170 930 "${T[ShoeColour]}"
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
