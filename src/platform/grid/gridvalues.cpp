/*
 * Computes the text of a grid footer cell: a count, sum or average of one field of a data set.
 * Data sets read in full are walked row by row. A data set read by page answers from its own
 * totals, which are asked for and reported later when not yet known. Currency is summed as whole
 * ten-thousandths so the total stays exact, and all formatting goes through DisplayText.
 */
#include "gridvalues.h"

#include <cmath>

#include <QDateTime>
#include <QTime>

#include "dataset.h"
#include "displaytext.h"

namespace GridValues {

namespace {

// False for a null value, one that does not convert, or NaN and infinity, and *number is then left
// as it was; callers skip such rows, so they add nothing to a sum.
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

// The same figures for a data set read by page, summed by SQLite over all of its rows.
// Blank while the sums are still being read: a sum not known is asked for, and comes with
// the data set's totalsRead().
QString pagedAggregate(const DataSet &set, int f, DataGrid::FooterKind kind)
{
    const int rows = set.rowCount();
    const bool average = kind == DataGrid::FooterKind::Average;
    // A null Units total is taken to mean the totals are not read yet: the request goes out and
    // the cell stays blank until the data set reports them.
    if (set.total(f, DataSet::Total::Units).isNull()) {
        set.requestTotals({set.fieldName(f)});
        return {};
    }
    switch (set.fieldKind(f)) {
    case FieldKind::Currency: {
        qint64 units = set.total(f, DataSet::Total::Units).toLongLong();
        // Rounded half away from zero: 10005 units over 2 rows gives 5002.5, which becomes 5003.
        if (average)
            units = std::llround(double(units) / rows);
        return DisplayText::currencyUnits(units);
    }
    case FieldKind::Integer:
    case FieldKind::Counter:
    case FieldKind::Bool: {
        const qint64 sum = set.total(f, DataSet::Total::Whole).toLongLong();
        if (average)
            return DisplayText::number(std::round(double(sum) / rows * 10000.0) / 10000.0);
        return QString::number(sum);
    }
    default: {
        const double sum = set.total(f, DataSet::Total::Real).toDouble();
        if (average)
            return DisplayText::number(std::round(sum / rows * 10000.0) / 10000.0);
        return DisplayText::number(sum);
    }
    }
}

} // namespace

QString currencyText(qint64 tenThousandths)
{
    return DisplayText::currencyUnits(tenThousandths);
}

QString numberText(double value)
{
    return DisplayText::number(value);
}

QString aggregate(const DataSet &set, const QString &field, DataGrid::FooterKind kind)
{
    using Kind = DataGrid::FooterKind;
    // Count is answered before the field is looked up, so it works for any field name, even one
    // the data set lacks.
    if (kind == Kind::Count)
        return QString::number(set.rowCount());
    if (kind != Kind::Sum && kind != Kind::Average)
        return {};
    const int f = set.fieldIndex(field);
    if (f < 0)
        return {};
    const int rows = set.rowCount();
    // Checked before the paged branch, so neither branch ever divides by zero rows.
    if (kind == Kind::Average && rows == 0)
        return {};

    if (set.isPaged())
        return pagedAggregate(set, f, kind);

    switch (set.fieldKind(f)) {
    case FieldKind::Currency: {
        // Each value is scaled and rounded before it is added, so the sum is an exact integer:
        // 1.10 and 2.20 give 11000 + 22000 = 33000 rather than a binary fraction.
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
        // A long double accumulator keeps rounding error down over many rows; the quotient is
        // taken in long double before it narrows to double.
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
    return DisplayText::of(value, kind);
}

} // namespace GridValues
