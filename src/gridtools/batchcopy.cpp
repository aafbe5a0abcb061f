#include "batchcopy.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "databaseerror.h"
#include "dataset.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "intervals.h"
#include "jobservice.h"
#include "offthread.h"
#include "pagedcells.h"
#include "prompter.h"
#include "query.h"
#include "rowwriteback.h"
#include "sqlstatement.h"
#include "storeddate.h"
#include "transaction.h"

namespace BatchCopy {

namespace {

QString quoted(const QString &name)
{
    return RowWriteBack::quoteIdentifier(name);
}

// The table's name as the database holds it, matched without regard to case; empty when none.
QString existingTable(const Connection &db, const QString &table)
{
    Query query(db);
    query.setSql(QStringLiteral(
        "select name from sqlite_master where type = 'table' and lower(name) = lower(:name)"));
    query.bindText(QStringLiteral("name"), table);
    query.exec();
    return query.next() ? query.value(0).toString() : QString();
}

QVariant storedValue(FieldKind kind, const QVariant &value)
{
    if (kind == FieldKind::Counter)
        return SqlValue::text(value.isNull() ? QString() : value.toString());
    if (value.isNull() && kind != FieldKind::Text)
        return QVariant();
    return SqlValue::forKind(kind, value);
}

void insertRows(Rows &source, const Connection &destination, const QString &table,
                const QStringList &columns, const Progress &progress, const StopToken &stop)
{
    QStringList names;
    QStringList params;
    for (int f = 0; f < source.fieldCount(); ++f) {
        names.append(quoted(columns.at(f)));
        params.append(QStringLiteral("?"));
    }
    const QString sql =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(quoted(table), names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
    source.readKeys();
    Transaction transaction(destination);
    // One prepared statement for all rows, its values bound by position straight from the
    // rows: the copy stays close to a bare insert.
    SqlStatement insert(destination, sql, SqlStatement::Use::Reused);
    sqlite3_stmt *handle = insert.handle();
    const int total = source.rowCount();
    for (int done = 0; source.next();) {
        // A stop leaves the transaction to roll back: nothing of the copy lands.
        stop.throwIfStopped();
        source.bindRow(handle);
        const int rc = sqlite3_step(handle);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            insert.fail();
        sqlite3_reset(handle);
        if (progress)
            progress(++done, total);
    }
    stop.throwIfStopped(); // asked after the last row: still nothing lands
    transaction.commit();
}

} // namespace

QString columnType(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return QStringLiteral("integer");
    case FieldKind::Bool:
        return QStringLiteral("bit");
    case FieldKind::Double:
        return QStringLiteral("double");
    case FieldKind::Currency:
        return QStringLiteral("money");
    case FieldKind::Date:
        return QStringLiteral("datetime");
    default:
        return QStringLiteral("varchar(100)");
    }
}

void giveMemoryBack()
{
    sqlite3_release_memory(std::numeric_limits<int>::max());
    malloc_trim(0);
}

void dropTable(const Connection &db, const QString &table)
{
    const QString existing = existingTable(db, table);
    if (existing.isEmpty())
        return;
    Query drop(db);
    drop.setSql(QStringLiteral("drop table ") + quoted(existing));
    drop.exec();
}

namespace {

// The cells of a data set held in memory.
class CopiedRows : public Rows {
public:
    CopiedRows(const DataSet &source, int firstRow)
    {
        m_open = true;
        m_names = source.fieldNames();
        const int fields = source.fieldCount();
        for (int f = 0; f < fields; ++f)
            m_kinds.append(source.fieldKind(f));
        const int total = source.rowCount();
        m_rows = qMax(0, total - firstRow);
        m_values.reserve(qsizetype(m_rows) * fields);
        for (int row = firstRow; row < total; ++row) {
            for (int f = 0; f < fields; ++f)
                m_values.append(source.value(row, f));
        }
    }
    bool next() override { return ++m_row < m_rows; }
    void bindRow(sqlite3_stmt *insert) const override
    {
        const qsizetype first = qsizetype(m_row) * m_names.size();
        for (int f = 0; f < m_names.size(); ++f)
            bindValue(insert, f + 1, storedValue(m_kinds.at(f), m_values.at(first + f)));
    }

private:
    QList<QVariant> m_values; // row by row
    int m_row = -1;
};

// Whether a text is a date in the stored form "yyyy-MM-dd HH:mm:ss" itself: such a text is
// copied as it is, and only another form is read as a date and written anew.
bool isStoredDateText(const char *p, int n)
{
    if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':')
        return false;
    for (const int at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (p[at] < '0' || p[at] > '9')
            return false;
    }
    const auto number = [p](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i)
            value = value * 10 + (p[i] - '0');
        return value;
    };
    return QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) &&
           QTime::isValid(number(11, 2), number(14, 2), number(17, 2));
}

