#!/usr/bin/env bash
# Runs the viewers group offscreen; $1 is the benchmark build directory.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
exec "$1/bench/viewers/viewers_bench"
