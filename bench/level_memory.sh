#!/usr/bin/env bash
# Plays 1,000 levels headless and compares the game's resident memory after the 1,000th with that after
# the 100th: a long run must stay flat (within 1 MiB). Levels are counted as played, lost ones included
# (a lost level is played again under the same number). Usage: bench/level_memory.sh [game] [levels]
set -euo pipefail

game=${1:-build/default/app/game}
last=${2:-1000}
first=$((last / 10))
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# One level more than the last one sampled, so the process is still running at that sample.
coproc GAME { exec stdbuf -oL "$game" --headless --levels $((last + 1)) --data-dir "$data" 2>/dev/null; }
pid=$GAME_PID
played=0 at_first="" at_last=""
while IFS= read -r line <&"${GAME[0]}"; do
    [[ "$line" =~ ^level\ [0-9]+:\  ]] || continue
    played=$((played + 1))
    if ((played == first)); then at_first=$(rss_kib "$pid"); fi
    if ((played == last)); then at_last=$(rss_kib "$pid"); break; fi
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

if [[ -z "$at_first" || -z "$at_last" ]]; then
    echo "level_memory: the run ended after $played levels, before level $last" >&2
    exit 1
fi
growth=$((at_last - at_first))
echo "resident memory: level $first ${at_first} KiB, level $last ${at_last} KiB, growth ${growth} KiB"
if ((growth > 1024)); then
    echo "level_memory: more than 1 MiB of growth over $((last - first)) levels" >&2
    exit 1
fi
