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

// The fields and values a copy writes, taken from the data set on the window's thread so that
// they can be written on another while the window goes on changing the set.
class Rows {
public:
    // The visible rows from firstRow to the end; nothing from a closed set.
    static Rows of(const DataSet &source, int firstRow = 0);

    bool sourceOpen() const { return m_open; }
    int fieldCount() const { return int(m_names.size()); }
    const QStringList &fieldNames() const { return m_names; }
    FieldKind fieldKind(int field) const { return m_kinds.at(field); }
    int rowCount() const { return m_rows; }
    const QVariant &value(int row, int field) const
    {
        return m_values.at(qsizetype(row) * m_names.size() + field);
    }

private:
    bool m_open = false;
    QStringList m_names;
    QList<FieldKind> m_kinds;
    int m_rows = 0;
    QList<QVariant> m_values; // row by row
};

// Copy mode: drops a table of the name (in any case of its letters), creates it with a column
// per field of the source and fills it with every visible row, in one transaction.
void copy(const DataSet &source, const Connection &destination, const QString &table,
          const Progress &progress = {});
void copy(const Rows &rows, const Connection &destination, const QString &table,
          const Progress &progress = {});

// Append mode: appends the visible rows from the source's current row to its end, field by
// position, when the table has as many columns as the source has fields, each of the same
// column type; returns false, copying nothing, when they do not fit.
bool append(const DataSet &source, const Connection &destination, const QString &table,
            const Progress &progress = {});
// The same for rows taken from the current row on.
bool append(const Rows &rows, const Connection &destination, const QString &table,
            const Progress &progress = {});

// Drops the table when it exists (any case of its name).
void dropTable(const Connection &db, const QString &table);

} // namespace BatchCopy

// The progress window "请稍候" of a copy: a blue gauge of 300 by 20, repainted as it moves.
// Runs the copy or append with it and waits the batch pause afterwards. The append's misfit is
// reported as "传输数据失败！". The rows are taken from the source on the calling thread and
// written on a thread of their own, through the destination connection, while the window
// paints: the caller leaves the destination alone until the call returns. A second copy
// meanwhile is refused with a notice.
void RunBatchCopy(DataSet &source, const Connection &destination, const QString &table,
                  bool appendMode = false);
