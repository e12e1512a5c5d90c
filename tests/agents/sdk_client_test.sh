#!/usr/bin/env bash
# The protocol's TypeScript client against the agent server on a simulated
# desktop. The client library is installed from npm into the build folder
# the first time; without npm or the registry the test is skipped (77).
set -euo pipefail
server="$1"
here="$(cd "$(dirname "$0")" && pwd)"
sdk="$2/mcp-sdk"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIP: node and npm are not installed (scripts/setup.sh --tests installs them)"
  exit 77
fi
if [ ! -d "$sdk/node_modules/@modelcontextprotocol/sdk" ]; then
  mkdir -p "$sdk"
  if ! npm install --prefix "$sdk" --no-audit --no-fund --silent @modelcontextprotocol/sdk >"$sdk/npm.log" 2>&1; then
    echo "SKIP: the npm registry could not be reached to install @modelcontextprotocol/sdk:"
    tail -5 "$sdk/npm.log"
    exit 77
  fi
fi
cp "$here/sdk_client.mjs" "$sdk/sdk_client.mjs"

coproc SERVER { exec "$server" 12; }
read -r port token <&"${SERVER[0]}"
trap 'exec {SERVER[1]}>&-; wait "$SERVER_PID" || true' EXIT
node "$sdk/sdk_client.mjs" "$port" "$token" 12
