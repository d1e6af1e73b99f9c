#!/usr/bin/env bash
# Sets up the machine, builds Vardek and runs every test: the display tests under Xvfb, then every test
# again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's wall time, printed as a table when the script ends, also when a step fails (marked so), so
# every run shows where its time goes.
step_names=() step_times=() step= step_start=
begin() {
  end_step
  step=$1 step_start=$SECONDS
}
end_step() {
  [ -n "$step" ] || return 0
  step_names+=("$step") step_times+=($((SECONDS - step_start)))
  step=
}
report() {
  local status=$? i failed=$step
  end_step
  echo "test.sh: wall time of each step"
  for i in "${!step_names[@]}"; do
    printf '  %-28s %3d:%02d%s\n' "${step_names[$i]}" $((step_times[i] / 60)) $((step_times[i] % 60)) \
      "$([ "$status" -ne 0 ] && [ "${step_names[$i]}" = "$failed" ] && echo '  failed')"
  done
  printf '  %-28s %3d:%02d\n' total $((SECONDS / 60)) $((SECONDS % 60))
}
trap report EXIT

begin 'setup and build'
bash tools/setup.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

# Tests and benchmarks named, so that a build folder the play script configured without them gets them back.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDEK_TESTS=ON -DVARDEK_BENCH=ON >/dev/null
cmake --build build -j"$jobs"

begin tests
xvfb-run -a -s '-screen 0 1024x768x24' \
  ctest --test-dir build -LE e2e --output-on-failure --no-tests=error -j"$jobs" --timeout 600

begin end-to-end
# The end-to-end tests (label e2e) play the whole game from outside, in the build above; the sanitizer
# build skips them. The play test runs alone on this display; the damaged-install tests, one per file,
# bring X servers of their own and run side by side, one more than the cores, since each spends part of
# its time waiting on its game's screen. The play test starts the game on a fixed seed, so it plays one
# known map every run.
xvfb-run -a -s '-screen 0 1024x768x24' \
  ctest --test-dir build -L e2e --output-on-failure --no-tests=error -j"$((jobs + 1))" --timeout 900

begin 'sanitizer build'
# At -O1 with line tables only, as the sanitizers advise: the tests run in well under half the time they
# take unoptimised, and the reports still name every frame's file and line, inlined ones included. At that
# level GCC 12 takes the standard library's regex for a use of uninitialised memory; the optimised build
# above keeps that warning for the same code.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG='-O1 -g1 -Wno-maybe-uninitialized' \
  -DVARDEK_SANITIZE=ON -DVARDEK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"

begin 'sanitizer tests'
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-asan -LE 'gl|e2e' --output-on-failure --no-tests=error -j"$jobs" --timeout 900

begin 'GL under the sanitizers'
# Mesa unloads its GL driver when the window closes, before the leak check, which then no longer sees the
# driver's own pointers and reports what they hold as leaked. Loaded ahead, the driver stays resident;
# loading it ahead of the sanitiser runtime is harmless here, so that check is off.
driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
xvfb-run -a -s '-screen 0 1024x768x24' \
  env LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" \
  ctest --test-dir build-asan -L gl --output-on-failure --no-tests=error -j"$jobs" --timeout 900

begin 'fuzz build'
# The fuzz targets (tools/fuzz), a few seconds each over their seeds, in a clang build of only what they
# need, seeded from the Media the first build generated.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDEK_FUZZ=ON \
  -DVARDEK_TESTS=OFF -DVARDEK_BENCH=OFF -DVARDEK_FUZZ_SECONDS=5 -DVARDEK_FUZZ_MEDIA="$PWD/build/bin/Media" >/dev/null
cmake --build build-fuzz -j"$jobs" --target vardek_fuzz

begin fuzz
ctest --test-dir build-fuzz -L fuzz --output-on-failure --no-tests=error -j"$jobs"
