#!/usr/bin/env bash
# Runs every fuzzer the build lists in BUILD_DIR/fuzzers.txt, each for
# FUZZ_SECONDS (default 20) on a copy of its seed corpus, JOBS at a time
# (default nproc): a core each, so that none is slowed below what it does
# alone. Each line of the list: the fuzzer's name, then its own options.
#
# Fails closed: a finding, a listed fuzzer that was not built, and a list
# that is missing or names no fuzzer all fail.
#   tools/run-fuzzers.sh BUILD_DIR
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:?usage: run-fuzzers.sh BUILD_DIR}" && pwd) || exit 1
seconds=${FUZZ_SECONDS:-20}
jobs=${JOBS:-$(nproc)}
list=$dir/fuzzers.txt

if [ ! -f "$list" ]; then
    echo "fuzz: $list is missing: configure the tree with -DQUILL_FUZZ=ON"
    exit 1
fi
if ! grep -q '[^[:space:]]' "$list"; then
    echo "fuzz: $list names no fuzzer"
    exit 1
fi

mkdir -p "$dir/fuzz-out"
failed=0
pids=()
names=()
finish_batch() {
    local i rate status
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}"
        status=$?
        if [ $status -eq 0 ]; then
            # The rate is only shown: a log without one is no failure.
            rate=$(grep -o 'exec/s: [0-9]*' "$dir/fuzz-out/${names[$i]}.log" | tail -n 1)
            echo "fuzz ${names[$i]}: no finding (${rate:-exec/s: ?})"
        else
            echo "fuzz ${names[$i]}: FINDING (status $status)"
            tail -n 40 "$dir/fuzz-out/${names[$i]}.log"
            failed=1
        fi
    done
    pids=()
    names=()
}

while read -r f options; do
    [ -n "$f" ] || continue
    if [ ! -x "$dir/bin/$f" ]; then
        echo "fuzz $f: listed but not built ($dir/bin/$f)"
        failed=1
        continue
    fi
    corpus=$dir/fuzz-corpus/$f
    mkdir -p "$corpus"
    [ -d "$root/tests/fuzz/corpus/$f" ] && cp -r "$root/tests/fuzz/corpus/$f/." "$corpus/"
    # shellcheck disable=SC2086 # the options are separate words
    (cd "$dir/fuzz-out" &&
        "$dir/bin/$f" $options -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=0 "$corpus" >"$f.log" 2>&1) &
    pids+=($!)
    names+=("$f")
    [ ${#pids[@]} -lt "$jobs" ] || finish_batch
done <"$list"
finish_batch
exit $failed
