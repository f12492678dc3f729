#!/usr/bin/env bash
# Pictures of every page and dialog of the window at scales 1, 1.5 and 2, in the light and the dark
# colours, and one contact sheet per scale and colour set, for a person to look at:
#   scripts/window-screenshots.sh [OUTPUT_FOLDER]   (default: build/window-shots)
# Runs the screenshot test offscreen (pixel-identical to a real screen); needs imagemagick's montage.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUORVEL_BUILD_DIR:-build}
out=${1:-$build_dir/window-shots}
test_program=$build_dir/tests/ui/test_ui_screenshots
[ -x "$test_program" ] || bash scripts/build.sh test_ui_screenshots
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for scheme in light dark; do
  for scale in 1 1.5 2; do
    folder=$out/$scheme-$scale
    rm -rf "$folder"
    mkdir -p "$folder"
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale QUORVEL_COLOR_SCHEME=$scheme LC_ALL=C.UTF-8 \
      QUORVEL_HOME=$home/data XDG_CONFIG_HOME=$home/config QUORVEL_SHOT_DIR=$folder \
      "$test_program" >"$folder/test.log" 2>&1 || { cat "$folder/test.log"; exit 1; }
    montage "$folder"/*.png -font DejaVu-Sans -tile 4x -geometry '+8+8' -title "$scheme, scale $scale" "$out/sheet-$scheme-$scale.png"
    echo "$out/sheet-$scheme-$scale.png"
  done
done
