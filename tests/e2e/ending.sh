#!/usr/bin/env bash
# The real program under Xvfb is ended from outside while the pupil works: the X server goes
# away (display) or the session hangs up (hangup). Either way the pupil's rows so far must
# be in the report afterwards.
# Usage: ending.sh PROGRAM display|hangup; exits 77 (skipped) without Xvfb or xdotool.
set -euo pipefail
program=$(realpath "$1")
mode=$2
here=$(dirname "$(realpath "$0")")

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

WORK=$(mktemp -d /tmp/pestrol-ending.XXXXXX)
export LANG=C.UTF-8
. "$here/xsession.sh"

fail() {
    echo "FAIL: $*" >&2
    cat "$WORK/program.log" >&2 || true
    exit 1
}

report="$WORK/shared/VESK/00517 Тренажер «Пестроль».xls"

open_session "$program" || fail "start-up"
xdotool type --delay 100 "Lost"
sleep 0.5
press Return
press Escape   # the exercise starts and writes its start row

case $mode in
display) kill -KILL "$XVFB_PID"; XVFB_PID= ;;
hangup) kill -HUP "$PROGRAM_PID" ;;
*) fail "unknown mode $mode" ;;
esac
for _ in $(seq 100); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$PROGRAM_PID" 2>/dev/null && fail "the program did not end"
wait "$PROGRAM_PID" || true
PROGRAM_PID=

[ -f "$report" ] || fail "no report"
grep -q 'ss:Name="Lost"' "$report" || fail "no worksheet for the pupil"
grep -q 'Время начала работы с упражнением' "$report" || fail "no start row"
echo "the rows were saved when the program was ended ($mode)"
