#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "sqlvalue.h"

// One piece of an item's text: literal text, or an expression written in square brackets.
//   [qkdst_s.sfrxm]           a column of a report dataset
//   [SUM(qdddb_s.hjje)]       sum of a column over the rows printed in the band's scope
//   [COUNT(qdddb_s)]          number of those rows
//   [Page] [Pages]            page number and page count
//   [Date] [Time] [Line]      today, the time now, the row number within its band
// A format follows a bar: [qkhdb_s.rq|yyyy-MM-dd], [qdddb_s.hjje|0.00], [qdddb_s.gmsl|qty].
// Brackets holding none of these stay as they are written.
struct ReportExpression {
    enum class Kind { Literal, Field, Sum, Count, Page, Pages, Date, Time, Line };

    Kind kind = Kind::Literal;
    QString text; // Literal: the text
    QString dataSet;
    QString field;
    QString format;

    bool usesData() const { return !dataSet.isEmpty(); }

    // Splits a text into literal pieces and expressions.
    static QList<ReportExpression> parse(const QString &text);

    // A value as text. Empty format: dates as "yyyy-MM-dd" (with "H:mm:ss" when they carry a
    // time), currency with 2 decimals, other numbers in their shortest form.
    // Formats: "qty" shortest number; "0", "0.00", "#,##0.00" fixed decimals (with grouping
    // when the format holds a comma); anything else a date and time pattern.
    static QString formatValue(const QVariant &value, FieldKind kind, const QString &format);
    // A number in its shortest form: 2 -> "2", 1.50 -> "1.5".
    static QString shortestNumber(double value);
};
