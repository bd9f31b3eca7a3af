#!/bin/sh
# Redraws the window pictures (favicon and device pictures) into ui/images.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
c++ -std=c++17 -fPIC -O1 -DQT_NO_CAST_FROM_ASCII "$here/make_artwork.cpp" -o "$work/make_artwork" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_artwork" "$here/../ui/images"
