#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build at once, each for SECONDS, from its seed corpus
# (fuzz/corpus/<target>/, never written to) into a working corpus under the build folder.
# Prints each target's executions, coverage and findings; exits 1 if any target found something.
#   fuzz/run.sh BUILD_DIR SECONDS
set -uo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
targets=(room_set_fuzz timeline_fuzz wav_decoding_fuzz voice_text_fuzz speech_recognizer_fuzz)

pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz/work/$t"
  mkdir -p "$work/corpus" "$work/findings"
  dict=()
  if [[ -f "$here/dicts/$t.dict" ]]; then dict=(-dict="$here/dicts/$t.dict"); fi
  # A slow input is a finding too (a runaway expansion would be one).
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" "${dict[@]}" \
    "$work/corpus" "$here/corpus/$t" >"$work/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  work="$build/fuzz/work/$t"
  if wait "${pids[$i]}"; then status=ok; else status=FOUND; failed=1; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*')
  ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*')
  corpus=$(ls "$work/corpus" | wc -l)
  printf 'fuzz %-18s %-5s %10s runs  cov %5s  ft %6s  corpus %5s\n' "$t" "$status" \
    "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus"
  if [[ $status != ok ]]; then
    grep -E 'ERROR|SUMMARY|_fuzz:|Test unit written' "$work/log" | head -20 | sed 's/^/  /'
  fi
done
exit $failed
