#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ExportChoices;
class FieldListModel;
class QCheckBox;
class QListView;
class QPushButton;
namespace Ui {
class FieldSelectionSheet;
}

// The field-selection sheet: the options, field and sort lists of the controller's export choices, with the
// add, remove and move buttons, the playlist-order check box, and confirm and cancel. It edits the controller's
// lists in place, so that the window sees each change at once; a cancel puts the lists back as they were when
// the sheet opened. Every change to the lists can be undone and redone while the sheet is open.
class FieldSelectionSheet : public QDialog
{
    Q_OBJECT

public:
    FieldSelectionSheet(ExportChoices &choices, QWidget *parent = nullptr);
    ~FieldSelectionSheet() override;

    QListView *optionsView() const;
    QListView *fieldView() const;
    QListView *sortView() const;
    QPushButton *addFieldButton() const;
    QPushButton *removeFieldButton() const;
    QPushButton *moveUpButton() const;
    QPushButton *moveDownButton() const;
    QPushButton *saveButton() const;
    QPushButton *cancelButton() const;
    QCheckBox *iTunesOrderingButton() const;
    FieldListModel *optionsModel() const { return m_optionsModel; }
    FieldListModel *fieldModel() const { return m_fieldModel; }
    FieldListModel *sortModel() const { return m_sortModel; }

    // The add and remove buttons' images, from the application's resources.
    void setUpButtonImages();
    // Shows the three lists afresh and sets the buttons from them.
    void reloadTables();
    // The confirm button is usable only with at least one exported field.
    void updateSaveButton();

    // Moves the selected option to the end of the field list and of the sort list.
    void addField();
    // Returns the selected field of the sort list, or else of the field list, to the options.
    void removeField();
    // Moves the selected field of the chosen list in use one row up (`by` -1) or down (1), within that list
    // only: the column order and the sort order are set apart from each other.
    void moveField(int by);

    // Runs the sheet window-modally on its parent until confirm or cancel; answers fieldSelectOK(). A given
    // `runner` takes the place of the modal loop and must end the sheet itself (tests).
    bool runModal(const std::function<void(FieldSelectionSheet &)> &runner = {});
    // Ends the sheet: confirmed when `sender` is the confirm button, cancelled for anything else.
    void endFieldSelect(QObject *sender);
    bool fieldSelectOK() const { return m_fieldSelectOK; }

    void reject() override;

    // Steps back through the changes made to the lists since the sheet opened, and forward again.
    void undo();
    void redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    // The fields a first run exports, in this order, when no field list was ever stored.
    static QStringList firstRunFields();
    // How many rows the available list shows without scrolling: all the fields there are to offer.
    static constexpr int visibleOptionRows = 18;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Lists
    {
        QStringList options;
        QStringList fields;
        QStringList sort;
        bool operator==(const Lists &) const = default;
    };
    Lists currentLists() const;
    void restoreLists(const Lists &lists);
    // Records a change to the lists, made by a button, a key or a drop, as one step to undo.
    void noteChange();
    void fitOptionsList();

    // The chosen list the edit buttons act on: the one with the focus, else the one with a selection.
    QListView *activeChosenList() const;
    void updateMoveButtons();
    void tableSelectionDidChange(QListView *table);
    void updateAddRemoveButtons();
    void iTunesOrderingStateChanged();
    static void selectRow(QListView *table, int row);
    static void selectCurrentIfNone(QListView *table);

    const std::unique_ptr<Ui::FieldSelectionSheet> ui;
    ExportChoices &m_choices;
    FieldListModel *m_optionsModel;
    FieldListModel *m_fieldModel;
    FieldListModel *m_sortModel;
    QPushButton *m_saveButton;
    QPushButton *m_cancelButton;
    bool m_fieldSelectOK = false;
    bool m_running = false; // between runModal() and its end
    bool m_optionsFitted = false;
    Lists m_opened; // as the sheet found them: what a cancel returns to
    Lists m_current; // as last noted, the state an undo leaves
    std::vector<Lists> m_undo;
    std::vector<Lists> m_redo;
};
