#include "PlayerPlaylistPaths.h"

#include "core/library/Song.h"
#include "core/text/UnicodeForms.h"
#include "core/text/kwStringMethods.h"

#include <QStringList>
#include <QUrl>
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

bool holdsUrlCharacter(QStringView text)
{
    return text.contains(u'#') || text.contains(u'?') || text.contains(u'%');
}

// `path`, absolute and written with "/", as a "file://" URL: its UTF-8 percent-encoded but for the separators
// and a drive's ":". A drive path takes a third "/", a share's server is the URL's host.
QString fileUrlOf(const QString &path, PathParts::Kind kind)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path, QByteArrayLiteral("/:")));
    return kind == PathParts::Kind::Drive ? "file:///"_L1 + encoded
        : kind == PathParts::Kind::UNC    ? "file:"_L1 + encoded
                                          : "file://"_L1 + encoded;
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

using Found = PlayerPlaylistPaths::Found;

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
bool changesWhenWritten(QStringView value, Options::Normalization form)
{
    const char16_t limit = PlayerPlaylistPaths::firstChangeable(form);
    const char16_t *s = value.utf16();
    char16_t found = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = s[i];
        found |= char16_t((u == u'\n') | (u == u'\r') | ((u >= limit) << 1));
    }
    return (found & 1) || (found && !unchangedIn(value, form));
}

// Copies the rest of a location (from its first component on, so not empty and not starting with a separator) to
// `out`, each of its separators as `separator`; with `bothSeparators` a "\\" separates too.
Found copyRest(char16_t *out, QStringView rest, bool bothSeparators, char16_t separator, char16_t limit)
{
    const char16_t *in = rest.utf16();
    const char16_t other = bothSeparators ? u'\\' : u'/';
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
    const char16_t last = in[rest.size() - 1];
    if (last == u'/' || last == other)
        found |= PlayerPlaylistPaths::EmptyComponent;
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
        rule.writtenChanges = changesWhenWritten(rule.written, form);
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
        plan.startChanges = changesWhenWritten(plan.start, form);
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

// The rule among `rules` that the plain way picks for `path`: the longest matching one, the first of equally long
// ones; none when none matches.
const Rule *plainMatch(const std::vector<Rule> &rules, const PathParts &path)
{
    const Rule *best = nullptr;
    qsizetype bestLength = -1;
    for (const Rule &rule : rules) {
        const qsizetype length = rule.match(path);
        if (length > bestLength) {
            best = &rule;
            bestLength = length;
        }
    }
    return best;
}

// Skips the separators at the start of the rest of a location.
QStringView withoutLeadingSeparators(QStringView rest, const Root &root)
{
    while (!rest.isEmpty() && root.isSeparator(rest.front().unicode()))
        rest = rest.sliced(1);
    return rest;
}

// Turns a route's absolute path into one relative to the playlist's folder, as `plan` says for its rule.
void writeFromFolder(const RelativePlan &plan, const Root &root, PlayerPlaylistPaths::Route &route)
{
    if (plan.way == RelativePlan::Way::Fixed) {
        route.start = plan.start;
        route.startChanges = plan.startChanges;
    } else {
        // As far as the rest goes down the folder's own components, no ".." is needed for them.
        ComponentReader reader(route.rest, root, 0);
        qsizetype matched = 0;
        qsizetype restFrom = 0;
        QStringView component;
        while (matched < plan.folderBelowCount && reader.next(component)
            && sameName(plan.folderBelow[matched], component, plan.cs)) {
            ++matched;
            restFrom = reader.position();
        }
        route.rest = withoutLeadingSeparators(route.rest.sliced(restFrom), root);
        route.start = plan.dots[std::size_t(plan.folderBelowCount - matched)];
        route.startChanges = false;
    }
    route.separatorBeforeRest = !route.start.isEmpty();
    if (route.start.isEmpty() && route.rest.isEmpty())
        route.start = u".";
}

} // namespace

// What an export's options come to, worked out once. Rules and plans view the texts held here, so it is made
// where it stays.
struct PlayerPlaylistPaths::Rules
{
    std::vector<Rule> rules;
    // The longest matching rule wins, the first of equally long ones: tried in that order, the first match is it.
    std::vector<const Rule *> longestFirst;
    // The folder relative paths start from, when there is one and it is not a URL.
    QString dir;
    std::optional<PathParts> folder;
    // With a folder, how the targets of each rule are written, and unmapped posix locations.
    std::vector<RelativePlan> plans;
    RelativePlan posixPlan;

