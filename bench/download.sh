#!/usr/bin/env bash
# The package download against the tools a user would reach for, in one run, over HTTPS
# from the development server with a 300 MiB package in a private network:
#   (a) throttled to 20 MB/s per connection: ours against curl -o and aria2c -x4 -s4;
#   (b) unthrottled: ours against curl -o;
#   (c) every connection cut at half of its range on its first try (throttled as in (a)):
#       the bytes the server sent over the package size, and the time against (a).
# Prints one line per figure with its ratio and goal.
#
# Needs root (or unprivileged user namespaces) for the private network. aria2c comes from
# Debian's aria2, installed here when missing (the benchmark's own setup step).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ "${ORVANE_BENCH_INSIDE:-}" != 1 ]; then
  scripts/setup
  if ! command -v aria2c >/dev/null; then
    echo "installing aria2 for the comparison..."
    apt-get -o DPkg::Lock::Timeout=600 install -y -q aria2 >/dev/null
  fi
  cmake --preset bench >/dev/null
  cmake --build build-bench -j2 --target orvane-bench-engine orvane-devserver
  export ORVANE_BENCH_INSIDE=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n "$0" "$@"
  fi
  exec unshare -r -n "$0" "$@"
fi
ip link set lo up

build=$repo/build-bench
bench=$build/bin/orvane-bench-engine
data=$build/bench-data
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-bench-dl-XXXXXX")
export ORVANE_ROOT=$work/root
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
runs=${ORVANE_BENCH_RUNS:-3}

mkdir -p "$data"
package=$data/download-300m.bin
[ -f "$package" ] || head -c $((300 * 1024 * 1024)) /dev/urandom >"$package"
size=$(stat -c %s "$package")
crc=$(python3 -c 'import sys, zlib
c = 0
with open(sys.argv[1], "rb") as f:
    for block in iter(lambda: f.read(1 << 20), b""):
        c = zlib.crc32(block, c)
print(c)' "$package")
path=/download/download-300m.bin
ca=$build/devca/ca.pem
url=https://127.0.0.1$path
out=$work/out && mkdir -p "$out"
# The programs' day logs land in the current directory: not in the source tree.
cd "$work"
q() { printf '%q' "$1"; }

# serve FAULT...: the development server with these faults, until the next serve.
serve() {
  stop_server
  : >"$work/server.log"
  "$build/bin/orvane-devserver" --package "$package" --cert "$build/devca/server.pem" \
    --key "$build/devca/server.key" "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 300); do grep -q "ready" "$work/server.log" 2>/dev/null && break; sleep 0.05; done
  grep -q "ready" "$work/server.log" || { cat "$work/server.log"; exit 1; }
}
served_bytes() { awk '/package answer sent/ {s += $4} END {printf "%d\n", s}' "$work/server.log"; }

# best CMD: the fastest of $runs runs of the command, in seconds; the file must be the package.
once() {
  local start end
  rm -f "$out"/pkg*
  start=$(date +%s%N)
  eval "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
  end=$(date +%s%N)
  cmp -s "$out/pkg" "$package" || { echo "wrong file after: $1" >&2; exit 1; }
  echo $(( end - start ))
}
# pair A B: runs the two alternately $runs times each; $a and $b are the fastest of each.
pair() {
  local x y best_x= best_y=
  for _ in $(seq 1 "$runs"); do
    x=$(once "$1"); y=$(once "$2")
    if [ -z "$best_x" ] || [ "$x" -lt "$best_x" ]; then best_x=$x; fi
    if [ -z "$best_y" ] || [ "$y" -lt "$best_y" ]; then best_y=$y; fi
  done
  a=$(awk -v ns="$best_x" 'BEGIN {printf "%.3f", ns / 1e9}')
  b=$(awk -v ns="$best_y" 'BEGIN {printf "%.3f", ns / 1e9}')
}
rows=()
# row WHAT AGAINST OURS THEIRS GOAL: ratio = theirs / ours (higher is better), at least GOAL.
row() {
  local ratio ok
  ratio=$(awk -v o="$3" -v t="$4" 'BEGIN {printf "%.2f", t / o}')
  ok=$(awk -v r="$ratio" -v g="$5" 'BEGIN {print (r >= g) ? "ok" : "BELOW"}')
  rows+=("$(printf '%-40s %-34s %7.2f s %7.2f s  %5s  >= %-4s %s' "$1" "$2" "$3" "$4" "$ratio" "$5" "$ok")")
}
# limit WHAT AGAINST VALUE GOAL: a figure that must stay at most GOAL.
limit() {
  local ok
  ok=$(awk -v v="$3" -v g="$4" 'BEGIN {print (v <= g) ? "ok" : "ABOVE"}')
  rows+=("$(printf '%-40s %-34s %19s  %5.3f  <= %-4s %s' "$1" "$2" "" "$3" "$4" "$ok")")
}
cat "$package" >/dev/null

ours="$(q "$bench") download-announced 127.0.0.1 $path $(q "$out/pkg") $(q "$ca") $size $crc"
curl_cmd="curl -s -f --cacert $(q "$ca") -o $(q "$out/pkg") $url"
aria_cmd="aria2c -q -x4 -s4 --ca-certificate=$(q "$ca") -d $(q "$out") -o pkg $url"

# (a) 20 MB/s per connection
serve --fault throttle=20000000
pair "$ours" "$curl_cmd"
throttled=$a
row "(a) ours, 20 MB/s per connection" "curl -o" "$a" "$b" 3.5
pair "$ours" "$aria_cmd"
row "(a) ours, 20 MB/s per connection" "aria2c -x4 -s4" "$a" "$b" 1.0
throttled=$(awk -v x="$throttled" -v y="$a" 'BEGIN {print (y < x) ? y : x}')

# (b) unthrottled
serve
pair "$ours" "$curl_cmd"
row "(b) ours, unthrottled" "curl -o" "$a" "$b" 0.95

# (c) each connection's first try cut at half of its range (a quarter of the package)
cut=$(( size / 8 ))
best_cut=
worst_ratio=0
for _ in $(seq 1 "$runs"); do
  serve --fault throttle=20000000 --fault drop-at=$cut,each
  t=$(once "$ours")
  ratio=$(awk -v s="$(served_bytes)" -v p="$size" 'BEGIN {printf "%.4f", s / p}')
  worst_ratio=$(awk -v r="$ratio" -v w="$worst_ratio" 'BEGIN {print (r > w) ? r : w}')
  if [ -z "$best_cut" ] || [ "$t" -lt "$best_cut" ]; then best_cut=$t; fi
done
cut_s=$(awk -v ns="$best_cut" 'BEGIN {printf "%.3f", ns / 1e9}')
limit "(c) ours, cut half way, bytes served" "package size" "$worst_ratio" 1.05
limit "(c) ours, cut half way, time" "undisturbed (a) $throttled s" \
  "$(awk -v c="$cut_s" -v u="$throttled" 'BEGIN {printf "%.3f", c / u}')" 1.2
stop_server

echo
echo "package: $((size / 1048576)) MiB over HTTPS on loopback; best of $runs runs (ratio: theirs / ours)"
printf '%-40s %-34s %9s %9s  %5s  %s\n' "what" "against" "ours" "theirs" "ratio" "goal"
printf '%s\n' "${rows[@]}"
