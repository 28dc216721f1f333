# Shell helpers the file-level groups share; source it after setting `work` (the group's
# scratch folder), `size_mib` (the size a run writes, in MiB) where pages are warmed, and
# `lkbx` where an item is made.

# A virtual machine hands memory left free for a few seconds back to its host, and the next
# use of each such page costs about 12 us, which for a 1 GiB output outweighs the work
# itself and falls on whichever contender runs after a pause. So before each run, a file of
# the output's size is written and deleted again, leaving the pages the run will write into
# recently used for every contender alike.
warm_pages() {
  dd if=/dev/zero of="$work/warm.bin" bs=1M count="$size_mib" status=none
  rm -f "$work/warm.bin"
}

# time_run NAME COMMAND...: runs the command under GNU time, appends "seconds" to NAME.times
# and the peak resident set in KiB to NAME.rss. Dirty pages of the runs before are written
# out first, so that no run pays for an earlier one's writeback.
time_run() {
  local name=$1
  shift
  local start end
  sync
  warm_pages
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss.out" "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(( end - start ))" | awk '{ printf "%.6f\n", $1 / 1e9 }' >>"$work/$name.times"
  cat "$work/rss.out" >>"$work/$name.rss"
}

# time_small NAME COMMAND...: as time_run for runs that write a few MiB, without the
# warming of a gigabyte of pages.
time_small() {
  local name=$1
  shift
  local start end
  sync
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(( end - start ))" | awk '{ printf "%.6f\n", $1 / 1e9 }' >>"$work/$name.times"
}

# cpu_run NAME COMMAND...: appends the command's user + sys seconds to NAME.times and its
# peak resident set in KiB to NAME.rss; its standard output goes to NAME.out.
cpu_run() {
  local name=$1
  shift
  /usr/bin/time -f '%U %S %M' -o "$work/cpu.out" "$@" >"$work/$name.out" 2>/dev/null
  awk '{ printf "%.3f\n", $1 + $2 }' "$work/cpu.out" >>"$work/$name.times"
  awk '{ print $3 }' "$work/cpu.out" >>"$work/$name.rss"
}

# hd_item SECONDS RATE: plain.mp4, 1080p H.264 with AAC sound, and a.lkbx holding it.
hd_item() {
  echo "making $1 s of 1080p H.264 + AAC" >&2
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=$2:duration=$1" \
    -f lavfi -i "sine=frequency=440:duration=$1" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
    -c:a aac -shortest "$work/plain.mp4"
  "$lkbx" create "$work/a.lkbx" 2>/dev/null
  "$lkbx" add "$work/a.lkbx" "$work/plain.mp4" >/dev/null 2>&1
}

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g "$1" | tail -1; }
mib_s() { awk -v s="$1" -v m="$size_mib" 'BEGIN { printf "%7.0f MiB/s", m / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
