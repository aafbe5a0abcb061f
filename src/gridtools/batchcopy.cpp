#include "batchcopy.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "databaseerror.h"
#include "dataset.h"
#include "explainederror.h"
#include "intervals.h"
#include "jobservice.h"
#include "offthread.h"
#include "pagedrowreader.h"
#include "prompter.h"
#include "query.h"
#include "rowwriteback.h"
#include "sqlstatement.h"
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
                const QStringList &columns, const Progress &progress)
{
    QStringList names;
    QStringList params;
    for (int f = 0; f < source.fieldCount(); ++f) {
        names.append(quoted(columns.at(f)));
        params.append(QStringLiteral(":p%1").arg(f));
    }
    const QString sql =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(quoted(table), names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
    Transaction transaction(destination);
    // One prepared statement for all rows: the copy stays close to a bare insert.
    SqlStatement insert(destination, sql, SqlStatement::Use::Reused);
    const int total = source.rowCount();
    for (int done = 0; source.next();) {
        insert.reset();
        for (int f = 0; f < source.fieldCount(); ++f)
            insert.bind(params.at(f), storedValue(source.fieldKind(f), source.value(f)));
        while (insert.step()) {
        }
        if (progress)
            progress(++done, total);
    }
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
    QVariant value(int field) const override
    {
        return m_values.at(qsizetype(m_row) * m_names.size() + field);
    }

private:
    QList<QVariant> m_values; // row by row
    int m_row = -1;
};

// The rows of a paged data set, read again page by page on a connection of their own.
class PagedRows : public Rows {
public:
    PagedRows(const DataSet &source, PagedRowsSnapshot snapshot) : m_reader(std::move(snapshot))
    {
        m_open = true;
        m_names = source.fieldNames();
        for (int f = 0; f < source.fieldCount(); ++f)
            m_kinds.append(source.fieldKind(f));
        m_rows = int(m_reader.snapshot().keys.size());
    }
    bool next() override { return m_reader.next(); }
    QVariant value(int field) const override { return m_reader.value(field); }

private:
    PagedRowReader m_reader;
};

class NoRows : public Rows {
public:
    bool next() override { return false; }
    QVariant value(int) const override { return {}; }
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
          const Progress &progress)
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
    insertRows(source, destination, table, source.fieldNames(), progress);
    transaction.commit();
}

bool append(DataSet &source, const Connection &destination, const QString &table,
            const Progress &progress)
{
    return append(*Rows::of(source, qMax(0, source.currentRow())), destination, table, progress);
}

bool append(Rows &source, const Connection &destination, const QString &table,
            const Progress &progress)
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
    insertRows(source, destination, existing, names, progress);
    return true;
}

} // namespace BatchCopy

namespace {

class CopyProgressWindow : public QWidget {
public:
    CopyProgressWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_gauge(new QProgressBar(this))
    {
        setObjectName(QStringLiteral("Frmgauge"));
        setWindowTitle(QStringLiteral("请稍候"));
        setFixedSize(302, 22);
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_gauge->setObjectName(QStringLiteral("Gauge"));
        m_gauge->setStyleSheet(
            QStringLiteral("QProgressBar::chunk { background: blue; } QProgressBar { "
                           "border: 1px solid black; text-align: center; }"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_gauge);
    }
    void move(int done, int total)
    {
        const int percent = OffThread::percent(done, total);
        if (isHidden())
            show();
        if (percent != m_gauge->value()) {
            m_gauge->setValue(percent);
            repaint();
        }
    }

private:
    QProgressBar *m_gauge;
};

void pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void RunBatchCopy(DataSet &source, const Connection &destination, const QString &table,
                  bool appendMode, QObject *owner)
{
    static const JobType batchCopyJob{QStringLiteral("batchcopy"), QStringLiteral("数据复制")};
    JobService::instance().run(batchCopyJob, owner, [&](Job &job) {
        CopyProgressWindow gauge;
        QObject::connect(&job, &Job::progress, &gauge,
                         [&gauge](int done, int total) { gauge.move(done, total); });
        explainFailure(
            QStringLiteral("数据没有复制到表“%1”，那里的数据一切照旧。").arg(table), [&] {
                // Only the keys are taken here on a paged set: its rows are read on the
                // copy's thread, on a connection of its own.
                std::unique_ptr<BatchCopy::Rows> rows =
                    BatchCopy::Rows::of(source, appendMode ? qMax(0, source.currentRow()) : 0);
                bool fitted = true;
                job.offThread([&](const OffThread::Progress &progress) {
                    // The reader's connection is closed on the thread that read through it.
                    const auto release = qScopeGuard([&rows] { rows.reset(); });
                    if (appendMode)
                        fitted = BatchCopy::append(*rows, destination, table, progress);
                    else
                        BatchCopy::copy(*rows, destination, table, progress);
                });
                if (!fitted)
                    Prompter::instance().notice(QStringLiteral("提示"),
                                                QStringLiteral("传输数据失败！"));
            });
        gauge.hide();
        pause(Intervals::current().batchCopyPause);
    });
}
