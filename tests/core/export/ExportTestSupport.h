#pragma once

#include "core/export/DelimitedText.h"
#include "core/flow/ExportFlow.h"
#include "core/platform/Localization.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// The expected file `name` of tests/fixtures/export.
inline QByteArray exportFixture(const char *name)
{
    return readFileBytes(QStringLiteral(SETLISTRY_FIXTURES_DIR "/export/") + QString::fromUtf8(name));
}

// A fresh core environment in which every localisation key stands for itself, so field titles and unit words
// read as their keys ("Name", "K").
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override { Localization::setTable({}); }

    // The delimited text as an export from the window makes it with the environment's settings now.
    QString delimitedText(const Playlist &playlist) const
    {
        const ExportSettings settings = env.settings();
        return DelimitedText::makeText(playlist, settings.delimitedText, settings.fields, settings.words);
    }
    // A failure of `result` told to the environment's interaction, as the window tells it.
    ExportResult told(const ExportResult &result)
    {
        ExportFlow::tellError(result, env.interaction(), env.settings().words);
        return result;
    }
    // The delimited text written to `path`, a failure told.
    ExportResult saveDelimitedText(const QString &path, const Playlist &playlist)
    {
        const ExportSettings settings = env.settings();
        return told(DelimitedText::saveDTTo(path, playlist, settings.delimitedText, settings.fields, settings.words));
    }

    CoreEnvironment env;
};
