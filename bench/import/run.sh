#!/usr/bin/env bash
# Runs the import group; $1 is the benchmark build directory.
#
# A phone's folder: 1,000 JPEGs of 2 megapixels (1600 x 1200) that need no resizing, imported
# by lkbx add with no maximum (stored as they are, thumbnail only), against vipsthumbnail -s
# 64x48 of them.
# Photos: 20 JPEGs of 12 megapixels (4000 x 3000, noisy like a camera's) imported with the
# 1920 x 1080 maximum by lkbx add, against vipsthumbnail -s 1920x1080 and ImageMagick's
# convert -resize 1920x1080 of the same photos, in the same run. Each contender writes its
# photos once; lkbx also makes the thumbnails, encrypts, and makes the archive durable.
# Video: a 1 GiB video imported (probe, first frame, preview pictures and content) against
# cp followed by sync, since an import is durable before it commits (cp alone is reported
# without a target). Memory: the peak resident set of lkbx add of one 24-megapixel photo, kept at its
# size and shrunk to 1920 x 1080.
# Runs alternate between contenders; each figure is the median of the runs.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# GNU time for the run helpers, and the anchors.
"$here/../../scripts/install-packages" time libvips-tools imagemagick ffmpeg
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-5}
work=$build/bench-import-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LKBX_PASSWORD=bench-password

echo "making 1,000 photos of 2 MP, 20 of 12 MP, one of 24 MP and a 1 GiB video" >&2
mkdir photos phone
ffmpeg -v error -f lavfi -i "testsrc2=size=1600x1200:rate=1,noise=alls=8:allf=t" -frames:v 1000 -q:v 4 phone/p%04d.jpg
ffmpeg -v error -f lavfi -i "testsrc2=size=4000x3000:rate=1,noise=alls=12:allf=t" -frames:v 20 -q:v 2 photos/p%02d.jpg
ffmpeg -v error -f lavfi -i "testsrc2=size=6000x4000:rate=1,noise=alls=12:allf=t" -frames:v 1 -q:v 2 big24.jpg
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -f lavfi -i "sine=frequency=440" -t 120 \
  -c:v mpeg2video -b:v 70M -minrate 70M -maxrate 70M -bufsize 20M -c:a mp2 video.mpg
photos_mib=$(du -sm --apparent-size photos | cut -f1)
video_mib=$(du -m --apparent-size video.mpg | cut -f1)
phone_mib=$(du -sm --apparent-size phone | cut -f1)
cat photos/* phone/* video.mpg big24.jpg >/dev/null

size_mib=$video_mib
source "$here/../support/runs.sh"

new_archive() {
  rm -f a.lkbx
  "$lkbx" create a.lkbx 2>/dev/null
}

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  new_archive
  time_small lkbx_photos "$lkbx" add a.lkbx photos/*.jpg --max-photo 1920x1080
  rm -rf vips && mkdir vips
  time_small vips vipsthumbnail -s 1920x1080 -o "$work/vips/%s.jpg" photos/*.jpg
  rm -rf magick && mkdir magick
  time_small convert sh -c 'for f in photos/*.jpg; do convert "$f" -resize 1920x1080 "magick/${f##*/}"; done'
  new_archive
  time_small lkbx_phone "$lkbx" add a.lkbx phone/*.jpg
  rm -rf vips && mkdir vips
  time_small vips_phone vipsthumbnail -s 64x48 -o "$work/vips/%s.jpg" phone/*.jpg
done
"$lkbx" verify a.lkbx >/dev/null

for ((run = 1; run <= (runs + 1) / 2; run++)); do
  echo "video run $run" >&2
  new_archive
  time_run lkbx_video "$lkbx" add a.lkbx video.mpg
  rm -f copy.mpg
  time_run cp cp video.mpg copy.mpg
  rm -f copy.mpg
  time_run cp_sync sh -c 'cp video.mpg copy.mpg && sync'
  rm -f copy.mpg
done
"$lkbx" ls a.lkbx --json | grep -Eq '"width": ?1920' || { echo "the video got no first-frame picture" >&2; exit 1; }

for max in keep 1920x1080; do
  new_archive
  option=()
  [ "$max" = keep ] || option=(--max-photo "$max")
  /usr/bin/time -f %M -o rss.out "$lkbx" add a.lkbx big24.jpg "${option[@]}" >/dev/null
  echo "$(( $(cat rss.out) / 1024 ))" >"rss_$max"
done

lkbx_photos=$(median lkbx_photos.times)
vips=$(median vips.times)
convert=$(median convert.times)
lkbx_phone=$(median lkbx_phone.times)
vips_phone=$(median vips_phone.times)
lkbx_video=$(median lkbx_video.times)
cp=$(median cp.times)
cp_sync=$(median cp_sync.times)

echo "20 photos of 12 MP (${photos_mib} MiB) to 1920 x 1080, median of $runs runs:"
printf '  %-34s %8.3f s %6.0f ms a photo\n' "lkbx add --max-photo 1920x1080" "$lkbx_photos" "$(awk -v s="$lkbx_photos" 'BEGIN { print s * 50 }')"
printf '  %-34s %8.3f s %6.0f ms a photo\n' "vipsthumbnail -s 1920x1080" "$vips" "$(awk -v s="$vips" 'BEGIN { print s * 50 }')"
printf '  %-34s %8.3f s %6.0f ms a photo\n' "convert -resize 1920x1080" "$convert" "$(awk -v s="$convert" 'BEGIN { print s * 50 }')"
echo "1,000 photos of 2 MP (${phone_mib} MiB) kept at their size, median of $runs runs:"
printf '  %-34s %8.3f s %6.1f ms a photo\n' "lkbx add" "$lkbx_phone" "$(awk -v s="$lkbx_phone" 'BEGIN { print s }')"
printf '  %-34s %8.3f s %6.1f ms a photo\n' "vipsthumbnail -s 64x48" "$vips_phone" "$(awk -v s="$vips_phone" 'BEGIN { print s }')"
echo "a ${video_mib} MiB video, median of $(( (runs + 1) / 2 )) runs:"
printf '  %-34s %8.3f s %s\n' "lkbx add" "$lkbx_video" "$(mib_s "$lkbx_video")"
printf '  %-34s %8.3f s %s\n' "cp" "$cp" "$(mib_s "$cp")"
printf '  %-34s %8.3f s %s\n' "cp, then sync" "$cp_sync" "$(mib_s "$cp_sync")"
echo "peak resident memory of lkbx add of a 24 MP photo:"
printf '  %-34s %5d MiB\n' "kept at its size" "$(cat rss_keep)" "shrunk to 1920 x 1080" "$(cat rss_1920x1080)"

echo "ratio import_photos_vs_vipsthumbnail $(ratio "$lkbx_photos" "$vips") target <= 1.0"
echo "ratio import_phone_photos_vs_vipsthumbnail $(ratio "$lkbx_phone" "$vips_phone") target <= 1.0"
echo "ratio import_photos_vs_convert $(ratio "$lkbx_photos" "$convert") target none"
echo "ratio import_video_vs_cp_sync $(ratio "$cp_sync" "$lkbx_video") target >= 0.85"
echo "ratio import_video_vs_cp $(ratio "$cp" "$lkbx_video") target none"
echo "ratio import_24mp_peak_rss_mib $(sort -n rss_keep rss_1920x1080 | tail -1) target <= 200"
