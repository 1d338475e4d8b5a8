#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

// A folder to write into, typed or chosen: a text field and a Choose… button that opens the folder chooser where
// the field points (at home when it points nowhere). Its parts are named `<prefix>FolderField` and
// `<prefix>ChooseButton` after the prefix it is given, so that each dialog's parts keep names of their own.
class FolderField : public QWidget
{
    Q_OBJECT

public:
    FolderField(const QString &prefix, const QString &toolTip, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    // What is typed, standardized; empty when nothing is.
    QString folder() const;
    void setFolder(const QString &folder);
    // Makes `label` the field's: its mnemonic gives the text focus, and a screen reader names the text by it (the
    // label is no sibling of the text, where it would find it by itself).
    void setLabel(QLabel *label);

    // `typed` standardized: trimmed, "~" expanded, with the platform's separators turned to "/".
    static QString standardized(const QString &typed);

private:
    void choose();

    QLineEdit *m_lineEdit;
};
