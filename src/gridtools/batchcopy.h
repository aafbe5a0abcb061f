#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "connection.h"
#include "sqlvalue.h"

class DataSet;

// Copies the rows of an open data set into a table of another database. Identifiers are
// quoted; values are bound. Failures throw DatabaseError.
namespace BatchCopy {

// The column type a field of the kind gets: "integer", "bit", "double", "money", "datetime",
// or "varchar(100)" for text and counters. Texts are kept whole: the database does not cut
// them at 100 characters.
QString columnType(FieldKind kind);

// Progress as the rows go in: done of total.
using Progress = std::function<void(int done, int total)>;

// Copy mode: drops a table of the name (in any case of its letters), creates it with a column
// per field of the source and fills it with every visible row, in one transaction.
void copy(const DataSet &source, const Connection &destination, const QString &table,
          const Progress &progress = {});

// Append mode: appends the visible rows from the source's current row to its end, field by
// position, when the table has as many columns as the source has fields, each of the same
// column type; returns false, copying nothing, when they do not fit.
bool append(const DataSet &source, const Connection &destination, const QString &table,
            const Progress &progress = {});

// Drops the table when it exists (any case of its name).
void dropTable(const Connection &db, const QString &table);

} // namespace BatchCopy

// The progress window "请稍候" of a copy: a blue gauge of 300 by 20, repainted as it moves.
// Runs the copy or append with it and waits the batch pause afterwards. The append's misfit is
// reported as "传输数据失败！".
void RunBatchCopy(const DataSet &source, const Connection &destination, const QString &table,
                  bool appendMode = false);
