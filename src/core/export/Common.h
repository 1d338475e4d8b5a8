#pragma once

#include "core/library/Song.h"
#include "core/text/RGBColor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers shared by the exporters and the main window.
class Common
{
public:
    Common() = delete;

    // Six hexadecimal digits RRGGBB (either case; each pair read as strtol base 16 would) to a colour. Missing
    // pairs of a shorter string read as 0.
    static RGBColor RGBStringToNSColor(const QString &rgb);
    // A colour to six lower-case hexadecimal digits, each component times 255 truncated. A component outside
    // 0..1 (no colour well holds one) is held to 00 or ff, so the result is always six digits.
    static QString NSColorToRGBString(const RGBColor &color);

    // Removes every song that agrees with an earlier one in every field of `fieldKeys` (texts exactly, letter
    // case significant; numbers equal); the first of each group stays at its place and the order is otherwise
    // unchanged. An entry that names no field makes no two songs equal, so nothing is removed; an empty field
    // list keeps only the first song. Expected time linear in the number of songs; the list is left untouched
    // (not even detached) when nothing is removed.
    static void removeDuplicateSongsFromList(SongList &songs, const QStringList &fieldKeys);
    // The pairwise loop the removal above must match exactly, quadratic (the reference of tests and
    // benchmarks).
    static void removeDuplicateSongsPairwise(SongList &songs, const QStringList &fieldKeys);

    enum class Encoding { UTF8, Latin1, ASCII };
    // kwStringMethods::convertToUTF8(), convertToLatin1() or convertToASCII().
    static QByteArray encode(const QString &text, Encoding encoding);
    // Whether an export may be written to `path`: no existing file there that is not writable.
    static bool mayWriteExportTo(const QString &path);
    // The export write steps: an existing file that is not writable is left alone; otherwise the encoded text
    // is written atomically. Answers whether the file was written (false: the caller answers the write error).
    static bool writeExport(const QString &text, const QString &path, Encoding encoding);
};
