#include "StringTableTranslator.h"

#include "core/platform/Localization.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The forms (by their class name in the .ui file), the classes that call tr(), and main().
constexpr std::array<std::string_view, 16> ownContexts {
    "SLController",
    "ExportAllDialog",
    "CopyToDeviceDialog",
    "FolderField",
    "HTMLTab",
    "DelimitedTextTab",
    "PlayerPlaylistTab",
    "FieldSelectionSheet",
    "Prefs",
    "PrefsPanel",
    "ColorWell",
    "WidgetInteraction",
    "InlineMessage",
    "EmptyLibraryPage",
    "HelpWindow",
    "main",
};

bool isOwnContext(const char *context)
{
    return context && std::ranges::find(ownContexts, std::string_view(context)) != ownContexts.end();
}

} // namespace

QString StringTableTranslator::translate(
    const char *context, const char *sourceText, const char * /*disambiguation*/, int /*n*/) const
{
    // Qt's own texts share words with the table's keys ("Name" is a file dialog's column, and a field's title).
    if (!sourceText || !isOwnContext(context))
        return {};
    const std::optional<QString> entry = Localization::entry(QString::fromUtf8(sourceText));
    if (!entry || entry->isEmpty())
        return {};
    return *entry;
}
