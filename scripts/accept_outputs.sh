#!/bin/sh
# Accepts reviewed outputs: every "<expected>.actual" that a comparison test left beside its
# expected file under tests/fixtures (or a page of the user's guide that the guide test restated
# from the program's table of valid values, under guide/) replaces that file. Review the
# differences first (diff -u tests/fixtures/reports/two_span_engine.rtf{,.actual}).
set -eu
cd "$(dirname "$0")/.."
found=0
for pending in $(find tests/fixtures guide -name '*.actual' | sort); do
    expected="${pending%.actual}"
    mv "$pending" "$expected"
    echo "accepted $expected"
    found=1
done
[ "$found" -eq 1 ] || echo "nothing to accept"
