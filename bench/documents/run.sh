#!/usr/bin/env bash
# What a document costs zqhost: runs of the whole program (plug-ins loaded,
# a script run) with no document, with NEW new empty documents (NEWDOC), and
# with Open Group of a group file that lists GROUP small files; wall time and
# peak resident memory of each, the runs taken in turn so that drift of the
# machine hits all alike.
#
#   bench/documents/run.sh [NEW] [GROUP]        (default: 2000 10000)
#
# BUILD (default build/release, made with -DCMAKE_BUILD_TYPE=Release
# -DZQ_BUILD_BENCH=ON) holds zqhost and its plug-ins, RUNS (default 5) the
# runs of each command. The files go to $TMPDIR (else /tmp) and are removed
# at the end.
# Goals: a new empty document at most 128 KiB and 0.25 ms (the run with NEW
# documents less the empty run, divided by NEW); the run with 2,000 new
# documents at most 20 times the empty run; Open Group of 10,000 small files
# at most 2 s and 1.5 GB.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build/release}
runs=${RUNS:-5}
new=${1:-2000}
group=${2:-10000}
host="$build/bin/zqhost"
[ -x "$host" ] || { echo "no $host: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/documents.XXXXXX")
trap 'rm -rf "$work"' EXIT
script=$(realpath bench/documents/documents.kxs)

# The group: GROUP files of 100 to 4,000 bytes, one name a line (CR LF).
mkdir "$work/files"
for ((i = 0; i < group; i++)); do
  head -c $((100 + (i * 37) % 3900)) /dev/urandom > "$work/files/$i.bin"
done
for ((i = 0; i < group; i++)); do printf '%s\r\n' "$work/files/$i.bin"; done > "$work/group.txt"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of the script in a mode: "seconds kilobytes" of the whole process.
measure() {
  ZQ_BENCH_MODE=$1 ZQ_BENCH_COUNT=$2 ZQ_BENCH_GROUP="$work/group.txt" /usr/bin/time -f '%e %M' -o "$work/time" \
    "$host" --plugins "$build/plugins" --settings "$work/zqhost.ini" --run "$script" > "$work/out" 2>&1 ||
    { echo "zqhost failed in mode $1:" >&2; tail -5 "$work/out" >&2; exit 1; }
  grep -q "^documents: $2\$" "$work/out" || { echo "mode $1 did not open $2 documents" >&2; exit 1; }
  cat "$work/time"
}

measure new 1 > /dev/null  # warm
: > "$work/empty"; : > "$work/new"; : > "$work/group"
for ((i = 0; i < runs; i++)); do
  measure new 0 >> "$work/empty"
  measure new "$new" >> "$work/new"
  measure group "$group" >> "$work/group"
done
col() { cut -d' ' -f"$1" "$work/$2" | median; }
awk -v n="$new" -v g="$group" -v runs="$runs" \
    -v e_s="$(col 1 empty)" -v e_kb="$(col 2 empty)" \
    -v n_s="$(col 1 new)" -v n_kb="$(col 2 new)" \
    -v g_s="$(col 1 group)" -v g_kb="$(col 2 group)" 'BEGIN {
  printf "%d runs each (medians of wall time and peak resident memory)\n", runs
  printf "  no document               %7.3f s  %8.1f MiB\n", e_s, e_kb / 1024
  printf "  %5d new documents       %7.3f s  %8.1f MiB   %.1f x the empty run\n", n, n_s, n_kb / 1024, (e_s > 0 ? n_s / e_s : 0)
  printf "    a new empty document    %7.3f ms %8.1f KiB\n", (n_s - e_s) * 1000 / n, (n_kb - e_kb) / n
  printf "  Open Group of %5d files %7.3f s  %8.1f MiB\n", g, g_s, g_kb / 1024
}'
