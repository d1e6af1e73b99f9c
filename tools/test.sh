#!/usr/bin/env bash
# Sets up the machine, builds Vardek and runs every test: the display tests under Xvfb, then the
# non-display tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
xvfb-run -a -s '-screen 0 1024x768x24' \
  ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" --timeout 600

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVARDEK_SANITIZE=ON -DVARDEK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -LE gl --output-on-failure --no-tests=error -j"$jobs" --timeout 900

# The fuzz targets (tools/fuzz), a few seconds each over their seeds, in a clang build of only what they
# need, seeded from the Media the first build generated.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDEK_FUZZ=ON \
  -DVARDEK_TESTS=OFF -DVARDEK_BENCH=OFF -DVARDEK_FUZZ_SECONDS=5 -DVARDEK_FUZZ_MEDIA="$PWD/build/bin/Media" >/dev/null
cmake --build build-fuzz -j"$jobs" --target vardek_fuzz
ctest --test-dir build-fuzz -L fuzz --output-on-failure --no-tests=error -j"$jobs"
