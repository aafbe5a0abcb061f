/*
 * Turns stored values into the text shown for them. of() picks a formatter by the field's kind, or
 * by the value's own type for Text fields, and falls back on the value's own text whenever the
 * value does not fit. Numbers pass through toNumber() first. Currency is rounded on whole
 * ten-thousandths, not on the double.
 */
#include "displaytext.h"

#include <cmath>

#include <QDate>
#include <QLocale>
#include <QTime>

namespace DisplayText {

bool toNumber(const QVariant &value, double *number)
{
    bool ok = false;
    // Text is trimmed before conversion. NaN and infinity are refused, so text such as "inf" is
    // not taken as a number.
    const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *number = v;
    return true;
}

QString dateTime(const QDateTime &moment)
{
    QString text = moment.date().toString(QLatin1String("yyyy-MM-dd"));
    if (moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + moment.time().toString(QLatin1String("H:mm:ss"));
    return text;
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Example: 0.1 + 0.2 = 0.30000000000000004, scaled to 300000 and back to 0.3. From 1e12 up,
    // scaling by a million would pass the range where doubles are exact, so the value is left as
    // it is.
    double clean = std::fabs(value) < 1e12 ? std::round(value * 1e6) / 1e6 : value;
    clean = QString::number(clean, 'g', 15).toDouble();
    // Also true for -0, so no "-0" is shown.
    if (clean == 0)
        return QStringLiteral("0");
    return QString::number(clean, 'f', QLocale::FloatingPointShortest);
}

QString currencyUnits(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    const qint64 magnitude = negative ? -tenThousandths : tenThousandths;
    // Rounds the magnitude half up, so -12350 gives 124 cents ("-1.24"). With the sign added
    // afterwards, -40 gives 0 cents and "0.00".
    const qint64 cents = (magnitude + 50) / 100;
    if (cents == 0)
        return QStringLiteral("0.00");
    return (negative ? QStringLiteral("-") : QString()) + QString::number(cents / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString currency(double value)
{
    // 9e14 times 10000 nears the largest qint64, so llround could overflow.
    if (!std::isfinite(value) || std::fabs(value) >= 9e14)
        return QString::number(value, 'f', 2);
    return currencyUnits(std::llround(value * 10000.0));
}

QString of(const QVariant &value, FieldKind kind)
{
    if (!value.isValid() || value.isNull())
        return {};
    double n = 0;
    switch (kind) {
    case FieldKind::Date: {
        const QDateTime moment = SqlValue::toDateTime(value);
        return moment.isValid() ? dateTime(moment) : value.toString();
    }
    case FieldKind::Currency:
        return toNumber(value, &n) ? currency(n) : value.toString();
    case FieldKind::Double:
        return toNumber(value, &n) ? number(n) : value.toString();
    case FieldKind::Integer:
    case FieldKind::Counter:
        // Whole numbers are printed directly, staying exact beyond a double's precision.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return QString::number(value.toLongLong());
        return toNumber(value, &n) ? QString::number(std::llround(n)) : value.toString();
    case FieldKind::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case FieldKind::Text:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
        return toNumber(value, &n) ? number(n) : value.toString();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return dateTime(SqlValue::toDateTime(value));
    default:
        return value.toString();
    }
}

} // namespace DisplayText
