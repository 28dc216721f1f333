#!/usr/bin/env bash
# Runs the crypto group; $1 is the benchmark build directory.
set -euo pipefail
exec "$1/bench/crypto/crypto_bench"
