#!/usr/bin/env bash
# Transfer speed of the raw TCP, LPR and output-folder transports against common tools, in
# one run on this machine: median wall times over interleaved runs, ratios against each
# baseline, 1,000 small files in one send, and peak memory of our sender for files of 1 MiB
# and 1 GiB.
#
#   bench/transfer.sh [SIZE_MIB] [RUNS]        defaults: 1024 MiB, 5 runs
#
# Environment:
#   BUILD=dir            build folder (default build/bench-transfer, Release when new)
#   QUILLON_CLI_RAW      quillon-cli arguments that send {file} raw to 127.0.0.1:{port}
#   QUILLON_CLI_FOLDER   quillon-cli arguments that write {file} into the folder {dir}
#                        (with either set, quillon-cli is timed beside the others)
#   QUILLON_SEND=0       leaves out `quillon-cli send`, which by default is timed without a
#                        ticket through a user folder {user} of its own: queue Sink (raw TCP
#                        to the sink) and queue Out (the output folder)
#   SMALL=0              leaves out the 1,000 small files (which need quillon-cli send)
#   GBENCH=1             also run the Google Benchmark ratios of bench_transfer, and the
#                        time from an Abort to the last block handed to the kernel
#
# Raw TCP rows: ours (bench_transfer's block sender), ours-buffer (the same through the
# block buffer), lpr (one LPR job of the file to a daemon that acknowledges every step),
# sendfile (one sendfile over the whole file), floor (that plus one empty system call per
# block), nc and socat as they are usually run (socat -t 0 leaves out its idle half-second
# after the end of the file), and socat-256k, a socat with large buffers, for comparison only.
# Folder rows: ours (bench_transfer's copy) and cp --reflink=never. No output is synced.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MIB=${1:-1024}
RUNS=${2:-5}
BUILD=${BUILD:-$ROOT/build/bench-transfer}

echo "building bench_transfer in $BUILD ..." >&2
# A build folder that exists keeps its build type.
if [ -f "$BUILD/CMakeCache.txt" ]; then cmake "$BUILD" >/dev/null
else cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; fi
if [ "${QUILLON_SEND:-1}" = 1 ]; then
    [ -n "${QUILLON_CLI_RAW:-}" ] || QUILLON_CLI_RAW="--user-dir {user} send Sink --no-ticket {file}"
    [ -n "${QUILLON_CLI_FOLDER:-}" ] || QUILLON_CLI_FOLDER="--user-dir {user} send Out --no-ticket {file}"
fi
targets=(bench_transfer)
if [ -n "${QUILLON_CLI_RAW:-}${QUILLON_CLI_FOLDER:-}" ]; then targets+=(quillon-cli armat models sniffers); fi
cmake --build "$BUILD" -j2 --target "${targets[@]}" >"$BUILD/transfer-build.log" 2>&1 ||
    { tail -n 30 "$BUILD/transfer-build.log" >&2; echo "build failed" >&2; exit 1; }
TOOL=$BUILD/bench/bench_transfer
CLI=$BUILD/bin/quillon-cli

