#!/usr/bin/env bash
# Rewrites the state-hash table the test run checks (tests/tools/sim/state_hashes.txt): builds vardek-sim,
# plays each match of the table with each neighbour scoring of the path search, and writes the hash the two
# agree on in front of the match's arguments. Run it only when a rule was changed on purpose, and say in the
# commit message why matches now play differently; the diff shows which matches moved.
# usage: tools/state_hashes.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
table=tests/tools/sim/state_hashes.txt

cmake --build "$build" --target vardek-sim >/dev/null
hash_of() { # the state hash vardek-sim prints for the arguments $1 and the scoring $2
  # shellcheck disable=SC2086 # the arguments are words
  "$build/bin/vardek-sim" $1 --scoring "$2" | sed -n 's/.*"stateHash": "\([0-9a-f]*\)".*/\1/p'
}

rewritten=$(mktemp)
trap 'rm -f "$rewritten"' EXIT
while IFS= read -r line; do
  if [[ -z $line || $line == \#* ]]; then
    printf '%s\n' "$line"
    continue
  fi
  read -r _ arguments <<<"$line"
  one=$(hash_of "$arguments" one)
  eight=$(hash_of "$arguments" eight)
  if [[ -z $one || $one != "$eight" ]]; then
    echo "state_hashes.sh: the scorings end '$arguments' apart ('$one', '$eight'): the vector scoring is wrong" >&2
    exit 1
  fi
  printf '%s  %s\n' "$one" "$arguments"
done <"$table" >"$rewritten"
cp "$rewritten" "$table"
git --no-pager diff --stat -- "$table"
