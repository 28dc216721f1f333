#!/usr/bin/env bash
# Runs the archive group; $1 is the benchmark build directory.
#
# File level, with the source in the page cache, nothing dirty at the start of a run, the
# pages a run writes into recently used (warm_pages), and every output deleted after its run:
# lkbx add and lkbx extract of a 1 GiB file. Both make their output durable before they
# report success, so their targets are held against copies made durable too: add against
# dd bs=1M conv=fsync, extract against cp followed by sync, and 7-Zip storing it with
# AES-256 (Debian's p7zip-full: 7z a -mx0 -p / 7z x) followed by sync. The copies that leave
# their data in the page cache (dd bs=1M, cp, 7z without sync) are reported beside them,
# without a target. Then lkbx verify of the item against reading the archive with cat, both
# from the page cache. Runs alternate between contenders and each figure is the median of
# the runs. Peak resident memory of lkbx comes from GNU time.
# Then lkbx mkdir in an archive of 19,999 nodes (password check, table load, journal, table
# write, syncs), once deep in the first folder, which moves nearly every record, and once at
# the end of the root, against writing the 13.6 MB table area with dd conv=fsync.
# Then archive_bench: opening a 20,000-node archive and random reads through the plaintext
# reader.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# The anchors: 7-Zip as Debian ships it (p7zip-full) and GNU time for peak memory.
"$here/../../scripts/install-packages" p7zip-full time
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-7}
size_mib=${ARKELO_BENCH_FILE_MIB:-1024}
work=$build/bench-archive-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

export LKBX_PASSWORD=bench-password
source_file=$work/source.bin
echo "making a ${size_mib} MiB source file" >&2
head -c $((size_mib << 20)) /dev/urandom >"$source_file"
cat "$source_file" >/dev/null

source "$here/../support/runs.sh"

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  time_run dd dd if="$source_file" of="$work/copy.bin" bs=1M status=none
  rm -f "$work/copy.bin"
  time_run dd_fsync dd if="$source_file" of="$work/copy.bin" bs=1M conv=fsync status=none
  rm -f "$work/copy.bin"
  time_run cp cp "$source_file" "$work/copy.bin"
  rm -f "$work/copy.bin"
  time_run cp_sync sh -c 'cp "$1" "$2" && sync' sh "$source_file" "$work/copy.bin"
  rm -f "$work/copy.bin"

  "$lkbx" create "$work/a.lkbx" 2>/dev/null
  time_run lkbx_add "$lkbx" add "$work/a.lkbx" "$source_file"
  mkdir -p "$work/out"
  time_run lkbx_extract "$lkbx" extract "$work/a.lkbx" -C "$work/out" --overwrite all
  cmp -s "$work/out/source.bin" "$source_file" || { echo "extract gave different bytes" >&2; exit 1; }
  rm -rf "$work/out"
  cat "$work/a.lkbx" >/dev/null
  time_small cat_archive cat "$work/a.lkbx"
  time_small lkbx_verify "$lkbx" verify "$work/a.lkbx"
  rm -f "$work/a.lkbx"

  time_run 7z_add 7z a -bd -y -mx0 -p"$LKBX_PASSWORD" "$work/a.7z" "$source_file"
  time_run 7z_extract 7z x -bd -y -p"$LKBX_PASSWORD" -o"$work/out" "$work/a.7z"
  rm -rf "$work/out"
  time_run 7z_extract_sync sh -c '7z x -bd -y -p"$LKBX_PASSWORD" -o"$1" "$2" && sync' sh "$work/out" "$work/a.7z"
  rm -rf "$work/out" "$work/a.7z"
done

echo "making a 19,999-node archive" >&2
"$build/bench/archive/archive_bench" make-full "$work/full.lkbx" 19999
head -c 13600000 /dev/urandom >"$work/table.bin"
for ((run = 1; run <= runs * 2; run++)); do
  cp "$work/full.lkbx" "$work/m.lkbx"
  time_small mkdir_deep "$lkbx" mkdir "$work/m.lkbx" "Holiday 2000 by the sea/new"
  cp "$work/full.lkbx" "$work/m.lkbx"
  time_small mkdir_end "$lkbx" mkdir "$work/m.lkbx" "new"
  time_small dd_table dd if="$work/table.bin" of="$work/table-copy.bin" bs=1M conv=fsync status=none
  rm -f "$work/m.lkbx" "$work/table-copy.bin"
done
rm -f "$work/full.lkbx" "$work/table.bin"

