#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each over its corpus
# (tests/fuzz/corpus/<target>/) for a fixed number of inputs from a fixed seed, so that every run
# of the same build tries the same inputs: a finding fails the commit that brings it, here and in
# CI alike, rather than a landing at random.
# Any crash, hang, leak or sanitizer report fails the run.
#
#   tools/fuzz.sh [SECONDS]            SECONDS (default 30; tools/test.sh passes QK_FUZZ_SECONDS)
#                                      scales the counts below, each about 30 s of its target on
#                                      the development machine; a target still running after
#                                      three times SECONDS is stopped there, and the run says so.
#   tools/fuzz.sh --measure [SECONDS]  runs each target for SECONDS from the same seed and prints
#                                      the count it reached: the table's value after a target or
#                                      its corpus changes.
#
# The same inputs take more than the seed. Address randomisation is off (compared pointers feed
# the mutations), the corpus is handed over as a list in name order (libFuzzer's order of equal
# sizes follows the directory's; so no commas in corpus file names), it is never reloaded, and
# there is no leak check between inputs (its extra runs come and go with the allocator): leaks
# are reported when the run ends. Progress lines marked "pulse" follow the clock; the rest of
# libFuzzer's output is the same from run to run with the same build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

measure=false
if [ "${1:-}" = --measure ]; then
  measure=true
  shift
fi
seconds=${1:-30}
seed=1

# Inputs per target for 30 s (from --measure, rounded down).
declare -A runs=(
  [cfgreader]=500000
  [font]=120000
  [guiconfig]=120000
  [image]=1150000
  [orvoedit]=480000
  [physics]=10000
  [style]=190000
)

norandom=(setarch "$(uname -m)" -R)
if ! "${norandom[@]}" true 2>/dev/null; then
  echo "fuzz.sh: address randomisation cannot be turned off here: runs may differ" >&2
  norandom=()
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for exe in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  short=${name#fuzz_}
  corpus="tests/fuzz/corpus/$short"
  work=$(mktemp -d)
  common=(-seed="$seed" -reload=0 -detect_leaks=0 -timeout=10 -rss_limit_mb=2048
    -print_final_stats=0 -artifact_prefix="$work/")
  if [ -d "$corpus" ]; then
    inputs=$(find "$corpus" -type f | LC_ALL=C sort | paste -sd, -)
    [ -n "$inputs" ] && common+=(-seed_inputs="$inputs")
  fi

  if $measure; then
    "${norandom[@]}" "$exe" "${common[@]}" -max_total_time="$seconds" >"$work/log" 2>&1 || {
      tail -n 60 "$work/log"; echo "$name failed (input and log in $work)"; exit 1; }
    sed -n "s/^Done \([0-9]*\) runs in .*/  [$short]=\1/p" "$work/log"
    rm -rf "$work"
    continue
  fi

  limit=(-max_total_time="$seconds")
  if [ -n "${runs[$short]:-}" ]; then
    count=$(( runs[$short] * seconds / 30 ))
    [ "$count" -ge 1 ] || count=1
    limit=(-runs="$count" -max_total_time="$(( seconds * 3 ))")
    echo "fuzzing $name: $count inputs from seed $seed"
  else
    count=""
    echo "fuzzing $name for ${seconds}s: no count for it in tools/fuzz.sh, so not repeatable"
  fi
  "${norandom[@]}" "$exe" "${common[@]}" "${limit[@]}" >"$work/log" 2>&1 || {
    tail -n 60 "$work/log"; echo "$name failed (input and log in $work)"; exit 1; }
  done_runs=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$work/log")
  if [ -n "$count" ] && [ -n "$done_runs" ] && [ "$done_runs" -lt "$count" ]; then
    echo "  stopped at the time cap after $done_runs of $count inputs"
  fi
  rm -rf "$work"
done
