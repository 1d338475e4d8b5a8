/*
 * Creates the Qt core application, names it, and answers the exit status of the export command run
 * on its command-line arguments.
 */
#include "ExportCommand.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("setlistry-export"));
    QCoreApplication::setOrganizationName(QStringLiteral("Setlistry"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SETLISTRY_VERSION));
    return ExportCommand::runToEnd(QCoreApplication::arguments());
}