// The rows of a paged data set, read again page by page on a connection of their own and bound
// to the insert cell by cell from SQLite's own values: each value is put into its stored form
// as it is read (a stored date text stays that text, an amount already rounded stays that
// number), without passing through the data set's field values.
class PagedRows : public Rows {
public:
    PagedRows(const DataSet &source, PagedRowsSnapshot snapshot) : m_cells(std::move(snapshot))
    {
        m_open = true;
        m_names = source.fieldNames();
        for (int f = 0; f < source.fieldCount(); ++f)
            m_kinds.append(source.fieldKind(f));
        m_rows = m_cells.rowCount();
        if (int(m_cells.snapshot().columns.size()) < fieldCount())
            throw DatabaseError(QStringLiteral("The rows to read have too few fields."),
                                m_cells.snapshot().pageSql);
        m_take = [this](sqlite3_stmt *row) {
            if (m_pageRows++ == 0) {
                m_page.clear();
                m_texts.clear();
            }
            for (int f = 0; f < fieldCount(); ++f)
                addCell(m_kinds.at(f), sqlite3_column_value(row, f));
        };
    }

    void readKeys() override
    {
        m_cells.readAllKeys();
        m_rows = m_cells.rowCount();
    }
    bool next() override
    {
        m_pageRows = 0;
        return m_cells.next(m_take, &m_row);
    }

