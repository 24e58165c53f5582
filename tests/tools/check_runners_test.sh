#!/usr/bin/env bash
# The runners ./run.sh test calls fail closed: the suite runner fails for a
# tree without tests and for a failing test, the fuzz runner for a missing
# or empty fuzzer list, a listed fuzzer that was not built, and a finding.
#   check_runners_test.sh RUN_SUITES RUN_FUZZERS
set -uo pipefail
suites=$1
fuzzers=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/expect.sh"

# Suites: CTest files written by hand, as the build writes them.
tree=$work/suites
mkdir -p "$tree"
export JOBS=2
expect fail "no such build folder" -- "$suites" "$work/missing"
expect fail "a folder the build never wrote" -- "$suites" "$tree"
: >"$tree/CTestTestfile.cmake"
expect fail "a build without tests" -- "$suites" "$tree"
printf 'add_test([=[one]=] "%s")\n' "$(command -v true)" >"$tree/CTestTestfile.cmake"
expect pass "one passing test" -- "$suites" "$tree"
printf 'add_test([=[two]=] "%s")\n' "$(command -v false)" >>"$tree/CTestTestfile.cmake"
expect fail "a failing test beside it" -- "$suites" "$tree"

# Fuzzers: programs standing in for libFuzzer's, in the tree's bin/.
fuzz=$work/fuzz
mkdir -p "$fuzz/bin"
export FUZZ_SECONDS=1
# Passes only when given its own option from the list.
printf '#!/bin/sh\n[ "$1" = -max_len=7 ] || exit 3\necho "#2 DONE exec/s: 7"\n' \
    >"$fuzz/bin/fuzz_quiet"
printf '#!/bin/sh\necho "==1== ERROR: a finding"\nexit 1\n' >"$fuzz/bin/fuzz_finds"
chmod +x "$fuzz/bin/fuzz_quiet" "$fuzz/bin/fuzz_finds"

expect fail "no fuzzer list" -- "$fuzzers" "$fuzz"
says "missing"
: >"$fuzz/fuzzers.txt"
expect fail "an empty fuzzer list" -- "$fuzzers" "$fuzz"
says "names no fuzzer"
printf '\n  \n' >"$fuzz/fuzzers.txt"
expect fail "a list of blank lines" -- "$fuzzers" "$fuzz"
printf 'fuzz_quiet -max_len=7\n' >"$fuzz/fuzzers.txt"
expect pass "one fuzzer with its option, no finding" -- "$fuzzers" "$fuzz"
says "fuzz fuzz_quiet: no finding (exec/s: 7)"
printf 'fuzz_quiet\n' >"$fuzz/fuzzers.txt"
expect fail "a fuzzer run without its option" -- "$fuzzers" "$fuzz"
printf 'fuzz_quiet -max_len=7\nfuzz_finds\n' >"$fuzz/fuzzers.txt"
expect fail "a finding" -- "$fuzzers" "$fuzz"
says "fuzz fuzz_finds: FINDING"
printf 'fuzz_quiet -max_len=7\nfuzz_gone\n' >"$fuzz/fuzzers.txt"
expect fail "a listed fuzzer that was not built" -- "$fuzzers" "$fuzz"
says "fuzz fuzz_gone: listed but not built"

finish
