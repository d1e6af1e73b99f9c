#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs one for longer than the test command does,
# or measures the line coverage its corpus reaches. Seeds come from a normal build's Media (build/).
#   tools/fuzz/run.sh TARGET [SECONDS]           fuzz for SECONDS (default 600); corpus and crashes kept in
#                                                build-fuzz/bin/fuzz/TARGET (the test command sets 5 again)
#   tools/fuzz/run.sh coverage TARGET FILE...    line coverage of the FILEs over that corpus and the seeds
set -euo pipefail
cd "$(dirname "$0")/../.."

configure() { # build folder, extra cmake options
  CC=clang CXX=clang++ cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDEK_FUZZ=ON \
    -DVARDEK_TESTS=OFF -DVARDEK_BENCH=OFF -DVARDEK_FUZZ_MEDIA="$PWD/build/bin/Media" "${@:2}" >/dev/null
  cmake --build "$1" -j8 --target vardek_fuzz >/dev/null
}

if [ "${1:-}" = coverage ]; then
  target=$2
  shift 2
  configure build-fuzz-cov -DVARDEK_FUZZ_COVERAGE=ON -DVARDEK_FUZZ_WORK="$PWD/build-fuzz/bin/fuzz"
  rm -f build-fuzz-cov/"$target".*.profraw
  LLVM_PROFILE_FILE="$PWD/build-fuzz-cov/$target.%p.profraw" VARDEK_FUZZ_OPTIONS=-runs=0 \
    ctest --test-dir build-fuzz-cov -R "^fuzz\.$target\$" >/dev/null
  llvm-profdata merge -sparse build-fuzz-cov/"$target".*.profraw -o build-fuzz-cov/"$target".profdata
  llvm-cov report build-fuzz-cov/bin/"$target" -instr-profile=build-fuzz-cov/"$target".profdata "$@"
  exit 0
fi

configure build-fuzz -DVARDEK_FUZZ_SECONDS="${2:-600}"
ctest --test-dir build-fuzz -R "^fuzz\.$1\$" --output-on-failure
