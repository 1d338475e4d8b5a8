#!/usr/bin/env python3
"""Writes a library of DEPTH folder playlists, each inside the one before, with one playlist of one song in
the deepest: the shape that makes `setlistry-export --all` nest as deep as the library does.

Usage: nested_library.py DEPTH OUT.xml
"""
import sys


def main():
    depth, out = int(sys.argv[1]), sys.argv[2]
    with open(out, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n'
                "<key>Tracks</key><dict><key>1</key><dict><key>Track ID</key><integer>1</integer>"
                "<key>Name</key><string>Song</string><key>Total Time</key><integer>1000</integer>"
                "<key>Location</key><string>file:///music/song.mp3</string></dict></dict>\n"
                "<key>Playlists</key><array>\n")
        for i in range(depth):
            parent = f"<key>Parent Persistent ID</key><string>F{i - 1:015X}</string>" if i else ""
            f.write(f"<dict><key>Name</key><string>Folder {i}</string>"
                    f"<key>Playlist Persistent ID</key><string>F{i:015X}</string>{parent}"
                    "<key>Folder</key><true/><key>Playlist Items</key><array></array></dict>\n")
        f.write(f"<dict><key>Name</key><string>Deepest</string><key>Parent Persistent ID</key>"
                f"<string>F{depth - 1:015X}</string><key>Playlist Items</key><array>"
                "<dict><key>Track ID</key><integer>1</integer></dict></array></dict>\n")
        f.write("</array></dict></plist>\n")


if __name__ == "__main__":
    main()
