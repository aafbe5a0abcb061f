#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "inputerror.h"

// A box of a form held text that is not its number or date. The message names the box; the
// user is told in a notice.
class BoxValueError : public InputError {
public:
    BoxValueError(const QString &caption, const QString &text, bool date);
};

// Reading the boxes of the order forms: numbers in the C locale ("12.5", "-3"), dates as
// "yyyy-MM-dd" or "yyyy-M-d" with an optional time. Never a silent 0: text that does not
// read throws BoxValueError naming the box by its caption.
namespace BoxValues {
double number(const QString &text, const QString &caption);
QDateTime dateTime(const QString &text, const QString &caption);
QDate date(const QString &text, const QString &caption);
} // namespace BoxValues
