#!/usr/bin/env bash
# Runs the player group; $1 is the benchmark build directory.
#
# The same minute of 1080p H.264 + AAC as the media group, kept in an archive, played at
# normal speed from start to end by the player window (player_bench, offscreen, the dummy
# audio driver) and by `lkbx play`. The figure is the CPU time (user + sys) of each, the
# median of the runs; the window's painted frames against the item's frames tell the
# dropped ones.
#
# Then on an X server without a graphics card (Xvfb, 1920x1080), the window (the xcb platform,
# held at 1920x1080) against `mpv --no-config --vo=x11 --ao=null` at the same size: the CPU
# time of each, the median of the runs, and the peak resident memory of each, the largest of
# the runs. The window also tells its resident memory before playing and after the player
# closed again. The X server's own work counts for neither.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-packages" time ffmpeg xvfb mpv
lkbx=$build/bin/lkbx
runs=${ARKELO_BENCH_RUNS:-3}
seconds=${ARKELO_BENCH_MEDIA_SECONDS:-60}
rate=25
work=$build/bench-player-tmp
rm -rf "$work"
mkdir -p "$work"
xserver=
trap '[ -z "$xserver" ] || kill "$xserver"; rm -rf "$work"' EXIT
cd "$work"
# The window keeps its settings here, not in the user's.
export LKBX_PASSWORD=bench-password SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config

source "$here/../support/runs.sh"

hd_item "$seconds" "$rate"
cat a.lkbx >/dev/null

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  cpu_run play "$lkbx" play a.lkbx plain.mp4
  cpu_run window "$build/bench/player/player_bench" a.lkbx
  awk '$1 == "painted" { print $2 }' window.out >>painted.counts
done

play_cpu=$(median play.times)
window_cpu=$(median window.times)
painted=$(median painted.counts)
frames=$((seconds * rate))
echo "${seconds} s of 1080p H.264 + AAC played at normal speed, median CPU time of $runs runs:"
printf '  %-36s %8.3f s\n' "lkbx play" "$play_cpu" "player window (offscreen)" "$window_cpu"
echo "frames painted by the window: $painted of $frames ($((frames - ${painted%.*} > 0 ? frames - ${painted%.*} : 0)) dropped)"

echo "ratio player_window_cpu_vs_lkbx_play $(ratio "$window_cpu" "$play_cpu") target <= 1.2"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xserver=$!
for ((wait = 0; wait < 100; wait++)); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "bench/player: Xvfb did not start" >&2; exit 1; }
display=:$(cat "$work/display")

for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs on the X server" >&2
  cpu_run mpv env DISPLAY="$display" mpv --no-config --vo=x11 --ao=null --geometry=1920x1080+0+0 plain.mp4
  cpu_run xwindow env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bench/player/player_bench" a.lkbx 1920x1080
  awk '$1 == "painted" { print $2 }' xwindow.out >>xpainted.counts
  awk '$1 == "rss_before" { b = $2 } $1 == "rss_after" { a = $2 } END { printf "%.1f\n", (a - b) / 1024 }' xwindow.out >>xgrowth.mib
done

mpv_cpu=$(median mpv.times)
xwindow_cpu=$(median xwindow.times)
mpv_rss=$(maximum mpv.rss)
xwindow_rss=$(maximum xwindow.rss)
xpainted=$(median xpainted.counts)
growth=$(maximum xgrowth.mib)
echo "${seconds} s of 1080p H.264 + AAC at 1920x1080 on Xvfb, median CPU time and largest peak resident set of $runs runs:"
printf '  %-36s %8.3f s %8.0f MiB\n' "mpv --vo=x11" "$mpv_cpu" "$(awk -v k="$mpv_rss" 'BEGIN { print k / 1024 }')" \
  "player window (xcb)" "$xwindow_cpu" "$(awk -v k="$xwindow_rss" 'BEGIN { print k / 1024 }')"
echo "frames painted by the window: $xpainted of $frames ($((frames - ${xpainted%.*} > 0 ? frames - ${xpainted%.*} : 0)) dropped)"
echo "window's resident memory after the player closed against before it played: +$growth MiB (largest of the runs)"

echo "ratio player_window_cpu_vs_mpv_x11 $(ratio "$xwindow_cpu" "$mpv_cpu") target <= 0.8"
echo "ratio player_window_peak_rss_vs_mpv_x11 $(ratio "$xwindow_rss" "$mpv_rss") target <= 1.0"
echo "ratio player_window_memory_growth_after_close_mib $growth target <= 20"
