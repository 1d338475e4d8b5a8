#include "ApplicationTranslators.h"

#include "core/platform/Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>

using namespace Qt::StringLiterals;

ApplicationTranslators::ApplicationTranslators()
{
    // Qt's for the table's language rather than for the user's first language: a user who reads French first
    // and German second gets German tables, so the dialogs around them speak German too.
    const QString language = Localization::applicationLanguage();
    if (language != "en"_L1
        && m_qtTexts.load(u"qtbase_"_s + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_qtInstalled = QCoreApplication::installTranslator(&m_qtTexts);
    // Asked first, being installed last; it answers only for the application's own texts.
    QCoreApplication::installTranslator(&m_windowTexts);
}

ApplicationTranslators::~ApplicationTranslators()
{
    QCoreApplication::removeTranslator(&m_windowTexts);
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qtTexts);
}
