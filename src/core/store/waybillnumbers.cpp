#include "waybillnumbers.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

namespace WaybillNumbers {

bool canAdvance(const QString &number)
{
    if (number.size() < 4)
        return false;
    for (qsizetype i = number.size() - 4; i < number.size(); ++i) {
        if (!isDigit(number.at(i)))
            return false;
    }
    return true;
}

QString advance(const QString &number, quint32 increment)
{
    qsizetype start = number.size();
    while (start > 0 && isDigit(number.at(start - 1)))
        --start;
    QString digits = number.mid(start);
    // Long addition from the last digit; the carry moves left through the run.
    quint64 carry = increment;
    for (qsizetype i = digits.size() - 1; i >= 0 && carry > 0; --i) {
        const quint64 sum = quint64(digits.at(i).unicode() - '0') + carry;
        digits[i] = QLatin1Char(char('0' + sum % 10));
        carry = sum / 10;
    }
    QString grown;
    while (carry > 0) {
        grown.prepend(QLatin1Char(char('0' + carry % 10)));
        carry /= 10;
    }
    return number.left(start) + grown + digits;
}

QStringList sequence(const QString &start, quint32 increment, int count)
{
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
