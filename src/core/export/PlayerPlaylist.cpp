#include "PlayerPlaylist.h"

#include "Common.h"
#include "core/platform/Prefetch.h"
#include "core/platform/ShortCopy.h"
#include "core/text/UnicodeForms.h"
#include "core/text/kwStringMethods.h"

#include <QFileInfo>
#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Options = PlayerPlaylistOptions;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// A scheme of two or more characters and "://": "http://x", "smb://nas". One letter and ":" is a drive.
bool isURL(QStringView s)
{
    if (s.isEmpty() || !isAsciiLetter(s[0]))
        return false;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u':')
            return i >= 2 && s.sliced(i).startsWith("://"_L1);
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

bool startsWithDrive(QStringView s)
{
    return s.size() >= 2 && isAsciiLetter(s[0]) && s[1] == u':' && (s.size() == 2 || isSeparator(s[2]));
}

bool startsWithUNC(QStringView s)
{
    return s.size() >= 2 && isSeparator(s[0]) && isSeparator(s[1]);
}

// A path taken apart: its root and its components, without empty ones (so doubled and trailing separators
// do not count). On a Windows path both "\" and "/" separate; elsewhere a "\" is part of a name. The parts are
// views: of a song's location, of a rule's own text, of the folder the playlist lives in. Taking apart tens of
// thousands of locations must not copy each of their names.
struct PathParts
{
    enum class Kind { Relative, Posix, Drive, UNC };
    Kind kind = Kind::Relative;
    QStringView drive; // "C:"
    QVarLengthArray<QStringView, 16> components; // of a UNC path the first two are the server and the share

    bool isWindows() const { return kind == Kind::Drive || kind == Kind::UNC; }
    qsizetype rootComponents() const { return kind == Kind::UNC ? qMin<qsizetype>(2, components.size()) : 0; }

    // `path` must outlive the parts.
    static PathParts of(QStringView path, bool bothSeparators)
    {
        PathParts parts;
        parts.assign(path, bothSeparators);
        return parts;
    }

    void assign(QStringView path, bool bothSeparators)
    {
        kind = Kind::Relative;
        drive = {};
        components.clear();
        qsizetype start = 0;
        if (startsWithDrive(path)) {
            kind = Kind::Drive;
            drive = path.first(2);
            start = 2;
            bothSeparators = true;
        } else if (startsWithUNC(path)) {
            kind = Kind::UNC;
            start = 2;
            bothSeparators = true;
        } else if (!path.isEmpty() && (path[0] == u'/' || (bothSeparators && path[0] == u'\\'))) {
            kind = Kind::Posix;
            start = 1;
        }
        if (!bothSeparators) {
            // A song's location: one separator, found by the library's fast search.
            qsizetype from = start;
            while (from <= path.size()) {
                qsizetype slash = path.indexOf(u'/', from);
                if (slash < 0)
                    slash = path.size();
                if (slash > from)
                    components.append(path.sliced(from, slash - from));
                from = slash + 1;
            }
            return;
        }
        qsizetype from = start;
        for (qsizetype i = start; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == u'/' || path[i] == u'\\') {
                if (i > from)
                    components.append(path.sliced(from, i - from));
                from = i + 1;
            }
        }
    }

    void appendText(QString &out, QChar separator) const
    {
        switch (kind) {
        case Kind::Posix:
            out.append(separator);
            break;
        case Kind::Drive:
            out.append(drive);
            out.append(separator);
            break;
        case Kind::UNC:
            out.append(separator);
            out.append(separator);
            break;
        case Kind::Relative:
            break;
        }
        for (qsizetype i = 0; i < components.size(); ++i) {
            if (i > 0)
                out.append(separator);
            out.append(components[i]);
        }
    }

    QString text(QChar separator) const
    {
        QString out;
        appendText(out, separator);
        return out;
    }
};

bool isAscii(QStringView s)
{
    return QtPrivate::isAscii(s);
}

// Names compare equal also when one is NFC and the other NFD, as a typed path and a macOS library's often are.
// Two ASCII names are their own NFC, so only names with other letters are worth normalising.
bool sameName(QStringView a, QStringView b, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseSensitive ? a == b : a.compare(b, cs) == 0)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return a.toString()
               .normalized(QString::NormalizationForm_C)
               .compare(b.toString().normalized(QString::NormalizationForm_C), cs)
        == 0;
}

