/*
 * Builds an ExportSettings value from stored settings: the field and sort lists come from an
 * ExportChoices, each format's options from keys of SettingsValues, and the words are copied in.
 * The two-argument read fills an ExportChoices from the same values and then hands over to the
 * three-argument one, so both agree for one store. songFinder, findingLog and persistentId keep
 * their defaults here; the caller sets them.
 */
#include "ExportSettings.h"

#include "core/export/DelimitedTextItems.h"
#include "core/export/PlayerPlaylistSettings.h"
#include "core/html/HTMLPage.h"
#include "core/html/HTMLPageStyle.h"
#include "core/settings/ExportChoices.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsValues.h"

ExportSettings ExportSettings::read(const SettingsValues &values, const ExportChoices &choices, const Words &words)
{
    using namespace Preferences;
    ExportSettings settings;
    settings.fields.fields = choices.getFieldOrder();
    settings.fields.sort = choices.getSortOrder();
    settings.fields.libraryOrder = values.boolean(priTunesOrdering);

    DelimitedTextOptions &text = settings.delimitedText;
    // The delimiter is stored as an integer, and delimiterIndex maps it to the option's index.
    text.delimiter = DelimitedTextItems::delimiterIndex(values.integer(prDTDelimiter));
    text.padding = values.boolean(prDTPadding);
    text.headerRow = values.boolean(prDTHeaderRow);
    // Only the encoding is kept from what encodingFor looks up for the stored name.
    text.encoding = DelimitedTextItems::encodingFor(values.string(prDTEncoding)).encoding;
    text.removeDupes = values.boolean(prDTRemoveDupes);

    HTMLOptions &html = settings.html;
    // The key goes along with the stored string, so a value that is no colour can read as that
    // setting's own default.
    const auto colour = [&values](QLatin1StringView key) { return HTMLPage::colourFor(values.string(key), key); };
    html.oddColor = colour(prHTMLOddColor);
    html.evenColor = colour(prHTMLEvenColor);
    html.backgroundColor = colour(prHTMLBGColor);
    html.textColor = colour(prHTMLTextColor);
    html.header = values.string(prHTMLHeader);
    html.fontSize = values.integer(prHTMLFontSize);
    html.useStars = values.boolean(prHTMLUseStars);
    html.numberRows = values.boolean(prHTMLShouldNumberRows);
    html.maxSongsPerFile = values.integer(prHTMLMaxSongsPerFile);
    html.maxAlbumsPerFile = values.integer(prHTMLMaxAlbumsPerFile);
    html.addWebServerLinks = values.boolean(prHTMLAddWebServerLinks);
    html.webServerPath = values.string(prWebServerPath);
    html.musicFolderPath = values.string(prMusicFolderPath);
    html.removeDupes = values.boolean(prHTMLRemoveDupes);
    html.albumBased = values.boolean(prHTMLAlbumBased);
    html.pageStyle = HTMLPageStyle::fromWord(values.string(prHTMLPageStyle));

    // The player playlist options and its file extension are read by PlayerPlaylistSettings from
    // all the values.
    settings.playerPlaylist = PlayerPlaylistSettings::optionsFrom(values);
    settings.playerPlaylistExtension = PlayerPlaylistSettings::extensionFrom(values);
    // Only the folder list is kept; the finder that indexes them is left for the front end to
    // build.
    settings.musicFolders = values.stringList(prMusicFolders);
    settings.words = words;
    return settings;
}

ExportSettings ExportSettings::read(const SettingsValues &values, const Words &words)
{
    ExportChoices choices;
    choices.fillFromSettings(values, words);
    return read(values, choices, words);
}
