/*
 * A function-local static moment, invalid until set, stands in for the system time; today and now
 * read it, and advance moves it.
 */
#include "clock.h"

namespace {

QDateTime &fixedMoment()
{
    static QDateTime moment;
    return moment;
}

} // namespace

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    const QDateTime &fixed = fixedMoment();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    fixedMoment() = moment;
}

void Clock::advance(qint64 msecs)
{
    QDateTime &fixed = fixedMoment();
    // A clock that is not fixed ignores advance.
    if (fixed.isValid())
        fixed = fixed.addMSecs(msecs);
}
