#pragma once

#include "StringTableTranslator.h"

#include <QTranslator>

// The window's texts in the language of the application's string table, for the lifetime of the object: the
// string-table translator, and Qt's own translations of its dialogs and buttons in that language where the
// system has them (Debian's qt6-translations-l10n). Made before any window, whose forms take their texts as
// they are set up; removed again by the destructor.
class ApplicationTranslators
{
public:
    ApplicationTranslators();
    ~ApplicationTranslators();

    ApplicationTranslators(const ApplicationTranslators &) = delete;
    ApplicationTranslators &operator=(const ApplicationTranslators &) = delete;

private:
    StringTableTranslator m_windowTexts;
    QTranslator m_qtTexts;
    bool m_qtInstalled = false;
};
