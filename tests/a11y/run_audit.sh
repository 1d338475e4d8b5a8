#!/usr/bin/env bash
# Exports the sample library as modern page sites (song-based and album-based, links and stars on and off,
# English and German), checks every page with tidy in HTML5 mode (0 errors), and audits them in headless
# Chromium (audit.mjs). Usage: run_audit.sh EXPORTER SOURCE_DIR WORK_DIR
# SETLISTRY_SKIP_BROWSER=1 skips it where no browser can be installed, like the other browser test.
set -euo pipefail
exporter="$1"
source_dir="$2"
work="$3"
here="$(cd "$(dirname "$0")" && pwd)"

if [[ "${SETLISTRY_SKIP_BROWSER:-}" == 1 ]]; then
    echo "[  SKIPPED ] SETLISTRY_SKIP_BROWSER=1"
    exit 0
fi

# The packages go into the build tree, installed again only when the lock file changed.
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [[ ! -d "$work/node_modules" ]]; then
    cp "$here/package.json" "$here/package-lock.json" "$work/"
    (cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
cp "$here/audit.mjs" "$work/"

library="$source_dir/resources/sample/iTunes Music Library.xml"
settings="$source_dir/resources/sample/export-settings.json"
sites="$work/sites"
rm -rf "$sites"
mkdir -p "$sites"
for kind in song album; do
    for links in false true; do
        for stars in false true; do
            for lang in en de; do
                site="$sites/$kind-links_$links-stars_$stars-$lang"
                args=(--library "$library" --settings "$settings" --all --format html,m3u8,csv --page-style modern
                      --set "HTMLAddWebServerLinks=$links" --set "HTMLUseStars=$stars"
                      --set "Music Folder Path=/Users/alex/Music/iTunes/iTunes Music" --set "Web Server Path=/music"
                      --output-dir "$site")
                [[ $kind == album ]] && args+=(--album-based)
                # The songs without a file are reported on stderr; that is the sample's point, not a failure.
                LANGUAGE=$lang LANG=C.UTF-8 "$exporter" "${args[@]}" 2>/dev/null
            done
        done
    done
done

# The German sites must be German, or the matrix would only repeat the English pages.
not_german="$(grep -rL --include='*.html' 'lang="de"' "$sites"/*-de || true)"
if [[ -n "$not_german" ]]; then
    echo "pages of a German site that are not in German:"
    echo "$not_german" | head -3
    exit 1
fi

pages=0
tidy_errors=0
while IFS= read -r -d '' page; do
    pages=$((pages + 1))
    # tidy exits 2 on errors, 1 on warnings alone.
    status=0
    report="$(tidy -q -e -utf8 "$page" 2>&1)" || status=$?
    if ((status >= 2)); then
        tidy_errors=$((tidy_errors + 1))
        echo "tidy: $page"
        echo "$report" | grep -i error | head -5
    fi
done < <(find "$sites" -name '*.html' -print0)
echo "tidy: $pages pages, $tidy_errors with errors"

cd "$work"
node audit.mjs "$sites"/*
[[ $tidy_errors -eq 0 ]]
