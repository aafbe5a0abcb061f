/*
 * Finds, across a set of source texts, the object names that code gives to widgets through
 * setObjectName and to data sets through their constructors. Each name argument is traced back to
 * the string literals that spell it. givenNames blanks the preprocessor lines and hands the texts
 * to a Tracer, whose run finds every such call and follows its first argument. follow resolves
 * conditionals, wrappers, literals, parameters (through their callers), locals, named constants,
 * array rows and row fields, recursing with a depth and a set of spans already visited. Each
 * literal found becomes a GivenName; what cannot be resolved is collected and handed to fail in
 * one message.
 */
#include "givennames.h"

#include <algorithm>
#include <optional>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "sourcetext.h"

namespace {

// Code that names controls from the control tables, which the glossary reads as tables.
const QLatin1String controlTableHeader("src/platform/widgets/controltable.h");

// Calls that hand over a name one of those tables holds.
const char *const tableNames[] = {"controlName(", "objectNameOf(", "commandName(",
                                  "OrderListQuery::tabName("};

// A function or lambda whose body holds a position, or a block that is neither.
struct Head {
    // Block is the default, used for a brace that opens no function, lambda or scope, such as an
    // if's body. Scope covers class, struct, union, namespace, enum and extern blocks.
    enum Kind { Function, Lambda, Block, Scope } kind = Block;
    QString name;           // the function, the variable that holds the lambda, or the class
    QString qualifier;      // Class of Class::name
    bool fileLocal = false; // an unnamed namespace
    qsizetype begin = -1;   // where its head begins
    qsizetype open = -1;    // the '(' of its parameters
    qsizetype body = -1;    // its '{'
    qsizetype bodyEnd = -1; // just past its '}'
};

// Used to tell a character literal from a digit separator: a ' right after a letter or digit, as
// in 1'000, opens no literal.
bool isWord(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Gives "path:line" for a character position.
QString pathLine(const QString &path, const QString &text, qsizetype position)
{
    return QStringLiteral("%1:%2").arg(path).arg(lineOf(text, position));
}

// The top-level position of the first character of `what` in [from, to), outside literals and
// brackets; -1 when there is none. A ':' of "::" does not count.
qsizetype topLevelIndex(const QString &text, qsizetype from, qsizetype to, QChar what)
{
    // All three kinds of bracket share one depth, so only characters outside every bracket count.
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        // pastLiteral gives the index just past the literal, and the -1 offsets the loop's ++i.
        if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !(i > 0 && isWord(text[i - 1])))) {
            i = pastLiteral(text, i) - 1;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == what && depth == 0) {
            // For ':' both halves of "::" are skipped, so in a ? A::b : c the conditional's own
            // colon is the one found.
            if (what == QLatin1Char(':') &&
                ((i + 1 < to && text[i + 1] == what) || (i > from && text[i - 1] == what)))
                continue;
            // Likewise "++" is no concatenation, so x++ + "a" splits only at the lone '+'.
            if (what == QLatin1Char('+') &&
                ((i + 1 < to && text[i + 1] == what) || (i > from && text[i - 1] == what)))
                continue;
            return i;
        }
    }
    return -1;
}

// The spans of [from, to) split at the top-level characters `what`.
QList<Span> splitAt(const QString &text, Span span, QChar what)
{
    // There is always at least one part: splitting "a + b" at '+' gives "a " and " b", and text
    // with no '+' gives the whole span.
    QList<Span> parts;
    qsizetype start = span.begin;
    while (true) {
        const qsizetype at = topLevelIndex(text, start, span.end, what);
        parts << Span{start, at < 0 ? span.end : at};
        if (at < 0)
            break;
        start = at + 1;
    }
    return parts;
}

Span trimmed(const QString &text, Span span)
{
    while (span.begin < span.end && text[span.begin].isSpace())
        ++span.begin;
    while (span.end > span.begin && text[span.end - 1].isSpace())
        --span.end;
    return span;
}

// Any double quote counts as a string literal.
bool hasLiteral(const QString &expression)
{
    return expression.contains(QLatin1Char('"'));
}

// The text of the string literals of an expression, joined.
QString literalText(const QString &expression)
{
    // Captures the text between each pair of quotes with escapes kept as written, so
    // QStringLiteral("ab") "cd" gives abcd.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (const QRegularExpressionMatch &m : literal.globalMatch(expression))
        text += m.captured(1);
    return text;
}

