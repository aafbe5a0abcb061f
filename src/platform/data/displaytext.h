#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "sqlvalue.h"

// How values read as text wherever the program shows them: grid cells, filters, footers,
// reports and the text of a data set's field.
namespace DisplayText {

// "yyyy-MM-dd", with " H:mm:ss" when the time is not midnight.
QString dateTime(const QDateTime &moment);

// A number in its shortest form ("3", "2.5"), never with an exponent and without the noise of
// binary fractions: stored amounts and quantities carry at most four decimals, so six are
// kept (0.1 + 0.2 shows "0.3"), and never more than fifteen significant digits. No "-0".
QString number(double value);

// An amount with two decimals, rounded half away from zero from its stored four decimals.
QString currency(double value);
// The same from ten-thousandths of the unit, exact for sums.
QString currencyUnits(qint64 tenThousandths);

// Reads a number or the text of one (spaces around it ignored); false, leaving number as it
// was, when the value is no finite number.
bool toNumber(const QVariant &value, double *number);

// A value of a field of the kind as it reads: dates by dateTime() (a stored date text too),
// Currency by currency(), Double by number(), Integer and Counter whole, Bool "是"/"否", text
// as it is (a double or a date held in a text field as above). Null reads as empty; a value
// that does not fit its kind reads as its own text.
QString of(const QVariant &value, FieldKind kind);

} // namespace DisplayText
