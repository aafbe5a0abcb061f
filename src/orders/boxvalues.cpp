/*
 * Turns the text of a form box into a number or date, or throws BoxValueError naming the box by
 * its caption and quoting the text, with a date or number message. Dates are read by
 * OrderListQuery's date parser; numbers in the C locale.
 */
#include "boxvalues.h"

#include <cmath>

#include <QLocale>

#include "orderlistquery.h"

BoxValueError::BoxValueError(const QString &caption, const QString &text, bool date)
    : InputError((date ? QStringLiteral("%1“%2”不是有效的日期，没有保存。")
                       : QStringLiteral("%1“%2”不是有效的数字，没有保存。"))
                     .arg(caption, text))
{
}

double BoxValues::number(const QString &text, const QString &caption)
{
    bool ok = false;
    // The C locale reads the same whatever the system locale is: "12.5" reads, "12,5" does not.
    // Trimming lets " 3 " read as 3.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // A result that is infinite or NaN counts as unreadable too, so only finite numbers leave
    // here.
    if (!ok || !std::isfinite(value))
        throw BoxValueError(caption, text, false);
    return value;
}

QDateTime BoxValues::dateTime(const QString &text, const QString &caption)
{
    try {
        return OrderListQuery::parseDateText(text);
    } catch (const InvalidDateError &) {
        // The parser's InvalidDateError becomes a BoxValueError naming the box.
        throw BoxValueError(caption, text, true);
    }
}

QDate BoxValues::date(const QString &text, const QString &caption)
{
    // Any time in the text is dropped.
    return dateTime(text, caption).date();
}