bool sameRoot(const PathParts &a, const PathParts &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == PathParts::Kind::Drive)
        return a.drive.compare(b.drive, Qt::CaseInsensitive) == 0;
    return true;
}

// A user-typed path: a "file:" URL is read as the path it names, with the same conversion as the library's.
QString typedPath(const QString &typed)
{
    return Song::locationFromURL(typed);
}

// Where a song's file lives on the target: a path, or a URL when a mapping leads to one.
struct Target
{
    PathParts path;
    QString url; // not empty for a URL
};

// Where a song's location begins: its root, read in place. Drive letters and UNC shares separate with both "/" and
// "\"; any other location with "/" alone, so that a "\" in a macOS name stays part of it.
struct Root
{
    PathParts::Kind kind = PathParts::Kind::Relative;
    QStringView drive;
    qsizetype end = 0; // where the components begin
    bool bothSeparators = false;

    static Root of(QStringView location)
    {
        Root root;
        if (startsWithDrive(location)) {
            root = { PathParts::Kind::Drive, location.first(2), 2, true };
        } else if (startsWithUNC(location)) {
            root = { PathParts::Kind::UNC, {}, 2, true };
        } else if (!location.isEmpty() && location[0] == u'/') {
            root = { PathParts::Kind::Posix, {}, 1, false };
        }
        return root;
    }

    bool isSeparator(char16_t c) const { return c == u'/' || (bothSeparators && c == u'\\'); }
};

// The components of a location one after another, read in place; empty ones are passed over.
class ComponentReader
{
public:
    // The components of `path` from `from` on, separated as in a location with `root`.
    ComponentReader(QStringView path, const Root &root, qsizetype from)
        : m_path(path)
        , m_at(from)
        , m_root(root)
    {
    }

    bool next(QStringView &component)
    {
        while (m_at < m_path.size() && m_root.isSeparator(m_path[m_at].unicode()))
            ++m_at;
        if (m_at == m_path.size())
            return false;
        qsizetype end = m_at;
        if (m_root.bothSeparators) {
            while (end < m_path.size() && !m_root.isSeparator(m_path[end].unicode()))
                ++end;
        } else {
            end = m_path.indexOf(u'/', m_at);
            if (end < 0)
                end = m_path.size();
        }
        component = m_path.sliced(m_at, end - m_at);
        m_at = end;
        return true;
    }

    // Just after the last component read: where the rest of the location begins.
    qsizetype position() const { return m_at; }

private:
    QStringView m_path;
    qsizetype m_at;
    const Root &m_root;
};

// A mapping taken apart once per export. Its parts view its own texts, so a rule stays where it was made.
struct Rule
{
    QString fromText;
    QString toText;
    PathParts from;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    std::optional<PathParts> to; // none when `toURL` is used
    QString toURL;

    // `from` as the library writes a location: its root and components joined by "/". A location that starts
    // with it, followed by a separator or nothing, matches without taking the location apart.
    QString fromAsWritten;
    // What a mapped location starts with (`to` with `separator`, or `toURL`), and whether a separator comes
    // between it and the rest of the location.
    QString written;
    QChar separator = u'/';
    bool separatorBeforeRest = true;
    // `written` holds a line break or a character the chosen form may change.
    bool writtenChanges = false;

    // How many components of `path` the rule covers, or -1 when it does not match.
    qsizetype match(const PathParts &path) const
    {
        if (!sameRoot(from, path) || from.components.size() > path.components.size())
            return -1;
        for (qsizetype i = 0; i < from.components.size(); ++i) {
            if (!sameName(from.components[i], path.components[i], cs))
                return -1;
        }
        return from.components.size();
    }

