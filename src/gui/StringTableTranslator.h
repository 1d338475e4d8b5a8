#pragma once

#include <QTranslator>

// Qt's translation of the window's texts from the application's string table: the forms' texts and the texts
// the window's classes pass through tr() are looked up as keys, by their English source text ("&Playlist:"),
// in the table in use when they are asked for. A text without an entry keeps its source, as does every text of
// a context that is not the application's own, so Qt's dialogs are left to Qt's translations.
class StringTableTranslator : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    // The table's entry for `sourceText`, or a null string for Qt to keep the source.
    QString translate(
        const char *context, const char *sourceText, const char *disambiguation = nullptr, int n = -1) const override;
    // Never empty: installTranslator() answers false for an empty translator and sends no LanguageChange.
    bool isEmpty() const override { return false; }
};
