#!/usr/bin/env bash
# Builds the demo site from examples/demo into <build folder>/demo-site and prints where it went.
# Installs the Debian packages that are missing first (scripts/install-deps.sh) and builds the program
# (scripts/build.sh, only the quorvel target). The build folder is ./build, or $QUORVEL_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" demo
build_dir=${QUORVEL_BUILD_DIR:-$root/build}
case $build_dir in /*) ;; *) build_dir=$root/$build_dir ;; esac
quorvel=$build_dir/src/app/quorvel

QUORVEL_BUILD_DIR=$build_dir "$root/scripts/build.sh" quorvel

demo=$root/examples/demo
site=$build_dir/demo-site
project=$build_dir/demo.prj

# The project file holds full paths: write one for this checkout's location.
escape() { printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'; }
sed -e "s|@DEMO_DIR@|$(escape "$demo")|g" -e "s|@SITE_DIR@|$(escape "$site")|g" \
    "$demo/demo.prj.in" >"$project"

# A fresh site each time: the project starts anew, so no page is asked about.
rm -rf "$site"
"$quorvel" build "$project" --yes --overwrite=all

echo
echo "The demo site is in $site"
echo "Open $site/index.html in a browser."
echo "For https://garden.example.org/notes/ it carries $site/sitemap.xml and the feed $site/feed.xml."
