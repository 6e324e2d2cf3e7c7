# Shared by the end-to-end scripts: a private Xvfb, the program started in it, and X input
# in the program's own 800 x 600 coordinates.
# Needs: WORK (a temporary folder) set before sourcing. On exit the session ends what it
# started and removes WORK; a script with more to undo sets its own EXIT trap and calls
# end_session from it.

XVFB_PID= PROGRAM_PID=
end_session() {
    stop_pid "$PROGRAM_PID"
    stop_pid "$XVFB_PID"
    rm -rf "$WORK"
}
trap end_session EXIT

SCREEN_W=1024
SCREEN_H=768
# The program letterboxes its 800 x 600 picture; on 1024 x 768 that is a plain 1.28 scale.
SCALE=1.28

# With XVFB_REMOTE=1 the server is reached over TCP and without shared memory, as a remote
# display is (a thin client, X forwarding): every picture travels through the socket.
XVFB_REMOTE=${XVFB_REMOTE:-0}

# Starts Xvfb on the first free display (so parallel runs do not collide), black root.
start_xvfb() {
    local fifo=$WORK/displayfd reach=(-nolisten tcp)
    [ "$XVFB_REMOTE" = 1 ] && reach=(-listen tcp -ac -extension MIT-SHM)
    rm -f "$fifo"
    Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 "${reach[@]}" -br \
        3>"$fifo" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    local tries=0
    until [ -s "$fifo" ]; do
        sleep 0.1
        tries=$((tries + 1))
        if [ $tries -gt 100 ]; then
            echo "Xvfb did not start:" >&2
            cat "$WORK/xvfb.log" >&2
            return 1
        fi
    done
    if [ "$XVFB_REMOTE" = 1 ]; then
        export DISPLAY=localhost:$(head -n1 "$fifo")
    else
        export DISPLAY=:$(head -n1 "$fifo")
    fi
}

stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Starts the program (with any further arguments) with its results in $WORK/shared, no sound
# card, traces on.
start_program() {
    local binary=$1
    mkdir -p "$WORK/shared" "$WORK/data"
    LANG=C.UTF-8 PESTROL_SHARED_DIR=$WORK/shared XDG_DATA_HOME=$WORK/data \
        SDL_AUDIODRIVER=dummy PESTROL_DEBUG=1 "$binary" "${@:2}" 2>"$WORK/program.log" &
    PROGRAM_PID=$!
}

# Ends the program with SIGTERM; sets rc to its exit status.
terminate_program() {
    kill "$PROGRAM_PID"
    rc=0
    wait "$PROGRAM_PID" || rc=$?
    PROGRAM_PID=
}

# A fresh Xvfb with the program (and any further arguments) in it, drawn and settled; the
# pointer rests on its picture, for keys go to the window under the pointer when there is
# no window manager. Sets `black`, the empty root. Fails when nothing is drawn.
open_session() {
    start_xvfb || return 1
    black=$(screen_hash)
    start_program "$@"
    wait_first_frame "$black" 500 || return 1
    sleep 1
    xdotool mousemove "$(scaled 400)" "$(scaled 300)"
}

# The root's pixels only: xwd's header carries colormap entries that now and then come out
# different for the same black screen (seen over TCP).
screen_hash() {
    xwd -root -silent | tail -c $((SCREEN_W * SCREEN_H * 4)) | md5sum | cut -d' ' -f1
}

# Waits until the screen differs from the black root Xvfb starts with: the first frame drawn.
wait_first_frame() {
    local black=$1 limit=${2:-200}
    local tries=0
    while [ "$(screen_hash)" = "$black" ]; do
        kill -0 "$PROGRAM_PID" 2>/dev/null || { echo "the program ended before drawing" >&2; return 1; }
        tries=$((tries + 1))
        [ $tries -lt "$limit" ] || { echo "no frame drawn" >&2; return 1; }
        sleep 0.02
    done
}

scaled() {
    awk -v v="$1" -v s="$SCALE" 'BEGIN { printf "%d", v * s + 0.5 }'
}

# A click at (x, y) of the program's picture, with the pause a pupil leaves between clicks.
click() {
    xdotool mousemove "$(scaled "$1")" "$(scaled "$2")"
    sleep 0.3
    xdotool click 1
    sleep 1
}

press() {
    xdotool key "$@"
    sleep 1
}

# Types text as key presses, `delay` ms apart. `xdotool type` maps each character missing from
# the keymap (all of Cyrillic) onto one scratch key just before pressing it, and a program that
# reads that key late, after the next remapping, sees another letter or none (letters were
# lost under load). So each character gets a key of its own for the whole session, from the
# XF86 launch keys no test uses, and xdotool presses those keys by their numbers.
type_text() {
    local text=$1 delay=${2:-100} i code char keys=()
    local -A key_of=()
    local next=200
    for ((i = 0; i < ${#text}; i++)); do
        char=${text:i:1}
        if [ -z "${key_of[$char]:-}" ]; then
            code=$(printf '%s' "$char" | iconv -f UTF-8 -t UTF-32BE | od -An -tx1 | tr -d ' \n')
            # Twice, so that X does not take an upper-case letter alone for its lower case.
            xmodmap -e "keycode $next = U${code:4} U${code:4}"
            key_of[$char]=$next
            next=$((next + 1))
        fi
        keys+=("${key_of[$char]}")
    done
    xdotool key --delay "$delay" "${keys[@]}"
}

# The target the program drew, as its trace tells: attribute=value, colours as the swatch's
# place in its row.
declare -A T=()
read_target() {
    local line
    line=$(grep 'target:' "$WORK/program.log" | tail -n1)
    [ -n "$line" ] || return 1
    for pair in ${line#*target: }; do T[${pair%%=*}]=${pair#*=}; done
    echo "solving $line"
}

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

# The pupil starts as a girl in white with everything short and nothing worn; the figure is
# dressed as the traced target in two halves (the e2e run takes a picture in between).
dress_upper() {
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
}

dress_lower() {
    [ "${T[BottomType]}" = 2 ] && panel_click 20 725
    slide 20 790 0 "${T[BottomLength]}"
    swatch 170 790 "${T[BottomColour]}"
    [ "${T[ShoeType]}" = 2 ] && panel_click 20 925
    swatch 170 930 "${T[ShoeColour]}"
}
