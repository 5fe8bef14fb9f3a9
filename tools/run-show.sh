#!/usr/bin/env bash
# Installs what is missing, builds the show and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
cmake --preset default -S "$root" >/dev/null
cmake --build "$root/build" --target vesmarika
exec "$root/build/vesmarika" "$@"