    // The same for a location read in place; `restAt` is then where the location's rest begins.
    qsizetype match(QStringView location, const Root &root, qsizetype &restAt) const
    {
        const qsizetype end = fromAsWritten.size();
        if (!from.components.isEmpty() && location.size() >= end
            && std::memcmp(location.utf16(), fromAsWritten.utf16(), size_t(end) * sizeof(char16_t)) == 0
            && (end == location.size() || root.isSeparator(location[end].unicode()))) {
            restAt = end;
            return from.components.size();
        }
        // Another letter case, another normalisation, doubled or other separators: name by name.
        if (from.kind != root.kind
            || (root.kind == PathParts::Kind::Drive && from.drive.compare(root.drive, Qt::CaseInsensitive) != 0))
            return -1;
        ComponentReader reader(location, root, root.end);
        for (const QStringView name : from.components) {
            QStringView component;
            if (!reader.next(component) || !sameName(name, component, cs))
                return -1;
        }
        restAt = reader.position();
        return from.components.size();
    }

    void apply(const PathParts &path, Target &target) const
    {
        const qsizetype skipped = from.components.size();
        if (to) {
            target.path = *to;
            for (qsizetype i = skipped; i < path.components.size(); ++i)
                target.path.components.append(path.components[i]);
            target.url.clear();
        } else {
            target.url = toURL;
            for (qsizetype i = skipped; i < path.components.size(); ++i) {
                target.url.append(u'/');
                target.url.append(path.components[i]);
            }
        }
    }
};

// The target of `path` under the rules into `target`: the longest matching rule (the first of equally long
// ones), false when rules exist and none matches, the path itself without rules.
bool mapped(const std::vector<Rule> &rules, const PathParts &path, Target &target)
{
    if (rules.empty()) {
        target.path = path;
        target.url.clear();
        return true;
    }
    const Rule *best = nullptr;
    qsizetype bestLength = -1;
    for (const Rule &rule : rules) {
        const qsizetype length = rule.match(path);
        if (length > bestLength) {
            best = &rule;
            bestLength = length;
        }
    }
    if (!best)
        return false;
    best->apply(path, target);
    return true;
}

// `path` written from inside `folder`, or `path` itself where the two share no root.
PathParts relativeTo(const PathParts &path, const PathParts &folder)
{
    // Two relative paths are both below the music root, so they share it.
    if (!sameRoot(path, folder))
        return path;
    const Qt::CaseSensitivity cs = path.isWindows() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const qsizetype root = path.rootComponents();
    if (folder.rootComponents() != root)
        return path;
    qsizetype common = 0;
    const qsizetype most = qMin(path.components.size(), folder.components.size());
    while (common < most && sameName(path.components[common], folder.components[common], cs))
        ++common;
    if (common < root)
        return path; // another server or share
    PathParts relative;
    for (qsizetype i = common; i < folder.components.size(); ++i)
        relative.components.append(u"..");
    for (qsizetype i = common; i < path.components.size(); ++i)
        relative.components.append(path.components[i]);
    if (relative.components.isEmpty())
        relative.components.append(u".");
    return relative;
}

QString normalized(const QString &text, Options::Normalization form)
{
    switch (form) {
    case Options::Normalization::NFC:
        return text.normalized(QString::NormalizationForm_C);
    case Options::Normalization::NFD:
        return text.normalized(QString::NormalizationForm_D);
    case Options::Normalization::AsIs:
        break;
    }
    return text;
}

// Below this code unit no character changes in the form: under U+0300 every character is already composed (the
// combining marks begin there), under U+00C0 none can be decomposed.
char16_t firstChangeable(Options::Normalization form)
{
    switch (form) {
    case Options::Normalization::NFC:
        return 0x300;
    case Options::Normalization::NFD:
        return 0xC0;
    case Options::Normalization::AsIs:
        break;
    }
    return 0xFFFF;
}

// Whether `value`, with no line break, comes out of the form as it went in.
bool unchangedIn(QStringView value, Options::Normalization form)
{
    switch (form) {
    case Options::Normalization::NFC:
        return UnicodeForms::unchangedBy(value, QString::NormalizationForm_C);
    case Options::Normalization::NFD:
        return UnicodeForms::unchangedBy(value, QString::NormalizationForm_D);
    case Options::Normalization::AsIs:
        break;
    }
    return true;
}

