/*
 * Converts values into the form each column kind is stored in, and reads stored dates back.
 * kindOfDeclaredType maps a schema type to a FieldKind. forKind uses that kind to pick one of the
 * SqlValue builders, and toDateTime parses the text the date builders write. Text always comes out
 * as a string, never null, while null or blank input for any other kind gives a null QVariant. A
 * number or date that cannot be parsed throws DatabaseError naming the value.
 */
#include "sqlvalue.h"

#include <charconv>
#include <cmath>
#include <string>

#include <QTime>

#include "databaseerror.h"

FieldKind kindOfDeclaredType(const QString &declaredType, bool primaryKey)
{
    // Upper-casing makes the substring tests ignore case. The tests run in a fixed order, so
    // "BOOLEAN INTEGER" stops at BOOL before INT is checked.
    const QString type = declaredType.toUpper();
    // The first word decides: "BOOLEAN INTEGER", "CURRENCY REAL" and "DATETIME TEXT" carry a
    // second word only to give SQLite the right affinity.
    if (type.contains(QLatin1String("BOOL")) || type == QLatin1String("BIT"))
        return FieldKind::Bool;
    if (type.contains(QLatin1String("CURRENCY")) || type.contains(QLatin1String("MONEY")))
        return FieldKind::Currency;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return FieldKind::Date;
    if (type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("REAL")) ||
        type.contains(QLatin1String("FLOA")))
        return FieldKind::Double;
    // An INT type becomes Counter only when marked as primary key; a type matching no test, even
    // an empty one, is Text.
    if (type.contains(QLatin1String("INT")))
        return primaryKey ? FieldKind::Counter : FieldKind::Integer;
    return FieldKind::Text;
}

namespace SqlValue {

QVariant text(const QString &value)
{
    // A null QString becomes an explicit empty string, so the bound value is '' rather than NULL.
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QVariant boolean(bool value)
{
    return QVariant(qint64(value ? 1 : 0));
}

// Rounds half away from zero on the shortest decimal form of the value, so that 1.00005
// (which is stored a little below itself in binary) rounds the way it was written.
QVariant currency(double value)
{
    if (!std::isfinite(value))
        return QVariant(value);
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // If formatting fails, the value is rounded in binary by scaling by 10000 instead.
    if (result.ec != std::errc())
        return QVariant(std::round(value * 10000.0) / 10000.0);
    std::string digits(buffer, result.ptr);
    const auto point = digits.find('.');
    // Four or fewer decimals need no rounding, and the value is returned unchanged.
    if (point == std::string::npos || digits.size() - point - 1 <= 4)
        return QVariant(value);
    // Only the fifth decimal decides. For example, 1.23456 keeps "1.2345", sees 6 and carries to
    // "1.2346".
    const bool roundUp = digits[point + 5] >= '5';
    digits.resize(point + 5);
    if (roundUp) {
        // Carry from the last kept digit leftwards, skipping the point.
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '.' || digits[i] == '-')
                continue;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        // Every kept digit was a 9, e.g. 9.99995 turns into "0.0000" and then "10.0000"; the new
        // leading 1 goes after any minus sign.
        if (i < 0)
            digits.insert(digits[0] == '-' ? 1 : 0, 1, '1');
    }
    double rounded = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    // A negative value rounded to zero, e.g. -0.00004 giving "-0.0000", parses as -0.0 and is
    // stored as plain 0.
    return QVariant(rounded == 0 ? 0.0 : rounded);
}

QVariant number(double value)
{
    return QVariant(value);
}

QVariant integer(qint64 value)
{
    return QVariant(value);
}

namespace {

// "yyyy-MM-dd" written out by hand: dates are bound for every row written, and the locale
// machinery behind QDate::toString costs more than the rest of the binding.
QString dayText(const QDate &day)
{
    const int year = day.year();
    // The hand-built text assumes exactly four year digits, so other years go through
    // QDate::toString.
    if (year < 1000 || year > 9999)
        return day.toString(QLatin1String("yyyy-MM-dd"));
    const int month = day.month();
    const int dayOfMonth = day.day();
    const char text[] = {char('0' + year / 1000),
                         char('0' + year / 100 % 10),
                         char('0' + year / 10 % 10),
                         char('0' + year % 10),
                         '-',
                         char('0' + month / 10),
                         char('0' + month % 10),
                         '-',
                         char('0' + dayOfMonth / 10),
                         char('0' + dayOfMonth % 10)};
    return QString::fromLatin1(text, sizeof text);
}

QString timeText(const QTime &time)
{
    const int hour = time.hour();
    const int minute = time.minute();
    const int second = time.second();
    // Milliseconds are left out of the stored form.
    const char text[] = {char('0' + hour / 10),   char('0' + hour % 10),   ':',
                         char('0' + minute / 10), char('0' + minute % 10), ':',
                         char('0' + second / 10), char('0' + second % 10)};
    return QString::fromLatin1(text, sizeof text);
}

} // namespace

QVariant date(const QDate &day)
{
    if (!day.isValid())
        return QVariant();
    return QVariant(dayText(day) + QLatin1String(" 00:00:00"));
}

QVariant dateTime(const QDateTime &value)
{
    if (!value.isValid())
        return QVariant();
    return QVariant(dayText(value.date()) + QLatin1Char(' ') + timeText(value.time()));
}

namespace {

[[noreturn]] void notA(const char *what, const QVariant &value)
{
    throw DatabaseError(
        QStringLiteral("\"%1\" is not %2.").arg(value.toString(), QLatin1String(what)));
}

bool isEmptyText(const QVariant &value)
{
    // Only a QString counts, and a string of spaces is empty after trimming.
    return value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

double toDouble(const QVariant &value)
{
    bool ok = false;
    // Text is trimmed first, so " 12.5 " still parses; any failure throws DatabaseError naming the
    // value.
    const double result = value.metaType().id() == QMetaType::QString
                              ? value.toString().trimmed().toDouble(&ok)
                              : value.toDouble(&ok);
    if (!ok)
        notA("a number", value);
    return result;
}

} // namespace

QVariant forKind(FieldKind kind, const QVariant &value)
{
    // Text is handled before the null check, so a null value becomes '' rather than NULL.
    if (kind == FieldKind::Text)
        return text(value.isNull() ? QString() : value.toString());
    // Null, and empty text typed into a cell, clear a number or date column.
    if (value.isNull() || isEmptyText(value))
        return QVariant();
    switch (kind) {
    case FieldKind::Text:
        break;
    case FieldKind::Bool:
        // Text is tried as true or false in any case, then as the paired literals, then as a
        // number where nonzero is true.
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                t == QStringLiteral("是"))
                return boolean(true);
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                t == QStringLiteral("否"))
                return boolean(false);
            return boolean(toDouble(value) != 0);
        }
        return boolean(value.toBool());
    case FieldKind::Currency:
        return currency(toDouble(value));
    case FieldKind::Double:
        return number(toDouble(value));
    case FieldKind::Integer:
    case FieldKind::Counter:
        // std::llround rounds halves away from zero, e.g. "2.5" gives 3 and -2.5 gives -3.
        return integer(qint64(std::llround(toDouble(value))));
    case FieldKind::Date: {
        const QDateTime moment = toDateTime(value);
        if (!moment.isValid())
            notA("a date", value);
        return dateTime(moment);
    }
    }
    // Reached only for a kind value outside the enumerators.
    return value;
}

