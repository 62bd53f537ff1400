#!/usr/bin/env bash
# Builds the fuzz programs (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for SECONDS (default 60), one after another at the lowest
# priority, then prints executions, coverage and findings per program.
#   fuzz/run.sh [SECONDS] [PROGRAM...]
# Corpora grow in build/fuzz/corpus/<program>; findings land in build/fuzz/findings/<program>.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build/fuzz
mkdir -p build

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DVX_FUZZ=ON -DVX_SANITIZE=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -g" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
mapfile -t all < "$build/fuzz_targets.txt"
targets=("${@:-${all[@]}}")
nice -n 19 cmake --build "$build" -j2 --target fuzz_seeds "${targets[@]}" || exit 1

# Seeds: small files written by the project's own writers, plus the demo content.
seeds=$build/seeds
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds" || exit 1
for t in "${all[@]}"; do mkdir -p "$seeds/$t"; done
if [ -d content ]; then
  # Deck files, description files, spread and exchange files, pictures of the demo content.
  find content -type f -iname '*.vxk' -size -4M -exec cp -t "$seeds/fuzz_deckfile/" {} + 2>/dev/null
  find content -type f -iname 'Info.dat' -size -1M -exec sh -c \
    'for f; do cp "$f" "$0/fuzz_infotext/$(echo "$f" | tr / _)"; done' "$seeds" {} + 2>/dev/null
  find content -type f \( -iname '*.vxa' -o -iname '*.vxe' \) -size -1M -exec sh -c \
    'for f; do if head -c 64 "$f" | grep -q RuriZarurarar; then d=fuzz_spread_text; else d=fuzz_spread_chunk; fi;
       mkdir -p "$0/$d"; cp "$f" "$0/$d/"; done' "$seeds" {} + 2>/dev/null
  find content -type f -iname '*.vxc' -size -1M -exec cp -t "$seeds/fuzz_vxc/" {} + 2>/dev/null
  find content -type f -iname '*.jpg' -size -256k -exec sh -c \
    'for f; do cp "$f" "$0/fuzz_jpeg/$(echo "$f" | tr / _)"; done' "$seeds" {} + 2>/dev/null
fi

# Per program: the largest input and the largest single allocation. Card pictures may
# decode to many times their bytes, so the JPEG program gets a larger allocation limit;
# the readers of containers and texts must never allocate far beyond their input.
options() {
  case $1 in
    fuzz_jpeg) echo "-max_len=65536 -malloc_limit_mb=160" ;;
    fuzz_deckfile) echo "-max_len=131072 -malloc_limit_mb=16" ;;
    *) echo "-max_len=65536 -malloc_limit_mb=16" ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
summary=()
status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  findings=$build/findings/$t
  mkdir -p "$corpus" "$findings" "$seeds/$t"
  log=$build/logs/$t.log
  mkdir -p "$(dirname "$log")"
  echo "== $t: ${seconds}s"
  nice -n 19 "$build/fuzz/$t" $(options "$t") -dict=fuzz/vx.dict -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds/$t" >"$log" 2>&1
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
  found=$(ls "$findings" | wc -l)
  line="$t: ${execs:-?} executions, ${rate:-?}/s, ${cov:-cov: ?}, corpus $(ls "$corpus" | wc -l), findings $found"
  if [ $rc -ne 0 ]; then
    line="$line — FAILED (exit $rc), see $log"
    status=1
  fi
  echo "$line"
  summary+=("$line")
done
echo
echo "== summary (${seconds}s per program)"
printf '%s\n' "${summary[@]}"
exit $status
