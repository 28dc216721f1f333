#!/usr/bin/env bash
# Runs the player group; $1 is the benchmark build directory.
#
# The same minute of 1080p H.264 + AAC as the media group, kept in an archive, played at
# normal speed from start to end by the player window (player_bench, offscreen, the dummy
# audio driver) and by `lkbx play`. The figure is the CPU time (user + sys) of each, the
# median of the runs; the window's painted frames against the item's frames tell the
# dropped ones.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-packages" time ffmpeg
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-3}
seconds=${ARKELO_BENCH_MEDIA_SECONDS:-60}
rate=25
work=$build/bench-player-tmp
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LKBX_PASSWORD=bench-password SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen

source "$here/../support/runs.sh"

hd_item "$seconds" "$rate"
cat a.lkbx >/dev/null

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  cpu_run play "$lkbx" play a.lkbx plain.mp4
  cpu_run window "$build/bench/player/player_bench" a.lkbx
  awk '{ print $2 }' window.out >>painted.counts
done

play_cpu=$(median play.times)
window_cpu=$(median window.times)
painted=$(median painted.counts)
frames=$((seconds * rate))
echo "${seconds} s of 1080p H.264 + AAC played at normal speed, median CPU time of $runs runs:"
printf '  %-36s %8.3f s\n' "lkbx play" "$play_cpu" "player window (offscreen)" "$window_cpu"
echo "frames painted by the window: $painted of $frames ($((frames - ${painted%.*} > 0 ? frames - ${painted%.*} : 0)) dropped)"

echo "ratio player_window_cpu_vs_lkbx_play $(ratio "$window_cpu" "$play_cpu") target <= 1.2"