namespace {

int digitsAt(const QString &s, int from, int count)
{
    int result = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = s.at(i);
        // A non-digit makes the whole field -1, which QDate and QTime reject, so the text falls
        // through to the slower formats.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        result = result * 10 + (c.unicode() - '0');
    }
    return result;
}

} // namespace

QDateTime toDateTime(const QVariant &stored)
{
    switch (stored.metaType().id()) {
    case QMetaType::QDateTime:
        return stored.toDateTime();
    case QMetaType::QDate:
        return stored.toDate().startOfDay();
    case QMetaType::QString:
        break;
    default:
        return {};
    }
    const QString s = stored.toString().trimmed();
    // The stored form, fast: "yyyy-MM-dd HH:mm:ss" or a bare "yyyy-MM-dd".
    if ((s.size() == 19 || s.size() == 10) && s.at(4) == QLatin1Char('-') &&
        s.at(7) == QLatin1Char('-')) {
        const QDate day(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
        if (day.isValid() && s.size() == 10)
            return day.startOfDay();
        if (day.isValid() && (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) &&
            s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':')) {
            const QTime time(digitsAt(s, 11, 2), digitsAt(s, 14, 2), digitsAt(s, 17, 2));
            if (time.isValid())
                return QDateTime(day, time);
        }
    }
    // Other forms a user or an older writer may give: ISO with 'T' and milliseconds, and
    // days without leading zeros.
    static const char *const formats[] = {"yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-M-d H:mm:ss",
                                          "yyyy-M-d H:mm",           "yyyy-M-d",
                                          "yyyy/M/d H:mm:ss",        "yyyy/M/d"};
    // The formats are tried in order and the first valid parse wins; if none matches, the result
    // is an invalid QDateTime.
    for (const char *format : formats) {
        const QDateTime moment = QDateTime::fromString(s, QLatin1String(format));
        if (moment.isValid())
            return moment;
    }
    return {};
}

QDate toDate(const QVariant &stored)
{
    // The time part is dropped, and text that cannot be parsed gives an invalid QDate.
    return toDateTime(stored).date();
}

QString escapeLike(const QString &value)
{
    QString result;
    result.reserve(value.size() + 8);
    // Each backslash, % and _ gets a backslash before it, e.g. 50%_a becomes 50\%\_a.
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

} // namespace SqlValue
