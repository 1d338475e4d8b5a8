#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

// The user guide, in a window of its own beside the main one: the installed HTML pages shown as they are, so
// that help needs neither a browser nor a network. Links to other sites go to the desktop's browser.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The folder of the guide's pages: installed beside the program's tree, or else the build tree's own.
    static QString guideFolder();
    // Shows `page` (a file name in the guide's folder, "index.html" for its contents) and raises the window.
    void showPage(const QString &page);
    // The page shown, as a file name.
    QString currentPage() const;
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    QToolButton *m_backButton;
    QToolButton *m_forwardButton;
};
