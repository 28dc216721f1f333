#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup build
if [ -x build/bin/arkelo ]; then
  exec build/bin/arkelo "$@"
fi
exec build/bin/lkbx --help