// A part of a parameter list rather than an argument: a type, then a name.
bool isParameterDeclaration(const QString &part)
{
    // Matches "const QString &name = {}" or "int n" but not "x + 1". The second pattern keeps out
    // "return x", "new Foo" and "delete p", which would otherwise read as a type followed by a
    // name.
    static const QRegularExpression declaration(
        QStringLiteral(
            R"(^(?:(?:const|constexpr|static|unsigned|signed)\s+)*[\w:]+(?:<[^;]*>)?(?:\s*[*&]+\s*|\s+)(?:const\s*)?\w+(?:\s*=.*)?$)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression operators(QStringLiteral(R"(^(?:new|delete|return)\b)"));
    return declaration.match(part).hasMatch() && !operators.match(part).hasMatch();
}

// The name a parameter (or a member) declares: its last word before any default.
QString parameterName(const QString &part)
{
    // "int size = 3" gives size and "char buf[8]" gives buf.
    const qsizetype equals = part.indexOf(QLatin1Char('='));
    const QString declaration = equals < 0 ? part : part.left(equals);
    static const QRegularExpression lastWord(QStringLiteral(R"((\w+)\s*(?:\[[^\]]*\])?\s*$)"));
    return lastWord.match(declaration).captured(1);
}

// What a name being followed is known to be so far.
struct Context {
    // dataSet is set when the name reaches a DataSet constructor rather than setObjectName.
    bool dataSet = false;
    QString callPath;         // the call that hands it on last seen, in this file
    qsizetype callStart = -1; // at this position
    QString caption;          // the caption a helper on the way takes
};

class Tracer {
public:
    explicit Tracer(const std::map<QString, QString> &sources) : m_sources(sources) {}

    QList<GivenName> run()
    {
        // Four forms are sinks: setObjectName(, new DataSet(, make_unique or
        // make_shared<DataSet>(, and a DataSet variable built with arguments. The lookbehind keeps
        // out a DataSet that ends a longer name or follows ::, * or &.
        static const QRegularExpression sink(QStringLiteral(
            R"(\bsetObjectName\s*\(|\bnew\s+DataSet\s*\(|\bmake_(?:unique|shared)\s*<\s*DataSet\s*>\s*\(|(?<![\w:*&])DataSet\s+\w+\s*\()"));
        for (const auto &[path, text] : m_sources) {
            for (const QRegularExpressionMatch &m : sink.globalMatch(text)) {
                // Every pattern ends at '(', so capturedEnd() - 1 is the bracket that listParts
                // splits into arguments.
                const QList<Span> arguments = listParts(text, m.capturedEnd() - 1);
                if (arguments.isEmpty())
                    continue; // a data set without a name
                const bool dataSet = !m.captured().startsWith(QLatin1String("setObjectName"));
                // "DataSet makeSet(const QString &n)" matches the variable form, but its first
                // part is a parameter declaration.
                if (dataSet && isParameterDeclaration(arguments.first().of(text)))
                    continue; // a function that returns a data set
                // A data set's name in words comes second: DataSet(name, displayName, parent).
                const QString words = dataSet ? arguments.value(1).of(text) : QString();
                // The caption is taken only when the second argument is a QStringLiteral.
                follow(path, arguments.first(), 0,
                       Context{dataSet, path, m.capturedStart(),
                               words.startsWith(QLatin1String("QStringLiteral(\""))
                                   ? literalText(words)
                                   : QString()});
            }
        }
        // A name two sinks reach (a data set's constructor and its setObjectName) once.
        QList<GivenName> names;
        // Entries count as the same when their name, path and line agree. A merged entry is a data
        // set if either of them is, and keeps the first non-empty caption.
        for (const GivenName &name : std::as_const(m_names)) {
            const auto same = std::find_if(names.begin(), names.end(), [&](const GivenName &n) {
                return n.name == name.name && n.path == name.path && n.line == name.line;
            });
            if (same == names.end()) {
                names << name;
            } else {
                same->dataSet = same->dataSet || name.dataSet;
                if (same->caption.isEmpty())
                    same->caption = name.caption;
            }
        }
        if (!m_unreadable.isEmpty())
            fail(QStringLiteral("cannot tell which object name these give; spell it as a literal "
                                "there, or pass it down through parameters, a table or a named "
                                "constant:\n  ") +
                 m_unreadable.join(QStringLiteral("\n  ")));
        return names;
    }

private:
    // Every path reached here comes from m_sources, so the lookup finds its text.
    const QString &textOf(const QString &path) const { return m_sources.at(path); }

    // Each entry reads "path:line: `expression`", with the reason in brackets when one is given.
    void unreadable(const QString &path, Span span, const QString &why = {})
    {
        if (path == controlTableHeader)
            return; // a row of a control table, which the glossary reads as a table
        const QString &text = textOf(path);
        m_unreadable << QStringLiteral("%1: `%2`%3")
                            .arg(pathLine(path, text, span.begin), simplified(span.of(text)),
                                 why.isEmpty() ? QString() : QStringLiteral(" (") + why + ')');
    }

    // Follows an expression that gives an object name back to the literals that spell it.
    void follow(const QString &path, Span span, int depth, const Context &context)
    {
        const QString &text = textOf(path);
        span = trimmed(text, span);
        // The key is the span's start plus whether a data set is being followed, so one expression
        // is traced once for each role and never twice for the same one; this also ends cycles
        // through calls that recurse.
        const QString key = path + QLatin1Char(':') + QString::number(span.begin) +
                            (context.dataSet ? QStringLiteral(":data") : QString());
        if (m_followed.contains(key))
            return;
        m_followed.insert(key);
        // Trails longer than 16 hand-ons are reported instead of being followed further.
        if (depth > 16)
            return unreadable(path, span, QStringLiteral("passed on too often"));
        const QString expression = span.of(text);

        // cond ? a : b gives either.
        if (const qsizetype question = topLevelIndex(text, span.begin, span.end, QLatin1Char('?'));
            question >= 0) {
            const qsizetype colon = topLevelIndex(text, question + 1, span.end, QLatin1Char(':'));
            if (colon < 0)
                return unreadable(path, span);
            follow(path, Span{question + 1, colon}, depth + 1, context);
            follow(path, Span{colon + 1, span.end}, depth + 1, context);
            return;
        }
        if (hasLiteral(expression))
            return addLiterals(path, span, context);

        static const QRegularExpression wrapper(QStringLiteral(
            R"(^(?:QString::fromLatin1|QString::fromUtf8|QLatin1String|QLatin1StringView|QString)\s*\()"));
        // A wrapper is unwrapped only when its own closing bracket ends the expression, so
        // QString(x).trimmed() is not cut at the first ')'.
        if (const QRegularExpressionMatch m = wrapper.match(expression); m.hasMatch()) {
            const qsizetype open = span.begin + m.capturedEnd() - 1;
            if (closingBracket(text, open) == span.end)
                return follow(path, Span{open + 1, span.end - 1}, depth + 1, context);
        }
        // A name taken from a control table ends the trail without complaint.
        for (const char *table : tableNames) {
            if (expression.startsWith(QLatin1String(table)))
                return;
        }

        static const QRegularExpression identifier(QStringLiteral(R"(^\w+$)"));
        static const QRegularExpression field(QStringLiteral(R"(^(\w+)\s*(?:\.|->)\s*(\w+)$)"));
        static const QRegularExpression element(QStringLiteral(R"(^(\w+)\s*\[[^\]]*\]$)"));
        // A bare word may be a parameter, a loop variable, a local or a named constant.
        if (identifier.match(expression).hasMatch())
            return followIdentifier(path, span, expression, depth, context);
        // A class's named constant (Prompter::questionBoxName).
        static const QRegularExpression qualified(QStringLiteral(R"(^\w+::(\w+)$)"));
        // Only the part after :: is searched for, as name = "…" in this file or a header.
        if (const QRegularExpressionMatch m = qualified.match(expression); m.hasMatch()) {
            if (const std::optional<std::pair<QString, Span>> constant =
                    constantNamed(path, m.captured(1)))
                return follow(constant->first, constant->second, depth + 1, context);
            return unreadable(path, span);
        }
        // x.y or x->y is read as a field of the row that a loop variable walks.
        if (const QRegularExpressionMatch m = field.match(expression); m.hasMatch())
            return followField(path, span, m.captured(1), m.captured(2), depth, context);
        // name[i] could be any row, so every row of the array is followed.
        if (const QRegularExpressionMatch m = element.match(expression); m.hasMatch()) {
            const std::optional<Table> table = arrayNamed(path, span.begin, m.captured(1));
            if (!table)
                return unreadable(path, span);
            for (const Span &row : table->rows)
                follow(path, row, depth + 1, context);
            return;
        }
        // Anything else, such as a call or arithmetic, cannot be traced.
        unreadable(path, span);
    }

    // The literals of an expression: a name, or the pattern of one built at run time.
    void addLiterals(const QString &path, Span span, const Context &context)
    {
        const QString &text = textOf(path);
        static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
        static const QRegularExpression placeholder(QStringLiteral(R"(%\d+)"));
        static const QRegularExpression stars(QStringLiteral(R"(\*+)"));
        QString name;
        // Operands without a literal stand for an unknown part, written '*': "btn_" +
        // QString::number(i) gives btn_*.
        for (const Span &operand : splitAt(text, span, QLatin1Char('+'))) {
            const QString part = operand.of(text);
            if (!hasLiteral(part)) {
                name += QLatin1Char('*');
                continue;
            }
            for (const QRegularExpressionMatch &m : literal.globalMatch(part))
                name += m.captured(1);
            // %1-style placeholders of an .arg call become '*', so QStringLiteral("row%1").arg(i)
            // gives row*.
            if (part.contains(QLatin1String(".arg(")))
                name.replace(placeholder, QStringLiteral("*"));
        }
        // Runs of stars merge, so "a" + x + y gives a* and not a**.
        name.replace(stars, QStringLiteral("*"));
        // The holder and caption are looked for at the sink call, not at the literal, which may
        // sit in another function or file.
        const QString holder = holderBefore(context.callPath, context.callStart);
        // A data set's caption comes only from its constructor's second argument or a caption
        // parameter on the way. An object named through setObjectName with no caption yet is
        // looked up around the call.
        const QString caption = !context.caption.isEmpty() || context.dataSet
                                    ? context.caption
                                    : captionOf(context.callPath, context.callStart, holder);
        // The holder is kept only when it is a member, named with the m_ prefix.
        m_names << GivenName{name,
                             path,
                             lineOf(text, span.begin),
                             classAt(path, span.begin),
                             holder.startsWith(QLatin1String("m_")) ? holder : QString(),
                             caption,
                             context.dataSet};
    }

    // The variable a call's or statement's result goes to: x = …, m_x(…) in an initialiser
    // list, or x->… itself.
    QString holderBefore(const QString &path, qsizetype position) const
    {
        if (position < 0)
            return QString();
        const QString &text = textOf(path);
        // Only the 200 characters before the call are searched.
        const qsizetype from = std::max<qsizetype>(0, position - 200);
        const QString before = text.mid(from, position - from);
        // "m_view->setObjectName(" gives m_view, "x = new DataSet(" gives x, and "m_table(new
        // DataSet(" in an initialiser list gives m_table. A chain such as a->b()-> between holder
        // and call is allowed, and the first name of the chain is the holder.
        static const QRegularExpression holder(QStringLiteral(
            R"((?<![\w.>])(?:(\w+)\s*(?:->|\.|=\s*(?:new\s+)?)|(m_\w+)\s*\(\s*(?:new\s+)?)(?:\w+(?:\(\))?\s*(?:\.|->)\s*)*$)"));
        const QRegularExpressionMatch m = holder.match(before);
        return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }

    // The caption the code gives what a variable holds, around position: the text it is made
    // with (new QCheckBox("…", …)), its tab's or page's caption (addTab(x, "…")), or the label
    // of its form row (addRow("…", x)).
    QString captionOf(const QString &path, qsizetype position, const QString &holder) const
    {
        if (holder.isEmpty())
            return QString();
        const QString &text = textOf(path);
        const QList<Head> heads = headsAt(path, position);
        const Head *function = enclosingFunction(heads);
        // A member may get its tab elsewhere in the file.
        const Span within = function && !holder.startsWith(QLatin1String("m_"))
                                ? Span{function->body, function->bodyEnd}
                                : Span{0, text.size()};
        // The caption is the literal that is the first argument of holder = new Type("…", …).
        const QRegularExpression made(
            QStringLiteral(R"(\b%1\s*=\s*new\s+[\w:]+\s*\()").arg(holder));
        // addTab(holder, "…") or addItem(holder, "…"), taking the second argument.
        const QRegularExpression tab(
            QStringLiteral(R"(\b(?:addTab|addItem)\s*\(\s*%1\s*,\s*)").arg(holder));
        QRegularExpressionMatchIterator it = made.globalMatch(text, within.begin);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= within.end)
                break;
            const QList<Span> arguments = listParts(text, m.capturedEnd() - 1);
            if (!arguments.isEmpty() &&
                arguments.first().of(text).startsWith(QLatin1String("QStringLiteral(\"")))
                return literalText(arguments.first().of(text));
        }
        it = tab.globalMatch(text, within.begin);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= within.end)
                break;
            // The arguments are split from the '(' of that addTab or addItem call.
            const QList<Span> arguments =
                listParts(text, text.indexOf(QLatin1Char('('), m.capturedStart()));
            const QString caption = arguments.value(1).of(text);
            if (caption.startsWith(QLatin1String("QStringLiteral(\"")))
                return literalText(caption);
        }
        // A form's row: the label beside the box.
        const QRegularExpression row(
            QStringLiteral(R"re(\baddRow\s*\(\s*(QStringLiteral\("[^"]*"\))\s*,\s*%1\s*\))re")
                .arg(holder));
        it = row.globalMatch(text, within.begin);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= within.end)
                break;
            // The first match inside the range gives the caption; the loop only checks that the
            // match does not lie past the range.
            return literalText(m.captured(1));
        }
        return QString();
    }

    void followIdentifier(const QString &path, Span span, const QString &name, int depth,
                          const Context &context)
    {
        const QString &text = textOf(path);
        const QList<Head> heads = headsAt(path, span.begin);
        // A parameter: what the callers pass.
        for (const Head &head : heads) {
            if (head.kind != Head::Function && head.kind != Head::Lambda)
                continue;
            const QList<Span> parameters = listParts(text, head.open);
            for (qsizetype i = 0; i < parameters.size(); ++i) {
                if (parameterName(parameters[i].of(text)) == name)
                    return followCalls(path, span, heads, head, i, depth, context);
            }
            if (head.kind == Head::Function)
                break;
        }
        const Head *function = enclosingFunction(heads);
        if (function) {
            // A loop's variable: the rows of the table it walks.
            if (const std::optional<Table> table = loopTable(path, *function, span.begin, name)) {
                for (const Span &row : table->rows)
                    follow(table->path, row, depth + 1, context);
                return;
            }
            // A local variable: what it is given.
            const QRegularExpression local(
                QStringLiteral(
                    R"((?:auto|QString|QLatin1String|const\s+char)\s*[*&]?\s*(?:const\s+)?)") +
                name + QStringLiteral(R"(\s*=\s*)"));
            qsizetype found = -1;
            QRegularExpressionMatchIterator it =
                local.globalMatch(text, function->body, QRegularExpression::NormalMatch);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // Of the declarations before the use, the last one wins.
                if (m.capturedStart() >= span.begin)
                    break;
                found = m.capturedEnd();
            }
            if (found >= 0) {
                // The initialiser runs up to the next top-level ';'.
                const qsizetype end =
                    topLevelIndex(text, found, function->bodyEnd, QLatin1Char(';'));
                return follow(path, Span{found, end}, depth + 1, context);
            }
        }
        // A named constant.
        if (const std::optional<std::pair<QString, Span>> constant = constantNamed(path, name))
            return follow(constant->first, constant->second, depth + 1, context);
        unreadable(path, span);
    }

    void followCalls(const QString &path, Span span, const QList<Head> &heads, const Head &callee,
                     qsizetype parameter, int depth, const Context &context)
    {
        const QString &text = textOf(path);
        const QList<Span> parameters = listParts(text, callee.open);
        qsizetype captionParameter = -1;
        // A parameter named caption, text or displayName carries a caption; if there are several,
        // the last one counts.
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            const QString name = parameterName(parameters[i].of(text));
            if (name == QLatin1String("caption") || name == QLatin1String("text") ||
                name == QLatin1String("displayName"))
                captionParameter = i;
        }
        // Where calls may be: a lambda's block; a file's own function's file; else anywhere.
        std::map<QString, Span> where;
        // A lambda can only be called through the variable that holds it, and only after its body
        // within the nearest enclosing block that is not a scope.
        if (callee.kind == Head::Lambda) {
            if (callee.name.isEmpty())
                return unreadable(path, span, QStringLiteral("a parameter of a lambda passed on"));
            const Head *block = nullptr;
            for (const Head &head : heads) {
                // Heads are innermost first, so the first one that opens before the lambda's own
                // body is the block that holds it.
                if (head.body < callee.body && head.kind != Head::Scope) {
                    block = &head;
                    break;
                }
            }
            if (!block)
                return unreadable(path, span);
            where[path] = Span{callee.bodyEnd, block->bodyEnd};
        } else {
            // A function of a source file's unnamed namespace is its own even when a header
            // declares another of that name.
            const bool unnamed = std::any_of(heads.begin(), heads.end(), [&](const Head &head) {
                return head.fileLocal && head.body < callee.body;
            });
            // A .cpp function without Class:: that is either in an unnamed namespace or declared
            // in no header is looked for only in its own file. Any other function is looked for in
            // every file.
            const bool ownFile = path.endsWith(QLatin1String(".cpp")) &&
                                 callee.qualifier.isEmpty() &&
                                 (unnamed || !declaredInHeader(callee.name));
            for (const auto &[file, fileText] : m_sources) {
                if (!ownFile || file == path)
                    where[file] = Span{0, fileText.size()};
            }
        }
        // The name must not be preceded by a word character or ~, so destructors and longer names
        // that end the same way are left out.
        const QRegularExpression call(QStringLiteral(R"((?<![\w~])%1\s*\()").arg(callee.name));
        for (const auto &[file, range] : where) {
            const QString &fileText = textOf(file);
            QRegularExpressionMatchIterator it = call.globalMatch(fileText, range.begin);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedStart() >= range.end)
                    break;
                const qsizetype open = m.capturedEnd() - 1;
                if (file == path && open == callee.open)
                    continue; // its own head
                const QList<Span> arguments = listParts(fileText, open);
                // A call with more arguments than the function has parameters belongs to another
                // function of that name.
                if (arguments.size() > parameters.size())
                    continue; // another function of that name
                // When every argument reads as a declaration, this is a declaration or definition,
                // not a call.
                if (!arguments.isEmpty() &&
                    std::all_of(arguments.begin(), arguments.end(), [&](const Span &a) {
                        return isParameterDeclaration(a.of(fileText));
                    }))
                    continue; // a declaration
                if (parameter >= arguments.size())
                    continue; // the parameter's default
                // The call site becomes the place where the holder and caption are looked for,
                // which matters for every name found through this argument.
                Context next = context;
                next.callPath = file;
                next.callStart = m.capturedStart();
                // A caption argument is used only when none is known yet and it holds a literal.
                if (next.caption.isEmpty() && captionParameter >= 0 &&
                    captionParameter < arguments.size()) {
                    const QString caption = arguments[captionParameter].of(fileText);
                    if (hasLiteral(caption))
                        next.caption = literalText(caption);
                }
                follow(file, arguments[parameter], depth + 1, next);
            }
        }
    }

    void followField(const QString &path, Span span, const QString &variable, const QString &field,
                     int depth, const Context &context)
    {
        const QList<Head> heads = headsAt(path, span.begin);
        const Head *function = enclosingFunction(heads);
        const std::optional<Table> table =
            function ? loopTable(path, *function, span.begin, variable) : std::nullopt;
        if (!table)
            return unreadable(path, span);
        const qsizetype index = fieldIndex(*table, field);
        if (index < 0)
            return unreadable(path, span, QStringLiteral("no field %1 in its table").arg(field));
        const QString &tableText = textOf(table->path);
        for (const Span &row : table->rows) {
            // Fields can be counted only in braced rows; a row given any other way is reported.
            if (tableText[row.begin] != QLatin1Char('{'))
                return unreadable(table->path, row);
            const QList<Span> fields = listParts(tableText, row.begin);
            if (index >= fields.size())
                continue;
            // A field holding nullptr gives no name.
            if (fields[index].of(tableText) == QLatin1String("nullptr"))
                continue;
            follow(table->path, fields[index], depth + 1, context);
        }
    }

    // A table a name is taken from: the rows of an array or list initialiser.
    struct Table {
        QString path;
        QList<Span> rows;
        QString rowType;          // the rows' struct, by name
        // Either rowType or anonymous locates the struct that fieldIndex reads.
        qsizetype anonymous = -1; // or the '{' of the unnamed struct declared with them
    };

    // The table `name[] = {…}` (or `QList<T> name = {…}`) that a file declares, the last one
    // before position, else the first after it.
    std::optional<Table> arrayNamed(const QString &path, qsizetype position, const QString &name,
                                    Span within = {}) const
    {
        const QString &text = textOf(path);
        // The default span, whose end is 0, stands for the whole file.
        if (within.end == 0)
            within = Span{0, text.size()};
        // "name[] = {" or "QList<T> name = {"; only the list form captures the row type.
        const QRegularExpression array(
            QStringLiteral(R"((?:\b%1\s*\[\s*\]|QList<([\w:]+)>\s+%1)\s*=\s*\{)").arg(name));
        std::optional<QRegularExpressionMatch> chosen;
        QRegularExpressionMatchIterator it = array.globalMatch(text, within.begin);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() >= within.end)
                break;
            // The first match is kept and then replaced by each later one that still starts before
            // position. The result is the last match before position, or the first match overall
            // when every match comes after it.
            if (!chosen || m.capturedStart() < position)
                chosen = m;
        }
        if (!chosen)
            return std::nullopt;
        Table table;
        table.path = path;
        table.rows = listParts(text, chosen->capturedEnd() - 1);
        if (!chosen->captured(1).isEmpty()) {
            table.rowType = chosen->captured(1);
            return table;
        }
        // The declaration's type: what stands before the name.
        qsizetype before = chosen->capturedStart();
        while (before > 0 && text[before - 1].isSpace())
            --before;
        // A '}' just before the name means struct { … } rows[] = {…}, so the unnamed struct's
        // opening brace is found by counting back.
        if (before > 0 && text[before - 1] == QLatin1Char('}')) {
            int depth = 0;
            for (qsizetype i = before - 1; i >= 0; --i) {
                if (text[i] == QLatin1Char('}'))
                    ++depth;
                else if (text[i] == QLatin1Char('{') && --depth == 0) {
                    table.anonymous = i;
                    break;
                }
            }
        } else {
            // Otherwise the last type word before the name gives the type, as "static const Entry
            // rows[]" gives Entry.
            static const QRegularExpression lastType(QStringLiteral(R"(([\w:]+)[\s*&]*$)"));
            const qsizetype from = std::max<qsizetype>(0, before - 200);
            table.rowType = lastType.match(text.mid(from, before - from)).captured(1);
        }
        return table;
    }

    // The table the loop whose variable is `variable` walks, around position.
    std::optional<Table> loopTable(const QString &path, const Head &function, qsizetype position,
                                   const QString &variable) const
    {
        const QString &text = textOf(path);
        static const QRegularExpression loop(QStringLiteral(R"(\bfor\s*\()"));
        std::optional<Table> found;
        QRegularExpressionMatchIterator it = loop.globalMatch(text, function.body);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Only loops that start before position count. The last loop whose variable matches
            // wins, and a later such loop whose range cannot be read clears the result.
            if (m.capturedStart() >= position)
                break;
            const qsizetype open = m.capturedEnd() - 1;
            const qsizetype close = closingBracket(text, open);
            // closingBracket is one past ')', so the range-for's colon is searched up to the ')'
            // itself.
            const qsizetype colon = topLevelIndex(text, open + 1, close - 1, QLatin1Char(':'));
            if (colon < 0)
                continue;
            static const QRegularExpression lastWord(QStringLiteral(R"((\w+)\s*$)"));
            // The loop variable is the last word before the colon, as in "const auto &row".
            if (lastWord.match(text.mid(open + 1, colon - open - 1)).captured(1) != variable)
                continue;
            // The range is the text between the ':' and the ')'.
            const QString range = simplified(text.mid(colon + 1, close - colon - 2));
            static const QRegularExpression call(QStringLiteral(R"(^(?:\w+::)*(\w+)\(\)$)"));
            static const QRegularExpression word(QStringLiteral(R"(^\w+$)"));
            // A bare name is read as an array, and name() as a function that returns a table.
            if (word.match(range).hasMatch()) {
                found = arrayNamed(path, position, range);
            } else if (const QRegularExpressionMatch c = call.match(range); c.hasMatch()) {
                found = tableReturnedBy(path, c.captured(1));
            } else {
                found.reset();
            }
        }
        return found;
    }

    // The table a function without parameters holds and returns.
    std::optional<Table> tableReturnedBy(const QString &path, const QString &function) const
    {
        // Matches a definition such as "rows() {" or "rows() const {".
        const QRegularExpression definition(
            QStringLiteral(R"(\b%1\s*\(\s*\)\s*(?:const\s*)?\{)").arg(function));
        // The function's own file is searched first, then the others.
        QStringList files{path};
        for (const auto &[file, text] : m_sources) {
            if (file != path)
                files << file;
        }
        for (const QString &file : files) {
            const QString &text = textOf(file);
            const QRegularExpressionMatch m = definition.match(text);
            if (!m.hasMatch())
                continue;
            const qsizetype body = m.capturedEnd() - 1;
            static const QRegularExpression array(
                QStringLiteral(R"((\w+)\s*\[\s*\]\s*=\s*\{|QList<[\w:]+>\s+(\w+)\s*=\s*\{)"));
            const Span within{body, closingBracket(text, body)};
            const QRegularExpressionMatch a = array.match(text, body);
            // Only the first array in the body counts, and the search stops at the first file that
            // defines the function.
            if (!a.hasMatch() || a.capturedStart() >= within.end)
                return std::nullopt;
            const QString name = a.captured(1).isEmpty() ? a.captured(2) : a.captured(1);
            // With position at the body's end, arrayNamed picks the last array of that name inside
            // the body.
            return arrayNamed(file, within.end, name, within);
        }
        return std::nullopt;
    }

    // Which field of the table's rows `field` is, counted in its struct's members.
    qsizetype fieldIndex(const Table &table, const QString &field) const
    {
        QString file = table.path;
        qsizetype open = table.anonymous;
        if (open < 0) {
            // A qualified type is searched for by its last part, so ns::Entry is looked for as
            // Entry.
            const QString type = table.rowType.mid(table.rowType.lastIndexOf(QLatin1Char(':')) + 1);
            const QRegularExpression definition(
                QStringLiteral(R"(\b(?:struct|class)\s+(?:\w+::)*%1\s*\{)").arg(type));
            QStringList files{table.path};
            for (const auto &[path, text] : m_sources) {
                if (path != table.path)
                    files << path;
            }
            for (const QString &path : files) {
                const QRegularExpressionMatch m = definition.match(textOf(path));
                if (m.hasMatch()) {
                    file = path;
                    open = m.capturedEnd() - 1;
                    break;
                }
            }
            if (open < 0)
                return -1;
        }
        const QString &text = textOf(file);
        const Span body{open + 1, closingBracket(text, open) - 1};
        static const QRegularExpression access(
            QStringLiteral(R"(^(?:public|private|protected)\s*:)"));
        static const QRegularExpression skipped(
            QStringLiteral(R"(^(?:using|static|friend|enum|struct|class|typedef|template)\b)"));
        static const QRegularExpression memberPointer(
            QStringLiteral(R"(\(\s*(?:\w+::)*\*\s*(\w+)\s*\)\s*\()"));
        qsizetype index = 0;
        // Members are split at top-level ';'; brackets keep initialisers and nested bodies whole.
        for (const Span &part : splitAt(text, body, QLatin1Char(';'))) {
            QString declaration = part.of(text).trimmed();
            // An access label at the start of a declaration is removed before the declaration is
            // read.
            declaration.remove(access);
            declaration = declaration.trimmed();
            // Static members, nested types, using declarations and similar do not take a place in
            // a row's initialiser.
            if (declaration.isEmpty() || skipped.match(declaration).hasMatch())
                continue;
            QString name;
            // A member function pointer such as void (Foo::*handler)() declares handler.
            if (const QRegularExpressionMatch m = memberPointer.match(declaration); m.hasMatch()) {
                name = m.captured(1);
            } else if (declaration.contains(QLatin1Char('('))) {
                continue; // a member function
            } else {
                // The name is read before an '=' or '{' initialiser, whichever comes first.
                qsizetype end = declaration.indexOf(QLatin1Char('='));
                if (const qsizetype brace = declaration.indexOf(QLatin1Char('{'));
                    brace >= 0 && (end < 0 || brace < end))
                    end = brace;
                name = parameterName(end < 0 ? declaration : declaration.left(end));
            }
            if (name == field)
                return index;
            ++index;
        }
        return -1;
    }

    // `name = "…"` in the file, else in a header: the file and the literal's span.
    std::optional<std::pair<QString, Span>> constantNamed(const QString &path,
                                                          const QString &name) const
    {
        // Matches name = "…" or name[] = "…"; the lookahead requires a quote, so the match ends
        // right at the literal.
        const QRegularExpression constant(
            QStringLiteral(R"(\b%1\s*(?:\[\s*\])?\s*=\s*(?="))").arg(name));
        // The constant is looked for in its own file first, then in the headers.
        QStringList files{path};
        for (const auto &[file, text] : m_sources) {
            if (file != path && file.endsWith(QLatin1String(".h")))
                files << file;
        }
        for (const QString &file : files) {
            const QString &text = textOf(file);
            const QRegularExpressionMatch m = constant.match(text);
            if (!m.hasMatch())
                continue;
            const qsizetype end =
                topLevelIndex(text, m.capturedEnd(), text.size(), QLatin1Char(';'));
            // The constant's span runs from the quote to the top-level ';', or to the end of the
            // text when there is none.
            return std::pair{file, Span{m.capturedEnd(), end < 0 ? text.size() : end}};
        }
        return std::nullopt;
    }

    bool declaredInHeader(const QString &function) const
    {
        // Any "name(" in a header counts, whether it is a declaration or a call.
        const QRegularExpression declared(QStringLiteral(R"(\b%1\s*\()").arg(function));
        return std::any_of(m_sources.begin(), m_sources.end(), [&](const auto &source) {
            return source.first.endsWith(QLatin1String(".h")) &&
                   declared.match(source.second).hasMatch();
        });
    }

    static const Head *enclosingFunction(const QList<Head> &heads)
    {
        // In innermost-first order the first Function is the nearest one; lambdas and blocks
        // inside it are skipped.
        for (const Head &head : heads) {
            if (head.kind == Head::Function)
                return &head;
        }
        return nullptr;
    }

    // The class whose code holds position: the function's Class:: or the class body around it.
    QString classAt(const QString &path, qsizetype position) const
    {
        const QList<Head> heads = headsAt(path, position);
        if (enclosingFunction(heads)) {
            // Walking outwards, a function with Class:: gives that class. Reaching a Scope first
            // means the function is defined inside that scope's body.
            for (const Head &head : heads) {
                if (head.kind == Head::Function && !head.qualifier.isEmpty())
                    return head.qualifier;
                if (head.kind == Head::Scope)
                    return head.name; // a class's own body, or none
            }
            return QString();
        }
        // A constructor's initialiser list: the head of the body that follows.
        const QString &text = textOf(path);
        // A position in an initialiser list lies outside every body. The next '{' is the
        // constructor's body, whose head begins before the position.
        const qsizetype brace = text.indexOf(QLatin1Char('{'), position);
        if (brace > 0) {
            const Head head = headOf(text, brace);
            if (head.kind == Head::Function && head.begin <= position)
                return head.qualifier;
        }
        // A class's own declarations.
        for (const Head &head : heads) {
            if (head.kind == Head::Scope)
                return head.name;
        }
        return QString();
    }

    // What the braces around position open, innermost first.
    QList<Head> headsAt(const QString &path, qsizetype position) const
    {
        QList<Head> heads;
        for (const auto &[open, head] : blocksOf(path)) {
            // The map is ordered by position, so the loop stops at the first brace at or past
            // position.
            if (open >= position)
                break;
            // A brace before position whose block ends after it encloses position; prepending puts
            // the innermost first.
            if (head.bodyEnd > position)
                heads.prepend(head);
        }
        return heads;
    }

    // Every brace of a file, by position, with what it opens; read once.
    const std::map<qsizetype, Head> &blocksOf(const QString &path) const
    {
        // Each file is scanned once and cached in the mutable m_blocks, so const lookups can fill
        // it.
        const auto known = m_blocks.find(path);
        if (known != m_blocks.end())
            return known->second;
        const QString &text = textOf(path);
        std::map<qsizetype, Head> blocks;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Literals are skipped so that braces inside strings or character literals are not
            // recorded.
            if (c == QLatin1Char('"') ||
                (c == QLatin1Char('\'') && !(i > 0 && isWord(text[i - 1]))))
                i = pastLiteral(text, i) - 1;
            else if (c == QLatin1Char('{'))
                blocks.emplace(i, headOf(text, i));
        }
        return m_blocks.emplace(path, std::move(blocks)).first->second;
    }

    // Where the head of the brace at `brace` begins: after the statement or block before it.
    // Brackets inside the head and a member's braced initialiser (m_x{…}) do not end it.
    static qsizetype headBegin(const QString &text, qsizetype brace)
    {
        static const QRegularExpression braced(QStringLiteral(R"(\bm_\w+\s*$)"));
        int parentheses = 0;
        qsizetype i = brace;
        for (; i > 0; --i) {
            const QChar c = text[i - 1];
            // Anything inside parentheses is skipped, so the ';' of a for header or the '{' of a
            // braced argument does not end the head.
            if (c == QLatin1Char(')')) {
                ++parentheses;
            } else if (c == QLatin1Char('(')) {
                --parentheses;
            } else if (parentheses > 0) {
                continue;
            } else if (c == QLatin1Char(';') || c == QLatin1Char('{')) {
                break;
            } else if (c == QLatin1Char('}')) {
                // A '}' ends the head unless it closes a braced member initialiser m_x{…}; in that
                // case scanning resumes before that initialiser's '{'.
                int depth = 0;
                qsizetype open = i - 1;
                for (; open >= 0; --open) {
                    if (text[open] == QLatin1Char('}'))
                        ++depth;
                    else if (text[open] == QLatin1Char('{') && --depth == 0)
                        break;
                }
                // The 80 characters before that '{' must end in an m_ name.
                if (open <= 0 || !braced.match(text.mid(open - 80, 80)).hasMatch())
                    break;
                i = open + 1;
            }
        }
        return i;
    }

    // What the brace at `brace` opens, read from the text before it.
    static Head headOf(const QString &text, qsizetype brace)
    {
        const qsizetype begin = headBegin(text, brace);
        const QString head = text.mid(begin, brace - begin);
        Head result;
        result.begin = begin;
        result.body = brace;
        result.bodyEnd = closingBracket(text, brace);

        // "namespace {" is an unnamed namespace, and its functions are local to the file.
        static const QRegularExpression unnamed(QStringLiteral(R"(^\s*namespace\s*$)"));
        if (unnamed.match(head).hasMatch()) {
            result.kind = Head::Scope;
            result.fileLocal = true;
            return result;
        }
        // class, struct or union (with an optional name), a named namespace, enum, or extern,
        // optionally after a template header.
        static const QRegularExpression scope(QStringLiteral(
            R"(^\s*(?:template\s*<[^{]*>\s*)?(?:(class|struct|union)\s+(\w+)?|namespace\b|enum\b|extern\b))"));
        if (const QRegularExpressionMatch m = scope.match(head); m.hasMatch()) {
            result.kind = Head::Scope;
            result.name = m.captured(2);
            return result;
        }
        // A capture list, optionally followed by a parameter list with one level of nested
        // brackets, mutable, noexcept and a trailing return type, all at the head's end.
        static const QRegularExpression lambda(QStringLiteral(
            R"(\[[^\[\]]*\]\s*(\((?:[^()]|\([^()]*\))*\))?\s*(?:mutable\s*)?(?:noexcept\s*)?(?:->[^{}()]*)?$)"));
        if (const QRegularExpressionMatch m = lambda.match(head); m.hasMatch()) {
            result.kind = Head::Lambda;
            if (m.capturedStart(1) < 0)
                return result; // no parameters
            result.open = begin + m.capturedStart(1);
            // Only a lambda assigned to an auto variable gets a name, which followCalls needs to
            // find its calls.
            static const QRegularExpression variable(
                QStringLiteral(R"((?:auto|const\s+auto)\s*&?\s*(\w+)\s*=\s*$)"));
            result.name = variable.match(head.left(m.capturedStart())).captured(1);
            return result;
        }
        // The first name followed by '(' in the head, which may be qualified or a destructor.
        static const QRegularExpression call(QStringLiteral(R"(((?:\w+::)*~?\w+)\s*\()"));
        const QRegularExpressionMatch m = call.match(head);
        if (!m.hasMatch())
            return result;
        static const QSet<QString> statements{QStringLiteral("if"),    QStringLiteral("for"),
                                              QStringLiteral("while"), QStringLiteral("switch"),
                                              QStringLiteral("catch"), QStringLiteral("return")};
        // Control statements, and heads with '=' before the call (such as x = f(…) {), are blocks
        // and not functions.
        if (statements.contains(m.captured(1)) || head.left(m.capturedStart()).contains('='))
            return result;
        const qsizetype open = begin + m.capturedEnd() - 1;
        const qsizetype close = closingBracket(text, open);
        // When the call's ')' lies past the brace, the brace is inside its arguments.
        if (close > brace)
            return result;
        // Between ')' and '{' only qualifiers, a reference qualifier, a trailing return type or an
        // initialiser list starting with ':' may stand.
        static const QRegularExpression after(QStringLiteral(
            R"(^(?:\s|const\b|override\b|noexcept\b|final\b|mutable\b|&|->\s*[\w:<>*&\s,]+)*(?::[\s\S]*)?$)"));
        if (!after.match(text.mid(close, brace - close)).hasMatch())
            return result;
        // "A::B::f" gives the name f and the qualifier B.
        const QStringList qualified = m.captured(1).split(QStringLiteral("::"));
        result.kind = Head::Function;
        result.name = qualified.last();
        result.qualifier = qualified.size() > 1 ? qualified.at(qualified.size() - 2) : QString();
        result.open = open;
        return result;
    }

    // m_sources refers to the caller's map, which must outlive the Tracer; givenNames' local map
    // does.
    const std::map<QString, QString> &m_sources;
    QList<GivenName> m_names;
    QSet<QString> m_followed;
    mutable std::map<QString, std::map<qsizetype, Head>> m_blocks;
    QStringList m_unreadable;
};

} // namespace

QList<GivenName> givenNames(const std::map<QString, QString> &sources)
{
    // Without preprocessor lines, which would otherwise open the head of what follows them.
    static const QRegularExpression directive(QStringLiteral(R"(^[ \t]*#[^\n]*)"),
                                              QRegularExpression::MultilineOption);
    std::map<QString, QString> code;
    for (const auto &[path, text] : sources)
        code[path] = QString(text).replace(directive, QString());
    // The Tracer is used for a single run, since its visited set and names are not cleared between
    // runs.
    return Tracer(code).run();
}
