// Prints the glossary of object names (docs/glossary.md) from the tables that name them: every
// window's control table, the command table, the main window's pop-up menus, and the rows kept
// by hand for the controls that no table names yet (otherrows.md beside this file). With
// --check it compares the checked-in glossary instead and fails when it differs.
//
// The command table is read as data. The control tables live inside the windows' sources, out
// of reach of any caller, so their rows are read from the source text; an enumerator's name
// is not data in C++ either, so the Command enumerators are read from commands.h in order and
// checked against the table's size.

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "commands.h"

namespace {

const char *const intro =
    R"(# Glossary

The windows, controls and actions keep their object names (tests and style sheets find them
by these), while the C++ code names them in English. Screen readers do not see object names:
Qt's accessibility interface gives them a control's role and its caption (or the text of its
label), which is what a screen reader reads out. This table maps each
object name to the class, command or control that stands for it in the code: the window the
control sits on (empty for a window itself, `Formmain` for the main window's commands), the
C++ name, and in a few words what the user sees (the caption, in the program's own text) or
what it runs. Each window names its controls once, in its control table (`ControlInfo`, see
`src/platform/widgets/controltable.h`: enumerator or member, object name, caption, handler);
the main window's commands are the `Command` enumerators of `src/core/shell/commands.h`.

This file is generated from those tables by `kestrow_glossary` (`tests/glossary/`); controls
that no table names yet are kept in `tests/glossary/otherrows.md`. Do not edit it by hand.
)";

const char *const regenerate =
    "cmake --build build-asan --target kestrow_glossary && build-asan/tests/kestrow_glossary "
    "--write .";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &text)
{
    throw Failure(text.toStdString());
}

struct Row {
    QString object; // column 1, as printed
    QString window;
    QString name;
    QString what;
    QString line() const
    {
        return QStringLiteral("| %1 | %2 | %3 | %4 |").arg(object, window, name, what);
    }
};

QString code(const QString &text)
{
    return text.isEmpty() ? QString() : QLatin1Char('`') + text + QLatin1Char('`');
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

// The source files of src/, path relative to the repository root → text.
std::map<QString, QString> readSources(const QString &root)
{
    std::map<QString, QString> sources;
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    const QDir top(root);
    while (it.hasNext()) {
        const QString path = it.next();
        sources[top.relativeFilePath(path)] = readText(path);
    }
    return sources;
}

// The text without // and /* */ comments; string and character literals stay.
QString withoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A digit separator is no literal.
            if (c == QLatin1Char('\'') && i > 0 && text[i - 1].isLetterOrNumber()) {
                out += c;
                continue;
            }
            const qsizetype start = i++;
            while (i < text.size() && text[i] != c && text[i] != QLatin1Char('\n')) {
                if (text[i] == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            out += text.mid(start, i - start + 1);
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 1;
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// The index just past the bracket that closes the one at open, across literals.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            for (++i; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
                if (text[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (--depth == 0)
                return i + 1;
        }
    }
    fail(QStringLiteral("unbalanced brackets"));
}

// The parts of a bracketed list split at its top-level commas, trimmed.
QStringList topLevelParts(const QString &inner)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('"')) {
            for (++i; i < inner.size() && inner[i] != QLatin1Char('"'); ++i) {
                if (inner[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('[') ||
                   c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']') ||
                   (c == QLatin1Char('>') && (i == 0 || inner[i - 1] != QLatin1Char('-')))) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts << inner.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    const QString last = inner.mid(start).trimmed();
    if (!last.isEmpty())
        parts << last;
    return parts;
}

// A field made of string literals, joined; nothing for any other field.
std::optional<QString> stringField(const QString &field)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    if (!field.startsWith(QLatin1Char('"')))
        return std::nullopt;
    QString joined;
    for (const QRegularExpressionMatch &m : literal.globalMatch(field))
        joined += m.captured(1);
    return joined;
}

QString simplified(const QString &text)
{
    return text.simplified()
        .replace(QStringLiteral("( "), QStringLiteral("("))
        .replace(QStringLiteral(" )"), QStringLiteral(")"));
}

struct Window {
    QString className;
    QString objectName;
    QString title;
    QString file;
};

class Glossary {
public:
    explicit Glossary(const QString &root) : m_root(root), m_sources(readSources(root))
    {
        for (const auto &[path, text] : m_sources)
            m_plain[path] = withoutComments(text);
        readAliases();
        readWindows();
    }

    QList<Row> rows()
    {
        QList<Row> rows;
        for (const Window &window : m_windows) {
            QString what =
                window.title.isEmpty() ? QString() : quoted(window.title) + QStringLiteral("; ");
            rows << Row{code(window.objectName), QString(), code(window.className),
                        what + code(window.file)};
        }
        for (const auto &[path, text] : m_plain)
            readTables(path, text, rows);
        readCommands(rows);
        readMenus(rows);
        readOtherRows(rows);
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            const auto key = [](const QString &cell) {
                return QString(cell).remove(QLatin1Char('`'));
            };
            for (const auto &[x, y] :
                 {std::pair{key(a.object), key(b.object)}, std::pair{key(a.window), key(b.window)},
                  std::pair{key(a.name), key(b.name)}}) {
                if (const int c = x.compare(y, Qt::CaseInsensitive))
                    return c < 0;
                if (const int c = x.compare(y))
                    return c < 0;
            }
            return false;
        });
        return rows;
    }

