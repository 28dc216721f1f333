#!/usr/bin/env bash
# Runs the viewers group offscreen; $1 is the benchmark build directory.
#
# Before the windows: a HEIC photo of 12 megapixels (4000 x 3000) imported by lkbx add (kept
# as it is, with its JPEG thumbnail) against heif-convert of it to a JPEG, reported without a
# target; the median of the runs.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-packages" libheif-examples ffmpeg
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-5}
work=$build/bench-viewers-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LKBX_PASSWORD=bench-password

echo "making a HEIC photo of 12 MP" >&2
ffmpeg -v error -f lavfi -i "testsrc2=size=4000x3000:rate=1,noise=alls=12:allf=t" -frames:v 1 -q:v 2 "$work/source.jpg"
heif-enc -q 80 -p preset=ultrafast -o "$work/photo.heic" "$work/source.jpg" >/dev/null
size_mib=1
source "$here/../support/runs.sh"
for ((run = 1; run <= runs; run++)); do
  rm -f "$work/a.lkbx" "$work/converted.jpg"
  "$lkbx" create "$work/a.lkbx" 2>/dev/null
  time_small lkbx_heic "$lkbx" add "$work/a.lkbx" "$work/photo.heic"
  time_small heif_convert heif-convert "$work/photo.heic" "$work/converted.jpg"
done
"$lkbx" ls "$work/a.lkbx" --json | grep -Eq '"width": ?4000' || { echo "the HEIC photo was not imported as a photo" >&2; exit 1; }
lkbx_heic=$(median lkbx_heic.times)
heif_convert=$(median heif_convert.times)
echo "a HEIC photo of 12 MP, median of $runs runs:"
printf '  %-34s %8.3f s\n' "lkbx add" "$lkbx_heic" "heif-convert to JPEG" "$heif_convert"
echo "ratio import_heic_vs_heif_convert $(ratio "$lkbx_heic" "$heif_convert") target none"

export QT_QPA_PLATFORM=offscreen
"$build/bench/viewers/viewers_bench"