WORK=$(mktemp -d /tmp/quillon-transfer-XXXXXX)
SINK_PID=
cleanup() {
    for p in $SINK_PID; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

make_file() {   # path size_bytes
    head -c "$2" /dev/urandom >"$1"
}
make_file "$WORK/big.bin" $((SIZE_MIB * 1024 * 1024))
make_file "$WORK/small.bin" $((1024 * 1024))
[ "$SIZE_MIB" = 1024 ] && ln "$WORK/big.bin" "$WORK/huge.bin" || make_file "$WORK/huge.bin" $((1024 * 1024 * 1024))
mkdir -p "$WORK/out"

# A loopback sink that throws every connection's bytes away (1 MiB reads, so that it is
# not what limits the senders); the senders run one after another.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$TOOL" sink "$PORT" &
SINK_PID=$!
LPD_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$TOOL" lpdsink "$LPD_PORT" &
SINK_PID="$SINK_PID $!"
for p in "$PORT" "$LPD_PORT"; do
    for _ in $(seq 50); do
        grep -qi " 0100007F:$(printf %04X "$p") 00000000:0000 0A " /proc/net/tcp && break
        sleep 0.1
    done
done

expand() {   # template file port dir
    local t=$1
    t=${t//\{file\}/$2}; t=${t//\{port\}/$3}; t=${t//\{dir\}/$4}; t=${t//\{user\}/$WORK/user}
    echo "$t"
}

# The user folder of quillon-cli send: the queue dialog's checks refuse loopback addresses, so
# the queue list (layout in the README, "Files") is written here.
python3 - "$WORK/user/Queues/Ferrule.que" "$PORT" "$WORK/out" <<'PY'
import os, struct, sys
path, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def text(s):
    b = s.encode()
    return bytes([len(b)]) + b
def queue(name, kind, port, where, address):
    return (text(name) + struct.pack("<HH", kind, port) + text(where) + struct.pack("<I", address)
            + text("Nimbar 9") + text("3.0") + text("") + text(""))
os.makedirs(os.path.dirname(path), exist_ok=True)
with open(path, "wb") as f:
    f.write(struct.pack("<H", 2) + queue("Sink", 1, port, "", 0x7F000001)
            + queue("Out", 4, 0, folder, 0))
PY

declare -A RAW FOLDER
RAW[ours]="$TOOL raw $WORK/big.bin 127.0.0.1 $PORT"
RAW[ours-buffer]="$TOOL raw $WORK/big.bin 127.0.0.1 $PORT buffer"
RAW[lpr]="$TOOL lpr $WORK/big.bin 127.0.0.1 $LPD_PORT lp"
RAW[sendfile]="$TOOL sendfile $WORK/big.bin 127.0.0.1 $PORT"
RAW[floor]="$TOOL floor $WORK/big.bin 127.0.0.1 $PORT"
RAW[socat]="socat -u -t 0 OPEN:$WORK/big.bin TCP:127.0.0.1:$PORT"
# Shown for comparison only: with 256 KiB buffers socat is no longer a 4096-byte sender.
RAW[socat-256k]="socat -u -b 262144 -t 0 OPEN:$WORK/big.bin TCP:127.0.0.1:$PORT"
if command -v nc >/dev/null && { nc -h 2>&1 || true; } | grep -q -- '-N'; then
    RAW[nc]="nc -N 127.0.0.1 $PORT"   # stdin from the file, see run()
fi
if [ -n "${QUILLON_CLI_RAW:-}" ]; then
    RAW[quillon-cli]="$CLI $(expand "$QUILLON_CLI_RAW" "$WORK/big.bin" "$PORT" "$WORK/out")"
fi
FOLDER[ours]="$TOOL folder $WORK/big.bin $WORK/out"
FOLDER[cp]="cp --reflink=never $WORK/big.bin $WORK/out/"
if [ -n "${QUILLON_CLI_FOLDER:-}" ]; then
    FOLDER[quillon-cli]="$CLI $(expand "$QUILLON_CLI_FOLDER" "$WORK/big.bin" "$PORT" "$WORK/out")"
fi

run() {   # command [stdin]  -> prints wall seconds
    local start end
    sync
    start=$(date +%s%N)
    if [ "${2:-}" ]; then $1 <"$2" >/dev/null 2>>"$WORK/stderr.log"; else $1 >/dev/null 2>>"$WORK/stderr.log"; fi
    end=$(date +%s%N)
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f\n", (b - a) / 1e9}'
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else printf "%.4f\n", (a[NR/2]+a[NR/2+1])/2}'; }

declare -A TIMES
cat "$WORK/big.bin" >/dev/null   # every sender reads from the page cache
for r in $(seq "$RUNS"); do
    echo "run $r of $RUNS ..." >&2
    for k in "${!RAW[@]}"; do
        stdin=; [ "$k" = nc ] && stdin=$WORK/big.bin
        TIMES[RAW:$k]+="$(run "${RAW[$k]}" "$stdin") "
    done
    for k in "${!FOLDER[@]}"; do TIMES[FOLDER:$k]+="$(run "${FOLDER[$k]}") "; done
done

report() {   # group, baselines...
    local group=$1; shift
    echo
    echo "== $group: ${SIZE_MIB} MiB, median of $RUNS runs (times in s; ratio = ours / baseline)"
    local -n cmds=$group
    for k in $(printf '%s\n' "${!cmds[@]}" | sort); do
        m=$(printf '%s\n' ${TIMES[$group:$k]} | median)
        printf '  %-12s %8.3f s  %8.1f MiB/s\n' "$k" "$m" "$(awk -v s="$SIZE_MIB" -v t="$m" 'BEGIN {print s / t}')"
    done
    local ours; ours=$(printf '%s\n' ${TIMES[$group:ours]} | median)
    for b in "$@"; do
        [ -n "${TIMES[$group:$b]:-}" ] || continue
        base=$(printf '%s\n' ${TIMES[$group:$b]} | median)
        printf '  ratio ours / %-10s %6.2f\n' "$b" "$(awk -v a="$ours" -v b="$base" 'BEGIN {print a / b}')"
    done
}
cli_report() {   # group, "tools", baselines...: quillon-cli send against each baseline,
                 # and against the fastest of the tools it is meant to keep up with
    local group=$1 tools=$2; shift 2
    [ -n "${TIMES[$group:quillon-cli]:-}" ] || return 0
    local cli best=
    cli=$(printf '%s\n' ${TIMES[$group:quillon-cli]} | median)
    echo "  quillon-cli send:"
    for b in "$@"; do
        [ -n "${TIMES[$group:$b]:-}" ] || continue
        base=$(printf '%s\n' ${TIMES[$group:$b]} | median)
        printf '  ratio quillon-cli / %-10s %6.2f\n' "$b" "$(awk -v a="$cli" -v b="$base" 'BEGIN {print a / b}')"
    done
    for b in $tools; do
        [ -n "${TIMES[$group:$b]:-}" ] || continue
        base=$(printf '%s\n' ${TIMES[$group:$b]} | median)
        if [ -z "$best" ] || awk -v a="$base" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$base; fi
    done
    [ -n "$best" ] && printf '  ratio quillon-cli / fastest of %s: %6.2f\n' "${tools// /, }" "$(awk -v a="$cli" -v b="$best" 'BEGIN {print a / b}')"
    return 0
}
report RAW sendfile floor socat socat-256k nc
m=$(printf '%s\n' ${TIMES[RAW:lpr]} | median)
base=$(printf '%s\n' ${TIMES[RAW:sendfile]} | median)
printf '  ratio lpr / %-11s %6.2f\n' sendfile "$(awk -v a="$m" -v b="$base" 'BEGIN {print a / b}')"
cli_report RAW "nc socat" sendfile floor socat socat-256k nc
report FOLDER cp
cli_report FOLDER cp cp

# 1,000 files of 100 KiB in one quillon-cli send with the queue's ticket, against cp of the
# same files into the folder (as cp runs by default, copying inside the kernel) and socat
# sending their concatenation. The job history records
# every file; the runs marked no-history have a History.sqlite that cannot be opened.
if [ "${SMALL:-1}" = 1 ] && [ -x "$CLI" ]; then
    mkdir -p "$WORK/many"
    python3 - "$WORK/many" <<'PY'
import os, sys
for i in range(1000):
    with open(os.path.join(sys.argv[1], "f%04d.pdf" % i), "wb") as f:
        f.write(b"%PDF-1.4\n" + os.urandom(100 * 1024 - 9))
PY
    cat "$WORK"/many/*.pdf >"$WORK/many.cat"
    "$CLI" --user-dir "$WORK/user" ticket add Out Bench >/dev/null
    cp -r "$WORK/user" "$WORK/user-nohist"
    rm -f "$WORK"/user-nohist/History.sqlite*
    mkdir "$WORK/user-nohist/History.sqlite"
    declare -A SMALL
    SMALL[cli-folder]="$CLI --user-dir $WORK/user send Out $WORK/many/*.pdf"
    SMALL[cli-folder-no-history]="$CLI --user-dir $WORK/user-nohist send Out $WORK/many/*.pdf"
    SMALL[cp]="cp $WORK/many/*.pdf $WORK/out/"
    SMALL[cli-raw]="$CLI --user-dir $WORK/user send Sink $WORK/many/*.pdf"
    SMALL[cli-raw-no-history]="$CLI --user-dir $WORK/user-nohist send Sink $WORK/many/*.pdf"
    SMALL[socat]="socat -u -t 0 OPEN:$WORK/many.cat TCP:127.0.0.1:$PORT"
    for r in $(seq "$RUNS"); do
        echo "small files, run $r of $RUNS ..." >&2
        for k in "${!SMALL[@]}"; do TIMES[SMALL:$k]+="$(run "${SMALL[$k]}") "; done
    done
    echo
    echo "== 1,000 files of 100 KiB in one send, with a ticket, median of $RUNS runs"
    for k in $(printf '%s\n' "${!SMALL[@]}" | sort); do
        printf '  %-24s %8.3f s\n' "$k" "$(printf '%s\n' ${TIMES[SMALL:$k]} | median)"
    done
    for pair in cli-folder:cp cli-folder-no-history:cp cli-raw:socat cli-raw-no-history:socat; do
        a=$(printf '%s\n' ${TIMES[SMALL:${pair%%:*}]} | median)
        b=$(printf '%s\n' ${TIMES[SMALL:${pair##*:}]} | median)
        printf '  ratio %-21s / %-6s %6.2f\n' "${pair%%:*}" "${pair##*:}" "$(awk -v a="$a" -v b="$b" 'BEGIN {print a / b}')"
    done
fi

peak() {   # label command
    local kb
    kb=$(/usr/bin/time -f %M $1 2>&1 >/dev/null | tail -1)
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    printf '  %-28s %8d KiB\n' "$2" "$kb"
}
echo
echo "== peak resident memory (/usr/bin/time)"
peak "$TOOL raw $WORK/small.bin 127.0.0.1 $PORT" "raw, 1 MiB"
peak "$TOOL raw $WORK/huge.bin 127.0.0.1 $PORT" "raw, 1 GiB"
peak "$TOOL lpr $WORK/small.bin 127.0.0.1 $LPD_PORT lp" "lpr, 1 MiB"
peak "$TOOL lpr $WORK/huge.bin 127.0.0.1 $LPD_PORT lp" "lpr, 1 GiB"
peak "$TOOL folder $WORK/small.bin $WORK/out" "folder, 1 MiB"
peak "$TOOL folder $WORK/huge.bin $WORK/out" "folder, 1 GiB"
if [ -n "${QUILLON_CLI_RAW:-}" ]; then
    peak "$CLI $(expand "$QUILLON_CLI_RAW" "$WORK/small.bin" "$PORT" "$WORK/out")" "quillon-cli raw, 1 MiB"
    peak "$CLI $(expand "$QUILLON_CLI_RAW" "$WORK/huge.bin" "$PORT" "$WORK/out")" "quillon-cli raw, 1 GiB"
fi
if [ -n "${QUILLON_CLI_FOLDER:-}" ]; then
    peak "$CLI $(expand "$QUILLON_CLI_FOLDER" "$WORK/small.bin" "$PORT" "$WORK/out")" "quillon-cli folder, 1 MiB"
    peak "$CLI $(expand "$QUILLON_CLI_FOLDER" "$WORK/huge.bin" "$PORT" "$WORK/out")" "quillon-cli folder, 1 GiB"
fi

if [ "${GBENCH:-0}" = 1 ]; then
    echo
    "$TOOL" --benchmark_min_time=1
fi
