/*
 * Prints the alert as one line, "Title: message", on the stream given at construction, and always
 * answers Default.
 */
#include "CliInteraction.h"

using namespace Qt::StringLiterals;

UserInteraction::AlertButton CliInteraction::runCriticalAlert(
    const QString &title, const QString &message, const QString &, const QString &)
{
    std::fprintf(m_err, "%s\n", (title + u": "_s + message).toUtf8().constData());
    return AlertButton::Default;
}
