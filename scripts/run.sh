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
cmake --build build
exec build/bin/Tavo_1_5 "$@"
