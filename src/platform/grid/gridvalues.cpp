#include "gridvalues.h"

#include <cmath>

#include <QDateTime>
#include <QTime>

#include "dataset.h"

namespace GridValues {

namespace {

bool toNumber(const QVariant &value, double *number)
{
    if (value.isNull())
        return false;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *number = v;
    return true;
}

} // namespace

QString currencyText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    const qint64 magnitude = negative ? -tenThousandths : tenThousandths;
    const qint64 cents = (magnitude + 50) / 100;
    if (cents == 0)
        return QStringLiteral("0.00");
    return (negative ? QStringLiteral("-") : QString()) + QString::number(cents / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString numberText(double value)
{
    // Fifteen significant digits drop the binary noise of sums (0.1 + 0.2 shows 0.3).
    QString text = QString::number(value, 'g', 15);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString aggregate(const DataSet &set, const QString &field, DataGrid::FooterKind kind)
{
    using Kind = DataGrid::FooterKind;
    if (kind == Kind::Count)
        return QString::number(set.rowCount());
    if (kind != Kind::Sum && kind != Kind::Average)
        return {};
    const int f = set.fieldIndex(field);
    if (f < 0)
        return {};
    const int rows = set.rowCount();
    if (kind == Kind::Average && rows == 0)
        return {};

    switch (set.fieldKind(f)) {
    case FieldKind::Currency: {
        qint64 units = 0; // stored amounts carry four decimals
        for (int row = 0; row < rows; ++row) {
            double v = 0;
            if (toNumber(set.value(row, f), &v))
                units += std::llround(v * 10000.0);
        }
        if (kind == Kind::Average)
            units = std::llround(double(units) / rows);
        return currencyText(units);
    }
    case FieldKind::Integer:
    case FieldKind::Counter:
    case FieldKind::Bool: {
        qint64 sum = 0;
        for (int row = 0; row < rows; ++row) {
            double v = 0;
            if (toNumber(set.value(row, f), &v))
                sum += std::llround(v);
        }
        if (kind == Kind::Average)
            return numberText(std::round(double(sum) / rows * 10000.0) / 10000.0);
        return QString::number(sum);
    }
    default: {
        long double sum = 0;
        for (int row = 0; row < rows; ++row) {
            double v = 0;
            if (toNumber(set.value(row, f), &v))
                sum += v;
        }
        if (kind == Kind::Average)
            return numberText(std::round(double(sum / rows) * 10000.0) / 10000.0);
        return numberText(double(sum));
    }
    }
}

QString filterText(const QVariant &value, FieldKind kind)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case FieldKind::Date: {
        const QDateTime moment = value.typeId() == QMetaType::QDateTime
                                     ? value.toDateTime()
                                     : SqlValue::toDateTime(value);
        if (!moment.isValid())
            return value.toString();
        QString text = moment.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (moment.time() != QTime(0, 0))
            text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
        return text;
    }
    case FieldKind::Currency:
    case FieldKind::Double: {
        double v = 0;
        return toNumber(value, &v) ? numberText(v) : value.toString();
    }
    default:
        return value.toString();
    }
}

} // namespace GridValues