// Whether writing `value` changes it: a line break, or a character the form changes. Most values have neither
// a line break nor a character at or above the first the form may change, and the first pass tells: no early
// exit, and the bits gathered in a code unit, so the compiler runs it many characters at a time.
bool changes(QStringView value, Options::Normalization form)
{
    const char16_t limit = firstChangeable(form);
    const char16_t *s = value.utf16();
    char16_t found = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = s[i];
        found |= char16_t((u == u'\n') | (u == u'\r') | ((u >= limit) << 1));
    }
    return (found & 1) || (found && !unchangedIn(value, form));
}

// `value` as written: line breaks as spaces, then in the chosen form.
QString written(const QString &value, Options::Normalization form)
{
    return normalized(kwStringMethods::withoutLineBreaks(value), form);
}

// `value` as written. Most values hold no character the form changes (plain ASCII, or Latin letters under NFC),
// so they go in as they stand without the costly normalisation.
void appendWritten(QString &out, QStringView value, Options::Normalization form)
{
    if (!changes(value, form))
        out.append(value);
    else
        out.append(written(value.toString(), form));
}

// What a copy found in what it copied, as bits.
using Found = char16_t;
constexpr Found LineBreak = 1;
constexpr Found AtOrAboveLimit = 2; // a character the form may change
constexpr Found EmptyComponent = 4; // in a path: two separators in a row, or one at the end

// Whether a value in which a copy found `found` changes when written.
bool changes(Found found, QStringView value, Options::Normalization form)
{
    return (found & LineBreak) || ((found & AtOrAboveLimit) && !unchangedIn(value, form));
}

// Copies `value` to `out`. No early exit, and the findings gathered in a code unit: a loop like that the compiler
// runs many characters at a time.
Found copyChecked(char16_t *out, QStringView value, char16_t limit)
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

// Copies the rest of a location (from its first component on, so not empty and not starting with a separator) to
// `out`, each of its separators as `separator`.
Found copyRest(char16_t *out, QStringView rest, const Root &root, char16_t separator, char16_t limit)
{
    const char16_t *in = rest.utf16();
    const char16_t other = root.bothSeparators ? u'\\' : u'/';
    Found found = Found((in[0] == u'\n') | (in[0] == u'\r')) | Found((in[0] >= limit) << 1);
    out[0] = in[0];
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const char16_t u = in[i];
        const char16_t previous = in[i - 1];
        const bool isSeparator = (u == u'/') | (u == other);
        const bool pair = isSeparator & ((previous == u'/') | (previous == other));
        out[i] = isSeparator ? separator : u;
        found |= Found((u == u'\n') | (u == u'\r')) | Found((u >= limit) << 1) | Found(pair << 2);
    }
    if (root.isSeparator(in[rest.size() - 1]))
        found |= EmptyComponent;
    return found;
}

// The root of a location as written with `separator`, in `buffer`.
QStringView rootAsWritten(const Root &root, QChar separator, char16_t (&buffer)[3])
{
    const char16_t sep = separator.unicode();
    switch (root.kind) {
    case PathParts::Kind::Posix:
        buffer[0] = sep;
        return QStringView(buffer, 1);
    case PathParts::Kind::Drive:
        buffer[0] = root.drive[0].unicode();
        buffer[1] = u':';
        buffer[2] = sep;
        return QStringView(buffer, 3);
    case PathParts::Kind::UNC:
        buffer[0] = buffer[1] = sep;
        return QStringView(buffer, 2);
    case PathParts::Kind::Relative:
        break;
    }
    return {};
}

// The most an entry with these values and a path of `pathSize` takes: "#EXTINF:", a number of at most 11
// characters, ",", the artist and " - ", the name, the path, two line ends.
qsizetype longestEntryOf(QStringView artist, QStringView name, qsizetype pathSize, QStringView eol)
{
    return 8 + 11 + 1 + artist.size() + 3 + name.size() + pathSize + 2 * eol.size();
}

QChar separatorFor(Options::Separator chosen, bool windows)
{
    if (chosen == Options::Separator::Backslash || (chosen == Options::Separator::Automatic && windows))
        return u'\\';
    return u'/';
}

