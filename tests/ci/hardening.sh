#!/usr/bin/env bash
# The hardened half of the test run: the whole test suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the sound, video, loop and report tests built with
# ThreadSanitizer, and every fuzz target for a short while on its seed corpus.
# Builds go to build-asan/ and build-tsan/ (CMakePresets.json). Any sanitizer report fails
# the run. FUZZ_SECONDS sets each fuzz target's time (default 20).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

step_start=$SECONDS
step() {
  echo "== hardening: $1"
  step_start=$SECONDS
}
done_step() {
  echo "== hardening: $1 took $((SECONDS - step_start)) s"
}

# Builds a preset's targets, then runs its tests, each a timed step.
build_and_test() {
  local preset=$1 name=$2
  step "$name build"
  cmake --preset "$preset" "${launcher[@]}" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  done_step "$name build"
  step "$name tests"
  ctest --preset "$preset" -j"$jobs"
  done_step "$name tests"
}

build_and_test asan "ASan+UBSan"
build_and_test tsan "TSan"

# Each target starts from its seeds (kept as they are) and keeps what it finds in a work
# corpus of its own; a crash leaves its input in build-asan/tests/fuzz/crashes/.
fuzz=build-asan/tests/fuzz
mkdir -p "$fuzz/crashes"
export LSAN_OPTIONS=suppressions=$PWD/tests/ci/lsan.supp
for target in PngDecoderFuzz JpegDecoderFuzz SoundSourceFuzz TheoraViewFuzz ReportFuzz \
    ResourcePackFuzz PendingRowsFuzz MergeRecordFuzz OverviewFuzz; do
  step "fuzzing $target for $fuzz_seconds s"
  dict=()
  case $target in ReportFuzz | OverviewFuzz) dict=(-dict=tests/fuzz/report.dict) ;; esac
  mkdir -p "$fuzz/work/$target"
  log=$fuzz/work/$target.log
  if ! "$fuzz/$target" -max_total_time="$fuzz_seconds" -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix="$fuzz/crashes/$target-" "${dict[@]}" \
      "$fuzz/work/$target" "$fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    exit 1
  fi
  grep -E '^(#[0-9]+ +(INITED|DONE)|Done [0-9]+ runs|stat::(number_of_executed_units|peak_rss_mb))' "$log"
  done_step "fuzzing $target"
done
echo "== hardening: all passed in $SECONDS s"
