#pragma once

#include <QString>
#include <QStringList>

// Continuous waybill numbering, shared by the waybill write-back and the scan lists: the first
// waybill takes the number as typed, each later one the number before it advanced by the
// increment. The trailing run of digits advances as one decimal number of its own width, so
// "AB120009" gives "AB120010" and "AB129999" gives "AB130000"; a run of nines grows by a digit.
// Digits are added as text, so numbers of any length work. A run narrower than four digits
// is written with four ("5" gives "0006").
namespace WaybillNumbers {

// The smallest increment: with 0 every waybill of a run would get the same number.
inline constexpr qint64 MinimumIncrement = 1;
// Whether an increment gives every waybill of a run a number of its own.
bool isUsableIncrement(qint64 increment);

// Whether a start number can be advanced: its last four characters are digits.
bool canAdvance(const QString &number);
// Whether the increment can go on from a number: its last four characters, or all of it
// when it is shorter, are digits.
bool hasNumericTail(const QString &number);
// The last four characters of a number, or all of it when it is shorter.
QString tail(const QString &number);
// The number after `number`; `number` must pass canAdvance(). An increment that is not
// usable throws std::invalid_argument: it would repeat the number.
QString advance(const QString &number, quint32 increment);
// `count` numbers from `start` on; only the first when `start` cannot be advanced. Throws
// std::invalid_argument for an increment that is not usable, as advance() does.
QStringList sequence(const QString &start, quint32 increment, int count);

} // namespace WaybillNumbers
