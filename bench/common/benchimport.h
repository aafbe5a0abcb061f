#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The import's synthetic file and its floors, shared by the benchmarks that time an import: a
// GBK Taobao export of realistic rows, and the same work done with ICU and bare SQLite.
namespace BenchImport {

// A Taobao export of the given rows in GBK, as the marketplace writes it.
QByteArray taobaoFile(int rows);

// The floor of reading: the file decoded and parsed, every field of every row touched, nothing
// kept. The rows read.
int bareRead(const QString &path);

// The floor of reading and staging: decode, parse and one prepared insert of the 31 columns
// per row, values bound as the file has them, one transaction. The rows staged.
int bareStage(sqlite3 *db, const QString &path);

// The floor of the copy into the orders: its statements run bare, merge numbering from
// counter included.
void bareCopy(sqlite3 *db, qint64 counter);

// The same copy with the rows numbered before they go in, each row and its indexes written
// once: the least work the copy can do.
void bareNumberedCopy(sqlite3 *db, qint64 counter);

} // namespace BenchImport
