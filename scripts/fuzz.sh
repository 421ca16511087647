#!/usr/bin/env bash
# Builds the firmware file fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time
# (TESSARAN_FUZZ_SECONDS, 30 by default). A failing input is left in
# build-fuzz/tests/firmware/fuzz-<target>/ to be kept as a regression case.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" >&2
dir="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTESSARAN_SANITIZE=ON -DTESSARAN_BUILD_FUZZERS=ON -DTESSARAN_BUILD_BENCH=OFF \
  -DTESSARAN_FUZZ_SECONDS="${TESSARAN_FUZZ_SECONDS:-30}" >&2
cmake --build "$dir" -j "$(nproc)" --target firmware_fuzz_parse firmware_fuzz_emf >&2
ctest --test-dir "$dir" -L fuzz --output-on-failure
