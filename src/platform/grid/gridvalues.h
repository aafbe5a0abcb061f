#pragma once

#include <QString>
#include <QVariant>

#include "datagrid.h"
#include "sqlvalue.h"

class DataSet;

// Values a grid computes and shows outside its cells.
namespace GridValues {

// A sum, average or count of a field over the visible rows of a data set. Currency adds up
// exactly (in ten-thousandths, as stored) and shows two decimals; other numbers show in their
// shortest form. Values that are not numbers count as 0. Empty for a field the data set lacks,
// for the average of no rows and for the other kinds.
QString aggregate(const DataSet &set, const QString &field, DataGrid::FooterKind kind);

// An amount in ten-thousandths of the currency unit, rounded half away from zero to cents
// (DisplayText::currencyUnits).
QString currencyText(qint64 tenThousandths);
// A number in its shortest form ("3", "2.5"), without the noise of binary fractions
// (DisplayText::number).
QString numberText(double value);

// The text a filter compares, as the cells show it (DisplayText::of): dates without a
// midnight time, amounts with two decimals, other numbers in their shortest form, yes/no as
// "是"/"否".
QString filterText(const QVariant &value, FieldKind kind);

} // namespace GridValues