    QString text()
    {
        QString out = QString::fromUtf8(intro);
        out += QStringLiteral("\n| Object name | Window | Class, command or control | What it is "
                              "|\n|---|---|---|---|\n");
        for (const Row &row : rows())
            out += row.line() + QLatin1Char('\n');
        return out;
    }

private:
    static QString quoted(const QString &caption)
    {
        return QLatin1Char('"') + caption + QLatin1Char('"');
    }

    // using A = B; anywhere: the windows' tables name their classes and enumerations by these.
    void readAliases()
    {
        static const QRegularExpression alias(QStringLiteral(R"(\busing\s+(\w+)\s*=\s*([^;]+);)"));
        for (const auto &[path, text] : m_plain) {
            for (const QRegularExpressionMatch &m : alias.globalMatch(text))
                m_aliases[path][m.captured(1)] = simplified(m.captured(2));
        }
    }

    // An alias as the file sees it: its own first, then any header's.
    QString resolve(const QString &path, const QString &name) const
    {
        QString current = name.trimmed();
        for (int depth = 0; depth < 4; ++depth) {
            const auto own = m_aliases.find(path);
            if (own != m_aliases.end() && own->second.count(current)) {
                current = own->second.at(current);
                continue;
            }
            bool found = false;
            for (const auto &[file, aliases] : m_aliases) {
                if (file.endsWith(QLatin1String(".h")) && aliases.count(current)) {
                    current = aliases.at(current);
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
        }
        return current;
    }

    // A class whose constructor names the object it makes: a window or page.
    void readWindows()
    {
        static const QRegularExpression constructor(QStringLiteral(R"(^(\w+)::\1\s*\()"),
                                                    QRegularExpression::MultilineOption);
        static const QRegularExpression ownName(
            QStringLiteral(R"re(^\s*setObjectName\(QStringLiteral\("([^"]+)"\)\);)re"),
            QRegularExpression::MultilineOption);
        static const QRegularExpression ownTitle(
            QStringLiteral(R"re(^\s*setWindowTitle\(QStringLiteral\("([^"]+)"\)\);)re"),
            QRegularExpression::MultilineOption);
        for (const auto &[path, text] : m_plain) {
            if (!path.endsWith(QLatin1String(".cpp")))
                continue;
            for (const QRegularExpressionMatch &m : constructor.globalMatch(text)) {
                const qsizetype end = text.indexOf(QLatin1String("\n}\n"), m.capturedEnd());
                const QString body = text.mid(m.capturedEnd(), end - m.capturedEnd());
                const QRegularExpressionMatch name = ownName.match(body);
                if (!name.hasMatch())
                    continue;
                Window window{m.captured(1), name.captured(1), ownTitle.match(body).captured(1),
                              path};
                QString header = path;
                header.chop(4);
                header += QStringLiteral(".h");
                if (m_sources.count(header))
                    window.file = header;
                m_windowOf[window.className] = window.objectName;
                m_windows << window;
            }
        }
    }

    QString windowName(const QString &className) const
    {
        const auto it = m_windowOf.find(className);
        return it == m_windowOf.end() ? className : it->second;
    }

    // Every array of ControlInfo or MemberControlInfo rows.
    void readTables(const QString &path, const QString &text, QList<Row> &rows)
    {
        static const QRegularExpression table(QStringLiteral(
            R"((?:static\s+)?(?:const|constexpr)\s+([\w:]+(?:<[^;{]*?>)?)\s+(\w+)\[\]\s*=\s*\{)"));
        for (const QRegularExpressionMatch &m : table.globalMatch(text)) {
            const QString type = resolveType(path, m.captured(1));
            const bool members = type.startsWith(QLatin1String("MemberControlInfo<"));
            if (!members && !type.startsWith(QLatin1String("ControlInfo<")))
                continue;
            const QStringList arguments =
                topLevelParts(type.mid(type.indexOf(QLatin1Char('<')) + 1).chopped(1));
            const QString windowClass = resolve(path, arguments.value(0));
            const QString idType = members ? QString() : resolve(path, arguments.value(1));
            const qsizetype open = m.capturedEnd() - 1;
            const QString inner = text.mid(open + 1, closingBracket(text, open) - open - 2);
            QList<Row> tableRows;
            QString window = windowName(windowClass);
            for (const QString &entry : topLevelParts(inner)) {
                if (!entry.startsWith(QLatin1Char('{')))
                    fail(QStringLiteral("%1: a row of %2 is no {...}: %3")
                             .arg(path, m.captured(2), entry));
                const QStringList fields = topLevelParts(entry.mid(1).chopped(1));
                const std::optional<QString> object = stringField(fields.value(1));
                if (!object)
                    fail(QStringLiteral("%1: a row of %2 has no object name: %3")
                             .arg(path, m.captured(2), entry));
                const QString id = fields.value(0);
                const QString enumerator = id.mid(id.lastIndexOf(QLatin1Char(':')) + 1);
                if (enumerator == QLatin1String("Window"))
                    window = *object;
                QString name = members ? windowClass + QStringLiteral("::") + enumerator
                                       : idType + QStringLiteral("::") + enumerator;
                QStringList what;
                qsizetype handlerField = 2;
                if (const std::optional<QString> caption = stringField(fields.value(2))) {
                    if (!caption->isEmpty())
                        what << quoted(*caption);
                    handlerField = 3;
                } else if (fields.value(2) == QLatin1String("nullptr")) {
                    handlerField = 3;
                }
                const QString handler = handlerText(path, fields.value(handlerField));
                if (!handler.isEmpty())
                    what << QStringLiteral("handler ") + handler;
                tableRows << Row{code(*object), QString(), code(name),
                                 what.join(QStringLiteral("; "))};
            }
            for (Row &row : tableRows)
                row.window = code(window);
            rows << tableRows;
        }
    }

    QString resolveType(const QString &path, const QString &type) const
    {
        const QString resolved = resolve(path, type);
        return simplified(resolved);
    }

    QString handlerText(const QString &path, const QString &field) const
    {
        if (field.isEmpty() || field == QLatin1String("nullptr"))
            return QString();
        static const QRegularExpression member(QStringLiteral(R"(^&(\w+)::(\w+)$)"));
        const QRegularExpressionMatch m = member.match(field);
        if (m.hasMatch())
            return code(resolve(path, m.captured(1)) + QStringLiteral("::") + m.captured(2));
        // A function of the window: what its body calls.
        const qsizetype open = field.indexOf(QLatin1Char('{'));
        if (field.startsWith(QLatin1Char('[')) && open > 0) {
            QString body =
                simplified(field.mid(open + 1, field.lastIndexOf(QLatin1Char('}')) - open - 1));
            if (body.endsWith(QLatin1Char(';')))
                body.chop(1);
            return code(body);
        }
        return code(simplified(field));
    }

    // The Command enumerators in order, each with the comment of its group.
    void readCommands(QList<Row> &rows) const
    {
        const QString header = QStringLiteral("src/core/shell/commands.h");
        const auto it = m_sources.find(header);
        if (it == m_sources.end())
            fail(QStringLiteral("%1 is missing").arg(header));
        const QString &text = it->second;
        const qsizetype start = text.indexOf(QLatin1String("enum class Command {"));
        if (start < 0)
            fail(QStringLiteral("%1 declares no enum class Command").arg(header));
        const qsizetype end = text.indexOf(QLatin1String("};"), start);
        static const QRegularExpression enumerator(QStringLiteral(R"(^\s*(\w+),?\s*(?://.*)?$)"));
        QStringList names;
        for (const QString &line : text.mid(start, end - start).split(QLatin1Char('\n')).mid(1)) {
            const QRegularExpressionMatch m = enumerator.match(line);
            if (m.hasMatch())
                names << m.captured(1);
        }
        if (names.size() != commandCount)
            fail(QStringLiteral("%1 lists %2 enumerators, the command table %3")
                     .arg(header)
                     .arg(names.size())
                     .arg(commandCount));
        for (int i = 0; i < commandCount; ++i) {
            const auto command = Command(i);
            QString what = quoted(commandCaption(command));
            if (commandHidden(command))
                what += QStringLiteral("; never shown");
            rows << Row{code(commandName(command)), code(QStringLiteral("Formmain")),
                        code(QStringLiteral("Command::") + names[i]), what};
        }
    }

    // The main window's pop-up menus and their submenus.
    void readMenus(QList<Row> &rows) const
    {
        const QString path = QStringLiteral("src/core/shell/mainmenus.cpp");
        const auto it = m_plain.find(path);
        if (it == m_plain.end())
            fail(QStringLiteral("%1 is missing").arg(path));
        const QString &text = it->second;
        static const QRegularExpression popup(
            QStringLiteral(R"re((\w+)\s*=\s*addPopup\("(\w+)"\))re"));
        static const QRegularExpression submenu(
            QStringLiteral(R"re((?:(\w+)\s*=\s*)?addSubmenu\((\w+),\s*"(\w+)",\s*"([^"]*)"\))re"));
        std::map<QString, QString> objectOf; // variable → object name
        for (const QRegularExpressionMatch &m : popup.globalMatch(text)) {
            objectOf[m.captured(1)] = m.captured(2);
            rows << Row{code(m.captured(2)), code(QStringLiteral("Formmain")),
                        code(QStringLiteral("MainMenus::") + m.captured(1)),
                        QStringLiteral("pop-up menu")};
        }
        for (const QRegularExpressionMatch &m : submenu.globalMatch(text)) {
            if (!m.captured(1).isEmpty())
                objectOf[m.captured(1)] = m.captured(3);
            const auto parent = objectOf.find(m.captured(2));
            const QString where = parent == objectOf.end()
                                      ? QStringLiteral("submenu of the menu bar `MainMenu1`")
                                      : QStringLiteral("submenu of `%1`").arg(parent->second);
            rows << Row{code(m.captured(3)), code(QStringLiteral("Formmain")), QString(),
                        quoted(m.captured(4)) + QStringLiteral("; ") + where};
        }
    }

    // The rows kept by hand; each object name must still be given somewhere in src/.
    void readOtherRows(QList<Row> &rows) const
    {
        const QString path = m_root + QStringLiteral("/tests/glossary/otherrows.md");
        static const QRegularExpression objectName(QStringLiteral(R"(^`([^`]+)`)"));
        for (const QString &line : readText(path).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("| ")) ||
                line.startsWith(QLatin1String("| Object name |")))
                continue;
            const QStringList cells = line.mid(1, line.size() - 2).split(QStringLiteral(" | "));
            if (cells.size() != 4)
                fail(QStringLiteral("otherrows.md: not four cells: %1").arg(line));
            const QRegularExpressionMatch m = objectName.match(cells[0].trimmed());
            if (m.hasMatch() && !namedInSources(m.captured(1)))
                fail(QStringLiteral("otherrows.md: no source names `%1` any more: %2")
                         .arg(m.captured(1), line));
            rows << Row{cells[0].trimmed(), cells[1].trimmed(), cells[2].trimmed(),
                        cells[3].trimmed()};
        }
    }

    bool namedInSources(const QString &name) const
    {
        const QString literal = QLatin1Char('"') + name + QLatin1Char('"');
        return std::any_of(m_sources.begin(), m_sources.end(),
                           [&](const auto &source) { return source.second.contains(literal); });
    }

    QString m_root;
    std::map<QString, QString> m_sources;
    std::map<QString, QString> m_plain;
    std::map<QString, std::map<QString, QString>> m_aliases;
    QList<Window> m_windows;
    std::map<QString, QString> m_windowOf;
};

int usage()
{
    std::fprintf(stderr, "usage: kestrow_glossary --print|--write|--check <repository root>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString root = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const QString glossaryPath = root + QStringLiteral("/docs/glossary.md");
    try {
        const QString text = Glossary(root).text();
        if (mode == QLatin1String("--print")) {
            std::fputs(text.toUtf8().constData(), stdout);
        } else if (mode == QLatin1String("--write")) {
            QFile file(glossaryPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(text.toUtf8()) != text.toUtf8().size() || !file.flush())
                fail(QStringLiteral("cannot write %1").arg(glossaryPath));
        } else if (mode == QLatin1String("--check")) {
            const QString current = readText(glossaryPath);
            if (current != text) {
                const QStringList want = text.split(QLatin1Char('\n'));
                const QStringList have = current.split(QLatin1Char('\n'));
                qsizetype line = 0;
                while (line < want.size() && line < have.size() && want[line] == have[line])
                    ++line;
                std::fprintf(stderr,
                             "docs/glossary.md is not what the control and command tables say "
                             "(first difference at line %lld):\n  have: %s\n  want: %s\n"
                             "Regenerate it from the repository root:\n  %s\n",
                             static_cast<long long>(line + 1),
                             have.value(line).toUtf8().constData(),
                             want.value(line).toUtf8().constData(), regenerate);
                return 1;
            }
        } else {
            return usage();
        }
    } catch (const Failure &failure) {
        std::fprintf(stderr, "kestrow_glossary: %s\n", failure.what());
        return 1;
    }
    return 0;
}
