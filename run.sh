#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup build
if [ -x build/src/gui/arkelo ]; then
  exec build/src/gui/arkelo "$@"
fi
exec build/src/cli/lkbx --help
