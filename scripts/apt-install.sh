# Sourced by the scripts that need Debian packages.
# apt_install PACKAGE...: installs the packages (as root, else through sudo); nothing for none.
# While another installer holds the package manager's locks (a fresh machine's automatic
# updates), it waits up to APT_LOCK_WAIT seconds (default 300) instead of failing at once.

# apt_get ARGS...: apt-get, tried again while it fails only for want of a lock.
apt_get() {
  local wait="${APT_LOCK_WAIT:-300}" pause="${APT_LOCK_RETRY_SECONDS:-5}"
  local deadline=$((SECONDS + wait)) sudo="" log status
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  log="$(mktemp)"
  while :; do
    # dpkg's own lock is waited for by apt-get itself; the lists lock of "update" is not.
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$wait" "$@" 2>"$log"; then
      status=0
    else
      status=$?
    fi
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$log" \
      || [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return "$status"
    fi
    echo "Another package manager is at work; waiting for it ..." >&2
    sleep "$pause"
  done
}

apt_install() {
  [ $# -gt 0 ] || return 0
  echo "Installing: $*"
  apt_get update -qq || return
  apt_get install -y -qq --no-install-recommends "$@"
}
