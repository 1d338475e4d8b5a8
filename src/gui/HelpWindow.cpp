/*
 * Builds a top-level window with Contents, Back and Forward tool buttons above a text browser that
 * shows the guide's HTML pages from a folder found at run time. The browser's own history drives
 * Back and Forward, and each button is enabled only while the browser reports a step that way.
 * showPage loads a page by its file name and then shows, raises and activates the window, so it
 * serves both to open the window and to bring it forward again.
 */
#include "HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_browser(new QTextBrowser(this))
    , m_backButton(new QToolButton(this))
    , m_forwardButton(new QToolButton(this))
{
    setObjectName(u"helpWindow"_s);
    setWindowTitle(tr("Setlistry Help"));
    m_browser->setObjectName(u"helpBrowser"_s);
    m_browser->setAccessibleName(tr("User guide"));
    m_browser->setOpenExternalLinks(true);
    // Lets names used by the pages resolve against the guide's folder.
    m_browser->setSearchPaths({ guideFolder() });

    auto *contents = new QToolButton(this);
    contents->setObjectName(u"helpContentsButton"_s);
    contents->setText(tr("&Contents"));
    contents->setToolTip(tr("The guide's first page, with every topic"));
    contents->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    contents->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(contents, &QToolButton::clicked, this, [this] { showPage(u"index.html"_s); });
    m_backButton->setObjectName(u"helpBackButton"_s);
    m_backButton->setText(tr("&Back"));
    m_backButton->setToolTip(tr("The page shown before (Alt+Left)"));
    m_backButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Both start disabled because the browser has no history before its first page. Its
    // availability signals enable them afterwards.
    m_backButton->setEnabled(false);
    connect(m_backButton, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_backButton, &QToolButton::setEnabled);
    m_forwardButton->setObjectName(u"helpForwardButton"_s);
    m_forwardButton->setText(tr("&Forward"));
    m_forwardButton->setToolTip(tr("The page left by Back (Alt+Right)"));
    m_forwardButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_forwardButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_forwardButton->setEnabled(false);
    connect(m_forwardButton, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forwardButton, &QToolButton::setEnabled);

    auto *bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(m_backButton);
    bar->addWidget(m_forwardButton);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser);
    resize(720, 640);
}

QString HelpWindow::guideFolder()
{
    // The installed pages sit at the same place relative to the program wherever the tree was installed (a
    // package, /usr/local, a folder unpacked anywhere); a program run from its build tree has the build's.
    const QString installed
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(SETLISTRY_GUIDE_FROM_BIN));
    // Uses the installed folder only when it holds index.html. Otherwise it returns the build
    // tree's path, fixed at compile time, without checking that it exists.
    return QFileInfo::exists(installed + u"/index.html"_s) ? installed : QStringLiteral(SETLISTRY_BUILD_GUIDE);
}

void HelpWindow::showPage(const QString &page)
{
    // The folder is looked up again on every call, so a page always comes from the folder
    // guideFolder picks at that moment.
    m_browser->setSource(QUrl::fromLocalFile(guideFolder() + u"/"_s + page));
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentPage() const
{
    // For a source that is not a local file, toLocalFile gives an empty string, and so does this
    // method.
    return QFileInfo(m_browser->source().toLocalFile()).fileName();
}
