#!/usr/bin/env bash
# apt_install waits while another installer holds the package manager's locks, and fails at
# once for anything else. apt-get and sudo are stand-ins that answer from a script.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PATH="$work:$PATH" APT_LOCK_RETRY_SECONDS=0
# The stand-in apt-get fails with $FAKE_ERROR for its first $FAKE_FAILURES calls.
cat >"$work/apt-get" <<'FAKE'
#!/usr/bin/env bash
n=$(($(cat "$FAKE_DIR/calls" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE_DIR/calls"
echo "$*" >>"$FAKE_DIR/args"
if [ "$n" -le "$FAKE_FAILURES" ]; then echo "$FAKE_ERROR" >&2; exit 100; fi
FAKE
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/sudo"
chmod +x "$work/apt-get" "$work/sudo"
. "$root/scripts/apt-install.sh"

failures=0
check() { # name expected-status expected-calls failures error [wait]
  rm -f "$work/calls" "$work/args"
  FAKE_DIR="$work" FAKE_FAILURES="$4" FAKE_ERROR="$5" APT_LOCK_WAIT="${6:-300}" \
    apt_install some-package >/dev/null 2>&1
  local status=$? calls
  calls="$(cat "$work/calls" 2>/dev/null || echo 0)"
  if [ "$status" -ne "$2" ] || [ "$calls" -ne "$3" ]; then
    echo "FAIL: $1: status $status (expected $2), apt-get calls $calls (expected $3)"
    failures=$((failures + 1))
  else
    echo "PASS: $1"
  fi
}
export FAKE_DIR="$work"
lock="E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (unattended-upgr)"
check "lists lock held twice, then free" 0 4 2 "$lock"
check "dpkg lock held once, then free" 0 3 1 "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend)"
check "other failure is not retried" 100 1 1 "E: Unable to locate package some-package"
check "lock held beyond the wait" 100 1 5 "$lock" 0
rm -f "$work/calls" "$work/args"
FAKE_FAILURES=0 FAKE_ERROR="" apt_install some-package >/dev/null 2>&1
if ! grep -q -- "-o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends some-package" "$work/args"; then
  echo "FAIL: install does not ask apt-get to wait for dpkg's lock"
  failures=$((failures + 1))
fi
exit "$failures"
