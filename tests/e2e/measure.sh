#!/usr/bin/env bash
# The real program under Xvfb at 1024 x 768, as a pupil meets it; medians of several runs.
# When GCompris is installed (the program a school would otherwise use; not needed by this
# project) it is measured in the same runs on its still main menu.
#
# measure.sh PROGRAM [RUNS=5] [IDLE_SECONDS=20]: start-up time to the first drawn frame, CPU on
# the still start screen (caret blinking), on the still exercise screen and on the end screen,
# and resident memory on each, with the peer's figures as ratios. With SAMPLE_REPORT
# (build/tests/sample_report) the teacher's overview window is measured too, on a school year's
# report (30 pupils x 150 attempts) with 20 ended runs' pending files: first page, CPU still,
# CPU of a refresh after a pending file grew, resident memory and its peak.
#
# measure.sh --remote PROGRAM [RUNS=5] [SECONDS=10]: what the program sends to an X server
# reached over TCP without shared memory, as on a thin client or a remote display: KiB/s on
# the start screen (caret blinking), in the instruction's first seconds, during the praise
# cartoon and on the still exercise screen; the peer on its still main menu.
set -euo pipefail
mode=local
if [ "${1:-}" = --remote ]; then
    mode=remote
    shift
fi
program=$(realpath "$1")
runs=${2:-5}
idle=${3:-$([ $mode = remote ] && echo 10 || echo 20)}
sample=${SAMPLE_REPORT:+$(realpath "$SAMPLE_REPORT")}
here=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d /tmp/pestrol-measure.XXXXXX)
export LANG=C.UTF-8
[ $mode = local ] || export XVFB_REMOTE=1
. "$here/xsession.sh"

