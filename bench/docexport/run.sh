#!/usr/bin/env bash
# What an export into an open document costs: runs of the whole program that
# open the input (MIB MiB of random bytes) and a second document of the same
# size, then export the input as plain text into that document, which the
# export replaces; against the same export into a new empty document (the
# same bytes written, no old document to replace) and into a file. Wall time
# and peak resident memory of each; the runs taken in turn so that drift of
# the machine hits all alike.
#
#   bench/docexport/run.sh [MIB]        (default 64)
#
# BUILD (default build/release, made with -DCMAKE_BUILD_TYPE=Release
# -DZQ_BUILD_BENCH=ON) holds zqhost and its plug-ins, RUNS (default 5) the
# runs of each. The files go to $TMPDIR (else /tmp) and are removed at the end.
# Goals: the export into the document holds what it writes once beside the
# old document (its peak memory over the run that only opens the two is at
# most 1.15 times the bytes written: no copy of either at the close), and it
# takes at most 1.15 times as long as the export into a new document. (Against
# the file, fresh memory costs the system's zeroing of every page written,
# which the page cache of a file does not pay: shown, not a goal.)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build/release}
runs=${RUNS:-5}
mib=${1:-64}
host="$build/bin/zqhost"
[ -x "$host" ] || { echo "no $host: build with -DCMAKE_BUILD_TYPE=Release first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/docexport.XXXXXX")
trap 'rm -rf "$work"' EXIT
script=$(realpath bench/docexport/docexport.kxs)
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/in.bin"
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/doc.bin"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run in a mode: "seconds kilobytes bytes-written" of the whole process.
measure() {
  rm -f "$work/out.txt"
  ZQ_BENCH_MODE=$1 ZQ_BENCH_IN="$work/in.bin" ZQ_BENCH_DOC="$work/doc.bin" ZQ_BENCH_OUT="$work/out.txt" \
    /usr/bin/time -f '%e %M' -o "$work/time" \
    "$host" --plugins "$build/plugins" --settings "$work/zqhost.ini" --run "$script" > "$work/printed" 2>&1 ||
    { echo "zqhost failed in mode $1:" >&2; tail -5 "$work/printed" >&2; exit 1; }
  written=$(sed -n 's/^written: //p' "$work/printed")
  [ -n "$written" ] || { echo "mode $1 printed nothing" >&2; cat "$work/printed" >&2; exit 1; }
  echo "$(cat "$work/time") $written"
}

measure open > /dev/null  # warm
: > "$work/open"; : > "$work/file"; : > "$work/document"; : > "$work/new"
for ((i = 0; i < runs; i++)); do
  measure open >> "$work/open"
  measure file >> "$work/file"
  measure document >> "$work/document"
  measure new >> "$work/new"
done
col() { cut -d' ' -f"$1" "$work/$2" | median; }
awk -v mib="$mib" -v runs="$runs" \
    -v o_s="$(col 1 open)" -v o_kb="$(col 2 open)" \
    -v f_s="$(col 1 file)" -v f_kb="$(col 2 file)" -v f_w="$(col 3 file)" \
    -v d_s="$(col 1 document)" -v d_kb="$(col 2 document)" -v d_w="$(col 3 document)" \
    -v n_s="$(col 1 new)" -v n_kb="$(col 2 new)" 'BEGIN {
  printf "%d runs each of a %d MiB document exported as plain text (medians of wall time and peak resident memory)\n", runs, mib
  printf "  the two documents opened    %7.3f s  %8.1f MiB\n", o_s, o_kb / 1024
  printf "  export to a file            %7.3f s  %8.1f MiB   %.1f MiB written\n", f_s, f_kb / 1024, f_w / 1048576
  printf "  export into a new document  %7.3f s  %8.1f MiB\n", n_s, n_kb / 1024
  printf "  export into the document    %7.3f s  %8.1f MiB   %.1f MiB written\n", d_s, d_kb / 1024, d_w / 1048576
  printf "    memory over the opened run: %.2f x the bytes written (goal at most 1.15)\n", (d_kb - o_kb) * 1024 / d_w
  printf "    time against the export into a new document: %.2f (goal at most 1.15), against the file: %.2f\n", (n_s > 0 ? d_s / n_s : 0), (f_s > 0 ? d_s / f_s : 0)
}'
