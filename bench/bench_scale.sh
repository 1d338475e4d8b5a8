#!/bin/sh
# The command-line exporter on one large library: --list, then the master playlist ("Library") as M3U, as
# delimited text of every field sorted by three keys, and as song-based HTML pages. Each run is timed with
# /usr/bin/time -v, and shown against --list of the same file in the same run: the ratio of the wall times,
# and the peak memory as a fraction of the file's size. Each line ends with its goals and whether they were met:
# --list in at most 2.5 s and 0.5x the file in memory; each export in at most 2x the --list time and 1x the
# file in memory. Then the window (bench_window_start, offscreen): how soon after the program starts it can be
# used, its playlists listed and Export enabled (goal: at most 3 s), and when the selected playlist, the
# master playlist, had been read.
#
#   bench/bench_scale.sh [LIBRARY [BUILD_DIR [REPEAT]]]
#
# LIBRARY defaults to /tmp/lib1m.xml; make it with
#   python3 bench/generate_library.py --tracks 1000000 --out /tmp/lib1m.xml
# BUILD_DIR defaults to build/rel (a Release build). Each command runs REPEAT times (default 1) and its fastest
# run is kept: the machine is shared, and the fastest run is the one least disturbed by others. The outputs go
# to a temporary folder that is removed at the end.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
library=${1:-/tmp/lib1m.xml}
build=${2:-$src/build/rel}
repeat=${3:-1}
exe=$build/src/cli/setlistry-export
[ -x "$exe" ] || { echo "no $exe: build the Release configuration first" >&2; exit 1; }
[ -f "$library" ] || { echo "no library $library" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fileBytes=$(stat -c %s "$library")

# Every field in the output, sorted by artist, album and track number; the other settings at their defaults.
cat >"$work/all-fields.json" <<'EOF'
{
    "FieldOrder": ["Name", "Artist", "Album", "Genre", "Location", "SampleRate", "Time", "BitRate", "Rating",
                   "PlayCount", "TrackNumber", "Composer", "Comments", "Year", "Kind", "BPM", "Disc Number", "Size"],
    "SortOrder": ["Artist", "Album", "TrackNumber"]
}
EOF
echo '{}' >"$work/defaults.json"

# Runs the exporter REPEAT times; sets $wall, $cpu (user + system seconds) and $rss (KB) of the fastest run.
measure() {
    best=""
    i=0
    while [ "$i" -lt "$repeat" ]; do
        i=$((i + 1))
        rm -rf "$work/out"
        mkdir -p "$work/out"
        /usr/bin/time -v -o "$work/time.txt" "$exe" --library "$library" "$@" >/dev/null
        w=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                for (k = 1; k <= n; ++k) s = s * 60 + p[k]; print s }' "$work/time.txt")
        c=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { print u + s }' "$work/time.txt")
        r=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
        if [ -z "$best" ] || awk "BEGIN { exit !($w < $best) }"; then
            best=$w
            wall=$w
            cpu=$c
            rss=$r
        fi
    done
}

# row WHAT GOAL: GOAL is "list" (at most 2.5 s and 0.5x the file) or "export" (at most 2x the --list time
# and 1x the file).
row() {
    awk -v what="$1" -v goal="$2" -v w="$wall" -v c="$cpu" -v r="$rss" -v lw="$listWall" -v lc="$listCpu" \
        -v f="$fileBytes" 'BEGIN {
            memory = r * 1024 / f
            if (goal == "list") {
                text = "goal <= 2.50 s, <= 0.50x file"
                met = w <= 2.5 && memory <= 0.5
            } else {
                text = "goal <= 2.00x, <= 1.00x file"
                met = w / lw <= 2 && memory <= 1
            }
            printf "  %-30s %6.2f s wall %5.2fx  %6.2f s cpu %5.2fx  %6.0f MB rss %4.2fx file   %s: %s\n",
                what, w, w / lw, c, c / lc, r / 1024, memory, text, met ? "met" : "MISSED"
        }'
}

echo "library: $library ($(awk -v f="$fileBytes" 'BEGIN { printf "%.0f MB", f / 1048576 }'))," \
    "best of $repeat; ratios against --list of the same file"
measure --list --settings "$work/defaults.json"
listWall=$wall
listCpu=$cpu
row "--list (baseline)" list
measure --playlist Library --format m3u --output "$work/out/lib.m3u" --settings "$work/defaults.json"
row "m3u, master playlist" export
measure --playlist Library --format txt --output "$work/out/lib.txt" --settings "$work/all-fields.json"
row "txt, all fields, 3 sort keys" export
measure --playlist Library --format html --output "$work/out/lib.html" --settings "$work/defaults.json"
row "html, song pages" export

# The window, started REPEAT times; the fastest start to a usable window is kept.
window=$build/bench/bench_window_start
if [ ! -x "$window" ]; then
    echo "  (no $window: the window is not built in $build)"
    exit 0
fi
best=""
i=0
while [ "$i" -lt "$repeat" ]; do
    i=$((i + 1))
    QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time.txt" "$window" "$library" >"$work/window.txt" 2>/dev/null
    u=$(awk '/^usable/ { print $2 }' "$work/window.txt")
    if [ -z "$best" ] || awk "BEGIN { exit !($u < $best) }"; then
        best=$u
        usable=$u
        read=$(awk '/^read/ { print $2 }' "$work/window.txt")
        gap=$(awk '/^longest-gap/ { print $2 * 1000 }' "$work/time.txt" "$work/window.txt")
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    fi
done
awk -v u="$usable" -v r="$read" -v g="$gap" -v rss="$rss" -v lw="$listWall" -v f="$fileBytes" 'BEGIN {
    printf "  %-30s %6.2f s wall %5.2fx  longest unanswered %3.0f ms   goal <= 3.00 s: %s\n",
        "window usable", u, u / lw, g, u <= 3 ? "met" : "MISSED"
    printf "  %-30s %6.2f s wall %5.2fx  %6.0f MB rss %4.2fx file\n",
        "window, playlist read", r, r / lw, rss / 1024, rss * 1024 / f
}'
