#!/usr/bin/env bash
# Builds the model layer's libFuzzer target with clang (address and undefined-behaviour sanitizers) and
# runs it: .x bytes through the static mesh loader, the frame hierarchy with its skins, and the animation
# controller cloned, bound and played. Seeded with the shared fixtures, the hand-written test fixtures, the
# hand-made hostile models and our own models when they have been generated. Not part of the normal build.
#   tools/fuzz/model.sh [seconds]         fuzz for that long (default 600), corpus in build-fuzz/model-corpus
#   tools/fuzz/model.sh coverage          line coverage of the reader and the model layer over the corpus
set -euo pipefail
cd "$(dirname "$0")/../.."

out=build-fuzz
mkdir -p "$out/model-corpus" "$out/model-crashes"
layer=(platform/xfile/*.cpp platform/model/*.cpp)
sources=("${layer[@]}" platform/utility/trimesh.cpp platform/utility/trimesh_optimize.cpp
  platform/utility/vertex_layout.cpp platform/math.cpp tools/fuzz/model_fuzz.cpp)
flags=(-std=c++20 -O1 -g -I. -fno-omit-frame-pointer)

if [ "${1:-}" = coverage ]; then
  clang++ "${flags[@]}" -fsanitize=fuzzer -fprofile-instr-generate -fcoverage-mapping "${sources[@]}" -lz \
    -o "$out/model_coverage"
  LLVM_PROFILE_FILE="$out/model.profraw" "$out/model_coverage" -runs=0 "$out/model-corpus" >/dev/null 2>&1
  llvm-profdata merge -sparse "$out/model.profraw" -o "$out/model.profdata"
  llvm-cov report "$out/model_coverage" -instr-profile="$out/model.profdata" "${layer[@]}"
  exit 0
fi

clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined "${sources[@]}" -lz \
  -o "$out/model_fuzz"
seeds=("$out/model-corpus" ../shared/fixtures/x tools/fuzz/seeds/model)
[ -d tests/platform/xfile/data ] && seeds+=(tests/platform/xfile/data)
for media in build/bin/Media/units build/bin/Media/meshes; do
  [ -d "$media" ] && seeds+=("$media")
done
ASAN_OPTIONS=detect_leaks=1 "$out/model_fuzz" -max_total_time="${1:-600}" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -dict=tools/fuzz/xfile.dict -artifact_prefix="$out/model-crashes/" -print_final_stats=1 \
  "${seeds[@]}"