dd=$(median dd.times)
dd_fsync=$(median dd_fsync.times)
cp=$(median cp.times)
cp_sync=$(median cp_sync.times)
add=$(median lkbx_add.times)
extract=$(median lkbx_extract.times)
verify=$(median lkbx_verify.times)
cat_archive=$(median cat_archive.times)
z_add=$(median 7z_add.times)
z_extract=$(median 7z_extract.times)
z_extract_sync=$(median 7z_extract_sync.times)

echo "${size_mib} MiB file, median of $runs runs (seconds, throughput):"
printf '  %-22s %8.3f s %s\n' "dd bs=1M copy" "$dd" "$(mib_s "$dd")"
printf '  %-22s %8.3f s %s\n' "dd bs=1M conv=fsync" "$dd_fsync" "$(mib_s "$dd_fsync")"
printf '  %-22s %8.3f s %s\n' "cp" "$cp" "$(mib_s "$cp")"
printf '  %-22s %8.3f s %s\n' "cp, then sync" "$cp_sync" "$(mib_s "$cp_sync")"
printf '  %-22s %8.3f s %s\n' "lkbx add" "$add" "$(mib_s "$add")"
printf '  %-22s %8.3f s %s\n' "lkbx extract" "$extract" "$(mib_s "$extract")"
printf '  %-22s %8.3f s %s\n' "7z a -mx0 -p" "$z_add" "$(mib_s "$z_add")"
printf '  %-22s %8.3f s %s\n' "7z x" "$z_extract" "$(mib_s "$z_extract")"
printf '  %-22s %8.3f s %s\n' "7z x, then sync" "$z_extract_sync" "$(mib_s "$z_extract_sync")"
printf '  %-22s %8.3f s %s\n' "cat of the archive" "$cat_archive" "$(mib_s "$cat_archive")"
printf '  %-22s %8.3f s %s\n' "lkbx verify" "$verify" "$(mib_s "$verify")"
add_rss=$(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(maximum lkbx_add.rss)")
extract_rss=$(awk '{ printf "%.1f", $1 / 1024 }' <<<"$(maximum lkbx_extract.rss)")
echo "  peak resident memory: lkbx add $add_rss MiB, lkbx extract $extract_rss MiB"

mkdir_deep=$(median mkdir_deep.times)
mkdir_end=$(median mkdir_end.times)
dd_table=$(median dd_table.times)
echo "lkbx mkdir in a 19,999-node archive, median of $((runs * 2)) runs:"
printf '  %-34s %8.1f ms\n' "deep in the first folder" "$(awk -v s="$mkdir_deep" 'BEGIN { print s * 1000 }')"
printf '  %-34s %8.1f ms\n' "at the end of the root" "$(awk -v s="$mkdir_end" 'BEGIN { print s * 1000 }')"
printf '  %-34s %8.1f ms\n' "dd conv=fsync of the table area" "$(awk -v s="$dd_table" 'BEGIN { print s * 1000 }')"

echo "ratio add_vs_dd_fsync_copy $(ratio "$dd_fsync" "$add") target >= 0.9"
echo "ratio extract_vs_cp_sync $(ratio "$cp_sync" "$extract") target >= 0.9"
echo "ratio extract_vs_7z_sync $(ratio "$z_extract_sync" "$extract") target >= 1.5"
echo "ratio verify_vs_cat_archive $(ratio "$cat_archive" "$verify") target >= 0.6"
echo "ratio add_vs_dd_copy $(ratio "$dd" "$add") target none"
echo "ratio extract_vs_dd_copy $(ratio "$dd" "$extract") target none"
echo "ratio add_vs_7z $(ratio "$z_add" "$add") target none"
echo "ratio extract_vs_7z $(ratio "$z_extract" "$extract") target none"
echo "ratio add_vs_cp $(ratio "$cp" "$add") target none"
echo "ratio extract_vs_cp $(ratio "$cp" "$extract") target none"
echo "ratio mkdir_deep_time_vs_dd_fsync_table $(ratio "$mkdir_deep" "$dd_table") target <= 2.0"
echo "ratio mkdir_end_time_vs_dd_fsync_table $(ratio "$mkdir_end" "$dd_table") target <= 2.0"
echo "ratio add_peak_rss_mib $add_rss target <= 64"
echo "ratio extract_peak_rss_mib $extract_rss target <= 64"

rm -f "$source_file"
"$build/bench/archive/archive_bench" "$work"
