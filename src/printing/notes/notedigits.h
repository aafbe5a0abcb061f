#pragma once

#include <QString>

// An amount written place by place, as the standard note prints it: 分 角 元 拾 佰 仟 万 拾万.
struct AmountDigits {
    QString f1, j1, y1, s1, b1, q1, w1, sw1;

    // Every place "0", as the notes that do not work the amount out write them.
    static AmountDigits zeros();
    // The places of an amount rounded half to even at the second decimal. Amounts of a million
    // or more leave 元 to 拾万 empty, since they have no room there; amounts below zero leave
    // every place empty.
    static AmountDigits of(double amount);
    // The same places as Chinese capital numerals (零 … 玖); empty places stay empty.
    AmountDigits capitals() const;

    // From 拾万 down to 分, joined: "00002500".
    QString text() const;

    bool operator==(const AmountDigits &) const = default;
};

// The shortest decimal text of an amount rounded to 2 decimals: 39.9, 128, 12.05.
QString shortAmountText(double amount);
