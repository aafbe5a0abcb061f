// Times the grid tools on the order list of 100,000 realistic rows (every one of tb_ddb's
// columns filled), each beside a floor doing the same work with the bare libraries:
// - opening the list, against reading every cell bare;
// - the batch copy of the rows into a scratch table, against a bare insert of the same
//   values (already in stored form) into a table of the same columns, one transaction;
// - the grouping query, against the same statement run bare;
// - the xlsx export of every column, from the rows in memory and from the list read by page,
//   against libxlsxwriter in constant_memory mode writing the same cells with the same formats;
// - the condition filter, against the same tests on the cells in memory.
//
// With --paged it times instead the long jobs as the window runs them on the order list read by
// page (1,000,000 rows by default), each from the action until the event loop has turned after
// its end, beside a bare floor in the same run: 数据复制 (batch copy) against a bare read and
// insert; 综合分析功能 to its result against a bare copy and grouping, and the result's 关闭
// (the copy dropped) against a bare drop, with the memory kept after it; the CSV export of the
// list against a bare read and write of the same texts; the export and the batch copy again on
// the list just read again with a tick not yet saved (stall, memory, the tick stored first); and
// the import of a GBK Taobao export of 100,000 rows, reading it in and then the whole import,
// against ICU and bare SQLite (the copy both numbered after its rows are in and numbered
// first, each run of the window beside a run of each floor). Each
// prints its times, the ratios to its floor, and the event loop's longest stall in each run.
// KESTROW_BENCH_FOLDER=<folder> keeps (or reuses) the database there, so that a million orders
// are made once.
//
// Usage: bench_gridtools [rows] [runs]   (default 100000 rows, 3 runs)
//        bench_gridtools --paged [rows] [runs]   (default 1000000 rows, 3 runs)

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "baresqlite.h"
#include "batchcopy.h"
#include "benchfigures.h"
#include "benchimport.h"
#include "benchorders.h"
#include "clock.h"
#include "conditionfilter.h"
#include "connection.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "gridcolumns.h"
#include "gridexport.h"
#include "groupgrid.h"
#include "importfile.h"
#include "intervals.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderimportwindow.h"
#include "processfigures.h"
#include "prompter.h"
#include "sqlvalue.h"
#include "waitwindow.h"

namespace {

// One cell as the floors hold it: what the grid shows, taken out before timing.
struct Cell {
    enum Type { Null, Number, Money, Day, Moment, Text } type = Null;
    double number = 0;
    std::string text;
};

double excelDate(const QDateTime &moment)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(QDateTime(moment.date(), moment.time()))) / 86400000.0;
}

// The cells in export form (the grid's visible columns) and in stored form (every field).
void takeCells(const DataSet &set, const GridColumns &columns, std::vector<Cell> &shown,
               std::vector<Cell> &stored)
{
    for (int row = 0; row < set.rowCount(); ++row) {
        for (int c = 0; c < columns.count(); ++c) {
            const QVariant value = set.value(row, columns.fieldIndexes.at(c));
            Cell cell;
            switch (columns.kinds.at(c)) {
            case FieldKind::Currency:
            case FieldKind::Double:
            case FieldKind::Integer:
            case FieldKind::Counter:
                if (!value.isNull()) {
                    cell.type =
                        columns.kinds.at(c) == FieldKind::Currency ? Cell::Money : Cell::Number;
                    cell.number = value.toDouble();
                }
                break;
            case FieldKind::Date:
                if (!value.isNull() && value.toDateTime().isValid()) {
                    const QDateTime when = value.toDateTime();
                    cell.type = when.time() == QTime(0, 0) ? Cell::Day : Cell::Moment;
                    cell.number = excelDate(when);
                }
                break;
            default:
                cell.type = Cell::Text;
                cell.text = cellText(set, row, columns.fieldIndexes.at(c)).toStdString();
            }
            shown.push_back(std::move(cell));
        }
        for (int f = 0; f < set.fieldCount(); ++f) {
            const QVariant value = SqlValue::forKind(set.fieldKind(f), set.value(row, f));
            Cell cell;
            if (value.isNull()) {
                cell.type = Cell::Null;
            } else if (value.typeId() == QMetaType::QString) {
                cell.type = Cell::Text;
                cell.text = value.toString().toStdString();
            } else {
                cell.type = Cell::Number;
                cell.number = value.toDouble();
            }
            stored.push_back(std::move(cell));
        }
    }
}

