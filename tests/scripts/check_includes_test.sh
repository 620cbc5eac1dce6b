#!/usr/bin/env bash
# scripts/check-includes on a copy of a small tree (check_includes_tree/): the tree as it is passes,
# and each case below makes one change that must fail the check with the message given.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-includes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
    rm -rf "$work/tree"
    cp -R "$here/check_includes_tree" "$work/tree"
}

failures=0

fresh_copy
if ! output=$("$check" "$work/tree" 2>&1); then
    echo "FAIL: the tree as it is: the check failed:"
    echo "$output"
    failures=$((failures + 1))
fi

# <file under src/> | <line appended to it> | <message the check must print>
cases=(
    'model/records/record.h|#include "platform/files.h"|src/model/records/record.h:6: model/records may not include platform/files.h (platform is not on the line of model/records in src/LAYERS)'
    'model/records/record.cpp|#include "base/async/task.h"|src/model/records/record.cpp:2: model/records may not include base/async/task.h (base/async is not on the line of model/records in src/LAYERS)'
    'model/records/record.cpp|#include "model/lists/list.h"|model/records may not include model/lists/list.h'
    'platform/files.h|#include "platform/sim/world.h"|src/platform/files.h:6: platform may not include platform/sim/world.h'
    'base/text.h|#include "store/store.h"|src/base/text.h:4: base may not include store/store.h'
    'store/store.cpp|#include <QString>|src/store/store.cpp:4: Qt is included outside window and view code'
    'ui/animation/curve.h|#include <QString>|src/ui/animation/curve.h:1: Qt is included outside window and view code'
    'extra/thing.h|#pragma once|src/extra/thing.h: no line in src/LAYERS for its folder'
    'LAYERS|extra:  nowhere|src/LAYERS:11: nowhere has no line of its own'
    'LAYERS|store:  base|src/LAYERS:11: store has a second line'
)

for case in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$case"
    fresh_copy
    mkdir -p "$(dirname "$work/tree/src/$file")"
    echo "$line" >>"$work/tree/src/$file"
    if output=$("$check" "$work/tree" 2>&1); then
        echo "FAIL: '$line' in $file passed the check"
        failures=$((failures + 1))
    elif ! grep -qF -- "$expected" <<<"$output"; then
        echo "FAIL: '$line' in $file: expected \"$expected\", got:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: '$line' in $file: $expected"
    fi
done

exit $((failures > 0))