std::vector<Rule> rulesOf(const QList<Options::Mapping> &mappings, Options::Separator separator = {},
    Options::Normalization form = Options::Normalization::AsIs)
{
    std::vector<Rule> rules;
    for (const Options::Mapping &m : mappings) {
        if (m.from.isEmpty())
            continue;
        Rule &rule = rules.emplace_back();
        rule.fromText = typedPath(m.from);
        rule.toText = typedPath(m.to);
    }
    // Taken apart only now that the rules stay put.
    for (Rule &rule : rules) {
        rule.from = PathParts::of(rule.fromText, true);
        // Letter case only counts where the file system's names usually do: not on Windows drives and shares.
        rule.cs = rule.from.isWindows() ? Qt::CaseInsensitive : Qt::CaseSensitive;
        rule.fromAsWritten = rule.from.text(u'/');
        if (isURL(rule.toText)) {
            rule.toURL = rule.toText;
            while (rule.toURL.endsWith(u'/') && !rule.toURL.endsWith("://"_L1))
                rule.toURL.chop(1);
            rule.written = rule.toURL;
        } else {
            rule.to = PathParts::of(rule.toText, true);
            rule.separator = separatorFor(separator, rule.to->isWindows());
            rule.written = rule.to->text(rule.separator);
            rule.separatorBeforeRest = !rule.to->components.isEmpty();
        }
        rule.writtenChanges = changes(rule.written, form);
    }
    return rules;
}

// How the targets of one rule (or of unmapped locations with a root of one kind) are written relative to the
// folder the playlist lives in, worked out once per export as relativeTo would for each song.
struct RelativePlan
{
    enum class Way {
        Absolute, // the target as it stands: another root, or a URL
        Fixed, // `start` and then the rest of the location: the rule's own components decide
        FolderBelow, // the folder lies below the rule's target: the rest's first components decide
        General, // taken apart for each song
    };
    Way way = Way::General;
    QString start;
    bool startChanges = false;
    // FolderBelow: the folder's components below the target's, and `dots[n]`, ".." n times.
    QStringView folderBelow[16];
    qsizetype folderBelowCount = 0;
    std::vector<QString> dots;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
};

RelativePlan relativePlan(const PathParts &to, const PathParts &folder, QChar separator, Options::Normalization form)
{
    RelativePlan plan;
    if (!sameRoot(to, folder)) {
        plan.way = RelativePlan::Way::Absolute;
        return plan;
    }
    // Of a share, the server and the share are the root; a rule that names less leaves them to each song.
    if (to.kind == PathParts::Kind::UNC && to.components.size() < 2)
        return plan;
    const qsizetype root = to.rootComponents();
    if (folder.rootComponents() != root) {
        plan.way = RelativePlan::Way::Absolute;
        return plan;
    }
    plan.cs = to.isWindows() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype common = 0;
    const qsizetype most = qMin(to.components.size(), folder.components.size());
    while (common < most && sameName(to.components[common], folder.components[common], plan.cs))
        ++common;
    const auto join = [&](qsizetype dots, qsizetype from) {
        QStringList parts;
        for (qsizetype i = 0; i < dots; ++i)
            parts.append(u".."_s);
        for (qsizetype i = from; i < to.components.size(); ++i)
            parts.append(to.components[i].toString());
        return parts.join(separator);
    };
    if (common < to.components.size() || common == folder.components.size()) {
        if (common < root) {
            plan.way = RelativePlan::Way::Absolute;
            return plan;
        }
        plan.way = RelativePlan::Way::Fixed;
        plan.start = join(folder.components.size() - common, common);
        plan.startChanges = changes(plan.start, form);
        return plan;
    }
    plan.folderBelowCount = folder.components.size() - common;
    if (plan.folderBelowCount > qsizetype(std::size(plan.folderBelow)))
        return plan;
    plan.way = RelativePlan::Way::FolderBelow;
    for (qsizetype i = 0; i < plan.folderBelowCount; ++i)
        plan.folderBelow[i] = folder.components[common + i];
    for (qsizetype n = 0; n <= plan.folderBelowCount; ++n)
        plan.dots.push_back(join(n, to.components.size()));
    return plan;
}

// Copies `text` to `out` and returns the position after it.
char16_t *put(char16_t *out, QStringView text)
{
    return ShortCopy::chars(out, text);
}

