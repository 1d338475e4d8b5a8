#pragma once

#include "core/flow/ExportAll.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class FolderField;
class QDialogButtonBox;
class QLineEdit;
class SettingsValues;
class Words;

// File › Export All…: the folder every playlist is written into and the format, and whether only the playlists
// chosen in the window go. Shown window-modal with open(); the window runs the export once it is accepted.
class ExportAllDialog : public QDialog
{
    Q_OBJECT

public:
    // What the user chose, as the settings store it: the format by the word the command line takes for it.
    struct Choice
    {
        QString folder;
        QString format;
        bool onlyChosen = false;
        friend bool operator==(const Choice &, const Choice &) = default;
    };

    explicit ExportAllDialog(QWidget *parent = nullptr);

    // Shows `choice`; the choice of only the chosen playlists is offered when `chosenCount` is not 0.
    void setChoice(const Choice &choice, qsizetype chosenCount);
    Choice choice() const;

    // The run `choice` asks for: every playlist, or those of `chosen` when it says only the chosen; each format
    // run written with `values` in `words`. Nothing without a folder (a relative one is no folder: it would
    // depend on where the program was started) or with a format that is not one of ExportFormat::all().
    static std::optional<ExportAll::Request> makeRequest(
        const Choice &choice, const QSet<QString> &chosen, const SettingsValues &values, const Words &words);

    QLineEdit *folderField() const;
    QComboBox *formatPopUp() const { return m_formatPopUp; }
    QCheckBox *onlyChosenButton() const { return m_onlyChosenButton; }

private:
    void updateExportButton();

    FolderField *m_folderField;
    QComboBox *m_formatPopUp;
    QCheckBox *m_onlyChosenButton;
    QDialogButtonBox *m_buttons;
};