void bareXlsx(const std::string &path, const GridColumns &columns, const std::vector<Cell> &cells)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    lxw_format *day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *moment = workbook_add_format(book);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
    const int width = columns.count();
    for (int c = 0; c < width; ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns.widths.at(c) / 7.0,
                             nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns.titles.at(c).toUtf8().constData(),
                               nullptr);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto r = lxw_row_t(i / size_t(width) + 1);
        const auto c = lxw_col_t(i % size_t(width));
        const Cell &cell = cells[i];
        switch (cell.type) {
        case Cell::Null:
            break;
        case Cell::Number:
            worksheet_write_number(sheet, r, c, cell.number, nullptr);
            break;
        case Cell::Money:
            worksheet_write_number(sheet, r, c, cell.number, money);
            break;
        case Cell::Day:
            worksheet_write_number(sheet, r, c, cell.number, day);
            break;
        case Cell::Moment:
            worksheet_write_number(sheet, r, c, cell.number, moment);
            break;
        case Cell::Text:
            worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr);
            break;
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR) {
        std::fprintf(stderr, "the floor's workbook could not be written\n");
        std::exit(1);
    }
}

// The event loop's longest stall: a timer of no interval fires on every turn, and the longest
// gap between two firings is the longest the window could not answer. Made before an action and
// read once the loop has turned after its end, it sees the action's own call as well.
class StallMeter {
public:
    StallMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start(0);
    }
    double longestMs() const
    {
        return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Turns this thread's event loop until ended() holds, and then once more: what the end leaves
// to the loop is seen too.
void turnUntil(const std::function<bool()> &ended)
{
    while (!ended())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// A click in the middle of a button as the window system delivers it, through its window.
void clickAsUser(QWidget *widget)
{
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(top, widget->rect().center()));
}

// Runs work on a thread of its own while this thread's event loop turns, as a job does.
void onThread(const std::function<void()> &work)
{
    std::atomic<bool> ended{false};
    QThread *thread = QThread::create([&] {
        work();
        ended = true;
    });
    thread->start();
    turnUntil([&ended] { return ended.load(); });
    thread->wait();
    delete thread;
}

// The floor of a copy: every row of the list read bare and inserted bare into a new table of the
// scratch file, one transaction, on a connection of its own as the job has. The table of the
// run before is dropped before the clock starts (bareDrop).
void bareCopy(const QString &source, const QString &scratch)
{
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    sqlite3_open_v2(source.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(scratch.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    {
        BareSqlite::Statement read(from, "select * from tb_ddb order by hbxh, iid");
        const int columns = sqlite3_column_count(read.handle());
        std::string definition;
        std::string placeholders;
        for (int c = 0; c < columns; ++c) {
            definition +=
                (c ? ", \"" : "\"") + std::string(sqlite3_column_name(read.handle(), c)) + "\"";
            placeholders += c ? ",?" : "?";
        }
        BareSqlite::exec(to, "pragma secure_delete = fast");
        BareSqlite::exec(to, "create table floor (" + definition + ")");
        BareSqlite::exec(to, "begin immediate");
        {
            BareSqlite::Statement insert(to, "insert into floor values (" + placeholders + ")");
            while (sqlite3_step(read.handle()) == SQLITE_ROW) {
                insert.reset();
                for (int c = 0; c < columns; ++c)
                    sqlite3_bind_value(insert.handle(), c + 1,
                                       sqlite3_column_value(read.handle(), c));
                insert.step();
            }
        }
        BareSqlite::exec(to, "commit");
    }
    sqlite3_close(from);
    sqlite3_close(to);
}

// The floor of a grouping: the courier's freight summed over the floor's copy.
void bareGrouping(const QString &scratch)
{
    sqlite3 *to = nullptr;
    sqlite3_open_v2(scratch.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    {
        BareSqlite::Statement query(to, "select kdmc, sum(kdfy) from floor group by kdmc");
        BareSqlite::Cells cells;
        BareSqlite::readAll(query, cells);
    }
    sqlite3_close(to);
}

// The floor of the drop after the result window: the floor's copy dropped.
void bareDrop(const QString &scratch)
{
    sqlite3 *to = nullptr;
    sqlite3_open_v2(scratch.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    // As the scratch connection of the program frees pages.
    BareSqlite::exec(to, "pragma secure_delete = fast");
    BareSqlite::exec(to, "drop table if exists floor");
    sqlite3_close(to);
}

// The floor of a CSV export: the list's columns read bare in its order and written as quoted
// UTF-8 texts, a byte order mark first, a megabyte at a time, and synced before the rename.
void bareCsv(const QString &source, const QStringList &fields, const std::string &path)
{
    sqlite3 *from = nullptr;
    sqlite3_open_v2(source.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    std::string sql = "select ";
    for (qsizetype c = 0; c < fields.size(); ++c)
        sql += (c ? ", \"" : "\"") + fields.at(c).toStdString() + "\"";
    sql += " from tb_ddb order by hbxh, iid";
    std::FILE *out = std::fopen((path + ".part").c_str(), "wb");
    std::string buffer = "\xEF\xBB\xBF";
    {
        BareSqlite::Statement read(from, sql);
        const int columns = sqlite3_column_count(read.handle());
        while (sqlite3_step(read.handle()) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    buffer += ',';
                buffer += '"';
                const auto *text =
                    reinterpret_cast<const char *>(sqlite3_column_text(read.handle(), c));
                for (const char *p = text ? text : ""; *p; ++p) {
                    if (*p == '"')
                        buffer += '"';
                    buffer += *p;
                }
                buffer += '"';
            }
            buffer += "\r\n";
            if (buffer.size() >= (size_t(1) << 20)) {
                std::fwrite(buffer.data(), 1, buffer.size(), out);
                buffer.clear();
            }
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    // On the disk before it takes the file's name, as the export's QSaveFile does.
    std::fflush(out);
    fdatasync(fileno(out));
    std::fclose(out);
    std::rename((path + ".part").c_str(), path.c_str());
    sqlite3_close(from);
}

// Answers as the seller would: yes to questions, the file of the run to the file dialogs.
class BenchPrompter : public Prompter {
public:
    bool ask(const QString &, const QString &) override { return true; }
    void notice(const QString &, const QString &text) override { notices.append(text); }
    void failure(const QString &text) override
    {
        std::fprintf(stderr, "failure: %s\n", text.toUtf8().constData());
        failures.append(text);
    }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return path;
    }
    QString saveFileName(const QString &, const QString &, const QString &,
                         QString *chosenFilter) override
    {
        if (chosenFilter)
            *chosenFilter = filter;
        return path;
    }
    QString folderName(const QString &, const QString &) override { return {}; }

    QString path;
    QString filter;
    QStringList notices;
    QStringList failures;
};

// A path as the window runs it: its times, the event loop's longest stall in each run, and the
// memory it keeps.
struct WindowRuns {
    BenchFigures::Runs times;
    BenchFigures::Runs stalls;
};

// With tableRow, a path with a goal gets its row in the closing table.
void report(const char *what, const WindowRuns &path, const char *floorWhat,
            const BenchFigures::Runs &floor, double goal, bool tableRow = true)
{
    using namespace BenchFigures;
    if (goal > 0 && tableRow) {
        const double ratio = path.times.worst() / std::max(floor.median(), 1e-6);
        addRow({what, msText(path.times.worst()), msText(floor.median()),
                ratioText(path.times.worst(), floor.median()), msText(path.stalls.worst()),
                QStringLiteral("<= %1x, stall <= 100 ms").arg(goal).toStdString(),
                ratio <= goal && path.stalls.worst() <= 100});
    }
    compare(what, path.times, floorWhat, floor, goal);
    if (goal > 0)
        std::printf("  worst against the floor's median %.2f (goal: within %.1f)%s\n",
                    path.times.worst() / std::max(floor.median(), 1e-6), goal,
                    path.times.worst() / std::max(floor.median(), 1e-6) > goal
                        ? "  -- above the goal"
                        : "");
    else
        std::printf("  worst against the floor's median %.2f\n",
                    path.times.worst() / std::max(floor.median(), 1e-6));
    std::printf("  longest stall of the window: first %.1f  median %.1f  worst %.1f ms (goal: at "
                "most 100 ms)%s\n",
                path.stalls.first(), path.stalls.median(), path.stalls.worst(),
                path.stalls.worst() > 100 ? "  -- above the goal" : "");
}

double residentMb()
{
    return double(ProcessFigures::residentKilobytes()) / 1024.0;
}

// Starts a new peak of resident memory: writing 5 to clear_refs sets VmHWM to VmRSS.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        std::fprintf(stderr, "the peak of resident memory cannot be reset\n");
}

// The long jobs on the order list read by page, each as the window runs it: a batch copy, the
// group statistics (grouping and then the result window's close), the CSV export of the list and
// the import of a GBK Taobao export of 100,000 rows; each beside its bare floor in the same run,
// with the event loop's longest stall from the action until the loop has turned after its end.
int windowJobs(int rows, int runs)
{
    using namespace BenchFigures;
    QTemporaryDir temporary;
    const QByteArray kept = qgetenv("KESTROW_BENCH_FOLDER");
    const QString folder = kept.isEmpty() ? temporary.path() : QString::fromLocal8Bit(kept);
    QDir().mkpath(folder);
    qputenv("KESTROW_HOME", folder.toUtf8());
    const QString databasePath = orderDatabasePath(folder);
    if (!QFile::exists(databasePath)) {
        const double started = now();
        createOrderDatabase(databasePath);
        fillOrders(openOrderDatabase(folder), rows, Clock::today());
        std::printf("made %d orders in %s in %.0f s\n", rows, qPrintable(databasePath),
                    (now() - started) / 1000);
    }
    Intervals::current().batchCopyPause = 0;
    BenchPrompter prompter;
    Prompter::install(&prompter);
    OrderDataModule module;
    module.open(folder);
    const Connection db = module.database();

    DataSet &list = *module.orderList();
    list.close();
    list.setSql(QStringLiteral("select * from tb_ddb order by hbxh, iid"));
    list.open();
    DataSetModel model(&list);
    DataGrid grid;
    grid.setModel(&model);
    turnUntil([&list] { return !list.rowsPending(); });
    const int listRows = list.rowCount();
    std::printf("order list read by page: %d rows, %d columns, %d runs\n", listRows,
                list.fieldCount(), runs);

    const QString scratchPath = GroupStatistics::scratchPath();
    Connection scratch = GroupStatistics::openScratch();
    // KESTROW_BENCH_ONLY=copy,group,csv,tick,import runs those alone.
    const QStringList only =
        qEnvironmentVariable("KESTROW_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto wanted = [&only](const char *name) {
        return only.isEmpty() || only.contains(QLatin1String(name));
    };

    if (wanted("copy")) {
        // 数据复制.
        WindowRuns copied;
        for (int run = 0; run < runs; ++run) {
            bool ended = false;
            const StallMeter stall;
            const double start = now();
            RunBatchCopy(list, scratch, QStringLiteral("grp"), false, nullptr,
                         [&ended](BatchCopy::Outcome) { ended = true; });
            turnUntil([&ended] { return ended; });
            copied.times.add(now() - start);
            copied.stalls.add(stall.longestMs());
        }
        BatchCopy::dropTable(scratch, QStringLiteral("grp"));
        const Runs bareCopied = measure(
            runs, [&] { onThread([&] { bareCopy(db.path(), scratchPath); }); },
            [&] { bareDrop(scratchPath); });
        bareDrop(scratchPath);
        std::printf("\n");
        report("数据复制, as the window runs it", copied, "bare read and insert on a thread",
               bareCopied, 2);
    }

    if (wanted("group")) {
        // 综合分析功能: the courier and its freight. The grouping runs until the result is shown;
        // 关闭 from the result window's close until the dialog has closed.
        GroupStatisticsDialog dialog(grid);
        int ticked = 0;
        for (QListWidget *choices : {dialog.groupChoices(), dialog.sumChoices()}) {
            for (int i = 0; i < choices->count(); ++i) {
                const QString text = choices->item(i)->text();
                if (text == QLatin1String("kdmc") || text == QLatin1String("kdfy")) {
                    choices->item(i)->setCheckState(Qt::Checked);
                    ++ticked;
                }
            }
        }
        if (ticked != 2) {
            std::fprintf(stderr, "the columns kdmc and kdfy are not offered\n");
            return 1;
        }
        WindowRuns grouped;
        WindowRuns closed;
        int groups = 0;
        double memoryBefore = 0;
        double memoryAfter = 0;
        for (int run = 0; run < runs; ++run) {
            turnUntil([] { return true; });
            memoryBefore = residentMb();
            std::unique_ptr<StallMeter> groupStall = std::make_unique<StallMeter>();
            std::unique_ptr<StallMeter> closeStall;
            double shownAt = 0;
            const double start = now();
            dialog.showResult = [&](GroupResultWindow &window) {
                groups = window.grid()->dataSet()->rowCount();
                shownAt = now();
                grouped.times.add(shownAt - start);
                // The window's close comes after this, once the statistics' job has ended.
                grouped.stalls.add(groupStall->longestMs());
                closeStall = std::make_unique<StallMeter>();
            };
            dialog.run();
            turnUntil([&dialog] { return !dialog.running(); });
            closed.times.add(now() - shownAt);
            closed.stalls.add(closeStall ? closeStall->longestMs() : 0);
            memoryAfter = residentMb();
        }
        const Runs bareGrouped = measure(
            runs,
            [&] {
                onThread([&] {
                    bareCopy(db.path(), scratchPath);
                    bareGrouping(scratchPath);
                });
            },
            [&] { bareDrop(scratchPath); });
        const Runs bareDropped = measure(
            runs, [&] { onThread([&] { bareDrop(scratchPath); }); },
            [&] {
                bareDrop(scratchPath);
                bareCopy(db.path(), scratchPath);
            });
        bareDrop(scratchPath);
        std::printf("\ngroup statistics: %d groups\n", groups);
        report("综合分析功能 to its result, as the window runs it", grouped,
               "bare copy and grouping on a thread", bareGrouped, 2);
        report("关闭 of the result: the copy dropped, as the window runs it", closed,
               "bare drop of the copy on a thread", bareDropped, 0);
        std::printf("  memory: %.1f MB before the last run, %.1f MB after its close: %+.1f MB kept "
                    "(goal: at most +50 MB)%s\n",
                    memoryBefore, memoryAfter, memoryAfter - memoryBefore,
                    memoryAfter - memoryBefore > 50 ? "  -- above the goal" : "");
        addRow({"关闭 of the result: the copy dropped (memory kept " +
                    QString::number(memoryAfter - memoryBefore, 'f', 0).toStdString() + " MB)",
                msText(closed.times.worst()), msText(bareDropped.median()),
                ratioText(closed.times.worst(), bareDropped.median()),
                msText(closed.stalls.worst()), "stall <= 100 ms, memory kept <= +50 MB",
                closed.stalls.worst() <= 100 && memoryAfter - memoryBefore <= 50});
    }

    if (wanted("csv")) {
        // CSV export of every row of the list's visible columns.
        const GridColumns columns = GridColumns::of(grid);
        const QString exported = QDir(folder).filePath(QStringLiteral("export.csv"));
        prompter.path = exported;
        prompter.filter = GridExport::filters().at(int(GridExport::Format::Csv));
        WindowRuns exports;
        for (int run = 0; run < runs; ++run) {
            const StallMeter stall;
            const double start = now();
            ExportGrid(&grid, false);
            turnUntil([] { return !GridExport::exportRunning(); });
            exports.times.add(now() - start);
            exports.stalls.add(stall.longestMs());
        }
        const std::string floorCsv =
            QDir(folder).filePath(QStringLiteral("floor.csv")).toStdString();
        const Runs bareExported =
            measure(runs, [&] { onThread([&] { bareCsv(db.path(), columns.fields, floorCsv); }); });
        std::printf("\nCSV export: %d columns; %lld and %lld bytes\n", columns.count(),
                    QFile(exported).size(), QFile(QString::fromStdString(floorCsv)).size());
        report("CSV export of the list, as the window runs it", exports,
               "bare read and quoted texts written on a thread", bareExported, 1.2);
        QFile::remove(exported);
        QFile::remove(QString::fromStdString(floorCsv));
    }

    if (wanted("tick")) {
        // 导出 and 数据复制 as a seller starts them with a tick in 选中 not yet saved: once the
        // list is in, and on the list just read again (its first page in, the rest still to
        // come). The job saves the tick first, then takes its paged path; the memory is the
        // peak above where the run began.
        const QString exported = QDir(folder).filePath(QStringLiteral("tick.csv"));
        prompter.path = exported;
        prompter.filter = GridExport::filters().at(int(GridExport::Format::Csv));
        bool ticked = false;
        qint64 tickedOrder = 0;
        bool rowsIn = true;
        const auto tickPending = [&] {
            list.close();
            list.open();
            if (rowsIn)
                turnUntil([&list] { return !list.rowsPending(); });
            ticked = !ticked;
            tickedOrder = list.integer(QStringLiteral("iid"));
            list.setField(QStringLiteral("sfxz"), ticked);
        };
        const auto tickStored = [&] {
            BareSqlite::Statement query(db.handle(), "select sfxz from tb_ddb where iid = " +
                                                         std::to_string(tickedOrder));
            return query.step() && (sqlite3_column_int(query.handle(), 0) != 0) == ticked;
        };
        const auto tickRuns = [&](const char *what, const std::function<void()> &start,
                                  const std::function<bool()> &ended) {
            WindowRuns runsOf;
            double memory = 0;
            bool stored = true;
            for (int run = 0; run < runs; ++run) {
                tickPending();
                turnUntil([] { return true; });
                const double before = residentMb();
                resetPeakMemory();
                const StallMeter stall;
                const double begun = now();
                start();
                turnUntil(ended);
                runsOf.times.add(now() - begun);
                runsOf.stalls.add(stall.longestMs());
                const double peak = double(ProcessFigures::peakKilobytes()) / 1024 - before;
                std::printf("  run %d: %.0f ms, stall %.1f ms, peak %+.1f MB, after %+.1f MB\n",
                            run + 1, runsOf.times.ms.back(), runsOf.stalls.ms.back(), peak,
                            residentMb() - before);
                memory = std::max(memory, peak);
                stored = stored && tickStored();
            }
            std::printf("\n");
            print(what, runsOf.times);
            std::printf("  longest stall of the window: worst %.1f ms (goal: at most 100 ms)%s\n"
                        "  memory: peak %+.1f MB above the run's start (goal: at most +50 MB)%s\n"
                        "  the tick was stored first: %s\n",
                        runsOf.stalls.worst(),
                        runsOf.stalls.worst() > 100 ? "  -- above the goal" : "", memory,
                        memory > 50 ? "  -- above the goal" : "", stored ? "yes" : "NO");
            addRow({std::string(what) + (rowsIn ? ", rows in" : ", list just read again") +
                        " (peak memory " + QString::number(memory, 'f', 0).toStdString() +
                        " MB, tick stored: " + (stored ? "yes" : "NO") + ")",
                    msText(runsOf.times.worst()), "", "", msText(runsOf.stalls.worst()),
                    "stall <= 100 ms, memory <= +50 MB, tick stored",
                    runsOf.stalls.worst() <= 100 && memory <= 50 && stored});
        };
        bool copied = false;
        for (const bool in : {true, false}) {
            rowsIn = in;
            std::printf("\n%s:", in ? "the list's rows in" : "the list just read again");
            tickRuns(
                "CSV export with a tick not yet saved, as the window runs it",
                [&] { ExportGrid(&grid, false); }, [] { return !GridExport::exportRunning(); });
            tickRuns(
                "数据复制 with a tick not yet saved, as the window runs it",
                [&] {
                    copied = false;
                    RunBatchCopy(list, scratch, QStringLiteral("grp"), false, nullptr,
                                 [&copied](BatchCopy::Outcome) { copied = true; });
                },
                [&copied] { return copied; });
        }
        BatchCopy::dropTable(scratch, QStringLiteral("grp"));
        QFile::remove(exported);
    }

    if (wanted("import")) {
        // Import of a GBK Taobao export of 100,000 rows: read into the staging table, then copied.
        const int fileRows = 100000;
        const QString importFile = QDir(folder).filePath(QStringLiteral("orders.csv"));
        {
            QFile file(importFile);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(BenchImport::taobaoFile(fileRows)) < 0)
                return 1;
        }
        prompter.path = importFile;
        // Each run, the window's and the floors', starts from the same rows and an emptied -wal:
        // a -wal grown by the runs before makes every read and write after them slower.
        const auto removeImported = [&db] {
            BareSqlite::exec(db.handle(), "delete from tb_ddb where ddh like '9000%'");
            BareSqlite::exec(db.handle(), "delete from tb_ddexcelb");
            sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                      nullptr);
        };
        const auto counter = [&db] {
            BareSqlite::Statement query(db.handle(), "select qsxh from tb_qsxhb");
            return query.step() ? sqlite3_column_int64(query.handle(), 0) : qint64(0);
        };
        const QString shop = QStringLiteral("店");
        WindowRuns read;
        WindowRuns imported;
        double peakMemory = 0;
        double keptMemory = 0;
        Runs bareStaged;
        Runs bareImported;
        Runs bareNumbered;
        {
            // The window shown, its buttons clicked as the seller clicks them: the file dialog
            // (answered with the file) and "开始导入" (its question answered yes).
            OrderImportWindow window(Marketplace::Taobao, module, shop);
            window.setGeometry(100, 60, 900, 600);
            window.show();
            turnUntil(
                [&window] { return window.windowHandle() && window.windowHandle()->isExposed(); });
            window.shopBox()->setCurrentText(shop);
            QPushButton *readButton =
                window.findChild<QPushButton *>(QStringLiteral("spSkinButton1"));
            QPushButton *importButton =
                window.findChild<QPushButton *>(QStringLiteral("spSkinButton2"));
            if (!readButton || !importButton) {
                std::fprintf(stderr, "the import window's buttons are not there\n");
                return 1;
            }
            // The window's run and the floors' interleaved, so that each run of the three
            // meets the machine as loaded as the others.
            for (int run = 0; run < runs; ++run) {
                removeImported();
                turnUntil([] { return true; });
                const double before = residentMb();
                resetPeakMemory();
                const double start = now();
                {
                    const StallMeter stall;
                    clickAsUser(readButton);
                    turnUntil([&window] { return !window.jobRunning(); });
                    read.times.add(now() - start);
                    read.stalls.add(stall.longestMs());
                }
                const StallMeter stall;
                clickAsUser(importButton);
                turnUntil([&window] { return !window.jobRunning(); });
                imported.times.add(now() - start);
                imported.stalls.add(std::max(stall.longestMs(), read.stalls.ms.back()));
                const double peak = double(ProcessFigures::peakKilobytes()) / 1024 - before;
                peakMemory = std::max(peakMemory, peak);
                keptMemory = std::max(keptMemory, residentMb() - before);
                std::printf("  import run %d: read in %.0f ms, imported in %.0f ms, stall %.1f ms, "
                            "peak %+.1f MB, after %+.1f MB\n",
                            run + 1, read.times.ms.back(), imported.times.ms.back(),
                            imported.stalls.ms.back(), peak, residentMb() - before);

                removeImported();
                const double staging = now();
                BenchImport::bareStage(db.handle(), importFile);
                bareStaged.add(now() - staging);

                removeImported();
                const double bare = now();
                BenchImport::bareStage(db.handle(), importFile);
                BenchImport::bareCopy(db.handle(), counter());
                bareImported.add(now() - bare);

                removeImported();
                const double numbered = now();
                BenchImport::bareStage(db.handle(), importFile);
                BenchImport::bareNumberedCopy(db.handle(), counter());
                bareNumbered.add(now() - numbered);
            }
        }
        removeImported();
        std::printf("\nimport of a GBK Taobao export: %d rows (%s)\n", fileRows,
                    prompter.notices.contains(QStringLiteral("数据导入成功！")) ? "imported"
                                                                                : "NOT IMPORTED");
        report("reading the file in, as the window runs it", read, "bare decode, parse and insert",
               bareStaged, 0);
        report("the whole import, as the window runs it", imported,
               "bare decode, parse, insert and copy", bareImported, 1.2, false);
        report("the whole import, as the window runs it", imported,
               "bare decode, parse, insert and copy, numbered first", bareNumbered, 1.2, false);
        std::printf("  each run against its own floors (numbered after, numbered first):");
        for (size_t run = 0; run < imported.times.ms.size(); ++run)
            std::printf(" (%.2f, %.2f)",
                        imported.times.ms[run] / std::max(bareImported.ms[run], 1e-6),
                        imported.times.ms[run] / std::max(bareNumbered.ms[run], 1e-6));
        std::printf("\n");
        std::printf("  memory: peak %+.1f MB above the run's start, %+.1f MB kept after it\n",
                    peakMemory, keptMemory);
        const long long orders = [&db] {
            BareSqlite::Statement query(db.handle(), "select count(*) from tb_ddb");
            return query.step() ? sqlite3_column_int64(query.handle(), 0) : 0LL;
        }();
        const std::string into = " of " + std::to_string(fileRows) + " GBK rows into " +
                                 std::to_string(orders) + " orders";
        addRow({"import" + into + ": file read in", msText(read.times.worst()),
                msText(bareStaged.median()), ratioText(read.times.worst(), bareStaged.median()),
                msText(read.stalls.worst()), "stall <= 100 ms", read.stalls.worst() <= 100});
        const double ratio = imported.times.worst() / std::max(bareNumbered.median(), 1e-6);
        addRow({"import" + into + ": whole import (memory: peak +" +
                    QString::number(peakMemory, 'f', 0).toStdString() + " MB, kept +" +
                    QString::number(keptMemory, 'f', 0).toStdString() + " MB)",
                msText(imported.times.worst()), msText(bareNumbered.median()),
                ratioText(imported.times.worst(), bareNumbered.median()),
                msText(imported.stalls.worst()), "<= 1.2x, stall <= 100 ms",
                ratio <= 1.2 && imported.stalls.worst() <= 100});
    }

    if (!prompter.failures.isEmpty())
        std::printf("FAILURES: %s\n", qPrintable(prompter.failures.join(QLatin1Char('\n'))));
    Prompter::install(nullptr);
    printTable(QStringLiteral("The long jobs on a list of %1 rows read by page (worst of %2 runs)")
                   .arg(listRows)
                   .arg(runs)
                   .toStdString());
    return prompter.failures.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--paged") {
        // The jobs show their windows as in the program.
        JobWindows::install();
        const int pagedRows = argc > 2 ? QByteArray(argv[2]).toInt() : 1000000;
        return windowJobs(pagedRows, argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 3);
    }
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
    QTemporaryDir dir;
    createOrderDatabase(orderDatabasePath(dir.path()));
    Connection db = openOrderDatabase(dir.path());
    fillOrders(db, rows, Clock::today());
    using namespace BenchFigures;

    DataSet set;
    set.setDatabase(db);
    set.setSql(QStringLiteral("select * from tb_ddb"));
    const Runs opened = measure(runs, [&] { set.close(), set.open(); });
    const Runs bareRead = measure(runs, [&] {
        BareSqlite::Statement query(db.handle(), "select * from tb_ddb");
        BareSqlite::Cells cells;
        BareSqlite::readAll(query, cells);
    });
    set.fetchAll();
    std::printf("order list of %d rows, %d columns, %d runs\n", set.rowCount(), set.fieldCount(),
                runs);
    compare("open the list", opened, "read every cell bare", bareRead);

    DataSetModel model(&set);
    DataGrid grid;
    grid.setModel(&model);
    const GridColumns columns = GridColumns::of(grid);
    std::vector<Cell> shown;
    std::vector<Cell> stored;
    takeCells(set, columns, shown, stored);

    // Batch copy, against the same values inserted bare into a table of the same columns.
    const QString scratchPath = QDir(dir.path()).filePath(QStringLiteral("tmpgrp.mdb"));
    Connection scratch = Connection::openOrCreate(scratchPath);
    const Runs copied =
        measure(runs, [&] { BatchCopy::copy(set, scratch, QStringLiteral("grp")); });
    std::string definition;
    std::string placeholders;
    for (int f = 0; f < set.fieldCount(); ++f) {
        definition += (f ? ", \"" : "\"") + set.fieldName(f).toStdString() + "\" " +
                      BatchCopy::columnType(set.fieldKind(f)).toStdString();
        placeholders += f ? ",?" : "?";
    }
    const int fieldCount = set.fieldCount();
    const Runs bareCopy = measure(
        runs,
        [&] {
            sqlite3 *bare = scratch.handle();
            BareSqlite::exec(bare, "begin immediate");
            BareSqlite::Statement insert(bare, "insert into floor values (" + placeholders + ")");
            for (size_t i = 0; i < stored.size(); i += size_t(fieldCount)) {
                insert.reset();
                for (int f = 0; f < fieldCount; ++f) {
                    const Cell &cell = stored[i + size_t(f)];
                    if (cell.type == Cell::Text)
                        insert.bind(f + 1, cell.text);
                    else if (cell.type == Cell::Number)
                        insert.bind(f + 1, cell.number);
                    else
                        sqlite3_bind_null(insert.handle(), f + 1);
                }
                insert.step();
            }
            BareSqlite::exec(bare, "commit");
        },
        [&] {
            BareSqlite::exec(scratch.handle(), "drop table if exists floor");
            BareSqlite::exec(scratch.handle(), "create table floor (" + definition + ")");
        });
    compare("batch copy into a scratch table", copied,
            "bare insert of the same values, one transaction", bareCopy);
    // As the window runs it: the rows taken on this thread, written on another while the event
    // loop turns and the gauge follows (the batch pause left out).
    Intervals::current().batchCopyPause = 0;
    const Runs copiedAside = measure(runs, [&] {
        bool ended = false;
        RunBatchCopy(set, scratch, QStringLiteral("grp"), false, nullptr,
                     [&ended](BatchCopy::Outcome) { ended = true; });
        turnUntil([&ended] { return ended; });
    });
    compare("batch copy off the window's thread", copiedAside,
            "bare insert of the same values, one transaction", bareCopy);

    // Grouping.
    const QString grouping =
        GroupStatistics::statement({{QStringLiteral("kdmc"), QStringLiteral("快递"), 80}},
                                   {{QStringLiteral("kdfy"), QStringLiteral("快递费"), 80}});
    DataSet grouped;
    grouped.setDatabase(scratch);
    grouped.setSql(grouping);
    const Runs groupedRuns = measure(runs, [&] { grouped.close(), grouped.open(); });
    const Runs bareGrouped = measure(runs, [&] {
        BareSqlite::Statement query(scratch.handle(), grouping.toStdString());
        BareSqlite::Cells cells;
        BareSqlite::readAll(query, cells);
    });
    std::printf("grouping: %d groups\n", grouped.rowCount());
    compare("grouping query", groupedRuns, "the same statement run bare", bareGrouped);

    // Export of every column.
    const QString xlsx = QDir(dir.path()).filePath(QStringLiteral("out.xlsx"));
    const std::string floorXlsx =
        QDir(dir.path()).filePath(QStringLiteral("floor.xlsx")).toStdString();
    const Runs exported =
        measure(runs, [&] { GridExport::write(set, columns, xlsx, GridExport::Format::Xlsx); });
    const Runs bareExport = measure(runs, [&] { bareXlsx(floorXlsx, columns, shown); });
    std::printf("xlsx export: %d columns; %lld and %lld bytes\n", columns.count(),
                QFile(xlsx).size(), QFile(QString::fromStdString(floorXlsx)).size());
    compare("xlsx export", exported, "libxlsxwriter constant_memory, same cells", bareExport, 1.5);
    // The same list read by page, as the order list is: its rows are read again, page by page,
    // on the export's own connection as the file is written, which the floor does not do.
    DataSet byPage;
    byPage.setDatabase(db);
    byPage.setPagedRows(true);
    byPage.setSql(set.sql());
    byPage.open();
    const Runs exportedByPage =
        measure(runs, [&] { GridExport::write(byPage, columns, xlsx, GridExport::Format::Xlsx); });
    compare("xlsx export of the list read by page", exportedByPage,
            "libxlsxwriter constant_memory, same cells", bareExport, 1.5);

    // Condition filter (its fragment run by SQLite on each row in memory), against the same
    // tests written in C++ on the cells in memory.
    const int kdmc = set.fieldIndex(QStringLiteral("kdmc"));
    const int kdfy = set.fieldIndex(QStringLiteral("kdfy"));
    const int sfrdz = set.fieldIndex(QStringLiteral("sfrdz"));
    int left = 0;
    const Runs filtered = measure(
        runs,
        [&] {
            SqlFilter::apply(set,
                             ConditionFilter::parse(set, {QStringLiteral("kdmc like '%申%'"),
                                                          QStringLiteral("and kdfy > '20'"),
                                                          QStringLiteral("or sfrdz like '%99%'")}));
            set.fetchAll();
            left = set.rowCount();
        },
        [&] { set.clearFilter(); });
    int bareLeft = 0;
    const std::string shen = "申";
    const Runs bareFiltered = measure(runs, [&] {
        bareLeft = 0;
        for (size_t i = 0; i < stored.size(); i += size_t(fieldCount)) {
            const bool courier = stored[i + size_t(kdmc)].text.find(shen) != std::string::npos;
            const bool fee = stored[i + size_t(kdfy)].number > 20;
            const bool address = stored[i + size_t(sfrdz)].text.find("99") != std::string::npos;
            bareLeft += (courier && fee) || address;
        }
    });
    std::printf("condition filter: %d rows left (floor %d)\n", left, bareLeft);
    compare("condition filter", filtered, "the same tests on the cells in memory", bareFiltered);
    return 0;
}
