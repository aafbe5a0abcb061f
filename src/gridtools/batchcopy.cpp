#include "batchcopy.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "dataset.h"
#include "explainederror.h"
#include "intervals.h"
#include "offthread.h"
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

void insertRows(const Rows &source, const Connection &destination, const QString &table,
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
    for (int row = 0; row < total; ++row) {
        insert.reset();
        for (int f = 0; f < source.fieldCount(); ++f)
            insert.bind(params.at(f), storedValue(source.fieldKind(f), source.value(row, f)));
        while (insert.step()) {
        }
        if (progress)
            progress(row + 1, total);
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

Rows Rows::of(const DataSet &source, int firstRow)
{
    Rows rows;
    rows.m_open = source.isOpen();
    if (!rows.m_open)
        return rows;
    rows.m_names = source.fieldNames();
    const int fields = source.fieldCount();
    for (int f = 0; f < fields; ++f)
        rows.m_kinds.append(source.fieldKind(f));
    const int total = source.rowCount();
    rows.m_rows = qMax(0, total - firstRow);
    rows.m_values.reserve(qsizetype(rows.m_rows) * fields);
    for (int row = firstRow; row < total; ++row) {
        for (int f = 0; f < fields; ++f)
            rows.m_values.append(source.value(row, f));
    }
    return rows;
}

void copy(const DataSet &source, const Connection &destination, const QString &table,
          const Progress &progress)
{
    copy(Rows::of(source), destination, table, progress);
}

void copy(const Rows &source, const Connection &destination, const QString &table,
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

bool append(const DataSet &source, const Connection &destination, const QString &table,
            const Progress &progress)
{
    return append(Rows::of(source, qMax(0, source.currentRow())), destination, table, progress);
}

bool append(const Rows &source, const Connection &destination, const QString &table,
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

void RunBatchCopy(const DataSet &source, const Connection &destination, const QString &table,
                  bool appendMode)
{
    // One copy at a time in the whole program: kept for the whole run.
    static JobGuard running(nullptr, QStringLiteral("提示"),
                            QStringLiteral("上一次数据复制还没有完成，请稍候再试。"));
    running.run([&] {
        CopyProgressWindow gauge;
        const BatchCopy::Rows rows =
            BatchCopy::Rows::of(source, appendMode ? qMax(0, source.currentRow()) : 0);
        explainFailure(
            QStringLiteral("数据没有复制到表“%1”，那里的数据一切照旧。").arg(table), [&] {
                bool fitted = true;
                OffThread::run(
                    [&](const OffThread::Progress &progress) {
                        if (appendMode)
                            fitted = BatchCopy::append(rows, destination, table, progress);
                        else
                            BatchCopy::copy(rows, destination, table, progress);
                    },
                    [&gauge](int done, int total) { gauge.move(done, total); });
                if (!fitted)
                    Prompter::instance().notice(QStringLiteral("提示"),
                                                QStringLiteral("传输数据失败！"));
            });
        gauge.hide();
        pause(Intervals::current().batchCopyPause);
    });
}
