#include "HTMLTab.h"

#include "ColorWell.h"
#include "core/export/Common.h"
#include "core/flow/ExportFlow.h"
#include "core/flow/StatusTexts.h"
#include "core/html/ColourContrast.h"
#include "core/html/HTMLPageStyle.h"
#include "core/platform/UserDefaults.h"
#include "core/settings/Preferences.h"
#include "ui_HTMLTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

HTMLTab::HTMLTab(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::HTMLTab>())
{
    ui->setupUi(this);
    setUpHeaderEditor();
    ui->htmlFontSizePopUp->addItems(ExportFlow::fontSizeTitles());
    // Names and tool tips for screen readers and for the options' meaning, set here rather than in the form.
    ui->htmlIncludeRowNumbersButton->setToolTip(tr("Put each song's number in the playlist before its row"));
    ui->htmlFontSizePopUp->setToolTip(tr("The size of the text on the pages"));
    ui->htmlUseStarsButton->setToolTip(tr("Show a rating as ★★★ instead of a number"));
    ui->htmlHeaderTextField->setToolTip(tr("Text shown at the top of every page (optional)"));
    ui->htmlIncludeLinksButton->setToolTip(
        tr("Every song name links to its music file on your web server; Set Up Links… says where"));
    ui->htmlPageStylePopUp->addItem(tr("Classic"), QString(HTMLPageStyle::word(HTMLOptions::PageStyle::Classic)));
    ui->htmlPageStylePopUp->addItem(tr("Modern"), QString(HTMLPageStyle::word(HTMLOptions::PageStyle::Modern)));
    for (ColorWell *well : { ui->htmlOddColorWell, ui->htmlEvenColorWell, ui->htmlBGColorWell, ui->htmlTextColorWell })
        connect(well, &ColorWell::colorChanged, this, &HTMLTab::updateContrastNote);
    connect(ui->htmlAlbumBasedExportButton, &QCheckBox::toggled, this, &HTMLTab::applyAlbumBasedRule);
    connect(ui->htmlColorDefaultsButton, &QPushButton::clicked, this, &HTMLTab::setColorsToDefault);
    connect(ui->htmlSetUpLinkingButton, &QPushButton::clicked, this, &HTMLTab::linkingRequested);
    for (QComboBox *popUp : { ui->htmlMaxSongsPerFilePopUp, ui->htmlMaxAlbumsPerFilePopUp })
        connect(popUp, &QComboBox::currentIndexChanged, this, &HTMLTab::updatePageEstimates);
    connect(ui->htmlRemoveDupesButton, &QCheckBox::toggled, this, &HTMLTab::updatePageEstimates);
}

HTMLTab::~HTMLTab() = default;

void HTMLTab::setUpHeaderEditor()
{
    // The editor wraps at word boundaries, and looks for one to the end of the line for every line it makes:
    // a stored header of one unbroken megabyte kept the window from showing for minutes. A header this large
    // is wrapped anywhere, in one pass. Decided as the text arrives, before the editor lays it out.
    constexpr int largeHeaderCharacters = 64 * 1024;
    QPlainTextEdit *const header = ui->htmlHeaderTextField;
    connect(header->document(), &QTextDocument::contentsChange, header, [header] {
        const QTextOption::WrapMode wanted = header->document()->characterCount() > largeHeaderCharacters
            ? QTextOption::WrapAnywhere
            : QTextOption::WrapAtWordBoundaryOrAnywhere;
        if (header->wordWrapMode() != wanted)
            header->setWordWrapMode(wanted);
    });
}

QList<ControlBindings::Row> HTMLTab::bindings() const
{
    using namespace Preferences;
    using ControlBindings::Binding;
    return {
        { ui->htmlOddColorWell, prHTMLOddColor, Binding::ColorWell },
        { ui->htmlEvenColorWell, prHTMLEvenColor, Binding::ColorWell },
        { ui->htmlBGColorWell, prHTMLBGColor, Binding::ColorWell },
        { ui->htmlTextColorWell, prHTMLTextColor, Binding::ColorWell },
        { ui->htmlFontSizePopUp, prHTMLFontSize, Binding::FontSizePopUp },
        { ui->htmlUseStarsButton, prHTMLUseStars, Binding::CheckBox },
        { ui->htmlMaxSongsPerFilePopUp, prHTMLMaxSongsPerFile, Binding::PopUpByTag },
        { ui->htmlMaxAlbumsPerFilePopUp, prHTMLMaxAlbumsPerFile, Binding::PopUpByTag },
        { ui->htmlIncludeRowNumbersButton, prHTMLShouldNumberRows, Binding::CheckBox },
        { ui->htmlHeaderTextField, prHTMLHeader, Binding::TextView },
        { ui->htmlRemoveDupesButton, prHTMLRemoveDupes, Binding::CheckBox },
        { ui->htmlIncludeLinksButton, prHTMLAddWebServerLinks, Binding::CheckBox },
        { ui->htmlAlbumBasedExportButton, prHTMLAlbumBased, Binding::CheckBox },
        { ui->htmlPageStylePopUp, prHTMLPageStyle, Binding::PopUpByWord },
    };
}

