#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Builds the libFuzzer targets with clang in build-fuzz and runs them side by side, each for
# the given number of seconds (default 20), from the committed seed corpus in fuzz/corpus/.
#   scripts/fuzz.sh [--seeds-gate] [seconds] [target ...]
# New inputs gather in build-fuzz/corpus/<target>; an input that crashes, hangs or exhausts
# memory is kept in build-fuzz/findings/<target>/ and makes the script exit 1. Per target it
# prints the executions and the findings.
# With --seeds-gate (as ./test runs it) every committed seed must pass, which catches a
# regression every time; what the timed exploration then finds anew is printed and kept, but
# does not fail the run, so that a test run does not pass or fail by the luck of the search.
set -euo pipefail
script_options=--seeds-gate
. "$(dirname "$0")/arguments.sh" "$@"
cd "$(dirname "$0")/.."
gate=all
if [ "${1:-}" = "--seeds-gate" ]; then gate=seeds; shift; fi
seconds=${1:-20}
shift || true
build=build-fuzz
jobs=${TAVRO_JOBS:-$(nproc)}
mkdir -p "$build"
log=$build/fuzz.log
[ -f "$build/CMakeCache.txt" ] || scripts/packages.sh
if ! { cmake -S . -B "$build" -DTAVRO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 &&
       cmake --build "$build" -j"$jobs" >>"$log" 2>&1; }; then
  cat "$log" >&2
  echo "fuzz: building $build failed; its output is above and in $log" >&2
  exit 1
fi
if [ $# -gt 0 ]; then targets=("$@"); else read -r -a targets <<<"$(tr ';' ' ' <"$build/fuzz_targets.txt")"; fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

seeds_failed=0
if [ "$gate" = seeds ]; then
  for t in "${targets[@]}"; do
    if ! "$build/fuzz/fuzz_$t" -runs=0 -timeout=120 -rss_limit_mb=2048 "fuzz/corpus/$t" >"$build/seeds_$t.log" 2>&1; then
      echo "fuzz: a seed of $t fails; see $build/seeds_$t.log" >&2
      seeds_failed=1
    fi
  done
fi
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  (
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "fuzz/corpus/$t" >"$build/findings/$t.log" 2>&1 || true
  ) &
done
wait

# A timeout may be the machine's load rather than the input: each one runs again alone with a
# generous limit, and only one that still does not finish counts as a finding.
for t in "${targets[@]}"; do
  for input in "$build/findings/$t"/timeout-*; do
    [ -e "$input" ] || continue
    if "$build/fuzz/fuzz_$t" -timeout=120 -rss_limit_mb=2048 "$input" >>"$build/findings/$t.log" 2>&1; then
      mkdir -p "$build/slow/$t"
      mv "$input" "$build/slow/$t/"
      echo "  $t: $(basename "$input") was slow under load but finishes alone; kept in $build/slow/$t/" >&2
    fi
  done
done

status=0
printf '%-16s %12s %9s\n' target executions findings
for t in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$t.log" | tail -1)
  found=$(find "$build/findings/$t" -type f | wc -l)
  printf '%-16s %12s %9s\n' "$t" "${runs:-?}" "$found"
  if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
    status=1
    echo "  see $build/findings/$t.log and $build/findings/$t/" >&2
  fi
done
if [ "$gate" = seeds ]; then
  [ "$status" -eq 0 ] || echo "fuzz: the exploration found new inputs (above); they are kept for a longer run" >&2
  exit $seeds_failed
fi
exit $status
