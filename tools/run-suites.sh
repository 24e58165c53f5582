#!/usr/bin/env bash
# Runs every CTest test of a build tree. A tree without tests fails: a
# build that registered nothing has proved nothing.
#   tools/run-suites.sh BUILD_DIR      (JOBS: tests at a time, default nproc)
set -uo pipefail
dir=${1:?usage: run-suites.sh BUILD_DIR}
cd "$dir" || { echo "suites: no such build folder: $dir"; exit 1; }
exec ctest -j "${JOBS:-$(nproc)}" --output-on-failure --timeout 300 --no-tests=error
