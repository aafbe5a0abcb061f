#pragma once

#include <QDate>
#include <QDateTime>

// The program's only source of the date and time, so that tests can fix it.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    // Fixes the clock at a moment (tests); an invalid value returns to the system clock.
    static void setFixed(const QDateTime &moment);
    // Moves a fixed clock on.
    static void advance(qint64 msecs);
};
