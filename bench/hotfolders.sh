#!/usr/bin/env bash
# Hot folders against quillon-cli send, in one run on this machine:
#  - throughput: N files of SIZE KiB moved at once into a hot folder with a folder queue, from
#    the moment the last is there until the last is archived (less the settle time), against
#    one `quillon-cli send` of the same files to the same queue; target ratio <= 1.5;
#  - latency: from a file's close until its output file is there (an upper bound of its job's
#    start), less the settle time, median of 5; target <= 0.5 s.
#
#   bench/hotfolders.sh [FILES] [SIZE_KIB]        defaults: 1000 files of 100 KiB
#
# Environment: BIN=dir holding quillon-cli (default build/release/bin, built by scripts/test),
# SETTLE=seconds (default 0.5).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
FILES=${1:-1000}
SIZE_KIB=${2:-100}
BIN=${BIN:-$ROOT/build/release/bin}
SETTLE=${SETTLE:-0.5}
CLI="$BIN/quillon-cli"
[ -x "$CLI" ] || { echo "no $CLI: build first (scripts/test)" >&2; exit 1; }

work=$(mktemp -d /tmp/quillon-bench-hot-XXXXXX)
watcher=
cleanup() {
    if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null || true; wait "$watcher" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
q() { "$CLI" --user-dir "$work/user" "$@"; }
now() { date +%s.%N; }
count() { find "$1" -maxdepth 1 -type f | wc -l; }

mkdir -p "$work/out" "$work/src" "$work/hot"
q queue add Out --type folder --folder "$work/out" --model "Nimbar 9" >/dev/null
q ticket add Out T1 --attach >/dev/null
head -c $((SIZE_KIB * 1024)) /dev/urandom >"$work/body"
for i in $(seq 1 "$FILES"); do
    { printf '%%PDF-1.4\n'; cat "$work/body"; } >"$work/src/file $i.pdf"
done

# One send of every file.
start=$(now)
q send Out "$work/src/"*.pdf >/dev/null 2>&1
send=$(echo "$(now) - $start" | bc -l)
[ "$(count "$work/out")" -eq "$FILES" ] || { echo "send wrote $(count "$work/out") files" >&2; exit 1; }
rm -f "$work/out/"*

# The same files dropped at once into a watched hot folder.
q hotfolder add H --folder "$work/hot" --queue Out --settle "$SETTLE" >/dev/null
# Started directly, not through q, so that $! is the watcher that cleanup stops.
"$CLI" --user-dir "$work/user" watch H >"$work/watch.out" 2>"$work/watch.err" &
watcher=$!
sleep 0.5
mv "$work/src/"*.pdf "$work/hot/"
# From the moment the last file is there: the settle time of each file starts as it arrives.
start=$(now)
until [ -d "$work/hot/Done" ] && [ "$(count "$work/hot/Done")" -ge "$FILES" ]; do sleep 0.01; done
hot=$(echo "$(now) - $start - $SETTLE" | bc -l)
[ "$(count "$work/out")" -eq "$FILES" ] || { echo "the hot folder wrote $(count "$work/out") files" >&2; exit 1; }

# Latency of single files.
latencies=()
for i in 1 2 3 4 5; do
    before=$(count "$work/out")
    { printf '%%PDF-1.4\n'; cat "$work/body"; } >"$work/hot/single $i.pdf"
    closed=$(now)
    until [ "$(count "$work/out")" -gt "$before" ]; do sleep 0.005; done
    latencies+=("$(echo "$(now) - $closed - $SETTLE" | bc -l)")
done
median=$(printf '%s\n' "${latencies[@]}" | sort -n | sed -n 3p)

printf 'send of %d files of %d KiB:          %8.3f s\n' "$FILES" "$SIZE_KIB" "$send"
printf 'hot folder, beyond the settle time:  %8.3f s   ratio %.2f (target <= 1.5)\n' "$hot" \
    "$(echo "$hot / $send" | bc -l)"
printf 'close to output, beyond the settle time, median of 5: %.3f s (target <= 0.5)\n' "$median"
