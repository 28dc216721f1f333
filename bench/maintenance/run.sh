#!/usr/bin/env bash
# Runs the maintenance group; $1 is the benchmark build directory.
#
# File level, in the form of bench/archive/run.sh (nothing dirty at the start of a run, the
# pages a run writes into recently used, runs alternating between contenders, each figure
# the median of the runs, peak resident memory from GNU time).
# lkbx compact of a 2 GiB archive of which 1 GiB is unused: sixteen items of 128 MiB added in
# turn to the folders "keep" and "gone", then the table cut after "keep", so that the unused
# space lies between the items that stay, as deletes leave it. Compaction makes the new
# archive durable before it renames it over the old one, so it is held against cp of the
# 1 GiB of plaintext that stays followed by sync; the fast copy (no CRC-32 checks) is
# reported beside it, without a target. Then lkbx passwd of the compacted 1 GiB archive, every
# byte deciphered and enciphered again and made durable, against cp of the archive followed by
# sync.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# GNU time, which the shared run helpers time with.
"$here/../../scripts/install-packages" time
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-5}
size_mib=${ARKELO_BENCH_FILE_MIB:-1024}
piece_mib=$((size_mib / 8))
work=$build/bench-maintenance-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LKBX_PASSWORD=bench-password

echo "making a $((size_mib * 2)) MiB archive with ${size_mib} MiB unused" >&2
mkdir -p keep gone
"$lkbx" create base.lkbx 2>/dev/null
"$lkbx" mkdir base.lkbx keep 2>/dev/null
"$lkbx" mkdir base.lkbx gone 2>/dev/null
for i in 1 2 3 4 5 6 7 8; do
  for folder in keep gone; do
    head -c $((piece_mib << 20)) /dev/urandom >"$folder/$i.bin"
    "$lkbx" add base.lkbx "$folder/$i.bin" --to "$folder" >/dev/null 2>&1
  done
done
rm -rf gone
# NodeCount 10: the root, keep and its eight items; gone and its items are cut off.
printf '\012\0\0\0\0\0\0\0' | dd of=base.lkbx bs=1 seek=16 conv=notrunc status=none

source "$here/../support/runs.sh"

fresh_copy() {
  cp "$work/base.lkbx" "$work/c.lkbx"
}

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  time_run cp_kept_sync sh -c 'cp -r keep kept && sync'
  rm -rf kept
  fresh_copy
  time_run compact "$lkbx" compact c.lkbx
  fresh_copy
  time_run compact_fast "$lkbx" compact c.lkbx --fast
  "$lkbx" cat c.lkbx keep/3.bin | cmp -s - keep/3.bin || { echo "compact gave different bytes" >&2; exit 1; }
  mv c.lkbx one.lkbx
  time_run cp_archive_sync sh -c 'cp one.lkbx copy.lkbx && sync'
  rm -f copy.lkbx
  time_run passwd env LKBX_NEW_PASSWORD=bench-password-2 "$lkbx" passwd one.lkbx
  LKBX_PASSWORD=bench-password-2 "$lkbx" cat one.lkbx keep/5.bin | cmp -s - keep/5.bin ||
    { echo "passwd gave different bytes" >&2; exit 1; }
  rm -f one.lkbx
done

cp_kept_sync=$(median cp_kept_sync.times)
compact=$(median compact.times)
compact_fast=$(median compact_fast.times)
cp_archive_sync=$(median cp_archive_sync.times)
passwd=$(median passwd.times)

echo "${size_mib} MiB kept of $((size_mib * 2)) MiB, median of $runs runs (seconds, throughput):"
printf '  %-30s %8.3f s %s\n' "cp of what stays, then sync" "$cp_kept_sync" "$(mib_s "$cp_kept_sync")"
printf '  %-30s %8.3f s %s\n' "lkbx compact" "$compact" "$(mib_s "$compact")"
printf '  %-30s %8.3f s %s\n' "lkbx compact --fast" "$compact_fast" "$(mib_s "$compact_fast")"
printf '  %-30s %8.3f s %s\n' "cp of the archive, then sync" "$cp_archive_sync" "$(mib_s "$cp_archive_sync")"
printf '  %-30s %8.3f s %s\n' "lkbx passwd" "$passwd" "$(mib_s "$passwd")"
compact_rss=$(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(maximum compact.rss)")
passwd_rss=$(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(maximum passwd.rss)")
echo "  peak resident memory: lkbx compact $compact_rss MiB, lkbx passwd $passwd_rss MiB"

echo "ratio compact_vs_cp_kept_sync $(ratio "$cp_kept_sync" "$compact") target >= 0.85"
echo "ratio compact_fast_vs_cp_kept_sync $(ratio "$cp_kept_sync" "$compact_fast") target none"
echo "ratio passwd_vs_cp_archive_sync $(ratio "$cp_archive_sync" "$passwd") target >= 0.8"
echo "ratio compact_peak_rss_mib $compact_rss target <= 64"
echo "ratio passwd_peak_rss_mib $passwd_rss target <= 64"

"$here/rm.sh" "$build"
