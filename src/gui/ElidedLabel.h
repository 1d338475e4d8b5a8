#pragma once

#include <QLabel>

// A one-line label that, given less room than its text needs, leaves out the middle of the text ("…") rather
// than cutting off its end; the whole text is its tool tip. The status bar's library line: a long path keeps
// both its start and the song count after it.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    void setText(const QString &text);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
