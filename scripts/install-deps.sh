#!/usr/bin/env bash
# Installs the Debian packages that building, running or testing Setlistry needs, when any is missing.
# Usage: scripts/install-deps.sh build|test
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config python3
          qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-translations-l10n libgl-dev fonts-dejavu-core
          # the user guide's pages are made from Markdown by cmark at build time
          cmark)
# The music folders' index: TagLib reads the tags and lengths, SQLite keeps the index between runs.
packages+=(libtag1-dev libsqlite3-dev)
if [[ "${1:-build}" == test ]]; then
    packages+=(googletest libgtest-dev libgmock-dev chromium xvfb xauth git clang clang-format libclang-rt-14-dev mpv
               mpd mpc appstream desktop-file-utils clang-tidy
               # the Debian package: cpack's dependency lookup (dpkg-shlibdeps) and its check
               dpkg-dev lintian)
    # VLC opens a player playlist written for it; ffmpeg makes the file it plays.
    packages+=(vlc-bin ffmpeg)
    # The modern pages' audit: tidy checks their HTML, Node runs axe-core in Chromium (tests/a11y).
    packages+=(tidy nodejs npm)
    # --copy-to's test makes a FAT32 image with mkfs.vfat,
    packages+=(dosfstools)
    # and writes and reads it with mcopy where no loop device can be had.
    packages+=(mtools)
fi

missing=()
for p in "${packages[@]}"; do
    # Node.js from elsewhere than Debian brings its own npm, and Debian's npm package would conflict with it:
    # the commands are what the tests need.
    case "$p" in
        nodejs) command -v node >/dev/null && continue ;;
        npm) command -v npm >/dev/null && continue ;;
    esac
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
