#!/usr/bin/env bash
# Plays four-side matches at the highest unit limit in vardek-sim, each seed twice: ten minutes of game time
# and the whole length. The runner is deterministic, so the long run's first ten minutes are the short run;
# the long run's peak resident memory may exceed the short one's by at most MARGIN_PERCENT (default 5).
# Prints one line per seed; exits 1 when any seed grows more.
# usage: tools/memory_soak.sh [build folder] [game seconds] [seeds]
set -euo pipefail
build=${1:-build}
seconds=${2:-3600}
seeds=${3:-3}
margin=${MARGIN_PERCENT:-5}

peak() { # peak resident kilobytes of one match of $1 game seconds on seed $2
  /usr/bin/time -f '%M' "$build/bin/vardek-sim" --seed "$2" --sides 4 --unit-limit 100 --seconds "$1" \
    --all-computer 2>&1 >/dev/null | tail -n 1
}

status=0
for seed in $(seq 1 "$seeds"); do
  early=$(peak 600 "$seed")
  whole=$(peak "$seconds" "$seed")
  growth=$(awk -v a="$early" -v b="$whole" 'BEGIN { printf "%.1f", 100 * (b - a) / a }')
  echo "seed $seed: peak after 600 s $early KB, after $seconds s $whole KB, growth $growth %"
  awk -v g="$growth" -v m="$margin" 'BEGIN { exit g > m ? 0 : 1 }' && status=1
done
exit $status
