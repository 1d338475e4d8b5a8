#include "ExportAll.h"

#include "ExportFormat.h"

// Placeholder until the run lands; the command line still writes --all on its own.
namespace ExportAll {

QString Outcome::summary() const
{
    return QString();
}

FormatRun runFor(const ExportFormat &format, const SettingsValues &values, const Words &words)
{
    return { &format, ExportSettings::read(values, words) };
}

Outcome run(const XMLAccessor &, const Request &, const Say &say)
{
    if (say)
        say(QStringLiteral("not available yet"));
    return {};
}

} // namespace ExportAll
