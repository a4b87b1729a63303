#!/usr/bin/env bash
# The installation engine against the tools a user would reach for, in one run:
# download over HTTPS and HTTP (curl), CRC-32 of a 1 GiB file (zlib, cat), extraction of a
# solid LZMA2 package (7zz x -mmt=1), and the peak memory of download + check + extraction
# against the package's dictionary size. Prints one line per figure with its ratio.
#
# Needs root (or unprivileged user namespaces) for a private network where the
# development server binds 443 and 80. Data is kept in build-bench/bench-data between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if [ "${ORVANE_BENCH_INSIDE:-}" != 1 ]; then
  scripts/setup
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
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-bench-XXXXXX")
export ORVANE_ROOT=$work/root
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
runs=${ORVANE_BENCH_RUNS:-5}

# --- data -------------------------------------------------------------------------------
# A client-like package: program code (system binaries and libraries), text resources
# (headers) and already-compressed media (random bytes), about 300 MiB, solid LZMA2.
make_package() {
  local src=$data/client
  rm -rf "$src" && mkdir -p "$src/bin" "$src/lib" "$src/res" "$src/media"
  copy_until() {  # copy_until DEST MiB FILES...
    local dest=$1 limit=$(($2 * 1024 * 1024)) total=0 f size
    shift 2
    for f in "$@"; do
      [ -f "$f" ] && [ ! -L "$f" ] || continue
      size=$(stat -c %s "$f")
      [ $((total + size)) -le $limit ] || continue
      cp "$f" "$dest/$(echo "$f" | tr / _)"
      total=$((total + size))
    done
  }
  copy_until "$src/lib" 150 /usr/lib/x86_64-linux-gnu/*.so* /usr/lib/x86_64-linux-gnu/*/*.so*
  copy_until "$src/bin" 40 /usr/bin/* /usr/sbin/*
  mapfile -t headers < <(find /usr/include /usr/share/doc -type f | sort)
  copy_until "$src/res" 60 "${headers[@]}"
  for i in $(seq 1 12); do head -c $((5 * 1024 * 1024)) /dev/urandom >"$src/media/clip$i.bin"; done
  (cd "$src" && 7zz a -t7z -m0=LZMA2 -mx=5 -ms=on -bso0 -bsp0 "$data/cloud_pc.7z" .)
  rm -rf "$src"
}
mkdir -p "$data"
[ -f "$data/cloud_pc.7z" ] || { echo "making the client-like package (once)..."; make_package; }
[ -f "$data/big.bin" ] || head -c $((1024 * 1024 * 1024)) /dev/urandom >"$data/big.bin"
package=$data/cloud_pc.7z
package_mib=$(( $(stat -c %s "$package") / 1024 / 1024 ))
unpacked_mib=$(7zz l "$package" | tail -n 1 | awk '{print int($3 / 1048576)}')
# The dictionary as 7-Zip lists it: "LZMA2:25" is 2^25 bytes, "LZMA2:48k" or ":24m" a size.
dict_bytes=$(7zz l -slt "$package" | awk -F'LZMA2:' '/^Method = .*LZMA2:/ && !d {split($2, a, / /); d = a[1]} END {print d}' |
  awk '/m$/ {printf "%d\n", int($0) * 1048576; next} /k$/ {printf "%d\n", int($0) * 1024; next} {printf "%d\n", 2 ^ $0}')

# --- server -----------------------------------------------------------------------------
"$build/bin/orvane-devserver" --package "$package" --cert "$build/devca/server.pem" \
  --key "$build/devca/server.key" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 300); do grep -q "ready" "$work/server.log" 2>/dev/null && break; sleep 0.05; done
grep -q "ready" "$work/server.log" || { cat "$work/server.log"; exit 1; }
path=/download/cloud_pc.7z
ca=$build/devca/ca.pem

# --- timing -----------------------------------------------------------------------------
# pair OURS THEIRS: runs the two commands (shell words in strings) alternately $runs times
# each, so that both meet the same machine load, and sets $ours and $theirs to the fastest
# run of each, in seconds; page cache warm.
once() {
  local start end
  start=$(date +%s%N)
  eval "$1" >/dev/null 2>&1 || { echo "failed: $1" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( end - start ))
}
pair() {
  local a b best_a= best_b=
  for _ in $(seq 1 "$runs"); do
    a=$(once "$1"); b=$(once "$2")
    if [ -z "$best_a" ] || [ "$a" -lt "$best_a" ]; then best_a=$a; fi
    if [ -z "$best_b" ] || [ "$b" -lt "$best_b" ]; then best_b=$b; fi
  done
  ours=$(awk -v ns="$best_a" 'BEGIN {printf "%.4f", ns / 1e9}')
  theirs=$(awk -v ns="$best_b" 'BEGIN {printf "%.4f", ns / 1e9}')
}
out=$work/out && mkdir -p "$out"
rows=()
row() {  # row WHAT AGAINST OURS_S THEIRS_S TARGET MODE MiB
  local ratio
  ratio=$(awk -v a="$3" -v b="$4" 'BEGIN {printf "%.2f", b / a}')
  local ok
  ok=$(awk -v r="$ratio" -v t="$5" 'BEGIN {print (r >= t) ? "ok" : "BELOW"}')
  rows+=("$(printf '%-44s %-30s %8.0f MB/s %8.0f MB/s  %5s  >= %-4s %s' "$1" "$2" \
    "$(awk -v m="$7" -v s="$3" 'BEGIN {print m * 1.048576 / s}')" \
    "$(awk -v m="$7" -v s="$4" 'BEGIN {print m * 1.048576 / s}')" "$ratio" "$5" "$ok")")
}
cat "$package" "$data/big.bin" >/dev/null

q() { printf '%q' "$1"; }
pair "$(q "$bench") download-https 127.0.0.1 $path $(q "$out/pkg-ours") $(q "$ca")" \
     "curl -s -f --cacert $(q "$ca") -o $(q "$out/pkg-curl") https://127.0.0.1$path"
cmp -s "$out/pkg-ours" "$package" || { echo "HTTPS download differs" >&2; exit 1; }
row "httplib_down_muti to disk over HTTPS" "curl -o over HTTPS" "$ours" "$theirs" 0.95 speed "$package_mib"

pair "$(q "$bench") download-http 127.0.0.1 $path $(q "$out/pkg-ours")" \
     "curl -s -f -o $(q "$out/pkg-curl") http://127.0.0.1$path"
cmp -s "$out/pkg-ours" "$package" || { echo "HTTP download differs" >&2; exit 1; }
row "httplib_down_http to disk over HTTP" "curl -o over HTTP" "$ours" "$theirs" 0.9 speed "$package_mib"
rm -f "$out"/pkg-*

big=$(q "$data/big.bin")
pair "$(q "$bench") crc $big" "$(q "$bench") zlib-crc $big"
row "FileCrc32 of 1 GiB (page cache)" "zlib crc32 over the file" "$ours" "$theirs" 2.0 speed 1024
pair "$(q "$bench") crc $big" "cat $big"
row "FileCrc32 of 1 GiB (page cache)" "cat FILE > /dev/null" "$ours" "$theirs" 0.8 speed 1024

x=$(q "$out/x")
pair "rm -rf $x && mkdir -p $x && $(q "$bench") extract $(q "$package") $x" \
     "rm -rf $x && mkdir -p $x && 7zz x -mmt=1 -bso0 -bsp0 -o$x $(q "$package")"
row "Extract7zArchive of the solid package" "7zz x -mmt=1" "$ours" "$theirs" 0.9 speed "$unpacked_mib"
rm -rf "$out/x"

mkdir -p "$out/inst"
peak_kib=$("$bench" install 127.0.0.1 "$path" "$out/inst" "$ca" 2>&1 >/dev/null | awk '/peak-kib/ {print $NF}')

echo
echo "package: ${package_mib} MiB packed, ${unpacked_mib} MiB unpacked, dictionary $((dict_bytes / 1048576)) MiB; best of $runs runs"
printf '%-44s %-30s %13s %13s  %5s  %s\n' "what" "against" "ours" "theirs" "ratio" "target"
printf '%s\n' "${rows[@]}"
limit_kib=$(( dict_bytes / 1024 + 32 * 1024 ))
printf '%-44s %-30s %8d MiB  limit %5d MiB  %s\n' "peak memory: download + check + extraction" \
  "dictionary + 32 MiB" $((peak_kib / 1024)) $((limit_kib / 1024)) \
  "$([ "$peak_kib" -le "$limit_kib" ] && echo ok || echo ABOVE)"