    explicit Rules(const Options &options)
        : rules(rulesOf(options.mappings, options.separator, options.normalization))
    {
        for (const Rule &rule : rules)
            longestFirst.push_back(&rule);
        std::stable_sort(longestFirst.begin(), longestFirst.end(),
            [](const Rule *a, const Rule *b) { return a->from.components.size() > b->from.components.size(); });
        if (options.pathForm == Options::PathForm::Relative && !options.playlistDir.isEmpty()) {
            dir = typedPath(options.playlistDir);
            if (!isURL(dir))
                folder = PathParts::of(dir, false);
        }
        if (folder)
            planRelativePaths(options);
    }

    void planRelativePaths(const Options &options)
    {
        for (const Rule &rule : rules) {
            if (rule.to)
                plans.push_back(relativePlan(*rule.to, *folder, rule.separator, options.normalization));
            else
                plans.emplace_back().way = RelativePlan::Way::Absolute;
        }
        PathParts posixRoot;
        posixRoot.kind = PathParts::Kind::Posix;
        posixPlan = relativePlan(posixRoot, *folder, separatorFor(options.separator, false), options.normalization);
    }

    // The rule that matches `location` the writer's way, and where the rest of the location begins.
    const Rule *match(QStringView location, const Root &root, qsizetype &restAt) const
    {
        for (const Rule *rule : longestFirst) {
            if (rule->match(location, root, restAt) >= 0)
                return rule;
        }
        return nullptr;
    }

    // How the targets of `rule` (or an unmapped location with `root`) are written from the folder; none when
    // there is no folder or no plan for such a location.
    const RelativePlan *planFor(const Rule *rule, const Root &root) const
    {
        if (!folder)
            return nullptr;
        if (rule)
            return &plans[std::size_t(rule - rules.data())];
        return root.kind == PathParts::Kind::Posix ? &posixPlan : nullptr;
    }

    // The path of `location` taken apart, with the rule chosen for it, into `path`.
    void compose(const PathParts &location, const Rule *rule, Options::Separator chosen, Options::Normalization form,
        bool fileUrls, QString &path) const
    {
        Target target;
        if (rule) {
            rule->apply(location, target);
        } else {
            target.path = location;
        }
        if (!target.url.isEmpty()) {
            PlayerPlaylistPaths::appendWritten(path, target.url, form);
            return;
        }
        if (fileUrls && target.path.kind != PathParts::Kind::Relative) {
            const QString absolute = PlayerPlaylistPaths::written(target.path.text(u'/'), form);
            if (holdsUrlCharacter(absolute)) {
                path.append(fileUrlOf(absolute, target.path.kind));
                return;
            }
        }
        const QChar separator = separatorFor(chosen, target.path.isWindows());
        QString composed;
        if (folder)
            relativeTo(target.path, *folder).appendText(composed, separator);
        else
            target.path.appendText(composed, separator);
        PlayerPlaylistPaths::appendWritten(path, composed, form);
    }
};

PlayerPlaylistPaths::PlayerPlaylistPaths(const Options &options)
    : m_rules(std::make_unique<const Rules>(options))
    , m_form(options.normalization)
    , m_separator(options.separator)
    , m_includeStreams(options.includeStreams)
    , m_fileUrls(options.fileUrlsForUrlCharacters)
{
}

PlayerPlaylistPaths::~PlayerPlaylistPaths() = default;

PlayerPlaylistPaths::Outcome PlayerPlaylistPaths::plainPath(const QString &location, QString &path) const
{
    path.clear();
    if (location.isEmpty())
        return Outcome::WithoutFile;
    if (isURL(location)) {
        if (!m_includeStreams)
            return Outcome::Stream;
        path = kwStringMethods::withoutLineBreaks(location); // a player wants the address exactly
        return Outcome::Written;
    }
    const PathParts parts = PathParts::of(location, false);
    const Rule *rule = plainMatch(m_rules->rules, parts);
    if (!m_rules->rules.empty() && !rule)
        return Outcome::OutsideMappings;
    m_rules->compose(parts, rule, m_separator, m_form, m_fileUrls, path);
    return Outcome::Written;
}

PlayerPlaylistPaths::Outcome PlayerPlaylistPaths::fastPath(const QString &location, QString &path) const
{
    Route way;
    route(location, way);
    if (way.outcome != Outcome::Written) {
        path.clear();
        return way.outcome;
    }
    if (way.inPlace) {
        // Copied into the room `path` already has: a caller that keeps it from song to song allocates next to
        // nothing.
        path.resize(longestPath(way));
        Found found = 0;
        char16_t *const begin = reinterpret_cast<char16_t *>(path.data());
        path.truncate(copyPath(begin, way, found) - begin);
        if (!(found & EmptyComponent)) {
            if (pathChanges(found, way))
                path = written(path, m_form);
            return Outcome::Written;
        }
    }
    generalPath(location, way, path);
    return Outcome::Written;
}

