// Prints the glossary of object names (docs/glossary.md) from the tables that name them: every
// window's control table, the command table, the main window's pop-up menus, the order list's
// status tabs, and the rows kept by hand for the controls that no table names yet (otherrows.md
// beside this file). With --check it compares the checked-in glossary instead and fails when it
// differs. Either fails when src/ gives an object name that has no row (givennames.h); --names
// lists those names with where they are spelled.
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
#include "givennames.h"
#include "sourcetext.h"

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

Every object name that `src/` gives has a row here on the window of the code that gives it, or
the check `glossary_current` fails and names it. The names given in code outside the tables
(`setObjectName`, a data set's name) are followed back to where they are spelled; the rows of
data sets and of controls made with a caption are made from the code, the others are kept by
hand. A name built at run time is listed by its pattern, each part known only then written `*`
(`TreeView*` stands for `TreeView1` … `TreeView4`). A data set is made with its name in words
(what its failures call it, "订单列表" for `qalldd`), or the check fails.
)";

const char *const regenerate =
    "cmake --build build-asan --target kestrow_glossary && build-asan/tests/kestrow_glossary "
    "--write .";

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
        static const QRegularExpression declared(QStringLiteral(R"(\bclass\s+(\w+)\b[^;{]*\{)"));
        for (const auto &[path, text] : m_plain) {
            if (!path.endsWith(QLatin1String(".h")))
                continue;
            for (const QRegularExpressionMatch &m : declared.globalMatch(text))
                m_headerOf.emplace(m.captured(1), path);
        }
        m_given = givenNames(m_plain);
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
        readStatusTabs(rows);
        QStringList problems = readOtherRows(rows);
        problems << addGivenNames(rows);
        if (!problems.isEmpty())
            fail(problems.join(QLatin1Char('\n')));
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
        // One name, or two chosen at run time (cond ? "a" : "b").
        static const QRegularExpression ownName(
            QStringLiteral(
                R"re(^\s*setObjectName\((?:[^;?]*\?\s*)?QStringLiteral\("([^"]+)"\)(?:\s*:\s*QStringLiteral\("([^"]+)"\))?\);)re"),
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
                QString header = path;
                header.chop(4);
                header += QStringLiteral(".h");
                for (const int n : {1, 2}) {
                    if (name.captured(n).isEmpty())
                        continue;
                    Window window{m.captured(1), name.captured(n), ownTitle.match(body).captured(1),
                                  path};
                    if (m_sources.count(header))
                        window.file = header;
                    m_windowOf[window.className] << window.objectName;
                    m_windows << window;
                }
            }
        }
    }

    QString windowName(const QString &className) const
    {
        const auto it = m_windowOf.find(className);
        return it == m_windowOf.end() ? className : it->second.first();
    }

    // What a row's Window cell may say for a control that a class's code names: the class's
    // own object names, the class itself, or the window it makes controls for.
    QStringList windowsOf(const QString &className) const
    {
        // Classes that make controls for a window that is not theirs.
        static const std::map<QString, QString> madeFor{
            {QStringLiteral("MainMenus"), QStringLiteral("Formmain")},
            {QStringLiteral("OrderCommands"), QStringLiteral("OrderListPage")},
        };
        QStringList windows{className};
        if (const auto it = m_windowOf.find(className); it != m_windowOf.end())
            windows = it->second + windows;
        if (const auto it = madeFor.find(className); it != madeFor.end())
            windows.prepend(it->second);
        return windows;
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

    // The order list's status tabs: their pages are named by the tab table of the list's query.
    void readStatusTabs(QList<Row> &rows) const
    {
        const QString path = QStringLiteral("src/orders/orderlistquery.cpp");
        const auto it = m_plain.find(path);
        if (it == m_plain.end())
            fail(QStringLiteral("%1 is missing").arg(path));
        const QString &text = it->second;
        const qsizetype start = text.indexOf(QLatin1String("tabConditions()\n{"));
        const qsizetype open = start < 0 ? -1 : text.indexOf(QLatin1String("= {"), start);
        if (open < 0)
            fail(QStringLiteral("%1 has no tabConditions() table").arg(path));
        for (const Span &row : listParts(text, open + 2)) {
            const QStringList fields = topLevelParts(row.of(text).mid(1).chopped(1));
            const std::optional<QString> object = stringField(fields.value(1));
            const std::optional<QString> caption = stringField(fields.value(2));
            if (!object || !caption)
                fail(QStringLiteral("%1: a status tab without name and caption: %2")
                         .arg(path, row.of(text)));
            rows << Row{code(*object), code(QStringLiteral("OrderListPage")), code(fields.value(0)),
                        quoted(*caption) + QStringLiteral("; status tab page")};
        }
    }

    static QString firstCode(const QString &cell)
    {
        static const QRegularExpression first(QStringLiteral("`([^`]+)`"));
        return first.match(cell).captured(1);
    }

    // The windows a row's Window cell names.
    static QStringList rowWindows(const Row &row)
    {
        QStringList windows;
        static const QRegularExpression each(QStringLiteral("`([^`]+)`"));
        for (const QRegularExpressionMatch &m : each.globalMatch(row.window))
            windows << m.captured(1);
        return windows;
    }

    // Whether a row stands for a name that src/ gives: its object name, on the window of the
    // code that gives it (any window for a name given outside a class; a window's own name
    // has the window's row, which names its class).
    bool stands(const Row &row, const GivenName &given) const
    {
        if (firstCode(row.object) != given.name)
            return false;
        if (given.className.isEmpty())
            return true;
        const QStringList windows = windowsOf(given.className);
        if (row.window.isEmpty()) // a window's own row
            return firstCode(row.name) == given.className;
        const QStringList named = rowWindows(row);
        return std::any_of(named.begin(), named.end(),
                           [&](const QString &window) { return windows.contains(window); });
    }

    // The Window cell of a row made for a name that a class's code gives.
    QString windowCell(const QString &className) const
    {
        if (className.isEmpty())
            return QString();
        if (const auto it = m_windowOf.find(className); it != m_windowOf.end()) {
            QStringList cells;
            for (const QString &window : it->second)
                cells << code(window);
            return cells.join(QStringLiteral(", "));
        }
        return code(windowsOf(className).first());
    }

    // The member, with its class, that holds what a given name names: its accessor when the
    // class has one.
    QString memberName(const GivenName &given) const
    {
        if (given.member.isEmpty())
            return QString();
        const QRegularExpression accessor(
            QStringLiteral(R"((\w+)\(\)\s*(?:const\s*)?\{\s*return\s+%1;\s*\})").arg(given.member));
        const QString owner = given.className.isEmpty() ? QString() : given.className + "::";
        if (const auto header = m_headerOf.find(given.className); header != m_headerOf.end()) {
            const QRegularExpressionMatch m = accessor.match(m_plain.at(header->second));
            if (m.hasMatch())
                return owner + m.captured(1) + QStringLiteral("()");
        }
        return owner + given.member;
    }

    // The comment at the end of the line of a member's accessor, else of its declaration, as
    // its header writes it.
    QString memberComment(const GivenName &given) const
    {
        if (given.member.isEmpty())
            return QString();
        const QRegularExpression accessor(
            QStringLiteral(R"(\{\s*return\s+%1;\s*\}[ \t]*//[ \t]*([^\n]+))").arg(given.member));
        const QRegularExpression declaration(
            QStringLiteral(R"(\b%1(?:\s*=[^;\n]*)?;[ \t]*//[ \t]*([^\n]+))").arg(given.member));
        for (const QRegularExpression &comment : {accessor, declaration}) {
            for (const auto &[path, text] : m_sources) {
                if (!path.endsWith(QLatin1String(".h")))
                    continue;
                if (const QRegularExpressionMatch m = comment.match(text); m.hasMatch())
                    return m.captured(1).trimmed();
            }
        }
        return QString();
    }

    // Rows for the names src/ gives that no table or hand-kept row stands for, when the code
    // says what they are: a data set (its name in words, with its member's comment) or a
    // control made with a caption. Any other name without a row is a problem: its row is kept
    // by hand. So is a data set made without a name in words.
    QStringList addGivenNames(QList<Row> &rows) const
    {
        QStringList missing;
        QStringList wordless;
        for (const GivenName &given : m_given) {
            if (given.dataSet && given.caption.isEmpty())
                wordless
                    << QStringLiteral("`%1` (%2:%3)").arg(given.name, given.path).arg(given.line);
            if (std::any_of(rows.begin(), rows.end(),
                            [&](const Row &row) { return stands(row, given); }))
                continue;
            const QString window = windowCell(given.className);
            if (given.dataSet) {
                const QString comment = memberComment(given);
                rows << Row{code(given.name), window, code(memberName(given)),
                            QStringLiteral("data set ") + quoted(given.caption) +
                                (comment.isEmpty() ? QString() : QStringLiteral("; ") + comment)};
            } else if (!given.caption.isEmpty()) {
                rows << Row{code(given.name), window, code(memberName(given)),
                            quoted(given.caption)};
            } else {
                missing << QStringLiteral("`%1` on `%2` (%3:%4)")
                               .arg(given.name,
                                    given.className.isEmpty() ? QStringLiteral("any window")
                                                              : windowsOf(given.className).first(),
                                    given.path)
                               .arg(given.line);
            }
        }
        QStringList problems;
        if (!missing.isEmpty()) {
            missing.removeDuplicates();
            problems << QStringLiteral(
                            "object names given in src/ without a row in docs/glossary.md; name "
                            "each in its window's control table, or add its row to "
                            "tests/glossary/otherrows.md (a name built at run time by its "
                            "pattern, each run-time part written *):\n  ") +
                            missing.join(QStringLiteral("\n  "));
        }
        if (!wordless.isEmpty()) {
            wordless.removeDuplicates();
            problems << QStringLiteral("data sets made without a name in words, which their "
                                       "failures show the user instead of the object name; "
                                       "make each with one (DataSet(name, displayName, parent), "
                                       "makeAttached(name, displayName, owner)):\n  ") +
                            wordless.join(QStringLiteral("\n  "));
        }
        return problems;
    }

    // The rows kept by hand; each object name must still be given somewhere in src/ (a table's
    // rows, read before these, or the code). Returns the rows whose name is given no more.
    QStringList readOtherRows(QList<Row> &rows) const
    {
        QStringList stale;
        const QString path = m_root + QStringLiteral("/tests/glossary/otherrows.md");
        static const QRegularExpression objectName(QStringLiteral(R"(^`([^`]+)`)"));
        QSet<QString> tableNames;
        for (const Row &row : std::as_const(rows))
            tableNames.insert(firstCode(row.object));
        for (const QString &line : readText(path).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("| ")) ||
                line.startsWith(QLatin1String("| Object name |")))
                continue;
            const QStringList cells = line.mid(1, line.size() - 2).split(QStringLiteral(" | "));
            if (cells.size() != 4)
                fail(QStringLiteral("otherrows.md: not four cells: %1").arg(line));
            const QRegularExpressionMatch m = objectName.match(cells[0].trimmed());
            if (m.hasMatch() && !tableNames.contains(m.captured(1)) &&
                !namedInSources(m.captured(1)))
                stale << QStringLiteral("otherrows.md: no source names `%1` any more: %2")
                             .arg(m.captured(1), line);
            rows << Row{cells[0].trimmed(), cells[1].trimmed(), cells[2].trimmed(),
                        cells[3].trimmed()};
        }
        return stale;
    }

    // Whether src/ still gives the name to something.
    bool namedInSources(const QString &name) const
    {
        return std::any_of(m_given.begin(), m_given.end(),
                           [&](const GivenName &given) { return given.name == name; });
    }

    QString m_root;
    std::map<QString, QString> m_sources;
    std::map<QString, QString> m_plain;
    std::map<QString, std::map<QString, QString>> m_aliases;
    QList<Window> m_windows;
    std::map<QString, QStringList> m_windowOf;
    std::map<QString, QString> m_headerOf; // class → the header that declares it
    QList<GivenName> m_given;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: kestrow_glossary --print|--write|--check|--names <repository root>\n");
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
        const QString text = mode == QLatin1String("--names") ? QString() : Glossary(root).text();
        if (mode == QLatin1String("--print")) {
            std::fputs(text.toUtf8().constData(), stdout);
        } else if (mode == QLatin1String("--names")) {
            // name, where it is spelled, class, member, caption, whether a data set
            std::map<QString, QString> plain;
            for (const auto &[path, source] : readSources(root))
                plain[path] = withoutComments(source);
            for (const GivenName &n : givenNames(plain))
                std::printf("%s\t%s:%d\t%s\t%s\t%s\t%s\n", n.name.toUtf8().constData(),
                            n.path.toUtf8().constData(), n.line, n.className.toUtf8().constData(),
                            n.member.toUtf8().constData(), n.caption.toUtf8().constData(),
                            n.dataSet ? "data set" : "");
        } else if (mode == QLatin1String("--write")) {
            QFile file(glossaryPath);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(text.toUtf8()) != text.toUtf8().size() || !file.flush())
                fail(QStringLiteral("cannot write %1").arg(glossaryPath));
        } else if (mode == QLatin1String("--check")) {
            const QString current = readText(glossaryPath);
            if (current != text) {
                // The rows the sources give that the file lacks, and the file's rows they no
                // longer give.
                const QStringList want = text.split(QLatin1Char('\n'));
                const QStringList have = current.split(QLatin1Char('\n'));
                const QSet<QString> wanted(want.begin(), want.end());
                const QSet<QString> had(have.begin(), have.end());
                QString differences;
                for (const QString &line : want) {
                    if (!had.contains(line))
                        differences += QStringLiteral("  + ") + line + QLatin1Char('\n');
                }
                for (const QString &line : have) {
                    if (!wanted.contains(line))
                        differences += QStringLiteral("  - ") + line + QLatin1Char('\n');
                }
                std::fprintf(stderr,
                             "docs/glossary.md is not what the tables and sources say (+ to add, "
                             "- to drop%s):\n%sRegenerate it from the repository root:\n  %s\n",
                             differences.isEmpty() ? "; the order differs" : "",
                             differences.toUtf8().constData(), regenerate);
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
