#!/usr/bin/env bash
# Plays one long four-side match in vardek-sim at the highest unit limit and samples the runner's resident
# memory every half second. After the first sixth of the run (the first ten minutes of an hour's match) the
# match has its armies; from there on its memory may grow by at most MARGIN_PERCENT (default 10) of what it
# held then. Prints the samples' summary; exits 1 when the growth is larger.
# usage: tools/memory_soak.sh [build folder] [game seconds] [seed]
set -euo pipefail
build=${1:-build}
seconds=${2:-3600}
seed=${3:-1}
margin=${MARGIN_PERCENT:-10}
samples=$(mktemp)
trap 'rm -f "$samples"' EXIT

"$build/bin/vardek-sim" --seed "$seed" --sides 4 --unit-limit 100 --seconds "$seconds" --all-computer >/dev/null &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
  awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$samples" || true
  sleep 0.5
done
wait "$pid"

awk -v margin="$margin" '
  { rss[NR] = $1 }
  END {
    if (NR < 12) { print "too few samples: " NR; exit 1 }
    settled = rss[int(NR / 6)]; peak = 0
    for (i = int(NR / 6); i <= NR; ++i) if (rss[i] > peak) peak = rss[i]
    growth = 100 * (peak - settled) / settled
    printf "samples %d  first %d KB  at one sixth %d KB  peak after %d KB  end %d KB  growth %.1f %%\n",
           NR, rss[1], settled, peak, rss[NR], growth
    exit growth > margin ? 1 : 0
  }' "$samples"
