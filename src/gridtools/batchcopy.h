#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "connection.h"
#include "sqlvalue.h"
#include "stoptoken.h"

class DataSet;
class Job;
class QObject;
struct JobType;
struct sqlite3_stmt;

// Copies the rows of an open data set into a table of another database. Identifiers are
// quoted; values are bound. Failures throw DatabaseError.
namespace BatchCopy {

// The column type a field of the kind gets: "integer", "bit", "double", "money", "datetime",
// or "varchar(100)" for text and counters. Texts are kept whole: the database does not cut
// them at 100 characters.
QString columnType(FieldKind kind);

// Progress as the rows go in: done of total.
using Progress = std::function<void(int done, int total)>;

// The rows a copy writes, taken from the data set on the window's thread so that they can be
// written on another while the window goes on changing the set. A pending edit is posted first,
// as leaving the row would, and every row is taken, those still arriving too. A data set that
// reads its rows by page gives its keys, read again page by page on a connection of the copy's
// own, as the file stood when they were taken; a data set held in memory has its cells copied.
// Read by one thread at a time; a reader's connection is closed with it.
class Rows {
public:
    // The visible rows from firstRow to the end; nothing from a closed set. Throws DatabaseError.
    static std::unique_ptr<Rows> of(DataSet &source, int firstRow = 0);
    virtual ~Rows() = default;

    bool sourceOpen() const { return m_open; }
    int fieldCount() const { return int(m_names.size()); }
    const QStringList &fieldNames() const { return m_names; }
    FieldKind fieldKind(int field) const { return m_kinds.at(field); }
    // Reads what the rows still need before rowCount() is whole (the keys of a list whose rows
    // were still arriving); on the thread that copies, before the first row.
    virtual void readKeys() {}
    // The rows taken; a row deleted meanwhile from a paged set is passed over by next().
    int rowCount() const { return m_rows; }
    // To the next row, the first at the first call; false after the last. Throws DatabaseError.
    virtual bool next() = 0;
    // Binds every field of the current row, in its stored form, to the parameters 1, 2, ... of
    // an insert.
    virtual void bindRow(sqlite3_stmt *insert) const = 0;

protected:
    bool m_open = false;
    QStringList m_names;
    QList<FieldKind> m_kinds;
    int m_rows = 0;
};

// Copy mode: drops a table of the name (in any case of its letters), creates it with a column
// per field of the source and fills it with every visible row, in one transaction. A stop
// throws JobStopped with nothing changed: the old table is still there.
void copy(DataSet &source, const Connection &destination, const QString &table,
          const Progress &progress = {});
void copy(Rows &rows, const Connection &destination, const QString &table,
          const Progress &progress = {}, const StopToken &stop = {});

// Append mode: appends the rows taken (from the source's current row to its end), field by
// position, when the table has as many columns as the source has fields, each of the same
// column type; returns false, copying nothing, when they do not fit. A stop throws JobStopped
// with nothing appended.
bool append(DataSet &source, const Connection &destination, const QString &table,
            const Progress &progress = {});
bool append(Rows &rows, const Connection &destination, const QString &table,
            const Progress &progress = {}, const StopToken &stop = {});

// Drops the table when it exists (any case of its name).
void dropTable(const Connection &db, const QString &table);

// Gives the memory a large copy left free back to the system: SQLite's and the allocator's.
// From any thread, once the copy's connections are closed.
void giveMemoryBack();

// How a copy started by RunBatchCopy ended.
enum class Outcome {
    Copied,  // every row is in the table
    Misfit,  // append mode, the table did not fit: "传输数据失败！" was shown
    Stopped, // stopped by the user, nothing changed; the user was told
    Failed,  // a failure, shown; nothing changed
};

} // namespace BatchCopy

// The job of a copy: the progress window "请稍候" with its gauge of rows copied and "停止".
const JobType &batchCopyJobType();

// Runs the copy or append with the progress window and waits the batch pause afterwards. The
// rows are taken from the source on the calling thread and written on a thread of their own,
// through the destination connection, while the window paints; the call returns at once and
// the caller leaves the destination alone until done runs. It is a job of the program
// (JobService): a second copy meanwhile is refused with a notice (null is returned, done never
// runs), and closing owner, when given, waits for it. The append's misfit is reported as
// "传输数据失败！", a failure in the failure box, a stop with a notice; then done, when given,
// runs on the calling thread with the outcome. Taking the rows may throw DatabaseError (a
// pending edit that cannot be saved): nothing is started then.
Job *RunBatchCopy(DataSet &source, const Connection &destination, const QString &table,
                  bool appendMode = false, QObject *owner = nullptr,
                  std::function<void(BatchCopy::Outcome)> done = {});
