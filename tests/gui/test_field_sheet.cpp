// The field-selection sheet: adding and removing fields (by mouse and by keyboard), the selection rule between the two
// chosen lists, the button enabling, the playlist-order box, reordering by drag and drop on the list models, and its
// modal run.
#include "GuiTestSupport.h"
#include "core/settings/Preferences.h"
#include "gui/FieldListModel.h"
#include "gui/FieldSelectionSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Fixture for the field-selection sheet: each test starts the application through GuiTest, takes
// the sheet and finds it already shown and exposed on screen, so clicks aimed at positions in its
// list views land on real geometry.
class FieldSheetTest : public GuiTest
{
protected:
    // Order matters here: the base setup runs before start(), and the sheet is taken only after
    // start(); waiting for exposure keeps the mouse helpers below from clicking into an unmapped
    // window.
    void SetUp() override
    {
        GuiTest::SetUp();
        start();
        s = sheet();
        s->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(s));
    }

    // Finds the row by its title through FieldListModel::titleAt and clicks its centre. This
    // assumes the view's model is a FieldListModel. A title that is not in the list records a
    // non-fatal failure and clicks nothing, so the test goes on and fails on its later checks.
    void clickRow(QListView *table, const QString &title)
    {
        const auto *model = static_cast<const FieldListModel *>(table->model());
        // Item positions are laid out lazily, after the list changed.
        table->doItemsLayout();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->titleAt(row) == title) {
                const QRect rect = table->visualRect(model->index(row, 0));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << title.toStdString();
    }

    // Takes a row number rather than a title, because the double-click tests work on whatever sits
    // at a position, such as row 0 of the options list after the row above has left.
    void doubleClickRow(QListView *table, int row)
    {
        table->doItemsLayout();
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        // mouseDClick() sends the double-click event alone; a real one follows a click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Gives the first selected row, or -1 when nothing is selected; the tests compare against -1
    // to see that a list was cleared.
    static int selectedRow(QListView *table)
    {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Set in SetUp; the sheet comes from the fixture's sheet() call.
    FieldSelectionSheet *s = nullptr;
};

// Both buttons start disabled because nothing is selected. Each add appends to the field list and
// the sort list alike and takes the title out of the options list.
TEST_F(FieldSheetTest, AddingAndRemovingKeepsTheListsInStep)
{
    EXPECT_FALSE(s->addFieldButton()->isEnabled());
    EXPECT_FALSE(s->removeFieldButton()->isEnabled());

    selectTitle(s->optionsView(), u"Artist"_s);
    EXPECT_TRUE(s->addFieldButton()->isEnabled());
    s->addFieldButton()->click();
    selectTitle(s->optionsView(), u"Year"_s);
    s->addFieldButton()->click();
    EXPECT_EQ(titles(s->fieldView()), QStringList({ u"Artist"_s, u"Year"_s }));
    EXPECT_EQ(titles(s->sortView()), QStringList({ u"Artist"_s, u"Year"_s }));
    // 18 titles are available when nothing is chosen (see the count of 18 below, once all are
    // back), so two adds leave 16.
    EXPECT_EQ(titles(s->optionsView()).size(), 16);
    EXPECT_FALSE(titles(s->optionsView()).contains(u"Artist"_s));
    EXPECT_TRUE(s->saveButton()->isEnabled());

    // Removing from the sort list removes from both and puts the title back in its sorted place.
    selectTitle(s->sortView(), u"Artist"_s);
    EXPECT_TRUE(s->removeFieldButton()->isEnabled());
    s->removeFieldButton()->click();
    EXPECT_EQ(titles(s->fieldView()), QStringList { u"Year"_s });
    EXPECT_EQ(titles(s->sortView()), QStringList { u"Year"_s });
    // Artist comes back at index 1, which is its place in the sorted options list, not the end.
    EXPECT_EQ(titles(s->optionsView()).indexOf(u"Artist"_s), 1);

    // Selecting Year in the sort list and then clearing it leaves only the field list selected, so
    // this removal goes through the field list.
    selectTitle(s->sortView(), u"Year"_s);
    s->sortView()->clearSelection();
    selectTitle(s->fieldView(), u"Year"_s);
    s->removeFieldButton()->click();
    EXPECT_TRUE(titles(s->fieldView()).isEmpty());
    EXPECT_TRUE(titles(s->sortView()).isEmpty());
    EXPECT_EQ(titles(s->optionsView()).size(), 18);
    EXPECT_FALSE(s->saveButton()->isEnabled());
    EXPECT_FALSE(s->removeFieldButton()->isEnabled()) << "nothing left to select";
}

// Row 0 of the options list is Album; once Album is added, Artist moves up to row 0, so the second
// double-click adds Artist. Double-clicking row 1 of the sort list (Artist) removes it from the
// field list as well.
TEST_F(FieldSheetTest, DoubleClicksAddAndRemove)
{
    doubleClickRow(s->optionsView(), 0);
    doubleClickRow(s->optionsView(), 0);
    EXPECT_EQ(titles(s->fieldView()), QStringList({ u"Album"_s, u"Artist"_s }));
    doubleClickRow(s->sortView(), 1);
    EXPECT_EQ(titles(s->fieldView()), QStringList { u"Album"_s });
    doubleClickRow(s->fieldView(), 0);
    EXPECT_TRUE(titles(s->fieldView()).isEmpty());
    EXPECT_EQ(titles(s->optionsView()).size(), 18);
}

// The fields list holds Name, Genre, Year at rows 0 to 2, and so does the sort list. Album is
// selected in the options list first to show that a selection there survives every click into the
// two chosen lists.
TEST_F(FieldSheetTest, ClickingIntoOneChosenListClearsTheOther)
{
    addFields({ u"Name"_s, u"Genre"_s, u"Year"_s });
    clickRow(s->optionsView(), u"Album"_s);
    clickRow(s->fieldView(), u"Genre"_s);
    EXPECT_EQ(selectedRow(s->fieldView()), 1);
    clickRow(s->sortView(), u"Year"_s);
    EXPECT_EQ(selectedRow(s->sortView()), 2);
    EXPECT_EQ(selectedRow(s->fieldView()), -1);
    EXPECT_TRUE(s->removeFieldButton()->isEnabled());
    clickRow(s->fieldView(), u"Name"_s);
    EXPECT_EQ(selectedRow(s->sortView()), -1);
    EXPECT_EQ(selectedRow(s->optionsView()), 0) << "the options list neither clears nor is cleared";

    // The remove button acts on the list clicked last.
    s->removeFieldButton()->click();
    EXPECT_EQ(titles(s->fieldView()), QStringList({ u"Genre"_s, u"Year"_s }));
}

// With the playlist order kept, the sort view shows no rows, yet the controller's sort order still
// gains each added field. Unchecking the box shows the sort order again, including Artist, which
// was added while it was hidden.
TEST_F(FieldSheetTest, KeepingThePlaylistOrderHidesTheSortRowsOnly)
{
    addFields({ u"Name"_s });
    s->iTunesOrderingButton()->setChecked(true);
    EXPECT_EQ(s->sortModel()->rowCount(), 0);
    addFields({ u"Artist"_s });
    EXPECT_EQ(s->sortModel()->rowCount(), 0);
    EXPECT_EQ(m_controller->getSortOrder(), QStringList({ u"Name"_s, u"Artist"_s }));
    s->iTunesOrderingButton()->setChecked(false);
    EXPECT_EQ(titles(s->sortView()), QStringList({ u"Name"_s, u"Artist"_s }));
}

// One drag of a single title within the field list A, B, C, D.
struct DropCase
{
    const char *dragged;
    int row; // the drop row; -1 for the end
    bool ontoRow; // dropped onto the row rather than above it
    // The field order after the drop, joined into one string.
    const char *expected;
};

// GoogleTest calls this to name a parameter in its output, for example "A above 2".
void PrintTo(const DropCase &c, std::ostream *os)
{
    *os << c.dragged << (c.ontoRow ? " onto " : " above ") << c.row;
}

class FieldDropTest : public FieldSheetTest, public testing::WithParamInterface<DropCase>
{
};

// The drop goes straight to the model, with no view involved. For a drop onto a row, the row
// argument is -1 and the parent is that row's index; for a drop above a row, the parent is invalid
// and the row argument is used.
TEST_P(FieldDropTest, DropPutsTheTitleAboveTheRow)
{
    const DropCase &c = GetParam();
    m_controller->getFieldOrder() = { u"A"_s, u"B"_s, u"C"_s, u"D"_s };
    m_controller->getSortOrder() = { u"D"_s, u"C"_s, u"B"_s, u"A"_s };
    s->reloadTables();
    FieldListModel *model = s->fieldModel();
    // The dragged title's row in the order set just above; for "C" this is 2.
    const int from = int(m_controller->getFieldOrder().indexOf(QLatin1StringView(c.dragged)));
    std::unique_ptr<QMimeData> drag(model->mimeData({ model->index(from, 0) }));
    ASSERT_TRUE(drag);
    // The drag carries the title itself as its text.
    EXPECT_EQ(drag->text(), QLatin1StringView(c.dragged));

    const QModelIndex onto = c.ontoRow ? model->index(c.row, 0) : QModelIndex();
    EXPECT_TRUE(model->canDropMimeData(drag.get(), Qt::CopyAction, c.ontoRow ? -1 : c.row, 0, onto));
    EXPECT_TRUE(model->dropMimeData(drag.get(), Qt::CopyAction, c.ontoRow ? -1 : c.row, 0, onto));
    EXPECT_EQ(m_controller->getFieldOrder().join(QString()), QLatin1StringView(c.expected));
    // The sort order was set to D, C, B, A, so any change to it would show here.
    EXPECT_EQ(m_controller->getSortOrder().join(QString()), u"DCBA"_s) << "the other list stays as it is";
}

// Rows count in the list before the drag is taken out. "A" above 2 lands before C: BACD. "B" above
// 1 or 2 stays where it was: ABCD. Row 4 and row -1 both mean the end. A drop onto a row places
// the title as a drop above it would: "D" onto 0 gives DABC, the same as above 0.
INSTANTIATE_TEST_SUITE_P(Moves, FieldDropTest,
    testing::Values(DropCase { "A", 2, false, "BACD" }, DropCase { "D", 1, false, "ADBC" },
        DropCase { "B", 1, false, "ABCD" }, DropCase { "B", 2, false, "ABCD" }, DropCase { "A", 4, false, "BCDA" },
        DropCase { "A", -1, false, "BCDA" }, DropCase { "D", -1, false, "ABCD" }, DropCase { "C", 0, false, "CABD" },
        DropCase { "A", 2, true, "BACD" }, DropCase { "D", 0, true, "DABC" }));

// Each refused drop must fail in both the check and the drop, and both orders must stay as they
// were. The options list also refuses at the source: its items cannot be dragged, and its view
// takes no drops.
TEST_F(FieldSheetTest, DropsFromAnywhereButTheSameTableAreRefused)
{
    addFields({ u"Artist"_s, u"Name"_s });
    const QStringList fieldsBefore = m_controller->getFieldOrder();
    const QStringList sortBefore = m_controller->getSortOrder();

    // Row 1 of the field list is Name.
    std::unique_ptr<QMimeData> fromFields(s->fieldModel()->mimeData({ s->fieldModel()->index(1, 0) }));
    std::unique_ptr<QMimeData> fromOptions(s->optionsModel()->mimeData({ s->optionsModel()->index(0, 0) }));
    // The outside data carries "Artist" as plain text, the same text a real drag of that title
    // carries, so the refusal cannot rest on the text alone.
    QMimeData fromElsewhere;
    fromElsewhere.setText(u"Artist"_s);

    struct Case
    {
        const char *what;
        FieldListModel *target;
        const QMimeData *data;
    };
    const Case cases[] = {
        { "field list to sort list", s->sortModel(), fromFields.get() },
        { "options to field list", s->fieldModel(), fromOptions.get() },
        { "options to sort list", s->sortModel(), fromOptions.get() },
        { "another application", s->fieldModel(), &fromElsewhere },
        { "field list to options", s->optionsModel(), fromFields.get() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.target->canDropMimeData(c.data, Qt::CopyAction, 0, 0, QModelIndex()));
        EXPECT_FALSE(c.target->dropMimeData(c.data, Qt::CopyAction, 0, 0, QModelIndex()));
    }
    EXPECT_EQ(m_controller->getFieldOrder(), fieldsBefore);
    EXPECT_EQ(m_controller->getSortOrder(), sortBefore);
    EXPECT_FALSE(s->optionsModel()->flags(s->optionsModel()->index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(s->optionsView()->acceptDrops());
}

// The selection follows the title and not its row. Dragging Album above Year gives Artist, Name,
// Album, Year, and the selected Artist moves from row 1 to row 0.
TEST_F(FieldSheetTest, TheSelectedTitleStaysSelectedAfterADrop)
{
    addFields({ u"Album"_s, u"Artist"_s, u"Name"_s, u"Year"_s });
    FieldListModel *model = s->fieldModel();
    // ASSERT_TRUE inside this lambda returns only from the lambda, so a failed drop still lets the
    // checks after it run.
    const auto drop = [&](int from, int row) {
        std::unique_ptr<QMimeData> drag(model->mimeData({ model->index(from, 0) }));
        ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::CopyAction, row, 0, QModelIndex()));
    };

    selectTitle(s->fieldView(), u"Artist"_s);
    drop(0, 3); // Album above Year
    EXPECT_EQ(titles(s->fieldView()), QStringList({ u"Artist"_s, u"Name"_s, u"Album"_s, u"Year"_s }));
    EXPECT_EQ(selectedRow(s->fieldView()), 0);

    // Dropping the selected title itself to the end moves both its selection and the current index
    // to row 3.
    drop(0, -1); // the selected Artist itself to the end
    EXPECT_EQ(titles(s->fieldView()), QStringList({ u"Name"_s, u"Album"_s, u"Year"_s, u"Artist"_s }));
    EXPECT_EQ(selectedRow(s->fieldView()), 3);
    EXPECT_EQ(s->fieldView()->currentIndex().row(), 3);
}

// The sheet is hidden first, so that runModal() is the call that shows it.
TEST_F(FieldSheetTest, RunsWindowModallyUntilConfirmOrCancel)
{
    s->hide();
    struct Case
    {
        const char *how;
        std::function<void()> end;
        bool confirmed;
    };
    const Case cases[] = {
        { "confirm", [this] { QTest::mouseClick(s->saveButton(), Qt::LeftButton); }, true },
        { "cancel", [this] { QTest::mouseClick(s->cancelButton(), Qt::LeftButton); }, false },
        { "escape", [this] { QTest::keyClick(s, Qt::Key_Escape); }, false },
    };
    // At least one field must be chosen, since the save button is disabled when the lists are
    // empty.
    addFields({ u"Name"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        bool wasModal = false;
        // A zero-delay timer fires only once runModal() is spinning its event loop. That is when
        // the sheet is visible, so modality and parent can be checked before the case ends it.
        QTimer::singleShot(0, s, [&] {
            wasModal
                = s->isVisible() && s->windowModality() == Qt::WindowModal && s->parentWidget() == m_controller.get();
            c.end();
        });
        // Never wait on the dialog, whatever goes wrong above.
        QTimer guard;
        guard.setSingleShot(true);
        // If the case's own ending never arrives, this rejects the sheet after five seconds, so
        // runModal() returns false instead of hanging.
        QObject::connect(&guard, &QTimer::timeout, s, [this] { s->done(QDialog::Rejected); });
        guard.start(5000);
        EXPECT_EQ(s->runModal(), c.confirmed);
        // A guard that is still active shows that the case's own action, not the timeout, ended
        // the sheet.
        EXPECT_TRUE(guard.isActive()) << "ended by the guard";
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(s->isVisible());
    }
}

TEST_F(FieldSheetTest, TheKeyboardAloneSetsTheColumnsAndTheSortKeysApart)
{
    s->hide();
    // As in the application: the sheet opens over the active main window, and takes the keys from it. (The
    // sheet hidden while active stays the platform's focus window, so showing it again would not activate it.)
    m_controller->show();
    m_controller->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_controller.get(); }));
    // The keys go to the widget that has focus after the user's previous key, so the Alt shortcuts
    // must really move focus for the later checks to pass.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        // Where the keyboard goes: the focus, as the user moved it.
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    };
    m_controller->setFieldSelectionRunner([&](FieldSelectionSheet &sheet) {
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &sheet; }));
        // Home and three Returns add rows 0 each time: Album, then Artist, then BPM, as each moves
        // up in turn. End and Return add the last title, Year.
        key(Qt::Key_A, Qt::AltModifier); // Available fields
        ASSERT_EQ(QApplication::focusWidget(), sheet.optionsView());
        key(Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Return);
        key(Qt::Key_End);
        key(Qt::Key_Return);
        ASSERT_TRUE(sheet.isVisible()) << "Return adds; it does not confirm the sheet";
        ASSERT_EQ(titles(sheet.fieldView()), QStringList({ u"Album"_s, u"Artist"_s, u"BPM"_s, u"Year"_s }));

        key(Qt::Key_X, Qt::AltModifier); // Exported fields
        ASSERT_EQ(QApplication::focusWidget(), sheet.fieldView());
        // End and Delete remove Year. End then selects BPM at row 2. Two Alt+Up presses bring it
        // to row 0, and the third finds it at the top.
        key(Qt::Key_End);
        key(Qt::Key_Delete);
        key(Qt::Key_End);
        key(Qt::Key_Up, Qt::AltModifier);
        key(Qt::Key_Up, Qt::AltModifier);
        key(Qt::Key_Up, Qt::AltModifier); // already at the top: nothing more
        EXPECT_FALSE(sheet.moveUpButton()->isEnabled());
        EXPECT_TRUE(sheet.moveDownButton()->isEnabled());

        key(Qt::Key_S, Qt::AltModifier); // Sort by
        ASSERT_EQ(QApplication::focusWidget(), sheet.sortView());
        // The sort list is still Album, Artist, BPM. Home and Alt+Down move Album below Artist,
        // and the field list keeps BPM, Album, Artist.
        key(Qt::Key_Home);
        key(Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(titles(sheet.fieldView()), QStringList({ u"BPM"_s, u"Album"_s, u"Artist"_s }))
            << "the sort keys move alone";

        key(Qt::Key_O, Qt::AltModifier); // Continue
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }));
    });
    // The save dialog is answered with a cancel, so the export stops there. The one request it
    // leaves shows that the sheet was confirmed, and the stored orders show what the sheet wrote.
    interaction().savePanelAnswers.push_back(std::nullopt);
    m_controller->findChild<QTabWidget *>(u"mainTabView"_s)->setCurrentIndex(0);
    m_controller->findChild<QPushButton *>(u"exportButton"_s)->click();

    EXPECT_EQ(interaction().savePanelRequests.size(), 1) << "confirmed";
    EXPECT_EQ(store().stringListForKey(QString(Preferences::prFieldOrder)),
        QStringList({ u"BPM"_s, u"Album"_s, u"Artist"_s }));
    EXPECT_EQ(store().stringListForKey(QString(Preferences::prSortOrder)),
        QStringList({ u"Artist"_s, u"Album"_s, u"BPM"_s }));
}

