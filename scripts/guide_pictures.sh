#!/bin/sh
# Rebuilds every picture of the user's guide (guide/pictures/*.png) from the program's own
# windows, drawn offscreen by build/bin/window_picture and reduced to 256 colours with
# ImageMagick (scripts/setup.sh installs it). Run it after a build, from anywhere:
#     sh scripts/guide_pictures.sh [BUILD_FOLDER]
# then look at the pictures and commit them with the guide.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
tool=$build/bin/window_picture
[ -x "$tool" ] || { echo "guide_pictures: build window_picture first ($tool)" >&2; exit 1; }
out=$top/guide/pictures
arch=$top/guide/source/brick_arch.tvx
two=$top/examples/two_span.tvx
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# A fixed style and language, so pictures change only when the windows do.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$out"
rm -f "$out"/*.png

pic() {
    name=$1
    shift
    "$tool" "$@" || { echo "guide_pictures: $name failed" >&2; exit 1; }
}

# Getting started: the welcome dialog, the wizard's steps on the worked example, its result.
pic welcome welcome "$out/welcome.png"
pic wizard_global properties "$arch" wizard Global "$out/wizard_global.png"
pic wizard_span properties "$arch" wizard "Span 1" "$out/wizard_span.png"
pic wizard_masonry properties "$arch" wizard Masonry "$out/wizard_masonry.png"
pic wizard_backfill properties "$arch" wizard Backfill "$out/wizard_backfill.png"
pic wizard_loading properties "$arch" wizard "LC 1" "$out/wizard_loading.png" \
    --dialog vehicles "$out/wizard_vehicles.png"
pic arch_result main "$arch" "$out/arch_result.png" --history "$out/arch_history.png"

# The main window: a project as opened, and analysed with the magnification window.
pic two_span_input input "$two" "$out/two_span_input.png"
pic two_span_result main "$two" "$out/two_span_result.png" --magnify "$out/magnify.png"

# The Properties dialog's pages and the dialogs behind them.
pic geometry_global properties "$two" geometry Global "$out/geometry_global.png" \
    --dialog spandrel "$out/spandrel.png"
pic geometry_span properties "$arch" geometry "Span 1" "$out/geometry_span.png"
pic geometry_span_user properties "$top/tests/fixtures/user_span.tvx" geometry "Span 1" \
    "$out/geometry_span_user.png"
pic geometry_pier properties "$two" geometry "Pier 1" "$out/geometry_pier.png"
pic geometry_abut properties "$two" geometry "Abut 1" "$out/geometry_abut.png"
pic materials_masonry properties "$two" materials Masonry "$out/materials_masonry.png" \
    --dialog crushing "$out/crushing.png"
pic materials_backfill properties "$two" materials Backfill "$out/materials_backfill.png"
pic loading_case properties "$two" loading "LC 2" "$out/loading_case.png" \
    --dialog add-load-case "$out/add_load_case.png"
pic vehicles properties "$two" loading "LC 2" "$out/loading_case.png" \
    --dialog vehicles "$out/vehicles.png"
pic add_vehicle properties "$two" loading "LC 1" "$out/loading_case_1.png" \
    --dialog add-vehicle "$out/add_vehicle.png"
rm -f "$out/loading_case_1.png"
pic advanced_weights properties "$two" weights Weights/Pressures "$out/advanced_weights.png"
pic advanced_constraints properties "$two" constraints Constraints \
    "$out/advanced_constraints.png"
pic details_bridge properties "$two" details "Bridge details" "$out/details_bridge.png"
pic details_revisions properties "$two" details Revisions "$out/details_revisions.png"

# 256 colours keep the pictures small and look the same; no time stamps, so an unchanged window
# gives an unchanged file.
for f in "$out"/*.png; do
    convert "$f" -strip -define png:exclude-chunks=date,time -colors 256 "PNG8:$f"
done
echo "guide_pictures: $(ls "$out"/*.png | wc -l) pictures in $out"
