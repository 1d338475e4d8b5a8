#pragma once

#include "PlayerPlaylist.h"

#include <QString>
#include <QStringView>
#include <memory>

// The paths of a player playlist: which song locations get one, and the path written for each under the
// mappings, the relative form, the separator and the Unicode form. Made once per export from its options.
//
// It answers in two ways that must agree. `plainPath` takes a location apart into its components, maps them and
// joins them again: the rules as one would state them. The writer's way, `route` and `copyPath`, matches a
// location where it lies, works out once per export what each rule's targets look like from the playlist's
// folder, and copies the rest of the location in one piece: taking tens of thousands of locations apart and
// joining them again was most of an export's time. `fastPath` is the writer's way for one location, so that a
// table of cases can hold it against the plain one.
class PlayerPlaylistPaths
{
public:
    using Options = PlayerPlaylistOptions;

    // What becomes of a location.
    enum class Outcome { Written, WithoutFile, Stream, OutsideMappings };

    // What a copy found in what it copied, as bits.
    using Found = char16_t;
    static constexpr Found LineBreak = 1;
    static constexpr Found AtOrAboveLimit = 2; // a character the form may change
    static constexpr Found EmptyComponent = 4; // in a path: two separators in a row, or one at the end

    // How one location's path is written, as `route` works it out. In place: `start`, then where `rest` is not
    // empty, the separator (where `separatorBeforeRest`) and `rest` with each of its separators as `separator`.
    // Otherwise the path is made the general way, by `generalPath`. The views point into the location, this
    // object and the route itself, so a route is filled where it stays.
    struct Route
    {
        Route() = default;
        Route(const Route &) = delete;
        Route &operator=(const Route &) = delete;

        Outcome outcome = Outcome::Written;
        bool stream = false;
        bool inPlace = false;
        QStringView start;
        QStringView rest;
        char16_t separator = u'/';
        bool separatorBeforeRest = false;
        bool startChanges = false; // `start` holds a line break or a character the form changes
        bool bothSeparators = false; // "\" separates in `rest` too
        qsizetype rule = -1; // the mapping that matched, by its place among the rules
        char16_t rootText[3] = {}; // the location's root as written, when `start` is that
    };

    explicit PlayerPlaylistPaths(const Options &options);
    ~PlayerPlaylistPaths();
    PlayerPlaylistPaths(const PlayerPlaylistPaths &) = delete;
    PlayerPlaylistPaths &operator=(const PlayerPlaylistPaths &) = delete;

    // The plain way: what becomes of `location`, and with Written the path written for it into `path`.
    Outcome plainPath(const QString &location, QString &path) const;
    // The writer's way for one location, `route`, `copyPath` and `generalPath` as the writer uses them: the same
    // answers as `plainPath`.
    Outcome fastPath(const QString &location, QString &path) const;

    // Works out how `location` is written into `route`.
    void route(const QString &location, Route &route) const;
    // At most how many characters `copyPath` writes for `route`.
    static qsizetype longestPath(const Route &route) { return route.start.size() + 1 + route.rest.size(); }
    // Copies the path of a route in place to `out`, and answers the position after it. `found` tells what the
    // copy found in the location's rest; the path is written as copied unless `found` has EmptyComponent (then
    // only `generalPath` makes it) or `pathChanges` says the copy changes when written.
    char16_t *copyPath(char16_t *out, const Route &route, Found &found) const;
    // Whether the path copied for `route` changes when written, the copy having found `found`.
    bool pathChanges(Found found, const Route &route) const
    {
        return route.startChanges || changes(found, route.rest, m_form);
    }
    // The path of a written location the general way, taking it apart: streams, locations with empty components,
    // relative paths that depend on more than a rule and the folder.
    void generalPath(const QString &location, const Route &route, QString &path) const;

    // The folder `folder` (a path as the machine writing the playlist names it) as the mappings move it: what a
    // playlist saved there takes its relative paths from.
    QString mappedFolder(const QString &folder) const;

    // Normalisation, for the paths and for the other values of a playlist.

    // Below this code unit no character changes in the form.
    static char16_t firstChangeable(Options::Normalization form);
    // Copies `value` to `out`. No early exit, and the findings gathered in a code unit: a loop like that the
    // compiler runs many characters at a time.
    static Found copyChecked(char16_t *out, QStringView value, char16_t limit)
    {
        const char16_t *in = value.utf16();
        Found found = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t u = in[i];
            out[i] = u;
            found |= Found((u == u'\n') | (u == u'\r')) | Found((u >= limit) << 1);
        }
        return found;
    }
    // Whether `value`, in which a copy found `found`, changes when written.
    static bool changes(Found found, QStringView value, Options::Normalization form);
    // `value` as written: line breaks as spaces, then in the chosen form.
    static QString written(const QString &value, Options::Normalization form);
    // Appends `value` as written; the costly normalisation only where it can change something.
    static void appendWritten(QString &out, QStringView value, Options::Normalization form);

private:
    struct Rules;
    const std::unique_ptr<const Rules> m_rules;
    const Options::Normalization m_form;
    const Options::Separator m_separator;
    const bool m_includeStreams;
    const bool m_fileUrls;
};
