#!/usr/bin/env bash
# Sending one large PDF to a real IPP printer on loopback (ipp-peer, CUPS's ippeveprinter):
# `quillon-cli send` against `ipptool -f FILE URI print-job.test`, interleaved runs, median
# wall times and their ratio in one run on this machine. Needs root (the peer runs as root).
#
#   bench/ipp.sh [SIZE_MIB] [RUNS]        defaults: 256 MiB, 3 runs
#
# Environment:
#   BUILD=dir        build folder holding bin/quillon-cli (default build/release; built first)
#   QUILLON_PEERS    the peers folder (default ../shared/peers beside the source tree)
#   MAX_RATIO=1.2    the run fails when quillon-cli's median exceeds ipptool's by more
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MIB=${1:-256}
RUNS=${2:-3}
BUILD=${BUILD:-$ROOT/build/release}
PEERS=${QUILLON_PEERS:-$ROOT/../shared/peers}
MAX_RATIO=${MAX_RATIO:-1.2}

ninja -C "$BUILD" -j2 quillon-cli armat models sniffers >/dev/null
CLI=$BUILD/bin/quillon-cli

WORK=$(mktemp -d /tmp/quillon-ipp-XXXXXX)
PEER=$WORK/peer
mkdir -p "$PEER"
cleanup() {
    "$PEERS/ipp-peer" stop "$PEER" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
URI=$("$PEERS/ipp-peer" start "$PEER" "$PORT")
FILE=$WORK/big.pdf
{ printf '%%PDF-1.4\n'; head -c $((SIZE_MIB * 1024 * 1024)) /dev/urandom; } >"$FILE"

"$CLI" --user-dir "$WORK/user" queue add Peer --type ipp --uri "$URI" --model "Nimbar 9" >/dev/null

# Each run starts with the printer idle and its earlier documents removed.
settle() {
    "$PEERS/ipp-peer" jobs "$PEER" >/dev/null
    rm -f "$PEER"/jobs/*.data "$PEER"/spool/* 2>/dev/null || true
}
seconds() {   # command...
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours=() theirs=()
for _ in $(seq "$RUNS"); do
    settle
    ours+=("$(seconds "$CLI" --user-dir "$WORK/user" send Peer --no-ticket "$FILE")")
    settle
    theirs+=("$(seconds ipptool -f "$FILE" "$URI" print-job.test)")
done
settle
OURS=$(printf '%s\n' "${ours[@]}" | median)
THEIRS=$(printf '%s\n' "${theirs[@]}" | median)
RATIO=$(awk -v a="$OURS" -v b="$THEIRS" 'BEGIN { printf "%.3f", a / b }')
printf 'file %d MiB, %d runs each\n' "$SIZE_MIB" "$RUNS"
printf '%-20s %8.3f s  (%s)\n' "quillon-cli send" "$OURS" "${ours[*]}"
printf '%-20s %8.3f s  (%s)\n' "ipptool print-job" "$THEIRS" "${theirs[*]}"
printf 'ratio %s (at most %s)\n' "$RATIO" "$MAX_RATIO"
awk -v r="$RATIO" -v m="$MAX_RATIO" 'BEGIN { exit !(r <= m) }'
