#pragma once

#include <QDateTime>
#include <QtGlobal>

// Dates held in memory by the data sets: seconds from the start of the Julian day count, so
// they are compact and quick to compare and sort. One packed value is one second of one day.
namespace StoredDate {

qint64 pack(const QDateTime &moment);
QDateTime unpack(qint64 packed);

// Reads a date as SQLite holds it (UTF-8, n bytes, not terminated). The stored forms
// "yyyy-MM-dd HH:mm:ss" (or with a "T"), "yyyy-MM-dd" are read directly, anything else
// through SqlValue::toDateTime. False when the text is no date.
bool parse(const char *text, int n, qint64 *packed);

} // namespace StoredDate