// Every way the lists change (a button, a key, a drop) is one step back with Ctrl+Z and forward with Ctrl+Shift+Z;
// cancelling returns to the lists the sheet opened with, whatever was undone meanwhile.
TEST_F(FieldSheetTest, UndoRedoStepThroughTheChangesAndCancelRestoresTheOpeningLists)
{
    s->hide();
    // These two fields are set before the sheet opens, so they are the lists that cancelling must
    // bring back.
    addFields({ u"Name"_s, u"Year"_s });
    const QStringList opened = m_controller->getFieldOrder();
    // The keys go to the active window, as in TheKeyboardAloneSetsTheColumnsAndTheSortKeysApart.
    m_controller->show();
    m_controller->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_controller.get(); }));
    m_controller->setFieldSelectionRunner([&](FieldSelectionSheet &sheet) {
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &sheet; }));
        const auto fields = [&] { return titles(sheet.fieldView()); };
        // These keys go to the sheet itself rather than to the focus widget, because undo and redo
        // are taken by the sheet as a whole.
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&sheet, k, modifiers); };
        EXPECT_FALSE(sheet.canUndo()) << "what came before the sheet is not its to undo";
        addFields({ u"Artist"_s });
        selectTitle(sheet.fieldView(), u"Name"_s);
        sheet.removeFieldButton()->click();
        FieldListModel *model = sheet.fieldModel();
        // After Name is removed, the field list is Year, Artist; row 1 is Artist, and it is
        // dropped to the top.
        std::unique_ptr<QMimeData> drag(model->mimeData({ model->index(1, 0) }));
        model->dropMimeData(drag.get(), Qt::CopyAction, 0, 0, {});
        ASSERT_EQ(fields(), QStringList({ u"Artist"_s, u"Year"_s }));

        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(fields(), QStringList({ u"Year"_s, u"Artist"_s })) << "the drop undone";
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(fields(), QStringList({ u"Name"_s, u"Year"_s, u"Artist"_s }));
        EXPECT_EQ(titles(sheet.sortView()), QStringList({ u"Name"_s, u"Year"_s, u"Artist"_s }));
        EXPECT_FALSE(titles(sheet.optionsView()).contains(u"Name"_s)) << "the three lists go back together";
        // The third undo takes back the add of Artist. The fourth finds nothing left, since the
        // lists from before the sheet opened are not the sheet's to undo.
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier); // nothing more to undo
        EXPECT_EQ(fields(), QStringList({ u"Name"_s, u"Year"_s }));
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(fields(), QStringList({ u"Name"_s, u"Year"_s, u"Artist"_s }));

        // A new change drops what could be redone.
        addFields({ u"Genre"_s });
        EXPECT_FALSE(sheet.canRedo());
        // Ends the sheet as a click on Cancel would.
        sheet.endFieldSelect(sheet.cancelButton());
    });
    m_controller->findChild<QTabWidget *>(u"mainTabView"_s)->setCurrentIndex(0);
    m_controller->findChild<QPushButton *>(u"exportButton"_s)->click();
    // No save dialog is asked for, because the sheet was cancelled.
    EXPECT_TRUE(interaction().savePanelRequests.isEmpty());
    EXPECT_EQ(m_controller->getFieldOrder(), opened);
    EXPECT_EQ(titles(s->fieldView()), QStringList({ u"Name"_s, u"Year"_s }));
    EXPECT_TRUE(titles(s->optionsView()).contains(u"Artist"_s) && titles(s->optionsView()).contains(u"Genre"_s))
        << "Artist and Genre are offered again";
}

// With no field chosen, every field is in the available list: at the size the sheet opens with, none of them is
// hidden below a scroll bar.
TEST_F(FieldSheetTest, TheAvailableListShowsEveryFieldWithoutScrolling)
{
    QListView *options = s->optionsView();
    // With no field chosen, the options list holds exactly the number of rows the sheet is sized
    // for.
    ASSERT_EQ(options->model()->rowCount(), FieldSelectionSheet::visibleOptionRows);
    // The sheet is brought to its own preferred size, events settle the layout, and the items are
    // laid out, so that visualRect measures real positions.
    s->adjustSize();
    QCoreApplication::processEvents();
    options->doItemsLayout();
    const QRect last = options->visualRect(options->model()->index(options->model()->rowCount() - 1, 0));
    EXPECT_TRUE(options->viewport()->rect().contains(last)) << "the last row is cut off";
    EXPECT_FALSE(options->verticalScrollBar()->isVisible());
}
