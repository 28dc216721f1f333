#!/usr/bin/env bash
# lkbx rm of one item against lkbx mkdir in the same archive; $1 is the benchmark build
# directory. Both are one journaled table change (password check, table load, journal, table
# write, syncs). Each run copies a 19,999-node archive, makes a folder deep in its first
# folder (20,000 nodes), then deletes the first item of that folder: both move nearly every
# record of the table. Runs alternate and each figure is the median of the runs. Peak
# resident memory of lkbx rm comes from GNU time.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-packages" time
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-7}
work=$build/bench-maintenance-rm-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

export LKBX_PASSWORD=bench-password
source "$here/../support/runs.sh"

# time_rss NAME COMMAND...: as time_small, and the peak resident set in KiB to NAME.rss.
time_rss() {
  local name=$1
  shift
  local start end
  sync
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss.out" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(( end - start ))" | awk '{ printf "%.6f\n", $1 / 1e9 }' >>"$work/$name.times"
  cat "$work/rss.out" >>"$work/$name.rss"
}

echo "making a 19,999-node archive" >&2
"$build/bench/archive/archive_bench" make-full "$work/full.lkbx" 19999
folder="Holiday 2000 by the sea"
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  cp "$work/full.lkbx" "$work/m.lkbx"
  time_small mkdir "$lkbx" mkdir "$work/m.lkbx" "$folder/new"
  time_rss rm "$lkbx" rm "$work/m.lkbx" "$folder/IMG_000000 family picture.jpg"
  rm -f "$work/m.lkbx"
done
rm -f "$work/full.lkbx"

mkdir_time=$(median mkdir.times)
rm_time=$(median rm.times)
rm_rss=$(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(maximum rm.rss)")
echo "one change in a 20,000-node archive, median of $runs runs:"
printf '  %-40s %8.1f ms\n' "lkbx mkdir deep in the first folder" "$(awk -v s="$mkdir_time" 'BEGIN { print s * 1000 }')"
printf '  %-40s %8.1f ms\n' "lkbx rm of that folder's first item" "$(awk -v s="$rm_time" 'BEGIN { print s * 1000 }')"
echo "  peak resident memory: lkbx rm $rm_rss MiB"
echo "ratio rm_vs_mkdir $(ratio "$rm_time" "$mkdir_time") target <= 2.0"
echo "ratio rm_peak_rss_mib $rm_rss target <= 64"