    void bindRow(sqlite3_stmt *insert) const override
    {
        const size_t first = size_t(m_row) * size_t(fieldCount());
        for (int f = 0; f < fieldCount(); ++f) {
            const Cell &cell = m_page[first + size_t(f)];
            switch (cell.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(insert, f + 1, cell.integer);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(insert, f + 1, cell.real);
                break;
            case SQLITE_TEXT:
                // The page's texts stay until the next page; the row is stepped before then.
                sqlite3_bind_text(insert, f + 1, m_texts.data() + cell.offset, cell.bytes,
                                  SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(insert, f + 1);
            }
        }
    }

private:
    // One cell in its stored form: null, a whole number, a real or a text of the page.
    struct Cell {
        int type = SQLITE_NULL;
        int bytes = 0;
        size_t offset = 0;
        qint64 integer = 0;
        double real = 0;
    };

    void addText(Cell &cell, const char *text, int bytes)
    {
        cell.type = SQLITE_TEXT;
        cell.offset = m_texts.size();
        cell.bytes = bytes;
        m_texts.append(text, size_t(bytes));
    }

    void addText(Cell &cell, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        addText(cell, utf8.constData(), int(utf8.size()));
    }

    // The cell as the data set's field and its stored form would make it.
    void addCell(FieldKind kind, sqlite3_value *value)
    {
        Cell &cell = m_page.emplace_back();
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL) {
            // Text is never stored as NULL, nor a counter's copy, which is a text.
            if (kind == FieldKind::Text || kind == FieldKind::Counter)
                addText(cell, "", 0);
            return;
        }
        switch (kind) {
        case FieldKind::Text:
            if (type == SQLITE_INTEGER) {
                cell.type = SQLITE_INTEGER;
                cell.integer = sqlite3_value_int64(value);
            } else if (type == SQLITE_FLOAT) {
                cell.type = SQLITE_FLOAT;
                cell.real = sqlite3_value_double(value);
            } else {
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                addText(cell, text, sqlite3_value_bytes(value));
            }
            break;
        case FieldKind::Bool:
            cell.type = SQLITE_INTEGER;
            cell.integer = wholeNumber(type, value) != 0 ? 1 : 0;
            break;
        case FieldKind::Integer:
        case FieldKind::Counter:
            cell.type = SQLITE_INTEGER;
            cell.integer = std::llround(double(wholeNumber(type, value)));
            break;
        case FieldKind::Double:
            cell.type = SQLITE_FLOAT;
            cell.real = sqlite3_value_double(value);
            break;
        case FieldKind::Currency: {
            cell.type = SQLITE_FLOAT;
            const double amount = sqlite3_value_double(value);
            // Amounts are stored rounded to 4 decimals: one that is needs no rounding again.
            const bool rounded = std::isfinite(amount) && std::fabs(amount) < 1e11 &&
                                 std::round(amount * 10000.0) / 10000.0 == amount;
            cell.real = rounded ? amount : SqlValue::currency(amount).toDouble();
            break;
        }
        case FieldKind::Date: {
            if (type != SQLITE_TEXT)
                return; // no date: null
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            const int bytes = sqlite3_value_bytes(value);
            if (isStoredDateText(text, bytes)) {
                addText(cell, text, bytes);
                return;
            }
            // Another form of a date is written anew, on the wall clock: no time zone asked.
            qint64 packed = 0;
            if (!StoredDate::parse(text, bytes, &packed))
                return;
            constexpr qint64 secondsPerDay = 86400;
            const QDateTime moment(
                QDate::fromJulianDay(packed / secondsPerDay),
                QTime::fromMSecsSinceStartOfDay(int(packed % secondsPerDay) * 1000), Qt::UTC);
            addText(cell, SqlValue::dateTime(moment).toString());
            break;
        }
        }
    }

    // A whole number as the data set reads one: a real rounded, a text's leading digits.
    static qint64 wholeNumber(int type, sqlite3_value *value)
    {
        return type == SQLITE_FLOAT ? std::llround(sqlite3_value_double(value))
                                    : sqlite3_value_int64(value);
    }

    PagedCells m_cells;
    PagedCells::Take m_take;
    std::vector<Cell> m_page; // the rows of the current page, row by row
    std::string m_texts;      // their texts
    int m_pageRows = 0;       // rows taken of a page being read
    int m_row = -1;           // the current row of the page
};

class NoRows : public Rows {
public:
    bool next() override { return false; }
    void bindRow(sqlite3_stmt *) const override {}
};

} // namespace

std::unique_ptr<Rows> Rows::of(DataSet &source, int firstRow)
{
    if (!source.isOpen())
        return std::make_unique<NoRows>();
    PagedRowsSnapshot snapshot;
    if (source.snapshotOfEveryRow(&snapshot)) {
        // The keys are the visible rows in order: those before the first row are left out.
        const size_t skipped = size_t(qBound(0, firstRow, int(snapshot.keys.size())));
        snapshot.keys.erase(snapshot.keys.begin(), snapshot.keys.begin() + qsizetype(skipped));
        return std::make_unique<PagedRows>(source, std::move(snapshot));
    }
    return std::make_unique<CopiedRows>(source, firstRow);
}

void copy(DataSet &source, const Connection &destination, const QString &table,
          const Progress &progress)
{
    copy(*Rows::of(source), destination, table, progress);
}

void copy(Rows &source, const Connection &destination, const QString &table,
          const Progress &progress, const StopToken &stop)
{
    // The old table goes only together with the new one's rows arriving.
    Transaction transaction(destination);
    dropTable(destination, table);
    QStringList definitions;
    for (int f = 0; f < source.fieldCount(); ++f)
        definitions.append(quoted(source.fieldNames().at(f)) + QLatin1Char(' ') +
                           columnType(source.fieldKind(f)));
    Query create(destination);
    create.setSql(QStringLiteral("create table ") + quoted(table) + QLatin1Char('(') +
                  definitions.join(QLatin1Char(',')) + QLatin1Char(')'));
    create.exec();
    insertRows(source, destination, table, source.fieldNames(), progress, stop);
    transaction.commit();
}

