/*
 * Converts dates between QDateTime and one count of seconds, and reads SQLite date text straight
 * into that count. parse mirrors the fast path of SqlValue::toDateTime on raw bytes and hands
 * every other form to it.
 */
#include "storeddate.h"

#include <QDate>
#include <QString>
#include <QTime>

#include "sqlvalue.h"

namespace StoredDate {

namespace {

constexpr qint64 SecondsPerDay = 86400;

int digits(const char *p, int count)
{
    int result = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        result = result * 10 + (p[i] - '0');
    }
    return result;
}

} // namespace

qint64 pack(const QDateTime &moment)
{
    // The count is Julian day times 86400 plus whole seconds of the day; e.g. 12:00:30 on day J
    // gives J*86400+43230. Milliseconds are dropped.
    return moment.date().toJulianDay() * SecondsPerDay +
           moment.time().msecsSinceStartOfDay() / 1000;
}

QDateTime unpack(qint64 packed)
{
    return QDateTime(QDate::fromJulianDay(packed / SecondsPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(packed % SecondsPerDay) * 1000));
}

bool parse(const char *p, int n, qint64 *packed)
{
    if ((n == 19 || n == 10) && p[4] == '-' && p[7] == '-') {
        const int year = digits(p, 4), month = digits(p + 5, 2), day = digits(p + 8, 2);
        if (QDate::isValid(year, month, day)) {
            const qint64 julian = QDate(year, month, day).toJulianDay();
            if (n == 10) {
                *packed = julian * SecondsPerDay;
                return true;
            }
            const int hour = digits(p + 11, 2), minute = digits(p + 14, 2),
                      second = digits(p + 17, 2);
            if ((p[10] == ' ' || p[10] == 'T') && p[13] == ':' && p[16] == ':' &&
                QTime::isValid(hour, minute, second)) {
                *packed = julian * SecondsPerDay + hour * 3600 + minute * 60 + second;
                return true;
            }
        }
    }
    // Reached for any other format, or for a stored form whose digits fail validation.
    const QDateTime moment = SqlValue::toDateTime(QString::fromUtf8(p, n));
    if (!moment.isValid())
        return false;
    *packed = pack(moment);
    return true;
}

} // namespace StoredDate
