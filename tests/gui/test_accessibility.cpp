// What a screen reader and a keyboard user meet: every control the keyboard reaches has a name to say, in every
// window, and every option says in a tool tip what it does.
#include "GuiTestSupport.h"
#include "gui/ColorWell.h"
#include "gui/ExportAllDialog.h"
#include "gui/FieldSelectionSheet.h"
#include "gui/HelpWindow.h"
#include "gui/PrefsPanel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The line edit inside an editable pop-up or a spin box is spoken as its owner.
bool isPartOfAnother(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return qobject_cast<const QLineEdit *>(widget)
        && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent));
}

// A control that holds one of the user's choices.
bool isOption(const QWidget *widget)
{
    return !isPartOfAnother(widget)
        && (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)
            || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget)
            || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const ColorWell *>(widget)
            || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTableWidget *>(widget));
}

QString describe(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + u" "_s + widget->objectName();
}

} // namespace

class AccessibilityTest : public GuiTest
{
protected:
    // Every window of the application, each with every widget made: the main window, the field sheet, the
    // preferences, the guide and the Export All dialog.
    QList<QWidget *> windows()
    {
        find<QAction>("helpAction")->trigger();
        PrefsPanel::sharedInstance().showPanel();
        m_controller->showExportAll();
        return { m_controller.get(), sheet(), PrefsPanel::sharedInstance().window(), m_controller->helpWindow(),
            m_controller->exportAllDialog() };
    }
};

TEST_F(AccessibilityTest, EveryFocusableControlOfEveryWindowHasAName)
{
    start();
    QStringList unnamed;
    int checked = 0;
    for (QWidget *window : windows()) {
        ASSERT_NE(window, nullptr);
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // A pop-up's list is a window of its own, spoken as its pop-up.
            if (widget->window() != window || !(widget->focusPolicy() & Qt::TabFocus) || isPartOfAnother(widget))
                continue;
            ++checked;
            if (accessibleName(widget).trimmed().isEmpty())
                unnamed.append(describe(widget));
        }
    }
    EXPECT_GT(checked, 50) << "the walk found the windows' controls";
    EXPECT_TRUE(unnamed.isEmpty()) << "without an accessible name: " << unnamed.join(u", "_s).toStdString();
}

TEST_F(AccessibilityTest, EveryOptionSaysWhatItDoes)
{
    start();
    QStringList silent;
    for (QWidget *window : windows()) {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (isOption(widget) && widget->toolTip().trimmed().isEmpty())
                silent.append(describe(widget));
        }
    }
    EXPECT_TRUE(silent.isEmpty()) << "without a tool tip: " << silent.join(u", "_s).toStdString();
}

// The preview and the tables hold text worth reading line by line: the keyboard must be able to get there.
TEST_F(AccessibilityTest, ThePreviewAndTheListsTakeTheKeyboard)
{
    start();
    for (const char *name : { "ppPreviewTable", "ppMappingTable", "optionsView", "fieldView", "sortView" }) {
        SCOPED_TRACE(name);
        auto *view = find<QWidget>(name);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(accessibleName(view).isEmpty());
    }
}