// Writes `value` in decimal, as kwStringMethods::intAsString does, at most 11 characters.
char16_t *putDecimal(char16_t *out, int value)
{
    return put(out, kwStringMethods::Decimal(value).view());
}

QString plural(int count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QLatin1StringView(count == 1 ? one : many);
}

// The records and their texts lie all over the heap, and the loop that writes the entries waits on memory more
// than it computes: a song's texts can only be asked for once its record is there. So the loop asks for the
// record of a song twice this far ahead, and for the texts of the song this far ahead, and finds both at hand.
constexpr qsizetype lookAhead = 8;

void askForRecord(const Song &song)
{
    prefetch(&song.getArtist());
    prefetch(&song.getLocation());
}

void askForTexts(const Song &song)
{
    // Within the text: a pointer past its end is not one the language lets us make.
    const QString &location = song.getLocation();
    for (qsizetype at = 0; at < location.size(); at += 32)
        prefetch(location.constData() + at);
    prefetch(song.getName().constData());
    prefetch(song.getArtist().constData());
}

} // namespace

QString PlayerPlaylistReport::summary() const
{
    QString line = u'"' + kwStringMethods::withoutLineBreaks(playlistName) + "\": wrote "_L1 + QString::number(written)
        + " of "_L1 + plural(songs, "song", "songs");
    QStringList skips;
    if (skippedWithoutFile)
        skips.append(QString::number(skippedWithoutFile) + " without a file"_L1);
    if (skippedStreams)
        skips.append(plural(skippedStreams, "stream", "streams"));
    if (skippedOutsideMappings)
        skips.append(QString::number(skippedOutsideMappings) + " outside the path mappings"_L1);
    if (!skips.isEmpty())
        line += "; skipped "_L1 + skips.join(", "_L1);
    return line;
}

bool PlayerPlaylist::savePlayerPlaylistTo(
    const QString &path, const Playlist &playlist, const PlayerPlaylistOptions &options, PlayerPlaylistReport *report)
{
    if (options.pathForm == Options::PathForm::Relative && options.playlistDir.isEmpty()) {
        // The playlist sits beside the output file on the target too, so its folder moves like the songs do.
        PlayerPlaylistOptions withFolder = options;
        const QString folderText = QFileInfo(path).absolutePath();
        const PathParts folder = PathParts::of(folderText, false);
        Target where;
        if (!mapped(rulesOf(options.mappings), folder, where))
            where = Target { folder, {} };
        withFolder.playlistDir = where.url.isEmpty() ? where.path.text(u'/') : where.url;
        return Common::writeExport(makeText(playlist, withFolder, report), path, Common::Encoding::UTF8);
    }
    return Common::writeExport(makeText(playlist, options, report), path, Common::Encoding::UTF8);
}

