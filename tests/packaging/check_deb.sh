#!/usr/bin/env bash
# Makes the Debian package of a build, checks it with lintian, unpacks it into a temporary root as a clean system
# would have it, and runs both programs from there: the exporter on the sample library, the window offscreen.
# Usage: check_deb.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/package/setlistry_*.deb)"
echo "package: $(basename "$deb")"

# Errors fail; warnings are printed for a look.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then
    echo "lintian found errors"
    exit 1
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/setlistry usr/bin/setlistry-export \
    usr/share/applications/org.setlistry.Setlistry.desktop \
    usr/share/metainfo/org.setlistry.Setlistry.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.setlistry.Setlistry.svg \
    usr/share/icons/hicolor/256x256/apps/org.setlistry.Setlistry.png \
    usr/share/man/man1/setlistry.1.gz usr/share/man/man1/setlistry-export.1.gz \
    usr/share/doc/setlistry/copyright usr/share/doc/setlistry/changelog.gz \
    usr/share/setlistry/guide/index.html usr/share/setlistry/guide/player-playlists.html; do
    [[ -e "$root/$file" ]] || { echo "missing from the package: /$file"; exit 1; }
done
for unit in "$source"/resources/systemd/*.service; do
    [[ -e "$unit" ]] || continue
    [[ -e "$root/usr/lib/systemd/user/$(basename "$unit")" ]] || { echo "missing: $(basename "$unit")"; exit 1; }
done

# A home of its own: nothing of the user's settings is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
library="$source/resources/sample/iTunes Music Library.xml"
listed="$("$root/usr/bin/setlistry-export" --library "$library" --list)"
echo "setlistry-export --list from the package:"
echo "$listed" | sed 's/^/  /'
[[ -n "$listed" ]] || { echo "no playlists listed"; exit 1; }

# The window stays up until it is ended: still running after a few seconds means it opened, found its parts
# and did not crash.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/setlistry" "$library" >"$work/window.log" 2>&1 || status=$?
cat "$work/window.log"
if [[ $status -ne 124 ]]; then
    echo "the window ended by itself with status $status"
    exit 1
fi
echo "the window ran from the unpacked package"
