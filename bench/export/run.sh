#!/usr/bin/env bash
# Runs the export group; $1 is the benchmark build directory.
#
# A folder of 1 GiB in mixed sizes (four files of 200 MiB and a thousand small ones from
# 1 KiB to 447 KiB) decrypted three ways in the same run: through the window's job
# (export_bench: the progress dialog and its worker thread, offscreen), with lkbx extract,
# and, for the plaintext tree itself, with cp -r. Decrypted files are made durable before
# they are renamed into place (a batch at a time), so cp -r is also measured followed by
# sync, the durable copy, which holds the target; cp -r alone is reported without one.
# The pages a run writes into are made recently used first and nothing is dirty when a run
# starts (see bench/archive/run.sh); runs alternate between contenders and each figure is
# the median of the runs. The disk's pace drifts by as much as a tenth between two
# back-to-back runs, so lkbx extract and the window's job take turns at going first, and
# there are more runs than elsewhere to outweigh that noise.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# GNU time, which the shared run helpers time with.
"$here/../../scripts/install-packages" time
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-8}
work=$build/bench-export-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=offscreen LKBX_PASSWORD=bench-password

echo "making a 1 GiB tree of mixed sizes" >&2
mkdir -p src/data/big src/data/small
for i in 1 2 3 4; do
  head -c $((200 << 20)) /dev/urandom >"src/data/big/large$i.bin"
done
head -c $((448 << 10)) /dev/urandom >pattern.bin
for ((i = 0; i < 1000; i++)); do
  head -c $(((i * 7919) % 447 * 1024 + 1024)) pattern.bin >"src/data/small/small$i.bin"
done
rm pattern.bin
size_mib=$(du -sm --apparent-size src/data | cut -f1)

"$lkbx" create a.lkbx 2>/dev/null
"$lkbx" mkdir a.lkbx data 2>/dev/null
"$lkbx" mkdir a.lkbx data/big 2>/dev/null
"$lkbx" mkdir a.lkbx data/small 2>/dev/null
"$lkbx" add a.lkbx src/data/big/* --to data/big >/dev/null 2>&1
"$lkbx" add a.lkbx src/data/small/* --to data/small >/dev/null 2>&1
cat src/data/big/* src/data/small/* a.lkbx >/dev/null

source "$here/../support/runs.sh"

check() {
  diff -r -q src/data "$1" >/dev/null || { echo "$2 gave a different tree" >&2; exit 1; }
}

extract_run() {
  mkdir out
  time_run extract "$lkbx" extract a.lkbx data -C out --overwrite all
  check out "lkbx extract"
  rm -rf out
}

window_run() {
  mkdir out
  sync
  warm_pages
  "$build/bench/export/export_bench" a.lkbx data out >>window.times
  check out "the window's job"
  rm -rf out
}

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  time_run cp cp -r src/data out
  check out "cp -r"
  rm -rf out
  time_run cp_sync sh -c 'cp -r src/data out && sync'
  rm -rf out
  if ((run % 2)); then
    extract_run
    window_run
  else
    window_run
    extract_run
  fi
done

cp=$(median cp.times)
cp_sync=$(median cp_sync.times)
extract=$(median extract.times)
window=$(median window.times)

echo "${size_mib} MiB in 1,004 files, median of $runs runs (seconds, throughput):"
printf '  %-28s %8.3f s %s\n' "cp -r" "$cp" "$(mib_s "$cp")"
printf '  %-28s %8.3f s %s\n' "cp -r, then sync" "$cp_sync" "$(mib_s "$cp_sync")"
printf '  %-28s %8.3f s %s\n' "lkbx extract" "$extract" "$(mib_s "$extract")"
printf '  %-28s %8.3f s %s\n' "window job (start wait 0)" "$window" "$(mib_s "$window")"
printf '  %-28s %8.3f s\n' "window job with its 500 ms" "$(awk -v w="$window" 'BEGIN { print w + 0.5 }')"

echo "ratio window_job_vs_lkbx_extract $(ratio "$extract" "$window") target >= 0.9"
echo "ratio window_job_with_start_wait_vs_lkbx_extract $(ratio "$extract" "$(awk -v w="$window" 'BEGIN { print w + 0.5 }')") target none"
echo "ratio extract_vs_cp_r_sync $(ratio "$cp_sync" "$extract") target >= 0.9"
echo "ratio extract_vs_cp_r $(ratio "$cp" "$extract") target none"
