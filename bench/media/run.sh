#!/usr/bin/env bash
# Runs the media group; $1 is the benchmark build directory.
#
# One minute of 1080p H.264 with AAC sound (ARKELO_BENCH_MEDIA_SECONDS to change it), kept
# in an archive, decoded to nowhere by `lkbx play --null` (one decoding thread, through the
# decrypting stream) and, from the plaintext file, by `ffmpeg -threads 1 -f null`. The
# figure is the CPU time (user + sys) of each, the median of the runs. Then the player's seek
# latency (Seek to the first frame delivered, median of 50 random seeks) through the
# decrypting stream against the same engine on the plain file, and the bytes a whole
# playback read through the stream against the item's size (1.0: nothing read twice).
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-packages" time ffmpeg
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-5}
seconds=${ARKELO_BENCH_MEDIA_SECONDS:-60}
work=$build/bench-media-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LKBX_PASSWORD=bench-password SDL_AUDIODRIVER=dummy

source "$here/../support/runs.sh"

hd_item "$seconds" 25
cat plain.mp4 a.lkbx >/dev/null

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  cpu_run ffmpeg ffmpeg -nostdin -threads 1 -i plain.mp4 -f null -
  cpu_run play "$lkbx" play a.lkbx plain.mp4 --null --threads 1
done
"$lkbx" play a.lkbx plain.mp4 --null --threads 1 >play.line
"$build/bench/media/media_bench" a.lkbx plain.mp4 plain.mp4 50 >seek.lines
seek_encrypted=$(awk '$2 == "encrypted" { print $3 }' seek.lines)
seek_plain=$(awk '$2 == "plain" { print $3 }' seek.lines)
read_bytes=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "read") print $(i + 1) }' play.line)
item_bytes=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "of") print $(i + 1) }' play.line)

ffmpeg_cpu=$(median ffmpeg.times)
play_cpu=$(median play.times)
echo "${seconds} s of 1080p H.264 + AAC decoded to nowhere, one thread, median CPU time of $runs runs:"
printf '  %-36s %8.3f s\n' "ffmpeg -threads 1 -f null (plain)" "$ffmpeg_cpu"
printf '  %-36s %8.3f s   (%s)\n' "lkbx play --null (archive)" "$play_cpu" "$(cat play.line)"

echo "seek to the first frame, median of 50 random seeks:"
printf '  %-36s %8.1f ms\n' "through the archive's stream" "$seek_encrypted" "plain file" "$seek_plain"
echo "bytes read through the stream by one playback: $read_bytes of the item's $item_bytes"

echo "ratio play_null_cpu_vs_ffmpeg_null $(ratio "$play_cpu" "$ffmpeg_cpu") target <= 1.05"
echo "ratio seek_latency_vs_plain_file $(ratio "$seek_encrypted" "$seek_plain") target <= 1.2"
echo "ratio bytes_read_vs_item_size $(ratio "$read_bytes" "$item_bytes") target <= 1.1"
