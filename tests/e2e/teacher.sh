#!/usr/bin/env bash
# The teacher's overview window: a normal window with its title, the pages drawn at the
# screen's scale on 1920 x 1080 and 1024 x 768 (screenshots teacher-<size>*.png), its bar's
# controls clicked (a section, a period, the order, the next pupil) and the printer dialog
# opened and closed, a new attempt in the report shown without a restart, and the report
# left untouched.
# Usage: teacher.sh PROGRAM SAMPLE_REPORT OUT_DIR
set -euo pipefail
program=$1
sample=$2
out=$3
here=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d /tmp/pestrol-teacher.XXXXXX)
. "$here/xsession.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool"; exit 77; }
mkdir -p "$out"

report=$WORK/class.xls
"$sample" "$report" 12 9
# The report and every file of its pending folder, with its content and time.
folder_state() {
    find "$report" "$WORK/.class.xls.pending" -printf '%p %s %T@\n' | sort
    find "$report" "$WORK/.class.xls.pending" -type f -exec md5sum {} + | sort
}
before=$(folder_state)

# A click on the window at (x, y) points of its bar: the bar spans the window, 866 points
# (a page and two gaps) wide. The points are where the controls are with the fonts of the
# test machine's packages, each at its middle.
click_bar() {
    local x y
    x=$(awk -v v="$1" -v w="$width" 'BEGIN { printf "%d", v * w / 866 + 0.5 }')
    y=$(awk -v v="$2" -v w="$width" 'BEGIN { printf "%d", v * w / 866 + 0.5 }')
    xdotool mousemove --window "$id" "$x" "$y"
    sleep 0.2
    xdotool click 1
    sleep 0.4
}
# Takes a screenshot and fails unless the screen changed since the last one.
shot() {
    local name=$1 what=$2 now
    now=$(screen_hash)
    [ "$now" != "$last" ] || fail "$size: $what changed nothing on the screen"
    last=$now
    import -window root "$out/teacher-$size-$name.png"
}

for size in 1920x1080 1024x768; do
    SCREEN_W=${size%x*} SCREEN_H=${size#*x}
    start_xvfb
    black=$(screen_hash)
    start_program "$program" --teacher "$report"
    wait_first_frame "$black" 500 || fail "$size: nothing drawn"
    id=$(xdotool search --sync --pid "$PROGRAM_PID" --name 'Итоги класса — 00517 Тренажер «Пестроль»' | head -n1)
    [ -n "$id" ] || fail "$size: no window with the overview's title"
    geometry=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$geometry" != "$size" ] || fail "$size: the window fills the screen"
    width=${geometry%x*}
    sleep 0.5
    import -window root "$out/teacher-$size.png"
    last=$(screen_hash)
    click_bar 145 13
    shot attributes "the tab «Трудные свойства»"
    click_bar 174 38
    shot week "the period «Неделя»"
    click_bar 60 13
    shot lesson "the tab «Урок»"
    click_bar 781 38
    shot ranked "the order «Сначала кому трудно»"
    click_bar 542 38
    shot pupil "the next pupil"
    pages=$last
    xdotool key --window "$id" p
    sleep 0.5
    shot dialog "P"
    xdotool key --window "$id" Escape
    sleep 0.4
    kill -0 "$PROGRAM_PID" || fail "$size: Esc in the printer dialog closed the window"
    [ "$(screen_hash)" = "$pages" ] || fail "$size: Esc left the printer dialog open"
    # The window goes while xdotool still sends the key's release.
    xdotool key --window "$id" Escape 2>/dev/null || true
    for _ in $(seq 25); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$PROGRAM_PID" 2>/dev/null && fail "$size: Esc did not close the window"
    stop_pid "$PROGRAM_PID"
    PROGRAM_PID=
    stop_pid "$XVFB_PID"
    XVFB_PID=
done
[ "$(folder_state)" = "$before" ] || fail "the overview changed a file beside the report"
echo "the window opens with its title at 1920x1080 and 1024x768; screenshots in $out"

# A report that grows while the window is open: the new pupil shows within a refresh.
start_xvfb
black=$(screen_hash)
start_program "$program" --teacher "$report"
wait_first_frame "$black" 500 || fail "nothing drawn"
sleep 0.5
first=$(screen_hash)
"$sample" "$WORK/bigger.xls" 13 9
mv "$WORK/bigger.xls" "$report"
for _ in $(seq 50); do
    [ "$(screen_hash)" != "$first" ] && break
    sleep 0.2
done
[ "$(screen_hash)" != "$first" ] || fail "a replaced report was not shown within 10 s"
terminate_program
[ $rc -eq 0 ] || fail "SIGTERM: exit $rc"
echo "a replaced report shows without a restart; SIGTERM ends the window with 0"
echo PASS
