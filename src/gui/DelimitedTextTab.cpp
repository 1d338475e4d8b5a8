/*
 * Sets up the delimited-text tab from its form and fills its encoding and delimiter pop-ups from
 * ExportFlow. It also lists the controls bound to settings, for the window to load and store. The
 * padding check box follows the delimiter: applyDelimiterRule runs on every index change, and
 * controlsLoaded runs it once more after loading.
 */
#include "DelimitedTextTab.h"

#include "core/flow/ExportFlow.h"
#include "core/settings/Preferences.h"
#include "ui_DelimitedTextTab.h"

#include <QComboBox>
#include <QPushButton>

DelimitedTextTab::DelimitedTextTab(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::DelimitedTextTab>())
{
    ui->setupUi(this);
    // The items are added before any binding is loaded, because loading selects an item by index
    // or by title.
    ui->dtEncodingPopUp->addItems(ExportFlow::encodingTitles());
    ui->dtDelimiterPopUp->addItems(ExportFlow::delimiterTitles());
    // The default, without storing it: stored with the other controls.
    connect(
        ui->dtDefaultEncodingButton, &QPushButton::clicked, this, [this] { ui->dtEncodingPopUp->setCurrentIndex(0); });
    // Connected after the items are added, so adding the first item does not already run the rule.
    connect(ui->dtDelimiterPopUp, &QComboBox::currentIndexChanged, this, &DelimitedTextTab::applyDelimiterRule);
}

DelimitedTextTab::~DelimitedTextTab() = default;

QList<ControlBindings::Row> DelimitedTextTab::bindings() const
{
    using namespace Preferences;
    using ControlBindings::Binding;
    return {
        { ui->dtEncodingPopUp, prDTEncoding, Binding::PopUpByTitle },
        { ui->dtRemoveDupesButton, prDTRemoveDupes, Binding::CheckBox },
        { ui->dtDelimiterPopUp, prDTDelimiter, Binding::PopUpByIndex },
        { ui->dtPaddingButton, prDTPadding, Binding::CheckBox },
        { ui->dtHeaderRowButton, prDTHeaderRow, Binding::CheckBox },
    };
}

void DelimitedTextTab::controlsLoaded()
{
    applyDelimiterRule(ui->dtDelimiterPopUp->currentIndex());
}

void DelimitedTextTab::applyDelimiterRule(int delimiterIndex)
{
    ui->dtPaddingButton->setEnabled(ExportFlow::paddingApplies(delimiterIndex));
}