bool HTMLTab::albumBased() const
{
    // Only the fully-on state counts as on.
    return ui->htmlAlbumBasedExportButton->checkState() == Qt::Checked;
}

void HTMLTab::controlsLoaded()
{
    applyAlbumBasedRule(albumBased());
    updateContrastNote();
}

void HTMLTab::updateContrastNote()
{
    // The text is read on the page background and on both row colours; the weakest pair is the one to tell.
    const QString text = Common::NSColorToRGBString(ui->htmlTextColorWell->color());
    double lowest = ColourContrast::minimumForText;
    for (const ColorWell *well : { ui->htmlBGColorWell, ui->htmlOddColorWell, ui->htmlEvenColorWell }) {
        const std::optional<double> ratio = ColourContrast::ratio(text, Common::NSColorToRGBString(well->color()));
        if (ratio && *ratio < lowest)
            lowest = *ratio;
    }
    const bool fails = lowest < ColourContrast::minimumForText;
    // Rounded down, so that a ratio just below the line never reads as 4.5.
    ui->htmlContrastNoteLabel->setText(fails
            ? tr("Text and background contrast %1:1, below the 4.5:1 that WCAG AA asks for")
                  .arg(QString::number(std::floor(lowest * 10) / 10, 'f', 1))
            : QString());
}

void HTMLTab::applyAlbumBasedRule(bool albumBased)
{
    const ExportFlow::AlbumBasedStates states = ExportFlow::albumBasedStates(albumBased);
    ui->htmlIncludeRowNumbersButton->setEnabled(states.rowNumbersEnabled);
    ui->htmlRemoveDupesButton->setEnabled(states.removeDupesEnabled);
    ui->htmlMaxSongsPerFilePopUp->setEnabled(states.maxSongsEnabled);
    ui->htmlMaxSongsPerFileLabel->setEnabled(states.maxSongsEnabled);
    ui->htmlSongPagesEstimateLabel->setEnabled(states.maxSongsEnabled);
    ui->htmlMaxAlbumsPerFilePopUp->setEnabled(states.maxAlbumsEnabled);
    ui->htmlMaxAlbumsPerFileLabel->setEnabled(states.maxAlbumsEnabled);
    ui->htmlAlbumPagesEstimateLabel->setEnabled(states.maxAlbumsEnabled);
}

void HTMLTab::showPlaylist(const std::optional<Playlist> *read)
{
    m_showsPlaylist = true;
    if (!read)
        m_counts.reset();
    else if (!*read)
        m_counts = Counts {};
    else
        m_counts = Counts { (*read)->getSongs().size(), (*read)->getAlbums().size() };
    updatePageEstimates();
}

void HTMLTab::updatePageEstimates()
{
    // Nothing to speak of before the window has loaded the controls and chosen a playlist.
    if (!m_showsPlaylist)
        return;
    if (!m_counts) {
        ui->htmlSongPagesEstimateLabel->clear();
        ui->htmlAlbumPagesEstimateLabel->clear();
        return;
    }
    // Left-out duplicates can only make fewer pages.
    const bool approximate = ui->htmlRemoveDupesButton->checkState() == Qt::Checked;
    const struct
    {
        QComboBox *popUp;
        QLabel *estimate;
        qint64 items;
        bool approximate;
    } rows[] = {
        { ui->htmlMaxSongsPerFilePopUp, ui->htmlSongPagesEstimateLabel, m_counts->songs, approximate },
        { ui->htmlMaxAlbumsPerFilePopUp, ui->htmlAlbumPagesEstimateLabel, m_counts->albums, false },
    };
    for (const auto &row : rows) {
        // The selected size stays, whatever the playlist; only what is offered beside it changes.
        const qint64 selected = row.popUp->currentData().toLongLong();
        ControlBindings::fillPageSizePopUp(row.popUp, selected, QString::number(selected), row.items);
        row.estimate->setText(StatusTexts::pageEstimate(row.items, selected, row.approximate));
    }
}

void HTMLTab::setColorsToDefault()
{
    UserDefaults &store = UserDefaults::standardUserDefaults();
    const QList<ControlBindings::Row> rows = bindings();
    UserDefaults::Group group(store);
    for (const ExportFlow::ColorDefault &colorDefault : ExportFlow::colorDefaults()) {
        store.setObject(QString(colorDefault.value), QString(colorDefault.key));
        for (const ControlBindings::Row &row : rows) {
            if (row.key == colorDefault.key)
                ControlBindings::load(row);
        }
    }
    updateContrastNote();
}
