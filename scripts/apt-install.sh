# Sourced by the scripts that need Debian packages.
# apt_install PACKAGE...: installs the packages (as root, else through sudo); nothing for none.
apt_install() {
  [ $# -gt 0 ] || return 0
  echo "Installing: $*"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}
