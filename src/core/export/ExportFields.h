#pragma once

#include <QStringList>

// The fields an export lays out and the order it puts the songs in: the user's field list and sort list (field
// keys; an entry that names no field is kept and names nothing), and whether the playlist's own order stands.
struct ExportFields
{
    QStringList fields; // in column order
    QStringList sort; // in sort order
    bool libraryOrder = false; // the songs as the playlist lists them, not sorted
};
