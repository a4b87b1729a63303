#!/usr/bin/env bash
# scripts/setup against stand-ins for dpkg-query, apt-get and sudo: it waits for a lock
# held by another apt run, says what it installs, and names the step that failed.
set -uo pipefail

setup=$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/bin
mkdir -p "$stubs"

# dpkg-query: every package is installed except those in $STUB_MISSING.
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg=${!#}
case " ${STUB_MISSING:-} " in *" $pkg "*) exit 1 ;; esac
printf 'install ok installed'
STUB
# apt-get: records its arguments; "update" reports a held lock $STUB_UPDATE_LOCKED times;
# "install" fails as apt does without a lock time-out while $STUB_INSTALL_LOCKED is set,
# and with an unknown package when $STUB_INSTALL_FAILS is set.
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_LOG"
count_file=$STUB_DIR/update-count
case " $* " in
  *" update "*)
    n=$(cat "$count_file" 2>/dev/null || echo 0)
    echo $((n + 1)) >"$count_file"
    if [ "$n" -lt "${STUB_UPDATE_LOCKED:-0}" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi
    echo "Reading package lists..." ;;
  *" install "*)
    if [ -n "${STUB_INSTALL_LOCKED:-}" ] && [[ " $* " != *" DPkg::Lock::Timeout="* ]]; then
      echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi
    if [ -n "${STUB_INSTALL_FAILS:-}" ]; then
      echo "E: Unable to locate package ${!#}" >&2
      exit 100
    fi ;;
esac
exit 0
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

failures=0
# check NAME EXPECTED-EXIT ENV... -- PATTERNS...: runs the script with the given
# environment; its exit code and each pattern (grep -E, on its output and the apt-get
# calls) must match. The pattern SILENT: no output and no apt-get call at all.
check() {
  local name=$1 expected=$2
  shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  rm -f "$work/log" "$work/update-count"
  local out code=0
  out=$(env PATH="$stubs:$PATH" STUB_LOG="$work/log" STUB_DIR="$work" "${env[@]}" timeout 60 "$setup" 2>&1) || code=$?
  local ok=1
  [ "$code" -eq "$expected" ] || { ok=0; echo "$name: exit $code, expected $expected"; }
  local seen
  seen="$out"$'\n'"$(cat "$work/log" 2>/dev/null)"
  for pattern in "$@"; do
    if [ "$pattern" = SILENT ]; then
      [ -z "$out" ] && [ ! -e "$work/log" ] || { ok=0; echo "$name: printed or ran something"; }
      continue
    fi
    grep -Eq -- "$pattern" <<<"$seen" || { ok=0; echo "$name: no match for: $pattern"; }
  done
  if [ "$ok" -eq 1 ]; then
    echo "ok   $name"
  else
    failures=$((failures + 1))
    echo "--- output of $name:"; echo "$out"; echo "--- apt-get calls:"; cat "$work/log" 2>/dev/null
  fi
}

check "nothing missing: silent, nothing run" 0 -- SILENT
check "says what it installs" 0 STUB_MISSING="cmake 7zip" -- \
  'installing 2 missing Debian package\(s\): cmake 7zip' 'install .*--no-install-recommends cmake 7zip'
check "waits for the lock of the package lists" 0 STUB_MISSING=cmake STUB_UPDATE_LOCKED=2 -- \
  'another package manager holds the lock; waiting' 'setup: done'
check "lets apt wait for the dpkg lock" 0 STUB_MISSING=cmake STUB_INSTALL_LOCKED=1 ORVANE_APT_LOCK_TIMEOUT=42 -- \
  'DPkg::Lock::Timeout=42 install' 'setup: done'
check "a lock held beyond the time-out names the step" 100 STUB_MISSING=cmake STUB_UPDATE_LOCKED=99 \
  ORVANE_APT_LOCK_TIMEOUT=1 -- 'updating the package lists failed \(apt-get exit 100\)' 'Could not get lock'
check "a failing install names the step and apt's reason" 100 STUB_MISSING=cmake STUB_INSTALL_FAILS=1 -- \
  'installing cmake failed \(apt-get exit 100\)' 'Unable to locate package cmake'
check "a time-out that is no number is refused" 2 STUB_MISSING=cmake ORVANE_APT_LOCK_TIMEOUT=soon -- \
  'ORVANE_APT_LOCK_TIMEOUT must be a number'

exit $((failures > 0))
