#!/usr/bin/env bash
# The include check passes a tree whose includes follow its targets'
# dependencies, and fails for an upward include, for one from a header
# without a source or from a subfolder, for a relative climb, for an
# include reached beside the file, for test code, for no targets and for
# an unreadable source. Targets that link each other fail it, with the
# one include against the layers named and none of those along them.
#   check_includes_test.sh CHECK_SCRIPT
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/expect.sh"

names() { # names TEXT...: the last output's include lines are exactly these
    local want got
    want=$(printf '%s\n' "$@")
    got=$(printf '%s\n' "$LAST_OUT" | sed -n 's/^  \([^ ]*:[0-9]*\): includes.*/\1/p')
    if [ "$got" != "$want" ]; then
        echo "FAILED: named the includes"
        printf '%s\n' "$got" | sed 's/^/    got:  /'
        printf '%s\n' "$want" | sed 's/^/    want: /'
        failures=$((failures + 1))
    fi
}

# low <- mid <- high; side stands beside them.
root=$work/tree
mkdir -p "$root/low" "$root/mid" "$root/high" "$root/side"
for f in low/a mid/b high/c side/d; do
    printf '#pragma once\n' >"$root/$f.h"
    printf '#include "%s.h"\n' "$f" >"$root/$f.cpp"
done
printf '#pragma once\n#include "low/a.h"\n' >"$root/mid/only.h"
printf '#include "mid/b.h"\n#include "mid/only.h"\n#include "low/a.h"\n#include <vector>\n' \
    >>"$root/high/c.cpp"
layers=$work/layers.txt
cat >"$layers" <<LAYERS
target low low
source $root/low/a.cpp
target mid mid
source $root/mid/b.cpp
link low
target high high
source $root/high/c.cpp
link \$<LINK_LIBRARY:WHOLE_ARCHIVE,mid>
link Qt6::Widgets
target side side
source $root/side/d.cpp
LAYERS

expect pass "includes down the dependencies, through a link expression" -- python3 "$check" "$layers" "$root"

cp "$root/low/a.cpp" "$work/a.cpp"
printf '#include "high/c.h"\n' >>"$root/low/a.cpp"
expect fail "an upward include" -- python3 "$check" "$layers" "$root"
names low/a.cpp:2
cp "$work/a.cpp" "$root/low/a.cpp"

cp "$root/mid/only.h" "$work/only.h"
printf '#include "side/d.h"\n' >>"$root/mid/only.h"
expect fail "a header without a source includes beside its layer" -- python3 "$check" "$layers" "$root"
cp "$work/only.h" "$root/mid/only.h"

printf '#include "high/c.h"\n' >>"$root/side/d.h"
expect fail "a header includes a target its source's target does not depend on" -- python3 "$check" "$layers" "$root"
printf '#pragma once\n' >"$root/side/d.h"

# A subfolder no target names is its folder's.
mkdir -p "$root/low/deep"
printf '#pragma once\n#include "high/c.h"\n' >"$root/low/deep/e.h"
expect fail "an upward include in a subfolder" -- python3 "$check" "$layers" "$root"
names low/deep/e.h:2
printf '#pragma once\n#include "low/a.h"\n' >"$root/low/deep/e.h"

# Ways around the targets' folders, each on a path that would compile:
# beside the including file, or through the tree's root.
mkdir -p "$root/tests/support"
printf '#pragma once\n' >"$root/tests/support/temp.h"
cp "$root/high/c.cpp" "$work/c.cpp"
for way in '../low/a.h' '../high/../low/a.h' 'deep/e.h' 'tests/support/temp.h'; do
    cp "$root/low/a.cpp" "$work/a.cpp"
    printf '#include "%s"\n' "$way" >>"$root/low/a.cpp"
    expect fail "low includes \"$way\"" -- python3 "$check" "$layers" "$root"
    names low/a.cpp:2
    cp "$work/a.cpp" "$root/low/a.cpp"
done
printf '#include "../mid/b.h"\n' >>"$root/high/c.cpp"
expect fail "a climb to a target the includer depends on" -- python3 "$check" "$layers" "$root"
names high/c.cpp:6
cp "$work/c.cpp" "$root/high/c.cpp"

# Targets that link each other: one upward include among many down.
layered=$work/layered.txt
cp "$layers" "$layered"
for i in 1 2 3 4 5 6; do
    printf '#include "mid/b.h"\n#include "low/a.h"\n' >"$root/high/more$i.cpp"
    sed -i "/^target high high\$/a source $root/high/more$i.cpp" "$layered"
done
expect pass "many includes down the layers" -- python3 "$check" "$layered" "$root"
cycle=$work/cycle.txt
sed 's/^target low low$/target low low\nlink high/' "$layered" >"$cycle"
expect fail "low links high: a cycle, without an include of it" -- python3 "$check" "$cycle" "$root"
names
if ! printf '%s\n' "$LAST_OUT" | grep -q '^  low links high, .*low -> high -> mid -> low'; then
    echo "FAILED: the cycle is not named"
    printf '%s\n' "$LAST_OUT" | sed 's/^/    /'
    failures=$((failures + 1))
fi
cp "$root/low/a.cpp" "$work/a.cpp"
printf '#include "high/c.h"\n' >>"$root/low/a.cpp"
expect fail "low links high and includes it" -- python3 "$check" "$cycle" "$root"
names low/a.cpp:2
cp "$work/a.cpp" "$root/low/a.cpp"
rm "$root"/high/more*.cpp

: >"$work/empty.txt"
expect fail "no targets" -- python3 "$check" "$work/empty.txt" "$root"
expect fail "no layers file" -- python3 "$check" "$work/missing.txt" "$root"

chmod 000 "$root/mid/b.cpp"
if [ ! -r "$root/mid/b.cpp" ]; then
    expect fail "an unreadable source" -- python3 "$check" "$layers" "$root"
fi
chmod 644 "$root/mid/b.cpp"

expect pass "the tree as it was" -- python3 "$check" "$layers" "$root"
finish
