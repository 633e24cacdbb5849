#!/usr/bin/env bash
# Builds the project, starts the test application server with sample data on
# loopback and the client against it. The server stops when the client ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"

port="${VAQ_DEMO_PORT:-8001}"
work="$(mktemp -d)"
chmod 700 "$work"
# A key of our own for this run, shared by server and client through the environment.
if [ -z "${VAQTARN_JWT_KEY:-}" ]; then
  VAQTARN_JWT_KEY="$(set +o pipefail; tr -dc 'A-Za-z0-9' < /dev/urandom | head -c 12)"
fi
export VAQTARN_JWT_KEY

"$build/tools/testserver/vaqTestServer" --port "$port" --cert-dir "$work" > "$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do
  grep -q '^URL:' "$work/server.log" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.1
done
cat "$work/server.log"

exe="$build/app/vaqTarn64"
[ -x "$exe" ] || exe="$build/app/vaqTarn32"
# The client reads its server and CA file from the ini beside the executable.
cat > "${exe}.ini" <<INI
[Allgemein]
XmlServer=https://127.0.0.1:${port}
CaFile=${work}/testserver-cert.pem
INI
echo "Demo users: LAGER1 (lager1), LAGER2 (lager2), CHEF (chef123)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the client on a virtual display (xvfb-run)."
  xvfb-run -a "$exe" "$@"
else
  "$exe" "$@"
fi
