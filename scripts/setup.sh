#!/bin/sh
# Installs the Debian 12 packages the build and the tests need; skips apt when all are present.
# The smoke test drives the program on a virtual X server (xvfb), types into it (xdotool) and
# saves a PNG screenshot (ImageMagick's import). The report test converts reports to PDF with the
# word processor (libreoffice-writer-nogui) and reads them back with poppler-utils. The guide's
# pictures are drawn offscreen with the DejaVu fonts (fonts-dejavu-core). clang-format keeps the
# sources in the layout of .clang-format. The headless runners link CLP and LAPACK from their
# archives, LAPACK's with the Fortran runtime's (libgfortran-12-dev). The solver stand-ins'
# optima are checked against GLPK's glpsol (glpk-utils).
set -eu
PACKAGES="cmake ninja-build g++ clang clang-format pkg-config qt6-base-dev libgl1-mesa-dev \
coinor-libclp-dev libgtest-dev libgmock-dev xvfb xdotool imagemagick libreoffice-writer-nogui \
poppler-utils fonts-dejavu-core libgfortran-12-dev glpk-utils"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
