/*
 * Splits item text into literal pieces and bracketed expressions, and turns values into text for
 * them. parse scans for bracket pairs and passes each inside to readExpression, which accepts the
 * page, pages, date, time and line words, SUM and COUNT calls, and dataset.field names; a bracket
 * it rejects stays as literal text. formatValue chooses by format: shortest number for "qty",
 * fixed decimals through fixed for formats starting with 0 or #, a date and time pattern for any
 * other format, and DisplayText's usual form when there is none.
 */
#include "reportexpression.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

#include "displaytext.h"

namespace {

// Anchored at both ends and with dots barred from each part, so exactly one dot matches: "a.b" is
// a name, "a.b.c" and "a" are not.
const QRegularExpression &nameForm()
{
    // dataset.field: names without brackets, dots, bars or blanks.
    static const QRegularExpression form(
        QStringLiteral("^([^\\s.|()\\[\\]]+)\\.([^\\s.|()\\[\\]]+)$"));
    return form;
}

// The field part is optional so that COUNT(ds) matches, capture 3 then being empty; the function
// word matches in any case.
const QRegularExpression &functionForm()
{
    static const QRegularExpression form(
        QStringLiteral(
            "^(SUM|COUNT)\\s*\\(\\s*([^\\s.|()\\[\\]]+)(?:\\.([^\\s.|()\\[\\]]+))?\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    return form;
}

// Reads the expression inside one pair of brackets; false when it is none.
bool readExpression(const QString &inside, ReportExpression *result)
{
    QString body = inside;
    QString format;
    // Only the first bar splits: "ds.f|a|b" gives the format "a|b".
    const qsizetype bar = inside.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        body = inside.left(bar);
        format = inside.mid(bar + 1).trimmed();
    }
    body = body.trimmed();
    ReportExpression e;
    e.format = format;
    // Keywords compare in lower case, so [PAGE], [Page] and [page#] are the same.
    const QString word = body.toLower();
    if (word == QLatin1String("page") || word == QLatin1String("page#")) {
        e.kind = ReportExpression::Kind::Page;
    } else if (word == QLatin1String("pages") || word == QLatin1String("totalpages") ||
               word == QLatin1String("totalpages#")) {
        e.kind = ReportExpression::Kind::Pages;
    } else if (word == QLatin1String("date")) {
        e.kind = ReportExpression::Kind::Date;
    } else if (word == QLatin1String("time")) {
        e.kind = ReportExpression::Kind::Time;
    } else if (word == QLatin1String("line") || word == QLatin1String("line#")) {
        e.kind = ReportExpression::Kind::Line;
    } else if (const auto fn = functionForm().match(body); fn.hasMatch()) {
        const bool sum = fn.captured(1).compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0;
        // A SUM needs a column, so [SUM(ds)] is rejected and prints as written; COUNT takes either
        // form.
        if (sum && fn.captured(3).isEmpty())
            return false;
        e.kind = sum ? ReportExpression::Kind::Sum : ReportExpression::Kind::Count;
        e.dataSet = fn.captured(2);
        e.field = fn.captured(3);
    } else if (const auto name = nameForm().match(body); name.hasMatch()) {
        e.kind = ReportExpression::Kind::Field;
        e.dataSet = name.captured(1);
        e.field = name.captured(2);
    } else {
        return false;
    }
    *result = e;
    return true;
}

QString fixed(double value, const QString &format)
{
    // Decimals are the 0 and # characters after the first point: "#,##0.00" gives 2, "0" gives 0.
    // The C locale fixes the separators, so 1234.5 reads "1,234.50" with "#,##0.00" and "1234.50"
    // with "0.00".
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < format.size(); ++i) {
            if (format.at(i) == QLatin1Char('0') || format.at(i) == QLatin1Char('#'))
                ++decimals;
        }
    }
    QLocale locale = QLocale::c();
    if (format.contains(QLatin1Char(','))) {
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        return locale.toString(value, 'f', decimals);
    }
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

bool isNumberFormat(const QString &format)
{
    // Only the first character decides, so ".00" is not a number format and goes to the date path.
    return format.startsWith(QLatin1Char('0')) || format.startsWith(QLatin1Char('#'));
}

} // namespace

QList<ReportExpression> ReportExpression::parse(const QString &text)
{
    QList<ReportExpression> parts;
    QString literal;
    // Adjacent literal characters gather into one piece; no empty literal is ever added.
    auto flush = [&]() {
        if (!literal.isEmpty()) {
            ReportExpression e;
            e.text = literal;
            parts << e;
            literal.clear();
        }
    };
    qsizetype i = 0;
    while (i < text.size()) {
        // A '[' with no ']' after it, or whose inside is rejected, is kept as one literal
        // character and the scan goes on right after it, so "[x [a.b]" yields the literal "[x "
        // and then a field.
        if (text.at(i) == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            ReportExpression e;
            if (close > i && readExpression(text.mid(i + 1, close - i - 1), &e)) {
                flush();
                parts << e;
                i = close + 1;
                continue;
            }
        }
        literal += text.at(i);
        ++i;
    }
    flush();
    return parts;
}

QString ReportExpression::shortestNumber(double value)
{
    return DisplayText::number(value);
}

QString ReportExpression::formatValue(const QVariant &value, FieldKind kind, const QString &format)
{
    // Null or invalid values give empty text whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    const QString f = format.trimmed();
    double number = 0;
    // A value that does not convert to a number or a date falls back to its plain string.
    if (f.compare(QLatin1String("qty"), Qt::CaseInsensitive) == 0)
        return DisplayText::toNumber(value, &number) ? shortestNumber(number) : value.toString();
    if (isNumberFormat(f))
        return DisplayText::toNumber(value, &number) ? fixed(number, f) : value.toString();
    if (!f.isEmpty()) {
        const QDateTime moment = SqlValue::toDateTime(value);
        return moment.isValid() ? moment.toString(f) : value.toString();
    }
    // Without a format a value reads as everywhere else in the program.
    return DisplayText::of(value, kind);
}
