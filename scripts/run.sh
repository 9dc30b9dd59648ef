#!/bin/sh
# Sets the machine up, builds the program and starts it. Arguments go to the program.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
exec build/bin/Tavo_1_5 "$@"
