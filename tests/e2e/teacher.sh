#!/usr/bin/env bash
# The teacher's overview window: a normal window with its title, the pages drawn at the
# screen's scale on 1920 x 1080 and 1024 x 768 (screenshots teacher-<size>.png), a new
# attempt in the report shown without a restart, and the report left untouched.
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
    sleep 0.5
    import -window root "$out/teacher-$size.png"
    xdotool key --window "$id" 2
    sleep 0.3
    import -window root "$out/teacher-$size-attributes.png"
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
