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
// With --paged it times instead the batch copy and the group statistics as the window runs
// them on the order list read by page (1,000,000 rows by default): the time of each, beside a
// bare copy (and grouping) of the same rows, and the event loop's longest stall meanwhile,
// beside the longest stall while the bare copy runs on a thread of its own.
//
// Usage: bench_gridtools [rows] [runs]   (default 100000 rows, 3 runs)
//        bench_gridtools --paged [rows] [runs]   (default 1000000 rows, 3 runs)

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "baresqlite.h"
#include "batchcopy.h"
#include "benchfigures.h"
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
#include "intervals.h"
#include "orderdatabase.h"
#include "sqlvalue.h"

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
// gap between two firings is the longest the window could not answer.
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
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The floor of a copy: every row of the list read bare and inserted bare into the scratch file,
// one transaction, on a connection of its own as the job has.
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
        BareSqlite::exec(to, "drop table if exists floor");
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

// Runs work on a thread of its own while this thread's event loop turns, as a job does.
void onThread(const std::function<void()> &work)
{
    QEventLoop loop;
    QThread *thread = QThread::create(work);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
}

int pagedJobs(int rows, int runs)
{
    using namespace BenchFigures;
    QTemporaryDir dir;
    qputenv("KESTROW_HOME", dir.path().toUtf8());
    createOrderDatabase(orderDatabasePath(dir.path()));
    Connection db = openOrderDatabase(dir.path());
    fillOrders(db, rows, Clock::today());
    Intervals::current().batchCopyPause = 0;

    DataSet list(QStringLiteral("qalldd"));
    list.setDatabase(db);
    list.setPagedRows(true);
    list.setSql(QStringLiteral("select * from tb_ddb order by hbxh, iid"));
    list.open();
    DataSetModel model(&list);
    DataGrid grid;
    grid.setModel(&model);
    // The first page is read now, the rest in slices; the jobs take every row.
    std::printf("order list read by page: %d rows (%d in its first page), %d columns, %d runs\n",
                rows, list.rowCount(), list.fieldCount(), runs);

    const QString scratchPath = GroupStatistics::scratchPath();
    Connection scratch = GroupStatistics::openScratch();
    double copyStall = 0;
    const Runs copied = measure(runs, [&] {
        const StallMeter stall;
        RunBatchCopy(list, scratch, QStringLiteral("grp"));
        copyStall = std::max(copyStall, stall.longestMs());
    });
    double bareStall = 0;
    const Runs bare = measure(runs, [&] {
        const StallMeter stall;
        onThread([&] { bareCopy(db.path(), scratchPath); });
        bareStall = std::max(bareStall, stall.longestMs());
    });
    compare("batch copy of the paged list, as the window runs it", copied,
            "bare read and insert on a thread", bare);

    // Group statistics: the courier and its freight, as the window runs it.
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
    int groups = 0;
    dialog.showResult = [&groups](GroupResultWindow &window) {
        groups = window.grid()->dataSet()->rowCount();
    };
    double groupStall = 0;
    const Runs grouped = measure(runs, [&] {
        const StallMeter stall;
        dialog.run();
        groupStall = std::max(groupStall, stall.longestMs());
    });
    const Runs bareGrouped = measure(runs, [&] {
        onThread([&] {
            bareCopy(db.path(), scratchPath);
            sqlite3 *to = nullptr;
            sqlite3_open_v2(scratchPath.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
            {
                BareSqlite::Statement query(to, "select kdmc, sum(kdfy) from floor group by kdmc");
                BareSqlite::Cells cells;
                BareSqlite::readAll(query, cells);
            }
            sqlite3_close(to);
        });
    });
    std::printf("group statistics: %d groups\n", groups);
    compare("group statistics of the paged list, as the window runs it", grouped,
            "bare copy and grouping on a thread", bareGrouped);
    std::printf("event loop's longest stall: batch copy %.1f ms, group statistics %.1f ms; "
                "floor (bare copy on a thread) %.1f ms\n",
                copyStall, groupStall, bareStall);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--paged") {
        const int pagedRows = argc > 2 ? QByteArray(argv[2]).toInt() : 1000000;
        return pagedJobs(pagedRows, argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 3);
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
    const Runs copiedAside =
        measure(runs, [&] { RunBatchCopy(set, scratch, QStringLiteral("grp")); });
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