bool append(DataSet &source, const Connection &destination, const QString &table,
            const Progress &progress)
{
    return append(*Rows::of(source, qMax(0, source.currentRow())), destination, table, progress);
}

bool append(Rows &source, const Connection &destination, const QString &table,
            const Progress &progress, const StopToken &stop)
{
    const QString existing = existingTable(destination, table);
    if (existing.isEmpty() || !source.sourceOpen())
        return false;
    Query columns(destination);
    columns.setSql(QStringLiteral("select name, type from pragma_table_info(:table) order by cid"));
    columns.bindText(QStringLiteral("table"), existing);
    columns.exec();
    QStringList names;
    QStringList types;
    while (columns.next()) {
        names.append(columns.value(0).toString());
        types.append(columns.value(1).toString());
    }
    if (names.size() != source.fieldCount())
        return false;
    for (int f = 0; f < source.fieldCount(); ++f) {
        if (columnType(kindOfDeclaredType(types.at(f))) != columnType(source.fieldKind(f)))
            return false;
    }
    insertRows(source, destination, existing, names, progress, stop);
    return true;
}

} // namespace BatchCopy

const JobType &batchCopyJobType()
{
    static const JobType type{QStringLiteral("batchcopy"),
                              QStringLiteral("数据复制"),
                              {JobLook::Window::Gauge, QStringLiteral("请稍候"),
                               QStringLiteral("正在复制数据…"),
                               JobLook::CanStop | JobLook::ShowsRows}};
    return type;
}

Job *RunBatchCopy(DataSet &source, const Connection &destination, const QString &table,
                  bool appendMode, QObject *owner, std::function<void(BatchCopy::Outcome)> done)
{
    JobService &jobs = JobService::instance();
    if (jobs.refuse(batchCopyJobType()))
        return nullptr;
    const QString unchanged =
        QStringLiteral("数据没有复制到表“%1”，那里的数据一切照旧。").arg(table);
    // Only the keys are taken here on a paged set: its rows are read on the copy's thread, on a
    // connection of its own, which is closed on the thread that read through it.
    std::shared_ptr<BatchCopy::Rows> rows = explainFailure(unchanged, [&] {
        return std::shared_ptr<BatchCopy::Rows>(
            BatchCopy::Rows::of(source, appendMode ? qMax(0, source.currentRow()) : 0));
    });
    return jobs.run<bool>(
        batchCopyJobType(), owner,
        [rows, destination, table, appendMode](const JobContext &job) mutable {
            bool fitted = true;
            {
                const std::shared_ptr<BatchCopy::Rows> read = std::move(rows);
                if (appendMode)
                    fitted =
                        BatchCopy::append(*read, destination, table, job.progress(), job.stop());
                else
                    BatchCopy::copy(*read, destination, table, job.progress(), job.stop());
            }
            BatchCopy::giveMemoryBack();
            // The gauge goes while the pause that follows a copy runs out.
            job.show(JobLook::Window::None);
            job.stop().waitFor(Intervals::current().batchCopyPause);
            return fitted;
        },
        [done = std::move(done)](JobResult<bool> &result) {
            BatchCopy::Outcome outcome = BatchCopy::Outcome::Copied;
            if (result.stopped())
                outcome = BatchCopy::Outcome::Stopped;
            else if (result.failed())
                outcome = BatchCopy::Outcome::Failed;
            else if (!*result) {
                outcome = BatchCopy::Outcome::Misfit;
                Prompter::instance().notice(QStringLiteral("提示"),
                                            QStringLiteral("传输数据失败！"));
            }
            if (done)
                done(outcome);
        },
        {unchanged, QStringLiteral("数据复制已停止，表“%1”里的数据一切照旧。").arg(table)});
}
