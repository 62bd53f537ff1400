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
# The demo content is drawn by its generator at build time.
content_target=
[ -f content/CMakeLists.txt ] && content_target=vx_content_data
nice -n 19 cmake --build "$build" -j2 --target fuzz_seeds $content_target "${targets[@]}" || exit 1

# Seeds: small files written by the project's own writers, plus the demo content.
seeds=$PWD/$build/seeds
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds" || exit 1
for t in "${all[@]}"; do mkdir -p "$seeds/$t"; done
# seed TARGET MAXSIZE FIND-ARGS...: demo files into a seed folder, named by their path.
seed() {
  local target=$1 size=$2
  shift 2
  (cd "$build/content/data" && find . -type f -size "-$size" \( "$@" \) -print0) |
    while IFS= read -r -d '' f; do
      [ -d "$seeds/$target" ] && cp "$build/content/data/$f" "$seeds/$target/demo$(echo "${f#.}" | tr / _)"
    done
}
if [ -d "$build/content/data" ]; then
  seed fuzz_deckfile 4096k -iname '*.vxk' -o -iname '*.vxo'
  seed fuzz_infotext 1024k -iname 'Info.dat'
  seed fuzz_spread_chunk 1024k -iname '*.vxa' -o -iname '*.vxe'
  seed fuzz_spread_text 1024k -iname '*.vxa'
  seed fuzz_interpretation 1024k -iname '*.vxa' -o -iname '*.vxe'
  seed fuzz_vxc 1024k -iname '*.vxc'
  seed fuzz_jpeg 64k -iname '*.jpg'
fi

# Per program: the largest input and the largest single allocation. Card pictures may
# decode to many times their bytes, so the JPEG program gets a larger allocation limit;
# the readers of containers and texts must never allocate far beyond their input.
options() {
  case $1 in
    fuzz_jpeg) echo "-max_len=16384 -malloc_limit_mb=80" ;;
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
