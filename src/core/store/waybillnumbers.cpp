/*
 * Checks and advances waybill numbers whose last four characters are digits. advance adds an
 * increment to the trailing run of digits by long addition, and sequence builds a run of numbers
 * from a start by repeated calls to advance.
 */
#include "waybillnumbers.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

namespace WaybillNumbers {

bool isUsableIncrement(qint64 increment)
{
    return increment >= MinimumIncrement;
}

namespace {

void requireUsable(quint32 increment)
{
    if (!isUsableIncrement(increment))
        throw std::invalid_argument("a waybill number increment below 1 repeats the number");
}

} // namespace

bool canAdvance(const QString &number)
{
    // A number shorter than four, or one with a non-digit among its last four, gives false; for
    // example "AB123" fails because B is fourth from the end.
    if (number.size() < 4)
        return false;
    for (qsizetype i = number.size() - 4; i < number.size(); ++i) {
        if (!isDigit(number.at(i)))
            return false;
    }
    return true;
}

QString tail(const QString &number)
{
    return number.right(4);
}

bool hasNumericTail(const QString &number)
{
    if (number.isEmpty())
        return false;
    const QString last = tail(number);
    // Unlike canAdvance, a short number counts: "12" has the tail "12" and gives true.
    return std::all_of(last.cbegin(), last.cend(), isDigit);
}

QString advance(const QString &number, quint32 increment)
{
    requireUsable(increment);
    qsizetype start = number.size();
    while (start > 0 && isDigit(number.at(start - 1)))
        --start;
    QString digits = number.mid(start);
    // The digit run is padded to four digits, so "AB7" plus 1 gives "AB0008".
    if (digits.size() < 4)
        digits = QString(4 - digits.size(), QLatin1Char('0')) + digits;
    // Long addition from the last digit; the carry moves left through the run.
    quint64 carry = increment;
    for (qsizetype i = digits.size() - 1; i >= 0 && carry > 0; --i) {
        const quint64 sum = quint64(digits.at(i).unicode() - '0') + carry;
        digits[i] = QLatin1Char(char('0' + sum % 10));
        carry = sum / 10;
    }
    QString grown;
    // A carry left after the run widens it, so "9999" plus 1 gives "10000".
    while (carry > 0) {
        grown.prepend(QLatin1Char(char('0' + carry % 10)));
        carry /= 10;
    }
    return number.left(start) + grown + digits;
}

QStringList sequence(const QString &start, quint32 increment, int count)
{
    // The increment is checked before the count, so a bad increment throws even when count is 0.
    requireUsable(increment);
    QStringList numbers;
    if (count <= 0)
        return numbers;
    numbers << start;
    if (!canAdvance(start))
        return numbers;
    for (int i = 1; i < count; ++i)
        numbers << advance(numbers.last(), increment);
    return numbers;
}

} // namespace WaybillNumbers
