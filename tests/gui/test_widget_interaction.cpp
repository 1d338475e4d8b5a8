// The desktop answers to the core's questions: the save dialog as a sheet on the main window, the alerts, the
// colour dialog and the About box.
#include "gui/WidgetInteraction.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs `answer` on the dialog that opens next; never lets a test hang on it.
void whenModalDialogOpens(const std::function<void(QWidget *)> &answer)
{
    // The zero-delay timer fires only once the event loop runs again. That happens inside the
    // blocking call the test makes right after this, so the answer reaches the dialog while it is
    // open. Called after that call, it would come too late.
    QTimer::singleShot(0, qApp, [answer] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        answer(dialog);
    });
    // After five seconds any modal dialog still open is closed, so a test whose answer failed to
    // end its dialog fails on its expectations instead of hanging.
    QTimer::singleShot(5000, qApp, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
}

} // namespace

// The shown main window is handed to the interaction as the parent of its sheets. The temporary
// folder is where the save panel starts.
class WidgetInteractionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_window.show();
        m_interaction.setMainWindow(&m_window);
    }

    QFileDialog *openSavePanel(const QString &proposedName, const QString &extension)
    {
        // Reset for each panel, so that each case of a loop sees only its own panel's callback.
        m_result.reset();
        m_calls = 0;
        // beginSavePanel returns at once. The callback counts its calls and keeps the path, where
        // nullopt means the user cancelled.
        m_interaction.beginSavePanel({ m_dir.path(), proposedName, extension }, [this](std::optional<QString> path) {
            ++m_calls;
            m_result = path;
        });
        // Found as a child of the main window, which is what makes it a sheet there; nullptr if no
        // panel was made.
        return m_window.findChild<QFileDialog *>();
    }
    // The panel tells its end from the event loop, once it has gone from the screen.
    static void deliverPanelEnd() { QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall); }

    QTemporaryDir m_dir;
    QMainWindow m_window;
    WidgetInteraction m_interaction;
    std::optional<QString> m_result;
    int m_calls = 0;
};

TEST_F(WidgetInteractionTest, SavePanelIsASheetThatReportsItsEndLater)
{
    QFileDialog *panel = openSavePanel(u"Rock-Pop.html"_s, u"html"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_calls, 0) << "the call returns before the user answers";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(m_dir.path()).canonicalPath());
    ASSERT_EQ(panel->selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(panel->selectedFiles().first()).fileName(), u"Rock-Pop.html"_s);
    // The cast reaches QDialog's public accept. Being virtual, it still runs the file dialog's own
    // accept, as the Save button would.
    static_cast<QDialog *>(panel)->accept();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_calls, 0) << "the end is told after the panel has closed";
    // Without delivering the queued call, m_calls would stay 0.
    deliverPanelEnd();
    EXPECT_EQ(m_calls, 1);
    ASSERT_TRUE(m_result);
    EXPECT_EQ(QFileInfo(*m_result).fileName(), u"Rock-Pop.html"_s);
}

TEST_F(WidgetInteractionTest, TheChosenNameAlwaysEndsWithTheRequiredExtension)
{
    // Each typed name is accepted and the stored name compared. For example "list.csv" with "txt"
    // keeps ".csv" and appends ".txt", giving "list.csv.txt", while "list.txt" already ends right
    // and stays.
    const struct
    {
        const char *typed;
        const char *extension;
        const char *chosen;
    } cases[] = {
        { "list", "txt", "list.txt" },
        { "list.txt", "txt", "list.txt" },
        { "list.csv", "txt", "list.csv.txt" },
        { "Mix.m3u", "playlist", "Mix.m3u.playlist" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QFileDialog *panel = openSavePanel(u"Proposed"_s, QString::fromLatin1(c.extension));
        ASSERT_NE(panel, nullptr);
        panel->selectFile(QString::fromLatin1(c.typed));
        static_cast<QDialog *>(panel)->accept();
        deliverPanelEnd();
        ASSERT_TRUE(m_result);
        EXPECT_EQ(QFileInfo(*m_result).fileName(), QLatin1StringView(c.chosen));
        // Deleting the panel keeps findChild in the next openSavePanel from returning this old
        // one.
        delete panel;
    }
}

TEST_F(WidgetInteractionTest, CancellingTheSavePanelReportsNothing)
{
    QFileDialog *panel = openSavePanel(u"Mix.m3u"_s, u"m3u"_s);
    ASSERT_NE(panel, nullptr);
    panel->reject();
    deliverPanelEnd();
    EXPECT_EQ(m_calls, 1);
    EXPECT_FALSE(m_result);
}

TEST_F(WidgetInteractionTest, AlertsAnswerWithTheButtonPressed)
{
    using Button = UserInteraction::AlertButton;
    // Builds an answer that checks the alert is critical and clicks the button whose text matches.
    const auto clickButton = [](const QString &text) {
        return [text](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == text)
                    button->click();
            }
        };
    };

    whenModalDialogOpens(clickButton(u"Quit"_s));
    EXPECT_EQ(m_interaction.runCriticalAlert(u"Title"_s, u"Message"_s, u"Find"_s, u"Quit"_s), Button::Alternate);
    whenModalDialogOpens(clickButton(u"Find"_s));
    EXPECT_EQ(m_interaction.runCriticalAlert(u"Title"_s, u"Message"_s, u"Find"_s, u"Quit"_s), Button::Default);
    // With two buttons, Escape counts as the alternate button, the same as clicking "Quit".
    whenModalDialogOpens([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(m_interaction.runCriticalAlert(u"Title"_s, u"Message"_s, u"Find"_s, u"Quit"_s), Button::Alternate);

    whenModalDialogOpens([](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->buttons().size(), 1) << "no alternate button given, none shown";
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // With only one button, Escape answers Default.
    EXPECT_EQ(m_interaction.runCriticalAlert(u"Title"_s, u"Message"_s, u"OK"_s), Button::Default);
}

TEST_F(WidgetInteractionTest, ColorDialogAnswersSixDigitsOrNothing)
{
    whenModalDialogOpens([](QWidget *dialog) {
        auto *chooser = qobject_cast<QColorDialog *>(dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), u"Odd row color"_s);
        EXPECT_EQ(chooser->currentColor(), QColor(u"#e7e7e7"_s)) << "starts on the colour given";
        chooser->setCurrentColor(QColor(u"#1A2b3C"_s));
        chooser->accept();
    });
    // The colour goes in and comes out as six hex digits without '#'. The mixed-case "#1A2b3C" set
    // in the dialog comes back as "1a2b3c".
    EXPECT_EQ(m_interaction.chooseColor(u"e7e7e7"_s, u"Odd row color"_s), std::optional<QString>(u"1a2b3c"_s));

    // Closing the chooser counts as cancelling, so no colour is returned.
    whenModalDialogOpens([](QWidget *dialog) { dialog->close(); });
    EXPECT_EQ(m_interaction.chooseColor(u"FFFFFF"_s, u"Text color"_s), std::nullopt);
}

TEST_F(WidgetInteractionTest, AboutBoxShowsTitleAndText)
{
    whenModalDialogOpens([](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), u"About Setlistry"_s);
        EXPECT_EQ(box->text(), u"<h3>Setlistry</h3>"_s);
        box->accept();
    });
    m_interaction.showAbout(u"About Setlistry"_s, u"<h3>Setlistry</h3>"_s);
}
