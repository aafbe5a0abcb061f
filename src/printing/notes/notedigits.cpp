/*
 * Splits an amount into the eight fixed places a printed note shows, from 分 up to 拾万, by way of
 * its short decimal text. The places can be turned into capital numerals, or joined back into one
 * string from the highest place down.
 */
#include "notedigits.h"

#include "helpers.h"

AmountDigits AmountDigits::zeros()
{
    const QString zero = QStringLiteral("0");
    return {zero, zero, zero, zero, zero, zero, zero, zero};
}

QString shortAmountText(double amount)
{
    // Fixed notation: never an exponent, always a point, whatever the locale.
    QString text = QString::number(RoundTo(2, amount), 'f', 2);
    // The loop stops at the point, so "100.00" loses only its decimal zeros and becomes "100."
    // before the point is dropped. Likewise "39.90" becomes "39.9".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A negative amount that rounds to zero prints as "-0"; it is written "0", so it is not taken
    // as negative.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

AmountDigits AmountDigits::of(double amount)
{
    AmountDigits digits;
    const QString text = shortAmountText(amount);
    // Negative amounts return the default digits, in which every place is an empty string.
    if (text.startsWith(QLatin1Char('-')))
        return digits;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString decimals = point < 0 ? QString() : text.mid(point + 1, 2);
    // Example: "12.05" gives decimals "05", so j1 "0" and f1 "5". "39.9" gives decimals "9", so j1
    // "9" and f1 "0".
    digits.j1 = decimals.isEmpty() ? QStringLiteral("0") : decimals.left(1);
    digits.f1 = decimals.size() < 2 ? QStringLiteral("0") : decimals.mid(1, 1);
    // Seven or more whole digits (1000000 and up) leave the whole places empty but keep the two
    // decimals.
    if (whole.size() > 6)
        return digits;
    QString *places[] = {&digits.y1, &digits.s1, &digits.b1, &digits.q1, &digits.w1, &digits.sw1};
    // i = 0 is 元, the last whole digit. "2500" gives 元 "0", 拾 "0", 佰 "5", 仟 "2", 万 "0", 拾万 "0", so
    // text() is "00250000".
    for (qsizetype i = 0; i < 6; ++i) {
        const qsizetype at = whole.size() - 1 - i;
        *places[i] = at >= 0 ? whole.mid(at, 1) : QStringLiteral("0");
    }
    return digits;
}

AmountDigits AmountDigits::capitals() const
{
    // Braced in member order, f1 first, which is the order the struct declares its fields.
    return {DigitToCapital(f1), DigitToCapital(j1), DigitToCapital(y1), DigitToCapital(s1),
            DigitToCapital(b1), DigitToCapital(q1), DigitToCapital(w1), DigitToCapital(sw1)};
}

QString AmountDigits::text() const
{
    return sw1 + w1 + q1 + b1 + s1 + y1 + j1 + f1;
}