cpu_ticks() {
    # utime and stime, fields 14 and 15; the name in field 2 has no spaces here.
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# The scheduler's count of CPU time in ns, summed over the live threads: exact where
# /proc/PID/stat counts in ticks of 10 ms (a 0.05 % goal is one tick in 20 s), but blind to a
# thread that ends in between, which the ticks keep.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
threads() {
    ls "/proc/$1/task" | sort | tr '\n' ' '
}

resident_mb() {
    awk '/^VmRSS:/ { printf "%.0f\n", $2 / 1024 }' "/proc/$1/status"
}

# The most it was resident so far: the overview's peak is while it reads the report.
peak_mb() {
    awk '/^VmHWM:/ { printf "%.0f\n", $2 / 1024 }' "/proc/$1/status"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# CPU of the running program over `idle` seconds after `settle` seconds, in % of one core,
# and its resident memory then, into $WORK/<name>.cpu and $WORK/<name>.rss.
hz=$(getconf CLK_TCK)
still() {
    local name=$1 settle=${2:-3} c0 c1 n0 n1 t0 t1 cpu
    sleep "$settle"
    t0=$(threads "$PROGRAM_PID") c0=$(cpu_ticks "$PROGRAM_PID") n0=$(cpu_ns "$PROGRAM_PID")
    sleep "$idle"
    t1=$(threads "$PROGRAM_PID") c1=$(cpu_ticks "$PROGRAM_PID") n1=$(cpu_ns "$PROGRAM_PID")
    if [ "$t0" = "$t1" ]; then
        cpu=$(awk -v d=$((n1 - n0)) -v s="$idle" 'BEGIN { printf "%.3f", 100 * d / 1e9 / s }')
    else
        cpu=$(awk -v d=$((c1 - c0)) -v hz="$hz" -v s="$idle" 'BEGIN { printf "%.3f", 100 * d / hz / s }')
    fi
    echo "$cpu" >>"$WORK/$name.cpu"
    resident_mb "$PROGRAM_PID" >>"$WORK/$name.rss"
    echo "  $name: CPU $cpu %, resident $(resident_mb "$PROGRAM_PID") MB"
}

# Bytes the process has sent to the X server: the kernel's count of the bytes the server
# acknowledged, summed over the process's TCP connections to the display's port.
display_bytes() {
    local port=$((6000 + ${DISPLAY##*:}))
    ss -tinpH "dport = :$port" | awk -v pid="pid=$1," '
        /users:/ { mine = index($0, pid) > 0; next }
        mine && match($0, /bytes_acked:[0-9]+/) { sum += substr($0, RSTART + 12, RLENGTH - 12) }
        END { printf "%.0f\n", sum }'
}

# KiB/s sent over `idle` seconds after `settle` seconds, into $WORK/<name>.kibs.
sent() {
    local name=$1 settle=${2:-3} b0 b1
    sleep "$settle"
    b0=$(display_bytes "$PROGRAM_PID")
    sleep "$idle"
    b1=$(display_bytes "$PROGRAM_PID")
    rate "$name" $((b1 - b0)) "$idle"
}
rate() {
    local kibs
    kibs=$(awk -v b="$2" -v s="$3" 'BEGIN { printf "%.1f", b / 1024 / s }')
    echo "$kibs" >>"$WORK/$1.kibs"
    echo "  $1: $kibs KiB/s ($2 bytes in $3 s)"
}

# Bytes and seconds from the program's trace `from` to its trace `to`, watched every 20 ms,
# as "bytes seconds" on stdout; nothing when the traces do not come within a minute.
between_traces() {
    local from=$1 to=$2 b0 t0 b1 t1 tries=0
    until grep -q "$from" "$WORK/program.log"; do
        sleep 0.02; tries=$((tries + 1)); [ $tries -lt 3000 ] || return 0
    done
    b0=$(display_bytes "$PROGRAM_PID") t0=$(date +%s%N)
    until grep -q "$to" "$WORK/program.log"; do
        sleep 0.02; tries=$((tries + 1)); [ $tries -lt 3000 ] || return 0
    done
    b1=$(display_bytes "$PROGRAM_PID") t1=$(date +%s%N)
    echo $((b1 - b0)) "$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.2f", d / 1e9 }')"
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
    peak_mb "$PROGRAM_PID" >>"$WORK/teacher.peak"
    echo "  teacher: resident at most $(peak_mb "$PROGRAM_PID") MB"
    ended
}

# The same walk through the screens, counting what reaches the display.
measure_program_remote() {
    local watcher praise
    start_program "$program"
    wait_first_frame "$black" 2000
    sent start
    xdotool mousemove "$(scaled 400)" "$(scaled 300)"
    type_text "Петя" 100
    sleep 1
    # The instruction from the key that starts it: the screen drawn, highlights, the mark.
    local b0 b1
    b0=$(display_bytes "$PROGRAM_PID")
    xdotool key Return
    sleep "$idle"
    b1=$(display_bytes "$PROGRAM_PID")
    rate instruction $((b1 - b0)) "$idle"
    press Escape
    xdotool mousemove "$(scaled 700)" "$(scaled 590)"
    sent exercise
    scroll=0
    read_target || { echo "the program did not trace its target" >&2; exit 1; }
    between_traces "praise: cartoon starts" "praise: cartoon ends" >"$WORK/praise.now" &
    watcher=$!
    dress_upper
    dress_lower
    wait "$watcher"
    praise=$(cat "$WORK/praise.now")
    [ -n "$praise" ] || { echo "the program did not trace its praise" >&2; exit 1; }
    rate praise $praise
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
    if [ $mode = local ]; then
        still peer 15
    else
        # Its first seconds, loading and drawing its menu, then the menu standing still.
        sleep "$(awk -v t0="$t0" -v now="$(date +%s%N)" -v s="$idle" 'BEGIN { w = s - (now - t0) / 1e9; print (w > 0) ? w : 0 }')"
        rate peer-start "$(display_bytes "$PROGRAM_PID")" "$idle"
        sent peer 5
    fi
    ended
}

# A fresh X server for each program: the peer's GL ends its server now and then.
fresh_xvfb() {
    stop_pid "$XVFB_PID"
    start_xvfb
    black=$(screen_hash)
}

# The peer's first start sets itself up for a long while (most of a core): once, unmeasured.
# It crashes now and then: a run it does not survive leaves its figures out.
if [ -n "$peer" ]; then
    fresh_xvfb
    measure_peer >/dev/null || true
    rm -f "$WORK"/peer.*
fi
[ -z "$sample" ] || "$sample" "$WORK/year.xls" 30 150 20
for run in $(seq "$runs"); do
    echo "run $run:"
    fresh_xvfb
    if [ $mode = local ]; then
        [ -z "$sample" ] || { measure_teacher; fresh_xvfb; }
        measure_program
    else
        measure_program_remote
    fi
    [ -z "$peer" ] || { fresh_xvfb; measure_peer || echo "  peer: ended before its figures"; }
done

m() { median <"$WORK/$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf " (%.2f of the peer)", a / b }'; }
if [ $mode = remote ]; then
    echo "medians of $runs runs, KiB/s sent to an X server over TCP without MIT-SHM:"
    echo "  start screen, caret blinking, $idle s: $(m start.kibs)"
    echo "  instruction, first $idle s: $(m instruction.kibs)"
    echo "  praise cartoon, start to end: $(m praise.kibs)"
    echo "  exercise screen, still, $idle s: $(m exercise.kibs)"
    [ -z "$peer" ] || echo "  peer (GCompris): first $idle s from its start $(m peer-start.kibs), still main menu $(m peer.kibs)"
    exit 0
fi
echo "medians of $runs runs, $idle s of idle each:"
echo "  first frame after $(m program.startup) ms$( [ -z "$peer" ] || ratio "$(m program.startup)" "$(m peer.startup)")"
for screen in start exercise end; do
    echo "  still $screen screen: CPU $(m $screen.cpu) % of one core$( [ -z "$peer" ] || ratio "$(m $screen.cpu)" "$(m peer.cpu)"), resident $(m $screen.rss) MB$( [ -z "$peer" ] || ratio "$(m $screen.rss)" "$(m peer.rss)")"
done
if [ -n "$sample" ]; then
    echo "  teacher's overview, year report with 20 pending files: first page after $(m teacher.startup) ms, still CPU $(m teacher.cpu) %, refresh after new rows $(m teacher.refresh) ms of CPU, resident $(m teacher.rss) MB (at most $(m teacher.peak) MB)"
fi
if [ -n "$peer" ]; then
    echo "  peer (GCompris, still main menu): first frame after $(m peer.startup) ms, CPU $(m peer.cpu) %, resident $(m peer.rss) MB"
fi
