#pragma once

#include "core/text/Words.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// What one export did: the files it wrote and what it left out, or why it wrote nothing (more). The exporters
// answer it instead of telling the user themselves, so that each front end says it its own way: the window
// with an alert and its status line, the command-line exporter on stderr and in its exit status.
struct ExportResult
{
    struct Error
    {
        enum class Kind {
            // A file could not be written (or may not be replaced); the alert comes with the system's beep.
            WriteFailed,
            // The export refused to start: too many pages, or a further page in the way.
            Refused,
        };
        Kind kind;
        // The alert's title and text, in the export's words.
        QString title;
        QString text;
    };

    // The files written, in page order. With an error, the pages written before it.
    QStringList written;
    // One line about what was written and what was left out; empty for the formats that write every song
    // they are given.
    QString summary;
    bool leftOutSongs = false;
    std::optional<Error> error;
    // `summary` in the export's words with its numbers grouped, for the window; empty when `summary` is.
    QString shownSummary;

    bool succeeded() const { return !error; }

    static ExportResult wrote(const QString &path) { return { { path }, {}, false, std::nullopt, {} }; }
    // The write error: a file could not be written.
    static ExportResult writeFailed(const Words &words, QStringList written = {})
    {
        return { std::move(written), {}, false,
            Error { Error::Kind::WriteFailed, words.text(QLatin1StringView("WriteErrorTitle")),
                words.text(QLatin1StringView("WriteErrorText")) },
            {} };
    }
    static ExportResult refused(const QString &title, const QString &text)
    {
        return { {}, {}, false, Error { Error::Kind::Refused, title, text }, {} };
    }
};
