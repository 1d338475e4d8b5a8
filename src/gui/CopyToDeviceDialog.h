#pragma once

#include <QDialog>
#include <QString>

class FolderField;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// File › Copy to Device…: the folder on the stick or phone the music and the playlists go into, and whether the
// files keep the library's folders. Shown window-modal with open(); the window copies once it is accepted.
class CopyToDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        QString folder;
        bool keepLayout = false;
        friend bool operator==(const Choice &, const Choice &) = default;
    };

    explicit CopyToDeviceDialog(QWidget *parent = nullptr);

    // Shows `choice`; `what` names the playlists that go (the chosen ones, or the one selected).
    void setChoice(const Choice &choice, const QString &what);
    // The folder standardized; empty, or relative (which would depend on where the program was started), is no
    // folder to copy into.
    Choice choice() const;

    QLineEdit *folderField() const;
    QCheckBox *keepLayoutButton() const { return m_keepLayoutButton; }

private:
    void updateCopyButton();

    FolderField *m_folderField;
    QCheckBox *m_keepLayoutButton;
    QLabel *m_whatLabel;
    QDialogButtonBox *m_buttons;
};
