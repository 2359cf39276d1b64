#!/bin/sh
# Prints the memory in MiB this process may still take: what the machine has available, or
# less where a memory cgroup (v2 or v1) limits the process.
free=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
# A group's use counts the file cache it holds; the part not recently used is given back first
# and counts as free, as MemAvailable counts it.
while IFS=: read -r _ controllers path; do
  case ",$controllers," in
    ,,) dirs="/sys/fs/cgroup$path /sys/fs/cgroup"; limit_file=memory.max; used_file=memory.current
        cache_key=inactive_file ;;
    *,memory,*) dirs="/sys/fs/cgroup/memory$path /sys/fs/cgroup/memory"
                limit_file=memory.limit_in_bytes; used_file=memory.usage_in_bytes
                cache_key=total_inactive_file ;;
    *) continue ;;
  esac
  for dir in $dirs; do
    [ -r "$dir/$limit_file" ] && [ -r "$dir/$used_file" ] || continue
    limit=$(cat "$dir/$limit_file")
    used=$(cat "$dir/$used_file")
    case "$limit" in max | "") break ;; esac
    cache=$(awk -v key="$cache_key" '$1 == key { print $2 }' "$dir/memory.stat" 2>/dev/null)
    left=$(( (limit - used + ${cache:-0}) / 1048576 ))
    if [ "$left" -lt "$free" ]; then free=$left; fi
    break
  done
done < /proc/self/cgroup
echo "$free"
