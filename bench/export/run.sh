#!/usr/bin/env bash
# The exporter through zqhost against xxd on the same file, each run as a
# whole process writing its output to a file (Release build).
#
#   bench/export/run.sh [BUILD] [MIB] [TIMER...]
#
# BUILD is a Release build tree (default build/release, made with
# -DZQ_BUILD_BENCH=ON), MIB the size of the random input in MiB (default
# 64). TIMER is the command that times a pair of commands: it is called as
#   TIMER --vs 'xxd IN' -- zqhost ... --run export.kxs
# (any tool that takes that form); without one each command is timed five
# times with /usr/bin/time and the medians are printed.
# Goals: plain text at least 1.0 of xxd's throughput, HTML at least 0.25.
#
# Every run of either command writes a file of its own: replacing the last
# run's output would charge each run with deleting gigabytes of it (over a
# second for HTML's 3.4 GiB on a disk mounted with discard), which is no part
# of the work measured. The outputs are removed between the formats.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
mib=${2:-64}
shift $(( $# < 2 ? $# : 2 ))
timer=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/in.bin"
script=$(realpath bench/export/export.kxs)

mkdir "$work/out"
zq="ZQ_BENCH_OUT=\$(mktemp -p $work/out zq.XXXXXX) exec nice $build/bin/zqhost --plugins $build/plugins"
zq+=" --settings $work/zqhost.ini --open $work/in.bin --run $script"
xxd="exec nice xxd $work/in.bin > \$(mktemp -p $work/out xxd.XXXXXX)"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

time5() {  # seconds, the median of five runs of "$@"
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %e -o "$work/t" "$@" >/dev/null 2>&1
    cat "$work/t"
  done | median
}

for format in PLAINTEXT HTML; do
  export ZQ_BENCH_FORMAT=$format
  echo "== $format export of $mib MiB through zqhost against xxd"
  if [ ${#timer[@]} -gt 0 ]; then
    "${timer[@]}" --vs "sh -c '$xxd'" -- sh -c "$zq"
  else
    x=$(time5 sh -c "$xxd")
    z=$(time5 sh -c "$zq")
    echo "xxd ${x}s, zqhost ${z}s, throughput against xxd: $(awk "BEGIN {printf \"%.2f\", $x / $z}")"
  fi
  for kind in zq xxd; do
    find "$work/out" -name "$kind.*" -printf '%s %f\n' | sort -n | tail -1
  done
  rm -f "$work/out"/*
done