QString PlayerPlaylist::makeText(
    const Playlist &playlist, const PlayerPlaylistOptions &options, PlayerPlaylistReport *report)
{
    PlayerPlaylistReport counts;
    counts.playlistName = playlist.getName();
    const Options::Normalization form = options.normalization;
    const char16_t limit = firstChangeable(form);
    const std::vector<Rule> rules = rulesOf(options.mappings, options.separator, form);
    const QLatin1StringView eol = options.lineEnd == Options::LineEnd::CRLF ? "\r\n"_L1 : "\n"_L1;
    const char16_t crlf[] = { u'\r', u'\n' };
    const QStringView eolText
        = options.lineEnd == Options::LineEnd::CRLF ? QStringView(crlf, 2) : QStringView(crlf + 1, 1);

    QString dir;
    std::optional<PathParts> folder;
    if (options.pathForm == Options::PathForm::Relative && !options.playlistDir.isEmpty()) {
        dir = typedPath(options.playlistDir);
        if (!isURL(dir))
            folder = PathParts::of(dir, false);
    }

    // The longest matching rule wins, the first of equally long ones: tried in that order, the first match is it.
    std::vector<const Rule *> longestFirst;
    for (const Rule &rule : rules)
        longestFirst.push_back(&rule);
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
        [](const Rule *a, const Rule *b) { return a->from.components.size() > b->from.components.size(); });

    // With a folder to be relative to, how the targets of each rule are written, and unmapped posix locations.
    std::vector<RelativePlan> plans;
    RelativePlan posixPlan;
    if (folder) {
        for (const Rule &rule : rules) {
            if (rule.to)
                plans.push_back(relativePlan(*rule.to, *folder, rule.separator, form));
            else
                plans.emplace_back().way = RelativePlan::Way::Absolute;
        }
        PathParts posixRoot;
        posixRoot.kind = PathParts::Kind::Posix;
        posixPlan = relativePlan(posixRoot, *folder, separatorFor(options.separator, false), form);
    }

    const SongList songs = playlist.getSongs();
    QString text;
    text += "#EXTM3U"_L1 + eol + "#PLAYLIST:"_L1;
    appendWritten(text, playlist.getName(), form);
    text += eol;

    // The entries are copied straight into the text, which is sized ahead of them and grows only when an entry
    // does not fit: the size is `text.size()`, what is written ends at `at`.
    qsizetype at = text.size();
    text.resize(at + songs.size() * 128);
    const auto room = [&](qsizetype needed) {
        if (at + needed > text.size())
            text.resize(qMax(at + needed, text.size() + text.size() / 2));
        return reinterpret_cast<char16_t *>(text.data()) + at;
    };

    // Made once and refilled for every song, so that the loop allocates next to nothing.
    PathParts location;
    Target target;
    QString path;
    QString composed;
    QString entry;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const SongPtr &song = songs[i];
        ++counts.songs;
        if (i + 2 * lookAhead < songs.size())
            askForRecord(*songs[i + 2 * lookAhead]);
        if (i + lookAhead < songs.size())
            askForTexts(*songs[i + lookAhead]);
        const QString &songLocation = song->getLocation();
        if (songLocation.isEmpty()) {
            ++counts.skippedWithoutFile;
            continue;
        }
        const bool stream = isURL(songLocation);
        if (stream && !options.includeStreams) {
            ++counts.skippedStreams;
            continue;
        }
        const QString &artist = song->getArtist();
        const QString &name = song->getName();

        const Rule *best = nullptr;
        if (!stream) {
            const Root root = Root::of(songLocation);
            qsizetype restAt = root.end;
            for (const Rule *rule : longestFirst) {
                if (rule->match(songLocation, root, restAt) >= 0) {
                    best = rule;
                    break;
                }
            }
            if (!rules.empty() && !best) {
                ++counts.skippedOutsideMappings;
                continue;
            }
            ++counts.written;

            QStringView rest = QStringView(songLocation).sliced(restAt);
            while (!rest.isEmpty() && root.isSeparator(rest.front().unicode()))
                rest = rest.sliced(1);
            const RelativePlan *plan = nullptr;
            if (folder) {
                if (best)
                    plan = &plans[best - rules.data()];
                else if (root.kind == PathParts::Kind::Posix)
                    plan = &posixPlan;
            }
            if (!folder || (plan && plan->way != RelativePlan::Way::General)) {
                // The common entry in one pass: the values and the rest of the location are copied in one piece
                // each, and checked as they are copied for what would need more than a copy.
                char16_t rootText[3];
                QStringView start;
                QChar separator;
                bool separatorBeforeRest = false;
                bool startChanges = false;
                if (best) {
                    start = best->written;
                    separator = best->separator;
                    separatorBeforeRest = best->separatorBeforeRest;
                    startChanges = best->writtenChanges;
                } else {
                    separator = separatorFor(options.separator, root.bothSeparators);
                    start = rootAsWritten(root, separator, rootText);
                }
                if (plan && plan->way != RelativePlan::Way::Absolute) {
                    if (plan->way == RelativePlan::Way::Fixed) {
                        start = plan->start;
                        startChanges = plan->startChanges;
                    } else {
                        // As far as the rest goes down the folder's own components, no ".." is needed for them.
                        ComponentReader reader(rest, root, 0);
                        qsizetype matched = 0;
                        qsizetype restFrom = 0;
                        QStringView component;
                        while (matched < plan->folderBelowCount && reader.next(component)
                            && sameName(plan->folderBelow[matched], component, plan->cs)) {
                            ++matched;
                            restFrom = reader.position();
                        }
                        rest = rest.sliced(restFrom);
                        while (!rest.isEmpty() && root.isSeparator(rest.front().unicode()))
                            rest = rest.sliced(1);
                        start = plan->dots[plan->folderBelowCount - matched];
                        startChanges = false;
                    }
                    separatorBeforeRest = !start.isEmpty();
                    if (start.isEmpty() && rest.isEmpty())
                        start = u".";
                }
                char16_t *out = room(longestEntryOf(artist, name, start.size() + 1 + rest.size(), eolText));
                const char16_t *const begin = out;
                out = put(out, u"#EXTINF:");
                out = putDecimal(out, song->getTime());
                *out++ = u',';
                Found artistFound = 0;
                if (!artist.isEmpty()) {
                    artistFound = copyChecked(out, artist, limit);
                    out = put(out + artist.size(), u" - ");
                }
                const Found nameFound = copyChecked(out, name, limit);
                out = put(out + name.size(), eolText);
                const char16_t *const pathBegin = out;
                out = put(out, start);
                Found restFound = 0;
                if (!rest.isEmpty()) {
                    if (separatorBeforeRest)
                        *out++ = separator.unicode();
                    restFound = copyRest(out, rest, root, separator.unicode(), limit);
                    out += rest.size();
                }
                const QStringView pathWritten(pathBegin, out - pathBegin);
                out = put(out, eolText);
                if (!(artistFound | nameFound | restFound) && !startChanges) {
                    at += out - begin;
                    continue;
                }
                if (!(restFound & EmptyComponent)) {
                    // A value that may change: most such values are already in the form, and stand as copied.
                    const bool artistChanges = changes(artistFound, artist, form);
                    const bool nameChanges = changes(nameFound, name, form);
                    const bool pathChanges = changes(restFound, rest, form) || startChanges;
                    if (!artistChanges && !nameChanges && !pathChanges) {
                        at += out - begin;
                        continue;
                    }
                    // Written again with the values in their written form; the path as put together above.
                    const QString artistText = artistChanges ? written(artist, form) : artist;
                    const QString nameText = nameChanges ? written(name, form) : name;
                    const QString pathText
                        = pathChanges ? written(pathWritten.toString(), form) : pathWritten.toString();
                    out = room(longestEntryOf(artistText, nameText, pathText.size(), eolText));
                    const char16_t *const again = out;
                    out = put(out, u"#EXTINF:");
                    out = putDecimal(out, song->getTime());
                    *out++ = u',';
                    if (!artist.isEmpty()) {
                        out = put(out, artistText);
                        out = put(out, u" - ");
                    }
                    out = put(out, nameText);
                    out = put(out, eolText);
                    out = put(out, pathText);
                    out = put(out, eolText);
                    at += out - again;
                    continue;
                }
                // A location with empty components: taken apart below, whatever was copied is written over.
            }
        } else {
            ++counts.written;
        }

        // Everything else the general way: streams, locations with empty components, and relative paths that
        // depend on more than a rule and the folder.
        path.resize(0);
        if (stream) {
            path = kwStringMethods::withoutLineBreaks(songLocation); // a player wants the address exactly
        } else {
            location.assign(songLocation, false);
            if (best) {
                best->apply(location, target);
            } else {
                target.path = location;
                target.url.clear();
            }
            if (!target.url.isEmpty()) {
                appendWritten(path, target.url, form);
            } else {
                const QChar separator = separatorFor(options.separator, target.path.isWindows());
                composed.resize(0);
                if (folder)
                    relativeTo(target.path, *folder).appendText(composed, separator);
                else
                    target.path.appendText(composed, separator);
                appendWritten(path, composed, form);
            }
        }
        entry.resize(0);
        entry += "#EXTINF:"_L1 % kwStringMethods::intAsString(song->getTime()) % u',';
        if (!artist.isEmpty()) {
            appendWritten(entry, artist, form);
            entry += " - "_L1;
        }
        appendWritten(entry, name, form);
        entry += eol % path % eol;
        put(room(entry.size()), entry);
        at += entry.size();
    }
    text.resize(at);
    if (report)
        *report = counts;
    return text;
}
