/*
 * Reads the project's C++ sources and scans their text by counting brackets and skipping literals,
 * with no parser. readSources gathers the headers and sources under src/, keyed by path.
 * withoutComments strips comments but keeps literals and line breaks, so a position in its result
 * still gives the right line through lineOf. closingBracket and listParts walk bracketed lists,
 * using pastLiteral and opensLiteral so that brackets and commas inside literals don't count.
 * topLevelParts splits an inner text that is already cut out, and stringField joins adjacent
 * string literals; failures are thrown as Failure.
 */
#include "sourcetext.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

void fail(const QString &text)
{
    // fail is declared noreturn, so throwing here is what lets closingBracket end without a return
    // value.
    throw Failure(text.toStdString());
}

QString readText(const QString &path)
{
    QFile file(path);
    // An unreadable file stops the whole read instead of giving an empty text.
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

std::map<QString, QString> readSources(const QString &root)
{
    std::map<QString, QString> sources;
    // Only *.h and *.cpp files, at any depth under root/src; keys are relative to root, e.g.
    // "src/orders/x.cpp", and the map keeps them sorted.
    QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    const QDir top(root);
    while (it.hasNext()) {
        const QString path = it.next();
        sources[top.relativeFilePath(path)] = readText(path);
    }
    return sources;
}

qsizetype pastLiteral(const QString &text, qsizetype i)
{
    // i must index the opening quote; the same character closes the literal.
    const QChar quote = text[i];
    // A raw string, R"delimiter( … )delimiter", may hold quotes and line breaks.
    if (quote == QLatin1Char('"') && i > 0 && text[i - 1] == QLatin1Char('R')) {
        // The delimiter is the text between the quote and the first '(': for R"x(a"b)x" the end
        // searched for is )x". Without a '(' or that end, the plain scan below runs instead.
        const qsizetype open = text.indexOf(QLatin1Char('('), i);
        if (open > 0) {
            const QString end = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + quote;
            const qsizetype at = text.indexOf(end, open);
            if (at > 0)
                return at + end.size();
        }
    }
    // Stops at the matching quote or at a line break, so an unclosed literal cannot swallow the
    // rest of the text; a backslash skips the next character, so \" does not end it.
    for (++i; i < text.size() && text[i] != quote && text[i] != QLatin1Char('\n'); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
    }
    return i + 1;
}

namespace {

// A quote that opens a literal: a digit separator (1'000) does not.
bool opensLiteral(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (c == QLatin1Char('"'))
        return true;
    return c == QLatin1Char('\'') && !(i > 0 && text[i - 1].isLetterOrNumber());
}

} // namespace

QString withoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            if (!opensLiteral(text, i)) {
                out += c;
                continue;
            }
            // The literal is copied as written; setting i to end - 1 lets the loop's ++i resume
            // just past it.
            const qsizetype end = pastLiteral(text, i);
            out += text.mid(i, end - i);
            i = end - 1;
        } else if (QStringView(text).mid(i, 2) == QLatin1String("//")) {
            // Stops on the newline itself, which is written once below and then skipped by the
            // loop's ++i.
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (QStringView(text).mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? text.size() : end + 2;
            // One space keeps the tokens on each side apart, and one newline per line break inside
            // the comment keeps later lines in place; an unclosed comment runs to the end of the
            // text.
            out += QLatin1Char(' ');
            out += QString(QStringView(text).mid(i, stop - i).count(QLatin1Char('\n')),
                           QLatin1Char('\n'));
            i = stop - 1;
        } else {
            out += c;
        }
    }
    return out;
}

qsizetype closingBracket(const QString &text, qsizetype open)
{
    // All three bracket kinds share one depth, with no check that kinds match; open must be an
    // opening bracket, so depth starts at 1. For "f(a[1])" with open at '(', the result is the
    // index after ')'.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && opensLiteral(text, i)) {
            i = pastLiteral(text, i) - 1;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (--depth == 0)
                return i + 1;
        }
    }
    // Reached when the text ends before depth returns to 0.
    fail(QStringLiteral("unbalanced brackets"));
}

QList<Span> listParts(const QString &text, qsizetype open)
{
    // close is the index of the closing bracket itself, not past it.
    const qsizetype close = closingBracket(text, open) - 1;
    QList<Span> parts;
    int depth = 0;
    int angles = 0; // template arguments: a '<' right after a name
    qsizetype start = open + 1;
    // Trims spaces from both ends of [start, end) before storing; the span may end up empty.
    const auto add = [&](qsizetype end) {
        Span span{start, end};
        while (span.begin < span.end && text[span.begin].isSpace())
            ++span.begin;
        while (span.end > span.begin && text[span.end - 1].isSpace())
            --span.end;
        parts << span;
    };
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = text[i];
        if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && opensLiteral(text, i)) {
            i = pastLiteral(text, i) - 1;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char('<') && i > 0 &&
                   (text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_'))) {
            ++angles;
        } else if (c == QLatin1Char('>') && angles > 0 && text[i - 1] != QLatin1Char('-')) {
            --angles;
        } else if (c == QLatin1Char(',') && depth == 0 && angles == 0) {
            add(i);
            start = i + 1;
        }
    }
    // The last part is always added, so the check below can drop it when empty.
    add(close);
    // Nothing between the brackets, or a comma after the last part.
    if (parts.last().begin == parts.last().end)
        parts.removeLast();
    return parts;
}

// Works on an inner text, counts every '<' as a bracket and skips only double-quoted literals;
// empty middle parts stay, an empty last part is dropped.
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

std::optional<QString> stringField(const QString &field)
{
    // Each match captures one literal's body without its quotes, escapes left as written.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    // The field must begin with a literal; then every literal in it is joined, e.g. "ab" "cd"
    // gives abcd, and the text between them is ignored.
    if (!field.startsWith(QLatin1Char('"')))
        return std::nullopt;
    QString joined;
    for (const QRegularExpressionMatch &m : literal.globalMatch(field))
        joined += m.captured(1);
    return joined;
}

QString simplified(const QString &text)
{
    // Collapses runs of whitespace to one space, then drops spaces just inside parentheses: "f(
    // a,\n b )" becomes "f(a, b)".
    return text.simplified()
        .replace(QStringLiteral("( "), QStringLiteral("("))
        .replace(QStringLiteral(" )"), QStringLiteral(")"));
}

int lineOf(const QString &text, qsizetype position)
{
    return int(QStringView(text).left(position).count(QLatin1Char('\n'))) + 1;
}
