#pragma once

#include "ControlBindings.h"

#include <QWidget>
#include <memory>

namespace Ui {
class DelimitedTextTab;
}

// The delimited text tab: the encoding, the delimiter and what the lines hold.
class DelimitedTextTab : public QWidget
{
    Q_OBJECT

public:
    explicit DelimitedTextTab(QWidget *parent = nullptr);
    ~DelimitedTextTab() override;

    // Its controls that hold a setting, in the order they are loaded.
    QList<ControlBindings::Row> bindings() const;
    // After the window loaded the controls: the padding rule holds from the start.
    void controlsLoaded();

private:
    // The padding check box is kept, but disabled, while the chosen delimiter does not pad.
    void applyDelimiterRule(int delimiterIndex);

    const std::unique_ptr<Ui::DelimitedTextTab> ui;
};
