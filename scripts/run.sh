#!/bin/sh
# Sets the machine up, builds the program and starts it. Arguments go to the program; a relative
# project path is taken from the folder this script was called from.
set -eu
caller=$(pwd)
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    case "$1" in
        /* | "") ;;
        *)
            first="$caller/$1"
            shift
            set -- "$first" "$@"
            ;;
    esac
fi
sh scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the program needs (the window with its libraries, the engine and numeric field
# libraries, the guide); scripts/test.sh builds the tests and benchmarks.
cmake --build build --target Tavo_1_5
exec build/bin/Tavo_1_5 "$@"