void PlayerPlaylistPaths::route(const QString &location, Route &route) const
{
    route.inPlace = false;
    route.stream = false;
    route.rule = -1;
    if (location.isEmpty()) {
        route.outcome = Outcome::WithoutFile;
        return;
    }
    if (isURL(location)) {
        route.stream = true;
        route.outcome = m_includeStreams ? Outcome::Written : Outcome::Stream;
        return;
    }
    const Root root = Root::of(location);
    qsizetype restAt = root.end;
    const Rule *best = m_rules->match(location, root, restAt);
    if (!m_rules->rules.empty() && !best) {
        route.outcome = Outcome::OutsideMappings;
        return;
    }
    route.outcome = Outcome::Written;
    route.rule = best ? best - m_rules->rules.data() : -1;
    const RelativePlan *plan = m_rules->planFor(best, root);
    if (m_rules->folder && (!plan || plan->way == RelativePlan::Way::General))
        return; // the general way
    if (m_fileUrls && (holdsUrlCharacter(location) || (best && holdsUrlCharacter(best->written))))
        return; // written as a URL, the general way
    route.inPlace = true;
    route.bothSeparators = root.bothSeparators;
    route.rest = withoutLeadingSeparators(QStringView(location).sliced(restAt), root);
    if (best) {
        route.start = best->written;
        route.separator = best->separator.unicode();
        route.separatorBeforeRest = best->separatorBeforeRest;
        route.startChanges = best->writtenChanges;
    } else {
        const QChar separator = separatorFor(m_separator, root.bothSeparators);
        route.separator = separator.unicode();
        route.start = rootAsWritten(root, separator, route.rootText);
        route.separatorBeforeRest = false;
        route.startChanges = false;
    }
    if (plan && plan->way != RelativePlan::Way::Absolute)
        writeFromFolder(*plan, root, route);
}

char16_t *PlayerPlaylistPaths::copyPath(char16_t *out, const Route &route, Found &found) const
{
    const QStringView start = route.start;
    for (qsizetype i = 0; i < start.size(); ++i)
        out[i] = start.utf16()[i];
    out += start.size();
    found = 0;
    if (!route.rest.isEmpty()) {
        if (route.separatorBeforeRest)
            *out++ = route.separator;
        found = copyRest(out, route.rest, route.bothSeparators, route.separator, firstChangeable(m_form));
        out += route.rest.size();
    }
    return out;
}

void PlayerPlaylistPaths::generalPath(const QString &location, const Route &route, QString &path) const
{
    path.resize(0);
    if (route.stream) {
        path = kwStringMethods::withoutLineBreaks(location); // a player wants the address exactly
        return;
    }
    const PathParts parts = PathParts::of(location, false);
    const Rule *rule = route.rule >= 0 ? &m_rules->rules[std::size_t(route.rule)] : nullptr;
    m_rules->compose(parts, rule, m_separator, m_form, m_fileUrls, path);
}

QString PlayerPlaylistPaths::mappedFolder(const QString &folderText) const
{
    const PathParts folder = PathParts::of(folderText, false);
    Target where { folder, {} };
    if (const Rule *rule = plainMatch(m_rules->rules, folder))
        rule->apply(folder, where);
    return where.url.isEmpty() ? where.path.text(u'/') : where.url;
}

// Under U+0300 every character is already composed (the combining marks begin there), under U+00C0 none can be
// decomposed.
char16_t PlayerPlaylistPaths::firstChangeable(Options::Normalization form)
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

bool PlayerPlaylistPaths::changes(Found found, QStringView value, Options::Normalization form)
{
    return (found & LineBreak) || ((found & AtOrAboveLimit) && !unchangedIn(value, form));
}

QString PlayerPlaylistPaths::written(const QString &value, Options::Normalization form)
{
    return normalized(kwStringMethods::withoutLineBreaks(value), form);
}

// Most values hold no character the form changes (plain ASCII, or Latin letters under NFC), so they go in as they
// stand.
void PlayerPlaylistPaths::appendWritten(QString &out, QStringView value, Options::Normalization form)
{
    if (!changesWhenWritten(value, form))
        out.append(value);
    else
        out.append(written(value.toString(), form));
}
