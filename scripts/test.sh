#!/usr/bin/env bash
# Builds everything and runs every test: the release build with warnings as errors (unit
# tests, GUI tests under Xvfb, the self-test), then the unit tests and the self-test again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWREN_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
echo "UI self-test report:"
cat build/release/ui-self-test-report.txt

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWREN_WERROR=ON \
  -DWREN_SANITIZE=ON -DWREN_GUI=OFF -DWREN_BENCH=OFF
cmake --build build/asan -j "$jobs"
# intercept_tls_get_addr=0: this sanitizer runtime misreads glibc 2.36's dynamic TLS blocks
# of loaded modules, and the leak checker then crashes at exit instead of reporting.
# tests/lsan-suppressions.txt: what libraries keep for the life of the process.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt" \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"
