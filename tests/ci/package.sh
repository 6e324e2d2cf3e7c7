#!/usr/bin/env bash
# CI: builds the Debian package from a clean copy of the tree, checks it with lintian and
# appstreamcli, installs it with apt-get on this machine, starts the installed program under
# Xvfb, then removes and purges it: the pupils' results must survive both.
# Usage: tests/ci/package.sh [OUTPUT_DIR]   (default build/package; needs root)
# The package, lintian's report, the log and the installed program's screenshots stay in
# OUTPUT_DIR; start.png is the start screen the AppStream description shows.
set -euo pipefail
repo=$(realpath "$(dirname "$0")/../..")
out=$(realpath -m "${1:-$repo/build/package}")
results=/var/lib/VESK
WORK=$(mktemp -d /tmp/pestrol-package.XXXXXX)
. "$repo/tests/e2e/xsession.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
    echo "package: skipped, installing a package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' pestrol 2>/dev/null | grep -q 'ok installed'; then
    echo "package: skipped, pestrol is installed on this machine and stays as it is"
    exit 0
fi
started=$(date +%s)

# The committed tree with the tracked files' changes, nothing untracked, nothing built. Always
# the same folder, so that ccache recognises the compilations of the last run.
build_package() {
    rm -rf "$out"
    mkdir -p "$out/src"
    local tree
    tree=$(git -C "$repo" stash create)
    git -C "$repo" archive "${tree:-HEAD}" | tar -x -C "$out/src"
    # debhelper gives the build a HOME of its own, where ccache would start an empty cache.
    if command -v ccache >/dev/null; then
        export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
        CCACHE_DIR=$(ccache -k cache_dir)
        export CCACHE_DIR
    fi
    (cd "$out/src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
        dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 ||
        { tail -n 40 "$out/build.log"; fail "dpkg-buildpackage failed"; }
    grep -E '^dpkg-(buildpackage|deb|genchanges)' "$out/build.log"
    deb=$(ls "$out"/pestrol_*_amd64.deb)
    echo "built $(basename "$deb")"
}

check_package() {
    lintian --fail-on error,warning --display-info "$out"/pestrol_*.changes |
        tee "$out/lintian.txt" || fail "lintian: $(cat "$out/lintian.txt")"
    echo "lintian: $(wc -l <"$out/lintian.txt") tags"
    dpkg-deb -f "$deb" Depends
}

# The results folder as this test found it; a marker file stands for a pupil's results.
results_existed=false
[ -d "$results" ] && results_existed=true
marker=$results/.package-test-$$
cleanup() {
    stop_pid "$PROGRAM_PID"
    rm -f "$marker"
    # Installed, or removed with its debconf answers still kept.
    case $(dpkg-query -W -f='${db:Status-Status}' pestrol 2>/dev/null) in
        '' | not-installed) ;;
        *) DEBIAN_FRONTEND=noninteractive dpkg --purge pestrol >/dev/null 2>&1 || true ;;
    esac
    [ "$results_existed" = true ] || rm -rf "$results"
    end_session
}
trap cleanup EXIT

install_package() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$out/apt.log" 2>&1 ||
        { cat "$out/apt.log"; fail "apt-get install failed"; }
}

check_installed() {
    [ -x /usr/bin/pestrol ] || fail "no /usr/bin/pestrol"
    local version
    version=$(dpkg-query -W -f='${Version}' pestrol)
    [ "$(/usr/bin/pestrol --version)" = "pestrol $version" ] ||
        fail "the program says '$(/usr/bin/pestrol --version)', the package is $version"
    man -w pestrol >/dev/null || fail "man pestrol finds no page"
    appstreamcli validate --no-net /usr/share/metainfo/org.example.pestrol.metainfo.xml
    desktop-file-validate /usr/share/applications/pestrol.desktop /usr/share/applications/pestrol-teacher.desktop
    [ "$(stat -c '%G %a' "$results")" = "users 2775" ] ||
        fail "the results folder is $(stat -c '%G %a' "$results")"
    echo "installed: pestrol $version, $results users 2775"
}

# Starts the installed program as the staged-install test does; keeps its picture.
run_installed() {
    start_xvfb
    local black
    black=$(screen_hash)
    # From /, away from the source and build trees.
    pushd / >/dev/null
    start_program /usr/bin/pestrol
    popd >/dev/null
    wait_first_frame "$black" 500 || fail "the installed program drew nothing"
    sleep 1
    xwd -root -silent | convert xwd:- "$out/start-fullscreen.png"
    stop_installed
    start_program /usr/bin/pestrol --window
    wait_first_frame "$black" 500 || fail "the installed program drew no window"
    sleep 1
    xwd -silent -id "$(xdotool search --pid "$PROGRAM_PID" --name Пестроль | head -n1)" |
        convert xwd:- "$out/start.png"
    stop_installed
    stop_pid "$XVFB_PID"
    XVFB_PID=
    echo "the installed program drew its start screen ($out/start-fullscreen.png, start.png)"
}

stop_installed() {
    kill "$PROGRAM_PID"
    local rc=0
    wait "$PROGRAM_PID" 2>/dev/null || rc=$?
    PROGRAM_PID=
    [ $rc -eq 0 ] || fail "the installed program ended with $rc"
}

# Remove, then purge without and with the administrator's consent.
remove_package() {
    touch "$marker"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q pestrol >>"$out/apt.log" 2>&1
    [ ! -e /usr/bin/pestrol ] || fail "the program outlived its removal"
    [ -e "$marker" ] || fail "removing the package deleted the pupils' results"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q pestrol >"$out/purge.log" 2>&1
    cat "$out/purge.log" >>"$out/apt.log"
    [ -e "$marker" ] || fail "purging the package deleted the pupils' results"
    grep -q "results stay in $results" "$out/purge.log" || fail "the purge did not say where the results are"
    echo "removed and purged: the results stayed in $results, and the purge said so"
}

purge_on_request() {
    if [ "$results_existed" = true ]; then
        echo "note: $results was here before, the purge that deletes it was not tried"
        return 0
    fi
    echo pestrol pestrol/purge-results boolean true | debconf-set-selections
    echo pestrol pestrol/pupils-group string staff | debconf-set-selections
    install_package
    [ "$(stat -c %G "$results")" = staff ] || fail "the folder's group is not the one asked for"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q pestrol >>"$out/apt.log" 2>&1
    [ ! -e "$results" ] || fail "the purge kept the results although asked to delete them"
    echo "asked for: group staff given, and the purge deleted $results"
}

# Runs a step and says how long it took.
step() {
    local begin=$SECONDS
    "$@"
    echo "-- $1: $((SECONDS - begin)) s"
}

step build_package
step check_package
step install_package
step check_installed
if command -v Xvfb >/dev/null && command -v xwd >/dev/null; then
    step run_installed
else
    echo "note: no Xvfb, the installed program was not started"
fi
step remove_package
step purge_on_request
echo "package: PASS in $(($(date +%s) - started)) s"
