#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in the given build directory and
# runs each for a bounded time; exits non-zero on any finding.
#
#   fuzz/run_fuzzers.sh <build-dir> [seconds-per-target] [target...]
#
# A target is named as its program, with or without the fuzz_ in front;
# an unknown name ends the run with status 2 before anything is fuzzed.
#
# Needs clang++ (or clang++-14) and clang's runtime libraries (Debian:
# clang, libclang-rt-14-dev). New inputs found go to <build-dir>/fuzz-work;
# the seed corpus in fuzz/corpus is only read. Findings are left in
# <build-dir>/fuzz-work/<target>/ as crash-*, leak-*, timeout-* or oom-*.
set -euo pipefail

if [ $# -lt 1 ]; then
  sed -n '4,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
build_dir=$1
seconds=${2:-8}
shift $(($# < 2 ? $# : 2))

fuzz_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$fuzz_dir")

compiler=${FUZZ_CXX:-}
if [ -z "$compiler" ]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then compiler=$candidate; break; fi
  done
fi
if [ -z "$compiler" ]; then
  echo "run_fuzzers.sh: no clang++ found (install clang and libclang-rt-14-dev)" >&2
  exit 2
fi

# Every object instrumented for coverage and the sanitizers; the fuzz
# targets add libFuzzer's own main when they link.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
flags="$flags -fno-omit-frame-pointer -g -O1"
cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DPACKET_TOOLS_FUZZ=ON \
  -DPACKET_TOOLS_TESTS=OFF \
  -DPACKET_TOOLS_WERROR=ON >/dev/null
cmake --build "$build_dir" --target fuzzers -j "$(nproc)"

all_targets=(lumeno_packet tarvik_packet type2_packet packet_checks node_address date3 date2
  display_line split_id visible_form column_layout)
targets=()
for name in "$@"; do
  # A target is named as its program is, with or without the fuzz_ in front.
  name=${name#fuzz_}
  if [ ! -x "$build_dir/fuzz/fuzz_$name" ]; then
    echo "run_fuzzers.sh: no fuzz target $name; the targets are: ${all_targets[*]}" >&2
    exit 2
  fi
  targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${all_targets[@]}")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for target in "${targets[@]}"; do
  work="$build_dir/fuzz-work/$target"
  mkdir -p "$work/corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/")
  # Packets need room for a text of several 4096-byte chunks.
  case $target in
    lumeno_packet | tarvik_packet | type2_packet | packet_checks) options+=(-max_len=20000) ;;
    *) options+=(-max_len=1024) ;;
  esac
  # The two targets that take type 3 packets share one corpus and dictionary,
  # and the packet checks take type2_packet's.
  case $target in
    lumeno_packet | tarvik_packet) corpus=type3_packet ;;
    packet_checks) corpus=type2_packet ;;
    *) corpus=$target ;;
  esac
  dictionary="$fuzz_dir/dictionaries/$corpus.dict"
  [ -f "$dictionary" ] && options+=(-dict="$dictionary")

  echo "== $target: ${seconds}s"
  # New inputs go to the work corpus, the first directory; the seeds are read.
  if ! "$build_dir/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" \
       "$fuzz_dir/corpus/$corpus" >"$work/log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$work/log"
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$work/log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run_fuzzers.sh: findings in: ${failed[*]} (inputs in $build_dir/fuzz-work/<target>/)" >&2
  exit 1
fi
echo "run_fuzzers.sh: no findings"
