#!/usr/bin/env bash
# The real program under Xvfb at 1024 x 768, as a pupil meets it: start-up time to the first
# drawn frame, CPU on the still start screen (caret blinking), on the still exercise screen and
# on the end screen, and resident memory on each; medians of several runs. When GCompris is
# installed (the program a school would otherwise use; not needed by this project) it is
# measured in the same run on its still main menu, and the figures are given as ratios.
# With SAMPLE_REPORT (build/tests/sample_report) the teacher's overview window is measured
# too, on a school year's report (30 pupils x 150 attempts) with 20 ended runs' pending
# files: first page, CPU still, CPU of a refresh after a pending file grew, resident memory.
# Usage: [SAMPLE_REPORT=…] measure.sh PROGRAM [RUNS=5] [IDLE_SECONDS=20]
set -euo pipefail
program=$(realpath "$1")
runs=${2:-5}
idle=${3:-20}
sample=${SAMPLE_REPORT:+$(realpath "$SAMPLE_REPORT")}
here=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d /tmp/pestrol-measure.XXXXXX)
export LANG=C.UTF-8
. "$here/xsession.sh"

cpu_ticks() {
    # utime and stime, fields 14 and 15; the name in field 2 has no spaces here.
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

resident_mb() {
    awk '/^VmRSS:/ { printf "%.0f\n", $2 / 1024 }' "/proc/$1/status"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# CPU of the running program over `idle` seconds after `settle` seconds, in % of one core,
# and its resident memory then, into $WORK/<name>.cpu and $WORK/<name>.rss.
hz=$(getconf CLK_TCK)
still() {
    local name=$1 settle=${2:-3} c0 c1 cpu
    sleep "$settle"
    c0=$(cpu_ticks "$PROGRAM_PID")
    sleep "$idle"
    c1=$(cpu_ticks "$PROGRAM_PID")
    cpu=$(awk -v d=$((c1 - c0)) -v hz="$hz" -v s="$idle" 'BEGIN { printf "%.2f", 100 * d / hz / s }')
    echo "$cpu" >>"$WORK/$name.cpu"
    resident_mb "$PROGRAM_PID" >>"$WORK/$name.rss"
    echo "  $name: CPU $cpu %, resident $(resident_mb "$PROGRAM_PID") MB"
}

# Start-up to the first frame that changes the black root, in ms, into $WORK/<name>.startup.
started() {
    local name=$1 t0=$2 t1
    wait_first_frame "$black" 2000
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000)) >>"$WORK/$name.startup"
    echo "  $name: first frame after $(((t1 - t0) / 1000000)) ms"
}

# Back to the black root before the next start.
ended() {
    stop_pid "$PROGRAM_PID"
    PROGRAM_PID=
    # The peer's GL now and then takes its X server down with it.
    kill -0 "$XVFB_PID" 2>/dev/null || return 0
    for _ in $(seq 100); do [ "$(screen_hash)" = "$black" ] && break; sleep 0.05; done
    [ "$(screen_hash)" = "$black" ] || { echo "the screen stays drawn after the program ended" >&2; exit 1; }
}

# Waits until the screen has not changed for a second (at most `limit` seconds).
wait_still() {
    local limit=$1 a b
    for _ in $(seq "$limit"); do
        a=$(screen_hash); sleep 1; b=$(screen_hash)
        [ "$a" = "$b" ] && return 0
    done
    return 1
}

measure_program() {
    local t0
    t0=$(date +%s%N)
    start_program "$program"
    started program "$t0"
    still start
    xdotool mousemove "$(scaled 400)" "$(scaled 300)"
    type_text "Петя" 100
    press Return
    press Escape
    # The pointer rests off the panel, as a pupil's hand leaves the mouse.
    xdotool mousemove "$(scaled 700)" "$(scaled 590)"
    still exercise
    scroll=0
    read_target || { echo "the program did not trace its target" >&2; exit 1; }
    dress_upper
    dress_lower
    # The chime, the praise's cartoon, then the end screen stands still.
    sleep 3
    wait_still 60 || { echo "the praise did not end" >&2; exit 1; }
    still end 1
    ended
}

# The overview window over the year report; a run's rows added while it is open.
measure_teacher() {
    local t0 c0 c1
    t0=$(date +%s%N)
    start_program "$program" --teacher "$WORK/year.xls"
    started teacher "$t0"
    still teacher
    c0=$(cpu_ticks "$PROGRAM_PID")
    "$sample" --run "$WORK/year.xls"
    sleep 4
    c1=$(cpu_ticks "$PROGRAM_PID")
    # What the refresh cost beside the still window's own few ticks.
    echo $(((c1 - c0) * 1000 / hz)) >>"$WORK/teacher.refresh"
    echo "  teacher: refresh after rows came: $(((c1 - c0) * 1000 / hz)) ms of CPU"
    ended
}

peer=$(PATH=$PATH:/usr/games command -v gcompris-qt || true)
measure_peer() {
    local t0
    mkdir -p "$WORK/peer-home"
    t0=$(date +%s%N)
    HOME=$WORK/peer-home "$peer" >"$WORK/peer.log" 2>&1 &
    PROGRAM_PID=$!
    started peer "$t0"
    # It goes on loading for a while after its first frame.
    still peer 15
    ended
}

# A fresh X server for each program: the peer's GL ends its server now and then.
fresh_xvfb() {
    stop_pid "$XVFB_PID"
    start_xvfb
    black=$(screen_hash)
}

# The peer's first start sets itself up for a long while (most of a core): once, unmeasured.
if [ -n "$peer" ]; then
    fresh_xvfb
    measure_peer >/dev/null
    : >"$WORK/peer.startup" ; : >"$WORK/peer.cpu" ; : >"$WORK/peer.rss"
fi
[ -z "$sample" ] || "$sample" "$WORK/year.xls" 30 150 20
for run in $(seq "$runs"); do
    echo "run $run:"
    fresh_xvfb
    [ -z "$sample" ] || { measure_teacher; fresh_xvfb; }
    measure_program
    [ -z "$peer" ] || { fresh_xvfb; measure_peer; }
done

m() { median <"$WORK/$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf " (%.2f of the peer)", a / b }'; }
echo "medians of $runs runs, $idle s of idle each:"
echo "  first frame after $(m program.startup) ms$( [ -z "$peer" ] || ratio "$(m program.startup)" "$(m peer.startup)")"
for screen in start exercise end; do
    echo "  still $screen screen: CPU $(m $screen.cpu) % of one core$( [ -z "$peer" ] || ratio "$(m $screen.cpu)" "$(m peer.cpu)"), resident $(m $screen.rss) MB$( [ -z "$peer" ] || ratio "$(m $screen.rss)" "$(m peer.rss)")"
done
if [ -n "$sample" ]; then
    echo "  teacher's overview, year report with 20 pending files: first page after $(m teacher.startup) ms, still CPU $(m teacher.cpu) %, refresh after new rows $(m teacher.refresh) ms of CPU, resident $(m teacher.rss) MB"
fi
if [ -n "$peer" ]; then
    echo "  peer (GCompris, still main menu): first frame after $(m peer.startup) ms, CPU $(m peer.cpu) %, resident $(m peer.rss) MB"
fi
