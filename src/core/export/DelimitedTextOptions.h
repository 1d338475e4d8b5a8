#pragma once

#include "Common.h"

// How the delimited text is written; the defaults are the registered settings' (a tab, no padding, no title
// line, UTF-8, duplicates kept).
struct DelimitedTextOptions
{
    int delimiter = 0; // the index in DelimitedTextItems::delimiters()
    bool padding = false; // a space on each side of the delimiter; never with CSV
    bool headerRow = false; // a first line of the fields' titles
    Common::Encoding encoding = Common::Encoding::UTF8;
    bool removeDupes = false; // songs that agree in every exported field written once
};
