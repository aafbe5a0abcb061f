#pragma once

// Reading C++ source text as the glossary needs it: no parser, only what the project's own
// sources use to name things (literals, bracketed lists, function heads).

#include <map>
#include <optional>
#include <stdexcept>

#include <QList>
#include <QString>
#include <QStringList>

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &text);

QString readText(const QString &path);

// The source files of src/, path relative to the repository root → text.
std::map<QString, QString> readSources(const QString &root);

// The text without // and /* */ comments; string and character literals stay, and so does every
// line break, so that a position keeps its line.
QString withoutComments(const QString &text);

// The index of the character after the string or character literal that starts at i.
qsizetype pastLiteral(const QString &text, qsizetype i);

// The index just past the bracket that closes the one at open, across literals.
qsizetype closingBracket(const QString &text, qsizetype open);

// A stretch of a text: [begin, end).
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
    QString of(const QString &text) const { return text.mid(begin, end - begin); }
};

// The parts of the bracketed list whose opening bracket is at open, split at its top-level
// commas and trimmed; an empty list gives none, and a comma after the last part adds none.
QList<Span> listParts(const QString &text, qsizetype open);

// The parts of a bracketed list's inner text split at its top-level commas, trimmed.
QStringList topLevelParts(const QString &inner);

// A field made of string literals, joined; nothing for any other field.
std::optional<QString> stringField(const QString &field);

QString simplified(const QString &text);

// The line (from 1) of a position.
int lineOf(const QString &text, qsizetype position);
