#!/bin/sh
# Prints the memory in MiB this process may still take: what the machine has available, or
# less where a memory cgroup (v2 or v1) limits the process.
free=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
while IFS=: read -r _ controllers path; do
  case ",$controllers," in
    ,,) dirs="/sys/fs/cgroup$path /sys/fs/cgroup"; limit_file=memory.max; used_file=memory.current ;;
    *,memory,*) dirs="/sys/fs/cgroup/memory$path /sys/fs/cgroup/memory"
                limit_file=memory.limit_in_bytes; used_file=memory.usage_in_bytes ;;
    *) continue ;;
  esac
  for dir in $dirs; do
    [ -r "$dir/$limit_file" ] && [ -r "$dir/$used_file" ] || continue
    limit=$(cat "$dir/$limit_file")
    used=$(cat "$dir/$used_file")
    case "$limit" in max | "") break ;; esac
    left=$(( (limit - used) / 1048576 ))
    if [ "$left" -lt "$free" ]; then free=$left; fi
    break
  done
done < /proc/self/cgroup
echo "$free"
