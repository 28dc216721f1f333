# Shell helpers the file-level groups share; source it after setting `work` (the group's
# scratch folder) and `size_mib` (the size a run writes, in MiB).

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

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
maximum() { sort -g "$1" | tail -1; }
mib_s() { awk -v s="$1" -v m="$size_mib" 'BEGIN { printf "%7.0f MiB/s", m / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
