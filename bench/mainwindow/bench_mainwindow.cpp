// Start-up of the real program: starts the built Kestrow again and again on an order database
// of 100,000 realistic rows (every column filled, Chinese names, addresses and goods) and
// prints how long each run took from process start to the order list painted (Kestrow reports
// it itself, see KESTROW_REPORT_LIST_SHOWN), beside the floor: a bare process that reads the
// same rows and paints them in a plain table view (bench_listfloor). Everything the user waits
// for is in it: the style sheet, the windows made at start, the list controller, the product
// window.
//
// Then, in a process of its own, the common order-list query on the same rows, beside the
// floor: the same rows read bare, every cell kept.
//
// The event loop's longest stall is timed by a timer every 5 ms that records how late it
// fires: in the real program from the list's first paint to 20 s after its start (the
// start's re-query, the rest of the list, its count and footers in that time), and in the
// query process over each refresh, tab switch and 查询 until the rows, count and footers are
// in. Its floor is the same timer on an idle event loop. The query process has the window and
// the order list but not the program's other modules.
//
// Usage: bench_mainwindow [rows] [runs]   (offscreen unless QT_QPA_PLATFORM is set; 0 runs
// only makes the database)

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uscript.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QWindow>

#include "baresqlite.h"
#include "benchfigures.h"
#include "benchorders.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "gridexport.h"
#include "gridvalues.h"
#include "intervals.h"
#include "jobservice.h"
#include "listpageswitch.h"
#include "mainwindow.h"
#include "ordercommands.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderlistquery.h"
#include "processfigures.h"
#include "programsettings.h"
#include "prompter.h"
#include "query.h"
#include "treefilterquery.h"
#include "usertabwidget.h"
#include "waitwindow.h"

namespace {

// Answers the export's file dialog with a CSV file of the given name.
class ExportAnswer : public ConsolePrompter {
public:
    QString path;
    QString saveFileName(const QString &, const QString &, const QString &,
                         QString *chosenFilter) override
    {
        if (chosenFilter)
            *chosenFilter = GridExport::filters().at(3);
        return path;
    }
};

// What a process reports when its list is shown: the time and the memory it held then.
struct Shown {
    double ms = -1;
    double residentMb = -1;
};

// The figures a process reports ("list shown after N ms, resident N kB, ..."), or negative
// numbers.
Shown reported(QProcess &program)
{
    static const QRegularExpression line(
        QStringLiteral("list shown after (\\d+) ms, resident (\\d+) kB"));
    const QRegularExpressionMatch match =
        line.match(QString::fromUtf8(program.readAllStandardOutput()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble() / 1024.0};
}

double reportedMs(QProcess &program)
{
    return reported(program).ms;
}

std::string dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// sortkey(text): ICU's sort key of the text in the order the list sorts by (Chinese in
// pinyin, Latin first, no case), for the bare floor of a title click.
void bareSortKey(sqlite3_context *context, int, sqlite3_value **argv)
{
    static UCollator *collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *made = ucol_open("zh", &status);
        const int32_t order[] = {USCRIPT_LATIN, USCRIPT_HAN};
        ucol_setReorderCodes(made, order, 2, &status);
        ucol_setStrength(made, UCOL_SECONDARY);
        return made;
    }();
    const auto *text = static_cast<const UChar *>(sqlite3_value_text16(argv[0]));
    const int length = sqlite3_value_bytes16(argv[0]) / 2;
    uint8_t key[512];
    const int32_t size = ucol_getSortKey(collator, text, length, key, sizeof key);
    sqlite3_result_blob(context, key, std::min<int>(size, int(sizeof key)), SQLITE_TRANSIENT);
}

void registerBareSortKey(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "sortkey", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                               &bareSortKey, nullptr, nullptr, nullptr);
}

// Milliseconds of processor time the calling thread has used: beside the wall time of an
// action, it tells the work done from the waits for a processor on a busy machine.
double threadCpuMs()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return double(spent.tv_sec) * 1000 + double(spent.tv_nsec) / 1e6;
}

// How late a 5 ms timer fires while work runs on the event loop: the longest stall the
// window has in that time, work done straight in the caller included.
class StallMeter : public QObject {
public:
    static constexpr int intervalMs = 5;

    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_last = BenchFigures::now();
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }

    // The most processor time the window's thread spent between two turns of the event loop:
    // the longest stall as a quiet machine would have it.
    double longestCpu() const { return m_longestCpu; }

    double stop()
    {
        note(); // a stall still going on counts too
        m_timer.stop();
        return m_longest;
    }

    // Stops once the timer has fired again: the event loop has turned after the action, so a
    // stall that ends only when control gets back to it is seen whole.
    double stopAfterTurn()
    {
        // One batch of events at a time: with a deadline, processEvents would go on with the
        // timer's own events until the deadline, long after the turn.
        const int ticks = m_ticks;
        while (m_ticks == ticks)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return stop();
    }

private:
    void tick()
    {
        ++m_ticks;
        note();
    }

    void note()
    {
        const double cpu = threadCpuMs();
        const double now = BenchFigures::now();
        if (cpu - m_lastCpu > m_longestCpu) {
            m_longestCpu = cpu - m_lastCpu;
            m_longestCpuFrom = m_last;
            m_longestCpuTo = now;
        }
        m_lastCpu = cpu;
        if (now - m_last - intervalMs > m_longest) {
            m_longest = now - m_last - intervalMs;
            m_longestFrom = m_last;
        }
        m_last = now;
    }

    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
    int m_ticks = 0;

public:
    double longestFrom() const { return m_longestFrom; } // when the longest stall began
    // When the turn that took the most processor time began and ended.
    double longestCpuFrom() const { return m_longestCpuFrom; }
    double longestCpuTo() const { return m_longestCpuTo; }

private:
    double m_longestFrom = 0;
    double m_longestCpuFrom = 0;
    double m_longestCpuTo = 0;
};

// The floor of a stall: the same timer on an idle event loop for a second.
BenchFigures::Runs idleStalls(int runs)
{
    BenchFigures::Runs stalls;
    StallMeter meter;
    for (int run = 0; run < runs; ++run) {
        meter.start();
        const double until = BenchFigures::now() + 1000;
        while (BenchFigures::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        stalls.add(meter.stop());
    }
    return stalls;
}

// A click of the left button at a point of a widget, as the seller makes it.
void click(QWidget *widget, const QPoint &at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A click as the window system delivers it: to the widget's window, which hands it on, so
// that a pop-up's grab and Qt's modal blocking apply as they do to the seller's click.
void clickAsUser(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), button, {}, widget->mapTo(top, at));
}

// Turns the event loop until ready() holds; false after 20 s without it.
bool turnUntil(const std::function<bool()> &ready)
{
    QDeadlineTimer deadline(20000);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A click on the title of a field's column in the grid, scrolled into view first.
void clickTitle(DataGrid *grid, const QString &field)
{
    QTableView *view = grid->view();
    const int section = grid->dataSet()->fieldIndex(field);
    view->scrollTo(view->model()->index(std::max(0, view->currentIndex().row()), section));
    QApplication::processEvents();
    QHeaderView *header = view->horizontalHeader();
    clickAsUser(header->viewport(),
                QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2));
}

// The keys of the list's first rows, in its order.
std::vector<qint64> firstKeys(DataSet *orders, int count)
{
    std::vector<qint64> keys;
    const int iid = orders->fieldIndex(QStringLiteral("iid"));
    for (int row = 0; row < std::min(count, orders->rowCount()); ++row)
        keys.push_back(orders->value(row, iid).toLongLong());
    return keys;
}

// Times refreshes of the order list as the seller sees them: until the grid has painted the
// first screen of rows, and until the rest of the rows, the count and the footers are in;
// and the longest stall of the event loop in that time.
struct RefreshRuns {
    BenchFigures::Runs firstScreen;
    BenchFigures::Runs allIn;
    BenchFigures::Runs stall;
};

class FirstPaint : public QObject {
public:
    explicit FirstPaint(DataSet *orders) : m_orders(orders) {}
    bool painted = false;
    double paintedAt = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view paints inside this filter, so the moment taken is the one the paint ended.
        // A list with no rows at all paints its empty screen as its first.
        const bool rowsToPaint = m_orders->rowsRead() > 0 || !m_orders->rowsPending();
        if (event->type() != QEvent::Paint || m_inside || painted || !rowsToPaint)
            return QObject::eventFilter(watched, event);
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        paintedAt = BenchFigures::now();
        painted = true;
        return true;
    }

    void rearm() { painted = false; }

private:
    DataSet *m_orders;
    bool m_inside = false;
};

// One refresh: a click on the tab when it is another, else 查询's query run; the figures
// added to the result.
void timeRefresh(MainWindow &window, OrderListPage *page, DataSet *orders, FirstPaint &paint,
                 StatusTab tab, RefreshRuns *result)
{
    StallMeter stalls;
    paint.rearm();
    stalls.start();
    const double start = BenchFigures::now();
    if (tab != page->activeTab()) {
        // As the seller does it: a click on the tab runs the query.
        QTabBar *bar = page->statusTabs()->tabBar();
        click(bar, bar->tabRect(int(OrderListQuery::allTabs().indexOf(tab))).center());
    } else {
        window.refreshOrders();
    }
    while (!paint.painted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // A list found empty after its screen was painted has nothing more to paint: its
        // first screen is the moment it is known to be empty.
        if (!paint.painted && !orders->rowsPending() && orders->rowsRead() == 0) {
            paint.paintedAt = BenchFigures::now();
            paint.painted = true;
        }
    }
    result->firstScreen.add(paint.paintedAt - start);
    // The footer row's figures: the grid asks for them while it paints; they come from the
    // event loop after the rest of the rows.
    const QStringList summed{QStringLiteral("kdfy"), QStringLiteral("gmsl"),
                             QStringLiteral("hjje")};
    while (orders->rowsPending() || !orders->totalsReady()) {
        orders->requestTotals(summed);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (const QString &field : summed)
        GridValues::aggregate(*orders, field, DataGrid::FooterKind::Sum);
    GridValues::aggregate(*orders, QStringLiteral("iid"), DataGrid::FooterKind::Count);
    QCoreApplication::processEvents();
    result->allIn.add(BenchFigures::now() - start);
    result->stall.add(stalls.stopAfterTurn());
    static const bool trace = !qEnvironmentVariableIsEmpty("KESTROW_BENCH_TRACE");
    if (trace)
        std::printf("refresh of tab %d: first screen %.0f ms, stall %.0f ms (%.0f ms of "
                    "processor) from %.0f ms after the start\n",
                    int(tab), result->firstScreen.ms.back(), result->stall.ms.back(),
                    stalls.longestCpu(), stalls.longestFrom() - start);
}

RefreshRuns measureRefresh(int runs, MainWindow &window, OrderListPage *page, DataSet *orders,
                           const QList<StatusTab> &tabs = {})
{
    FirstPaint paint(orders);
    for (DataGrid *grid : page->grids())
        grid->view()->viewport()->installEventFilter(&paint);
    RefreshRuns result;
    for (int run = 0; run < runs; ++run) {
        const StatusTab tab = tabs.isEmpty() ? page->activeTab() : tabs.at(run % tabs.size());
        timeRefresh(window, page, orders, paint, tab, &result);
    }
    for (DataGrid *grid : page->grids())
        grid->view()->viewport()->removeEventFilter(&paint);
    return result;
}

// One start of the bare floor process on the database.
double runFloor(const QString &database)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess floor;
    floor.setProcessEnvironment(environment);
    floor.start(QStringLiteral(LIST_FLOOR_PATH), {database});
    if (!floor.waitForFinished(60000)) {
        floor.kill();
        floor.waitForFinished();
        return -1;
    }
    return reportedMs(floor);
}

// What the program reports when it watches its event loop until 20 s after its start.
struct Watched {
    double stallMs = -1;
    double listInMs = -1;
    double residentMb = -1;
};

Watched watched(const QString &output)
{
    static const QRegularExpression line(
        QStringLiteral("longest stall (\\d+) ms after the list was shown, list, count and "
                       "footers last in after (\\d+) ms, resident (\\d+) kB"));
    const QRegularExpressionMatch match = line.match(output);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble(),
            match.captured(3).toDouble() / 1024.0};
}

// What a start with a tick and an edit in its first moments reports: when both were saved, the
// orders and the values it left, or savedMs negative with the program's reason.
struct FirstEdits {
    double savedMs = -1;
    qint64 tickedOrder = 0;
    int tick = 0;
    qint64 notedOrder = 0;
    QString note;
    QString failure = QStringLiteral("no report");
};

FirstEdits firstEdits(const QString &output)
{
    static const QRegularExpression saved(
        QStringLiteral("tick and edit saved after (\\d+) ms: order (\\d+) sfxz ([01]), order "
                       "(\\d+) mfbz ([^\\n]*)"));
    static const QRegularExpression notSaved(QStringLiteral("tick and edit not saved: ([^\\n]*)"));
    FirstEdits edits;
    if (const QRegularExpressionMatch match = saved.match(output); match.hasMatch()) {
        edits.savedMs = match.captured(1).toDouble();
        edits.tickedOrder = match.captured(2).toLongLong();
        edits.tick = match.captured(3).toInt();
        edits.notedOrder = match.captured(4).toLongLong();
        edits.note = match.captured(5);
        edits.failure.clear();
    } else if (const QRegularExpressionMatch failed = notSaved.match(output); failed.hasMatch()) {
        edits.failure = failed.captured(1);
    }
    return edits;
}

// Whether the database holds the tick and the note the program reported, read after it ended.
bool editsStored(const QString &database, const FirstEdits &edits)
{
    sqlite3 *db = BareSqlite::open(database.toStdString());
    bool stored = false;
    {
        BareSqlite::Statement tick(db, "select sfxz from tb_ddb where iid = " +
                                           std::to_string(edits.tickedOrder));
        BareSqlite::Statement note(db, "select mfbz from tb_ddb where iid = " +
                                           std::to_string(edits.notedOrder));
        stored = tick.step() && sqlite3_column_int(tick.handle(), 0) == edits.tick && note.step() &&
                 QString::fromUtf8(reinterpret_cast<const char *>(
                     sqlite3_column_text(note.handle(), 0))) == edits.note;
    }
    BareSqlite::close(db);
    return stored;
}

// One start of Kestrow on the folder; the figures it reports, or negative numbers. With
// watchMs, it watches its event loop until then and *stalls gets what it found; with edits as
// well, it ticks and edits a row 300 ms after the first paint and *edits gets what it saved.
Shown runProgram(const QString &folder, double *wallMs, int watchMs = 0, Watched *stalls = nullptr,
                 FirstEdits *edits = nullptr)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROW_HOME"), folder);
    environment.insert(QStringLiteral("KESTROW_PROGRAM_FILES"), folder + QStringLiteral("/pf"));
    environment.insert(QStringLiteral("KESTROW_REGISTRY_FILE"),
                       folder + QStringLiteral("/registry.ini"));
    environment.insert(QStringLiteral("KESTROW_REPORT_LIST_SHOWN"), QStringLiteral("quit"));
    if (watchMs > 0)
        environment.insert(QStringLiteral("KESTROW_REPORT_STALLS"), QString::number(watchMs));
    if (edits)
        environment.insert(QStringLiteral("KESTROW_REPORT_EDITS"), QStringLiteral("300"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Run as root, the browser engine would refuse to start without this.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setStandardErrorFile(QProcess::nullDevice());
    const double start = BenchFigures::now();
    program.start(QStringLiteral(KESTROW_PROGRAM_PATH), {});
    if (!program.waitForFinished(60000 + watchMs)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    *wallMs = BenchFigures::now() - start;
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    if (stalls)
        *stalls = watched(output);
    if (edits)
        *edits = firstEdits(output);
    // Each long stall with its end, to find what held the window there.
    if (watchMs > 0) {
        static const QRegularExpression longStall(
            QStringLiteral("stall \\d+ ms ending at \\d+ ms"));
        for (auto it = longStall.globalMatch(output); it.hasNext();)
            std::printf("  %s\n", qPrintable(it.next().captured(0)));
    }
    static const QRegularExpression line(
        QStringLiteral("list shown after (\\d+) ms, resident (\\d+) kB"));
    const QRegularExpressionMatch match = line.match(output);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble() / 1024.0};
}

// "1m" for a million rows, "100k" for a hundred thousand: the size in a screenshot's name.
QString rowsLabel(int rows)
{
    if (rows >= 1000000 && rows % 1000000 == 0)
        return QStringLiteral("%1m").arg(rows / 1000000);
    if (rows >= 1000 && rows % 1000 == 0)
        return QStringLiteral("%1k").arg(rows / 1000);
    return QString::number(rows);
}

int tableRows(const QString &database)
{
    sqlite3 *db = BareSqlite::open(database.toStdString());
    int rows = 0;
    {
        BareSqlite::Statement count(db, "select count(*) from tb_ddb");
        if (count.step())
            rows = sqlite3_column_int(count.handle(), 0);
    }
    BareSqlite::close(db);
    return rows;
}

// Runs events until the widget's window is on the screen and then paints it at once, so a
// grab of the screen shows it as it is now.
void settle(QWidget &widget)
{
    QWidget *top = widget.window();
    QWindow *handle = top->windowHandle();
    QDeadlineTimer deadline(10000);
    while (handle && !handle->isExposed() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    top->repaint();
}

// The whole screen, as a seller sees it: every window on it, the wait window included.
void saveShot(QScreen *screen, const QString &path)
{
    if (!screen->grabWindow(0).save(path))
        std::printf("could not write %s\n", qPrintable(path));
}

// The program folder's settings for a process that opens the window itself.
void useProgramFolder(const QString &folder)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KESTROW_HOME", folder.toUtf8());
    qputenv("KESTROW_PROGRAM_FILES", (folder + QStringLiteral("/pf")).toUtf8());
    qputenv("KESTROW_REGISTRY_FILE", (folder + QStringLiteral("/registry.ini")).toUtf8());
}

// The figures of one action on the list, run after run.
struct ListRuns {
    BenchFigures::Runs firstScreen;
    BenchFigures::Runs allIn;
    BenchFigures::Runs stall;
    BenchFigures::Runs stallCpu;   // the most processor time between two turns of the event loop
    BenchFigures::Runs handled;    // the action itself, before control is back in the event loop
    BenchFigures::Runs handledCpu; // the processor time the window's thread spent in it
    int rows = 0;
    int notCurrent = 0; // runs after which the first row was not current, rows being listed
};

// Times an action on the order list as the seller sees it: until the grid has painted its
// first screen of rows (or the list is known to be empty), and until every row, the count
// and the footers are in; the event loop's longest stall from the action until it has turned
// after all that. Then, when rows are listed, the first is current in the data set and in
// the grid that shows it.
void timeListAction(DataSet *orders, OrderListPage *page, FirstPaint &paint,
                    const std::function<void()> &action, ListRuns *result)
{
    StallMeter stalls;
    paint.rearm();
    stalls.start();
    const double start = BenchFigures::now();
    const double startCpu = threadCpuMs();
    action();
    result->handled.add(BenchFigures::now() - start);
    result->handledCpu.add(threadCpuMs() - startCpu);
    // With KESTROW_BENCH_TRACE set, the action's moments on the monotonic clock (perf record
    // -k mono) go to standard error, to look at what ran then.
    static const bool trace = !qEnvironmentVariableIsEmpty("KESTROW_BENCH_TRACE");
    if (trace)
        std::fprintf(stderr, "action from %.3f to %.3f s\n", start / 1000,
                     BenchFigures::now() / 1000);
    while (!paint.painted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!paint.painted && !orders->rowsPending() && orders->rowsRead() == 0) {
            paint.paintedAt = BenchFigures::now();
            paint.painted = true;
        }
    }
    result->firstScreen.add(paint.paintedAt - start);
    const QStringList summed{QStringLiteral("kdfy"), QStringLiteral("gmsl"),
                             QStringLiteral("hjje")};
    // One batch of events a turn (the stall meter's timer brings one every 5 ms): with a
    // deadline, processEvents goes on handling the timer's events until it, past the end.
    while (orders->rowsPending() || !orders->totalsReady()) {
        orders->requestTotals(summed);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (const QString &field : summed)
        GridValues::aggregate(*orders, field, DataGrid::FooterKind::Sum);
    GridValues::aggregate(*orders, QStringLiteral("iid"), DataGrid::FooterKind::Count);
    QCoreApplication::processEvents();
    result->allIn.add(BenchFigures::now() - start);
    result->stall.add(stalls.stopAfterTurn());
    result->stallCpu.add(stalls.longestCpu());
    if (trace)
        std::fprintf(stderr, "stall from %.3f to %.3f s\n", stalls.longestFrom() / 1000,
                     (stalls.longestFrom() + result->stall.ms.back()) / 1000);
    if (trace)
        std::fprintf(stderr, "busiest turn from %.3f to %.3f s\n", stalls.longestCpuFrom() / 1000,
                     stalls.longestCpuTo() / 1000);
    result->rows = orders->rowCount();
    if (orders->rowCount() > 0) {
        const QTableView *view = page->grid(page->activeTab())->view();
        if (orders->currentRow() != 0 || orders->eof() || view->currentIndex().row() != 0)
            ++result->notCurrent;
    }
}

// The bare floor of a list: its keys in the list's order and one page of its rows, on a
// connection of SQLite's own, the statement's condition as SQLite plans it best.
class ListFloor {
public:
    explicit ListFloor(const QString &database) : m_db(BareSqlite::open(database.toStdString())) {}
    ~ListFloor() { BareSqlite::close(m_db); }
    ListFloor(const ListFloor &) = delete;
    ListFloor &operator=(const ListFloor &) = delete;

    // where: a condition on tb_ddb with the capture days as ?1 and ?2 and one more value, if
    // any, as ?3. limit 201: the first page and whether there is more; 0: every key, the
    // first page's rows and the three sums.
    void read(const std::string &where, const std::string &from, const std::string &to,
              const QVariant &value, int limit)
    {
        const auto bindAll = [&](BareSqlite::Statement &query) {
            query.bind(1, from);
            query.bind(2, to);
            if (value.typeId() == QMetaType::QString)
                query.bind(3, value.toString().toStdString());
            else if (value.isValid())
                query.bind(3, value.toLongLong());
        };
        std::vector<long long> keys;
        {
            std::string sql = "select iid from tb_ddb where " + where + " order by hbxh, iid";
            if (limit > 0)
                sql += " limit " + std::to_string(limit);
            BareSqlite::Statement query(m_db, sql);
            bindAll(query);
            while (query.step())
                keys.push_back(sqlite3_column_int64(query.handle(), 0));
        }
        if (!keys.empty()) {
            std::string sql = "select * from tb_ddb where iid in (";
            const size_t page = std::min<size_t>(200, keys.size());
            for (size_t i = 0; i < page; ++i)
                sql += i ? ",?" : "?";
            BareSqlite::Statement query(m_db, sql + ")");
            for (size_t i = 0; i < page; ++i)
                query.bind(int(i + 1), keys[i]);
            BareSqlite::Cells cells;
            BareSqlite::readAll(query, cells);
        }
        if (limit > 0)
            return;
        BareSqlite::Statement sums(
            m_db, "select total(kdfy), total(gmsl), total(hjje) from tb_ddb where " + where);
        bindAll(sums);
        sums.step();
    }

private:
    sqlite3 *m_db;
};

// The capture day of the newest orders: the day the list's "当天" means here.
QDate newestCaptureDay(const QString &database)
{
    sqlite3 *db = BareSqlite::open(database.toStdString());
    QDate day;
    {
        BareSqlite::Statement newest(db, "select max(sjcjrq) from tb_ddb");
        if (newest.step() && sqlite3_column_text(newest.handle(), 0))
            day = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char *>(
                                                          sqlite3_column_text(newest.handle(), 0)))
                                        .left(10),
                                    QStringLiteral("yyyy-MM-dd"));
    }
    BareSqlite::close(db);
    return day;
}

void printListRuns(const std::string &what, const std::string &label, const ListRuns &runs,
                   const BenchFigures::Runs &floorFirst, const BenchFigures::Runs &floorAll,
                   const BenchFigures::Runs &idle)
{
    using namespace BenchFigures;
    std::printf("%s, %d rows:\n", what.c_str(), runs.rows);
    print("the action itself, before the event loop runs again", runs.handled);
    print("the action itself: processor time of the window's thread", runs.handledCpu);
    compareToLimit("first screen painted", runs.firstScreen,
                   "bare: the first page of keys in order and its rows", floorFirst, 300);
    compareToLimit("longest stall until the event loop turned after all was in", runs.stall,
                   "bare: the same timer on an idle event loop", idle, 100);
    print("the most processor time between two turns of the event loop", runs.stallCpu);
    compare("all rows, count and footers in", runs.allIn,
            "bare: every key in order, the first page of rows, the three sums", floorAll);
    if (runs.rows > 0)
        std::printf("  first row current once the rows were in: %zu of %zu runs%s\n",
                    runs.allIn.ms.size() - size_t(runs.notCurrent), runs.allIn.ms.size(),
                    runs.notCurrent ? "  -- a run left no current row" : "");
    std::fflush(stdout);
    addRow({what + " (" + label + ", " + std::to_string(runs.rows) + " rows): first screen",
            msText(runs.firstScreen.worst()), msText(floorFirst.median()),
            ratioText(runs.firstScreen.worst(), floorFirst.median()), msText(runs.stall.worst()),
            "first screen <= 300 ms, stall <= 100 ms",
            runs.firstScreen.worst() <= 300 && runs.stall.worst() <= 100});
}

// Answers the questions of the list's commands with 否 and notes when the first was asked:
// the moment the command's answer shows.
class CommandAnswer : public ConsolePrompter {
public:
    double askedAt = -1;
    QString asked;
    bool ask(const QString &, const QString &text) override
    {
        if (askedAt < 0) {
            askedAt = BenchFigures::now();
            asked = text;
        }
        return false;
    }
};

// A command of the list run at once after a click on a tab whose list is empty or still
// arriving, as the seller does it: a right click on the tab's grid, then 打印标记 →
// 被选的标注为已打印 in its pop-up menu. The command asks its question (answered 否) once the
// list's rows are known; the window must answer meanwhile. Timed from the click on the command
// until its question shows, with the longest stall from the tab's click until the event loop
// has turned after the question and the list's rows.
void measureCommandAfterSwitch(QMenu *menu, OrderListPage *page, DataSet *orders, FirstPaint &paint,
                               const std::string &label, int runs, const BenchFigures::Runs &idle)
{
    using namespace BenchFigures;
    CommandAnswer answer;
    Prompter::install(&answer);
    const auto clickTab = [&](StatusTab tab) {
        QTabBar *bar = page->statusTabs()->tabBar();
        click(bar, bar->tabRect(int(OrderListQuery::allTabs().indexOf(tab))).center());
    };
    QMenu *marks = menu->findChild<QMenu *>(QStringLiteral("N74"));
    QAction *command = nullptr;
    for (QAction *action : marks->actions()) {
        if (action->text() == QStringLiteral("被选的标注为已打印"))
            command = action;
    }
    if (!command) {
        std::printf("no command 被选的标注为已打印 in the list's pop-up menu\n");
        Prompter::install(nullptr);
        return;
    }
    for (const StatusTab tab : {StatusTab::Unpaid, StatusTab::NotPrinted}) {
        Runs answered, fromTab, stalls, handled;
        int rows = 0;
        bool failed = false;
        for (int run = 0; run < runs && !failed; ++run) {
            clickTab(StatusTab::All);
            turnUntil([&] { return !orders->rowsPending(); });
            QApplication::processEvents();
            answer.askedAt = -1;
            StallMeter stall;
            stall.start();
            paint.rearm();
            const double tabAt = now();
            clickTab(tab);
            QTableView *view = page->grid(tab)->view();
            clickAsUser(view->viewport(), view->viewport()->rect().center(), Qt::RightButton);
            failed = !turnUntil([&] { return menu->isVisible(); });
            if (!failed) {
                clickAsUser(menu, menu->actionGeometry(marks->menuAction()).center());
                failed = !turnUntil([&] { return marks->isVisible(); });
            }
            if (failed) {
                std::printf("command after a switch (%s): the pop-up menu did not show\n",
                            label.c_str());
                menu->hide();
                stall.stop();
                break;
            }
            const double commandAt = now();
            clickAsUser(marks, marks->actionGeometry(command).center());
            handled.add(now() - commandAt);
            failed = !turnUntil([&] { return answer.askedAt >= 0; });
            if (failed) {
                std::printf("command after a switch (%s): no question within 20 s\n",
                            label.c_str());
                stall.stop();
                break;
            }
            answered.add(answer.askedAt - commandAt);
            fromTab.add(answer.askedAt - tabAt);
            turnUntil([&] { return !orders->rowsPending(); });
            stalls.add(stall.stopAfterTurn());
            rows = orders->rowCount();
        }
        const std::string what = "command right after a switch to " +
                                 OrderListQuery::tabCaption(tab).toStdString() + " (" + label +
                                 ", " + std::to_string(rows) + " rows)";
        std::printf("%s, 打印标记 → 被选的标注为已打印 from the grid's pop-up menu:\n",
                    what.c_str());
        if (failed || answered.ms.empty()) {
            addRow({what + ": question shown after the command's click", "-", "", "", "",
                    "no stall > 100 ms", false});
            continue;
        }
        print("the click on the command, handled", handled);
        print("its question shown after the click", answered);
        print("its question shown after the tab's click", fromTab);
        compareToLimit("longest stall from the tab's click until the question and the rows", stalls,
                       "bare: the same timer on an idle event loop", idle, 100);
        addRow({what + ": question shown after the command's click (" + msText(fromTab.worst()) +
                    " after the tab's)",
                msText(answered.worst()), "", "", msText(stalls.worst()), "stall <= 100 ms",
                stalls.worst() <= 100});
    }
    Prompter::install(nullptr);
    std::fflush(stdout);
}

// The lists of one database, in a process that opens the window itself: 当天 + 查询, the
// 未打印 tab, the couriers of the navigator and twelve tab switches, each run `runs` times.
// The clock stands on the day of the newest capture, so "当天" lists that day's orders.
int measureLists(int argc, char *argv[], const QString &folder, const QString &label, int runs)
{
    useProgramFolder(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    Intervals::current().startupOneShot = 3600000;
    const QString database = orderDatabasePath(folder);
    const QDate newest = newestCaptureDay(database);
    if (!newest.isValid())
        return 1;
    Clock::setFixed(QDateTime(newest, QTime(18, 0)));
    ProgramSettings global(ProgramSettings::Program::Main);
    OrderDataModule dataModule;
    MainWindow window(dataModule, global);
    OrderListController orderList(window, dataModule);
    // The list's pop-up menu and its commands, and the jobs' windows, as in the program.
    OrderCommands commands(window, *orderList.page(), dataModule);
    JobService::instance().setMainWindow(&window);
    JobWindows::install();
    if (!window.openDatabaseAndList())
        return 1;
    window.setGeometry(0, 0, 1366, 768);
    window.show();
    window.activateWindow();
    window.loadNavigatorLists();
    QApplication::processEvents();
    orderList.pageSwitch()->setListTabsEntered(true);

    using namespace BenchFigures;
    OrderListPage *page = orderList.page();
    DataSet *orders = dataModule.orderList();
    FirstPaint paint(orders);
    for (DataGrid *grid : page->grids())
        grid->view()->viewport()->installEventFilter(&paint);
    const auto clickTab = [&](StatusTab tab) {
        QTabBar *bar = page->statusTabs()->tabBar();
        click(bar, bar->tabRect(int(OrderListQuery::allTabs().indexOf(tab))).center());
    };
    // An action between the timed ones (it may change nothing): then every row is in.
    const auto untimed = [&](const std::function<void()> &action) {
        action();
        while (orders->rowsPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
    };
    const Runs idle = idleStalls(3);
    ListFloor floor(database);
    const std::string today = dateText(newest) + " 00:00:00";
    const std::string twoYearsAgo = dateText(newest.addDays(-730)) + " 00:00:00";
    const std::string inRange = "sjcjrq>= ?1 and sjcjrq<= ?2";
    const std::string listLabel = label.toStdString();
    std::printf("lists of %s (%d orders, newest captured %s):\n", qPrintable(label),
                tableRows(database), qPrintable(newest.toString(Qt::ISODate)));

    // 当天, then 查询, on the 全部 tab: the orders captured on the newest day.
    untimed([&] { clickTab(StatusTab::All); });
    ListRuns todayRuns;
    for (int run = 0; run < runs; ++run) {
        page->anyDayButton()->click();
        untimed([&] { page->queryButton()->click(); });
        timeListAction(
            orders, page, paint,
            [&] {
                page->todayButton()->click();
                page->queryButton()->click();
            },
            &todayRuns);
    }
    printListRuns("当天 + 查询", listLabel, todayRuns,
                  measure(runs, [&] { floor.read(inRange, today, today, {}, 201); }),
                  measure(runs, [&] { floor.read(inRange, today, today, {}, 0); }), idle);

    // The 未打印 tab over the two years, from the 全部 tab.
    page->anyDayButton()->click();
    ListRuns notPrinted;
    for (int run = 0; run < runs; ++run) {
        untimed([&] { clickTab(StatusTab::All); });
        timeListAction(
            orders, page, paint, [&] { clickTab(StatusTab::NotPrinted); }, &notPrinted);
    }
    const std::string unprinted = inRange + " and sfdy= ?3";
    printListRuns("tab 未打印", listLabel, notPrinted,
                  measure(runs, [&] { floor.read(unprinted, twoYearsAgo, today, 0, 201); }),
                  measure(runs, [&] { floor.read(unprinted, twoYearsAgo, today, 0, 0); }), idle);

    // 按快递查询订单: a courier's node in the navigator, on the 全部 tab over the two years.
    untimed([&] { clickTab(StatusTab::All); });
    QTreeWidget *couriers = window.navigatorTree(int(NavigatorTree::Courier));
    if (auto *navigator = window.findChild<QToolBox *>())
        navigator->setCurrentWidget(couriers);
    QApplication::processEvents();
    for (const char *name : {"EMS", "顺丰速运"}) {
        const QString courier = QString::fromUtf8(name);
        const QList<QTreeWidgetItem *> nodes = couriers->findItems(courier, Qt::MatchExactly);
        if (nodes.isEmpty()) {
            std::printf("no node %s in the courier tree\n", name);
            continue;
        }
        ListRuns byCourier;
        for (int run = 0; run < runs; ++run) {
            untimed([&] { page->queryButton()->click(); });
            timeListAction(
                orders, page, paint,
                [&] {
                    couriers->setCurrentItem(nodes.first());
                    click(couriers->viewport(), couriers->visualItemRect(nodes.first()).center());
                },
                &byCourier);
        }
        const std::string byNode = inRange + " and kdmc= ?3";
        printListRuns(std::string("按快递查询订单 → ") + name, listLabel, byCourier,
                      measure(runs, [&] { floor.read(byNode, twoYearsAgo, today, courier, 201); }),
                      measure(runs, [&] { floor.read(byNode, twoYearsAgo, today, courier, 0); }),
                      idle);
    }

    // Twelve tab switches by a click on the tab, each to another tab than the last.
    const QList<StatusTab> switches = {StatusTab::NotPrinted, StatusTab::Printed, StatusTab::Unpaid,
                                       StatusTab::Paid,       StatusTab::Shipped, StatusTab::Refund,
                                       StatusTab::Exchange,   StatusTab::Held,    StatusTab::Closed,
                                       StatusTab::All,        StatusTab::Paid,    StatusTab::All};
    std::vector<ListRuns> perSwitch(size_t(switches.size()));
    for (int run = 0; run < runs; ++run) {
        untimed([&] { page->queryButton()->click(); });
        for (int i = 0; i < switches.size(); ++i)
            timeListAction(
                orders, page, paint, [&] { clickTab(switches.at(i)); }, &perSwitch[size_t(i)]);
    }
    std::printf("12 tab switches by a click, worst of %d runs each:\n", runs);
    Runs switchStalls;
    Runs switchStallsCpu;
    Runs switchScreens;
    int above = 0;
    for (int i = 0; i < switches.size(); ++i) {
        const ListRuns &one = perSwitch[size_t(i)];
        std::printf("  %2d to %-6s %7d rows: click handled in %4.0f ms (processor %4.0f ms), "
                    "first screen %5.0f ms, longest stall %4.0f ms (processor %4.0f ms), all in "
                    "%6.0f ms%s\n",
                    i + 1, qPrintable(OrderListQuery::tabCaption(switches.at(i))), one.rows,
                    one.handled.worst(), one.handledCpu.worst(), one.firstScreen.worst(),
                    one.stall.worst(), one.stallCpu.worst(), one.allIn.worst(),
                    one.stall.worst() > 100 ? "  -- stall above 100 ms" : "");
        switchStalls.add(one.stall.worst());
        switchStallsCpu.add(one.stallCpu.worst());
        switchScreens.add(one.firstScreen.worst());
        above += one.stall.worst() > 100 ? 1 : 0;
    }
    compareToLimit("tab switch: longest stall of each switch (worst of the runs)", switchStalls,
                   "bare: the same timer on an idle event loop", idle, 100);
    std::printf("  %d of %lld switches stalled above 100 ms\n", above,
                static_cast<long long>(switches.size()));
    print("tab switch: the most processor time between two turns (worst of the runs)",
          switchStallsCpu);
    print("tab switch: first screen of each switch (worst of the runs)", switchScreens);
    std::fflush(stdout);
    addRow({"12 tab switches by a click (" + listLabel + "): first screen",
            msText(switchScreens.worst()), "", "", msText(switchStalls.worst()),
            "first screen <= 300 ms, stall <= 100 ms",
            switchScreens.worst() <= 300 && switchStalls.worst() <= 100});

    measureCommandAfterSwitch(commands.gridMenu(), page, orders, paint, listLabel, runs, idle);

    for (DataGrid *grid : page->grids())
        grid->view()->viewport()->removeEventFilter(&paint);
    window.hooks().showBackupWindow = [] {
    };
    window.close();
    return 0;
}

// The sort's 停止, as the seller uses it: a title click on the buyer column of the list just
// queried, and a click on 停止 of the wait window as soon as it shows. Timed from the click on
// 停止 until the sort's job has ended and the event loop has turned: the window answers, with
// the rows in the order they had (the keys of the first page, the count and the sort fields
// as before the title click). The longest stall from the title click on. Returns the number of
// runs whose rows did not keep their order.
int measureSortStop(MainWindow &window, OrderListPage *page, DataSet *orders,
                    const BenchFigures::Runs &idle)
{
    using namespace BenchFigures;
    constexpr int runs = 3;
    const QString sortJob = QStringLiteral("sort");
    // KESTROW_BENCH_STOP_FIELD names another column, one whose sort lasts long enough on a
    // smaller list for its wait window to show (sfrdz at 100,000 rows).
    const QString field = qEnvironmentVariableIsEmpty("KESTROW_BENCH_STOP_FIELD")
                              ? QStringLiteral("tbyhm")
                              : qEnvironmentVariable("KESTROW_BENCH_STOP_FIELD");
    Runs shown, answered, stalls;
    int kept = 0;
    int missed = 0;
    for (int run = 0; run < runs; ++run) {
        window.refreshOrders();
        orders->fetchAll();
        QApplication::processEvents();
        const std::vector<qint64> before = firstKeys(orders, 200);
        const int rowsBefore = orders->rowCount();
        const auto sortedBefore = orders->sortFields();
        StallMeter stall;
        stall.start();
        const double start = now();
        clickTitle(page->grid(page->activeTab()), field);
        WaitWindow *wait = nullptr;
        const auto stopShown = [&] {
            wait = visibleWaitWindow();
            return wait && wait->stopButton()->isVisible() && wait->windowHandle() &&
                   wait->windowHandle()->isExposed();
        };
        while (!stopShown() && JobService::instance().running(sortJob))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!JobService::instance().running(sortJob)) {
            // Sorted before its wait window showed: nothing to stop.
            ++missed;
            stall.stopAfterTurn();
            std::printf("sort stop run %d: sorted in %.0f ms, before its wait window showed\n",
                        run + 1, now() - start);
            continue;
        }
        shown.add(now() - start);
        QPushButton *stop = wait->stopButton();
        const double stopAt = now();
        clickAsUser(stop, stop->rect().center());
        while (JobService::instance().running(sortJob) || orders->rowsPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        answered.add(now() - stopAt);
        stalls.add(stall.stopAfterTurn());
        // The title's sort marker too shows the order the rows have.
        const bool same = firstKeys(orders, 200) == before && orders->rowCount() == rowsBefore &&
                          orders->sortFields() == sortedBefore &&
                          page->grid(page->activeTab())->sortMarkers() == sortedBefore;
        kept += same ? 1 : 0;
        std::printf("sort stop run %d: 停止 shown %.0f ms after the title click, rows back %.0f "
                    "ms after the click on it, longest stall %.0f ms, order kept: %s\n",
                    run + 1, shown.ms.back(), answered.ms.back(), stalls.ms.back(),
                    same ? "yes" : "NO");
    }
    std::printf("the sort's 停止 on %d rows (title click on the column %s, 停止 clicked as soon "
                "as it shows), %d runs:\n",
                orders->rowCount(), qPrintable(field), runs);
    if (answered.ms.empty()) {
        std::printf("  the sort ended before its wait window showed in every run: nothing timed\n");
        addRow({"the sort's 停止 (" + field.toStdString() + "): rows back in their order", "-", "",
                "", "", "<= 100 ms, stall <= 100 ms, order kept", false});
        return 0;
    }
    print("停止 shown after the title click", shown);
    compareToLimit("rows back in their order after the click on 停止", answered,
                   "bare: the same timer on an idle event loop", idle, 100);
    compareToLimit("longest stall from the title click until they are", stalls,
                   "bare: the same timer on an idle event loop", idle, 100);
    std::printf("  order kept: %d of %zu runs; sorted before 停止 showed: %d runs\n", kept,
                answered.ms.size(), missed);
    std::fflush(stdout);
    const bool allKept = kept == int(answered.ms.size());
    addRow({"the sort's 停止 (" + field.toStdString() +
                "): rows back in their order after the click" +
                std::string(allKept ? "" : " (order NOT kept)"),
            msText(answered.worst()), "", "", msText(stalls.worst()),
            "<= 100 ms, stall <= 100 ms, order kept",
            answered.worst() <= 100 && stalls.worst() <= 100 && allKept});
    return int(answered.ms.size()) - kept;
}

// Keys on the list just queried (its first page in, the rest still coming), as the seller
// presses them on the grid: Ctrl+End, timed until the last rows are painted; and 100 presses
// of Page Down, each timed until its screen is painted. The longest stall from the first key
// until the event loop has turned after the last screen.
void measureKeys(MainWindow &window, OrderListPage *page, DataSet *orders,
                 const BenchFigures::Runs &idle, const BenchFigures::Runs &floorPage)
{
    using namespace BenchFigures;
    constexpr int runs = 3;
    FirstPaint paint(orders);
    DataGrid *grid = page->grid(page->activeTab());
    QTableView *view = grid->view();
    view->viewport()->installEventFilter(&paint);
    // A key that moved nothing paints nothing: after 5 s it counts as painted then.
    const auto painted = [&](double from) {
        if (!turnUntil([&] { return paint.painted || now() - from > 5000; }) || !paint.painted) {
            std::printf("  a key painted nothing within 5 s\n");
            return now() - from;
        }
        return paint.paintedAt - from;
    };
    const auto queried = [&] {
        window.refreshOrders();
        turnUntil([&] { return orders->rowsRead() > 0 || !orders->rowsPending(); });
        QApplication::processEvents();
        view->setFocus();
    };
    Runs end, endStalls;
    int atEnd = 0;
    int rowAfterKey = 0;
    for (int run = 0; run < runs; ++run) {
        queried();
        StallMeter stall;
        stall.start();
        paint.rearm();
        const double start = now();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        end.add(painted(start));
        endStalls.add(stall.stopAfterTurn());
        // The last row of the list, once every row is in, is the one the key went to.
        rowAfterKey = view->currentIndex().row();
        turnUntil([&] { return !orders->rowsPending(); });
        atEnd += view->currentIndex().row() == orders->rowCount() - 1 ? 1 : 0;
    }
    std::printf("Ctrl+End on the list just queried (%d rows once in): on the last row once all "
                "were in in %d of %d runs (the key went to row %d)\n",
                orders->rowCount(), atEnd, runs, rowAfterKey + 1);
    compareToLimit("Ctrl+End: the last rows painted", end, "bare: one page of rows by key",
                   floorPage, 300);
    compareToLimit("Ctrl+End: longest stall", endStalls,
                   "bare: the same timer on an idle event loop", idle, 100);
    addRow({"Ctrl+End on the list just queried: its screen painted (on the last of " +
                std::to_string(orders->rowCount()) + " rows in " + std::to_string(atEnd) + " of " +
                std::to_string(runs) + " runs)",
            msText(end.worst()), msText(floorPage.median()),
            ratioText(end.worst(), floorPage.median()), msText(endStalls.worst()),
            "first screen <= 300 ms, stall <= 100 ms, on the last row",
            end.worst() <= 300 && endStalls.worst() <= 100 && atEnd == runs});

    Runs pages, pageStalls, pageWorst;
    for (int run = 0; run < runs; ++run) {
        queried();
        StallMeter stall;
        stall.start();
        const double start = now();
        double worst = 0;
        for (int press = 0; press < 100; ++press) {
            paint.rearm();
            const double pressed = now();
            QTest::keyClick(view, Qt::Key_PageDown);
            worst = std::max(worst, painted(pressed));
        }
        pages.add(now() - start);
        pageWorst.add(worst);
        pageStalls.add(stall.stopAfterTurn());
    }
    std::printf("100 presses of Page Down on the list just queried:\n");
    print("100 pages down, all painted", pages);
    compareToLimit("100 pages down: slowest screen after its key", pageWorst,
                   "bare: one page of rows by key", floorPage, 300);
    compareToLimit("100 pages down: longest stall", pageStalls,
                   "bare: the same timer on an idle event loop", idle, 100);
    addRow({"100 pages down on the list just queried: slowest screen", msText(pageWorst.worst()),
            msText(floorPage.median()), ratioText(pageWorst.worst(), floorPage.median()),
            msText(pageStalls.worst()), "screen <= 300 ms, stall <= 100 ms",
            pageWorst.worst() <= 300 && pageStalls.worst() <= 100});
    view->viewport()->removeEventFilter(&paint);
    std::fflush(stdout);
}

// The common query and its floor, in a process that opens the window itself.
int measureQueries(int argc, char *argv[], const QString &folder)
{
    useProgramFolder(folder);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    Intervals::current().startupOneShot = 3600000;
    ProgramSettings global(ProgramSettings::Program::Main);
    OrderDataModule dataModule;
    MainWindow window(dataModule, global);
    OrderListController orderList(window, dataModule);
    // The jobs show their windows over the main window, as in the program.
    JobService::instance().setMainWindow(&window);
    JobWindows::install();
    const double emptyKb = double(ProcessFigures::residentKilobytes());
    const double emptyHeapMb = double(mallinfo2().uordblks) / 1048576.0;
    if (!window.openDatabaseAndList())
        return 1;
    window.setGeometry(0, 0, 1366, 768);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    orderList.pageSwitch()->setListTabsEntered(true);

    // The common query, detail and merge view, over the two-year range.
    using namespace BenchFigures;
    OrderListPage *page = orderList.page();
    DataSet *orders = dataModule.orderList();
    RefreshRuns detail;
    int detailRows = 0;
    for (const bool merge : {false, true}) {
        page->modeButton()->setText(merge ? QStringLiteral("详细模式")
                                          : QStringLiteral("合并模式"));
        const RefreshRuns runs = measureRefresh(5, window, page, dataModule.orderList());
        if (!merge) {
            detail = runs;
            detailRows = dataModule.orderList()->rowCount();
        } else {
            const std::string what = QStringLiteral("common query, merge view, tab 全部, %1 rows")
                                         .arg(dataModule.orderList()->rowCount())
                                         .toStdString();
            print(what + ", first screen", runs.firstScreen);
            print(what + ", all rows, count, footers", runs.allIn);
            print(what + ", longest stall until all rows, count and footers are in", runs.stall);
        }
    }
    page->modeButton()->setText(QStringLiteral("合并模式"));
    page->setActiveTab(StatusTab::NotPrinted);
    const RefreshRuns notPrinted = measureRefresh(5, window, page, dataModule.orderList());
    // Tab switches: each to another tab than the last, as a click on it runs the query.
    const RefreshRuns switches = measureRefresh(
        5, window, page, dataModule.orderList(),
        {StatusTab::Paid, StatusTab::All, StatusTab::Unpaid, StatusTab::Printed, StatusTab::All});
    const double afterSwitchesKb = double(ProcessFigures::residentKilobytes());
    {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("after the tab switches: malloc holds %.0f MB in use (%.0f MB before the "
                    "list was read), %.0f MB free in its arenas, %.0f MB mapped\n",
                    double(heap.uordblks) / 1048576.0, emptyHeapMb,
                    double(heap.fordblks) / 1048576.0, double(heap.hblkhd) / 1048576.0);
    }
    // 查询 on the tab shown.
    const RefreshRuns queries = measureRefresh(5, window, page, dataModule.orderList());
    const BenchFigures::Runs idle = idleStalls(3);
    const std::string notPrintedWhat =
        QStringLiteral("common query, detail view, tab 未打印, %1 rows")
            .arg(dataModule.orderList()->rowCount())
            .toStdString();
    print(notPrintedWhat + ", first screen", notPrinted.firstScreen);
    print(notPrintedWhat + ", all rows, count, footers", notPrinted.allIn);

    // Floors: bare SQLite doing the same reads, the keys of the list in order and one page of
    // rows, over the same two-year range.
    sqlite3 *bare = BareSqlite::open(dataModule.database().path().toStdString());
    const std::string from = dateText(Clock::today().addDays(-730)) + " 00:00:00";
    const std::string to = dateText(Clock::today()) + " 00:00:00";
    const std::string where = " from tb_ddb where sjcjrq>= ?1 and sjcjrq<= ?2";
    std::vector<long long> keys;
    const auto readKeys = [&](const std::string &orderBy) {
        BareSqlite::Statement query(bare, "select iid" + where + " order by " + orderBy);
        query.bind(1, from);
        query.bind(2, to);
        keys.clear();
        while (query.step())
            keys.push_back(sqlite3_column_int64(query.handle(), 0));
    };
    const auto readPage = [&](size_t first) {
        std::string sql = "select * from tb_ddb where iid in (";
        for (size_t i = 0; i < 200; ++i)
            sql += i ? ",?" : "?";
        BareSqlite::Statement query(bare, sql + ")");
        for (size_t i = 0; i < 200 && !keys.empty(); ++i)
            query.bind(int(i + 1), keys[std::min(first + i, keys.size() - 1)]);
        BareSqlite::Cells cells;
        BareSqlite::readAll(query, cells);
    };
    registerBareSortKey(bare);

    const auto readSums = [&] {
        for (const char *field : {"kdfy", "gmsl", "hjje"}) {
            BareSqlite::Statement query(bare, std::string("select total(") + field + ")" + where);
            query.bind(1, from);
            query.bind(2, to);
            query.step();
        }
    };
    const Runs floorFirstScreen = measure(5, [&] {
        readKeys("hbxh, iid limit 201");
        readPage(0);
    });
    const Runs floorQuery = measure(5, [&] {
        readKeys("hbxh, iid");
        readPage(0);
        readSums();
    });
    std::printf("common query, detail view, tab 全部, %d rows:\n", detailRows);
    compareToLimit("query to first screen painted", detail.firstScreen,
                   "bare: the first page of keys in order and its rows", floorFirstScreen, 300);
    compare("query to all rows, the count and the footers in", detail.allIn,
            "bare: all keys in order, the first page of rows, the three sums", floorQuery);
    compareToLimit("query: longest stall until all rows, count and footers are in", detail.stall,
                   "bare: the same timer on an idle event loop", idle, 100);
    compareToLimit("tab switch to first screen painted", switches.firstScreen,
                   "bare: the first page of keys in order and its rows", floorFirstScreen, 300);
    compareToLimit("tab switch: longest stall until all rows, count and footers are in",
                   switches.stall, "bare: the same timer on an idle event loop", idle, 100);
    print("tab switch to all rows, count and footers in", switches.allIn);
    compareToLimit("查询 to first screen painted", queries.firstScreen,
                   "bare: the first page of keys in order and its rows", floorFirstScreen, 300);
    compareToLimit("查询: longest stall until all rows, count and footers are in", queries.stall,
                   "bare: the same timer on an idle event loop", idle, 100);
    print("查询 to all rows, count and footers in", queries.allIn);
    const auto listRow = [&](const std::string &what, const RefreshRuns &runs) {
        addRow({what + ": first screen", msText(runs.firstScreen.worst()),
                msText(floorFirstScreen.median()),
                ratioText(runs.firstScreen.worst(), floorFirstScreen.median()),
                msText(runs.stall.worst()), "first screen <= 300 ms, stall <= 100 ms",
                runs.firstScreen.worst() <= 300 && runs.stall.worst() <= 100});
    };
    listRow("common query, tab 全部, " + std::to_string(detailRows) + " rows", detail);
    listRow("tab switches (5, query process)", switches);
    listRow("查询", queries);

    // A title click on the buyer column: pinyin order, sorted beside the window; timed until
    // the sorted list is in and the event loop has turned, with the longest stall meanwhile.
    const QString buyer = QStringLiteral("tbyhm");
    DataGrid *shownGrid = page->grid(page->activeTab());
    Runs sortStalls;
    const Runs sorted = measure(
        3,
        [&] {
            StallMeter stall;
            stall.start();
            clickTitle(shownGrid, buyer);
            while (dataModule.orderList()->rowsPending())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            sortStalls.add(stall.stopAfterTurn());
        },
        [&] {
            window.refreshOrders();
            dataModule.orderList()->fetchAll();
        });
    // Before the floors, whose keys in memory would count too.
    const double afterSortKb = double(ProcessFigures::residentKilobytes());
    {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("after the sorts: malloc holds %.0f MB in use, %.0f MB free in its arenas, "
                    "%.0f MB mapped; %zu free chunks, %.0f MB taken from the system\n",
                    double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0,
                    double(heap.hblkhd) / 1048576.0, size_t(heap.ordblks),
                    double(heap.arena) / 1048576.0);
    }
    const Runs floorSorted = measure(3, [&] {
        readKeys("sortkey(tbyhm), iid");
        readPage(0);
    });
    compare("title click: sort by buyer, the sorted list in", sorted,
            "bare: keys by the same ICU sort key, first page", floorSorted, 1.2);
    // The floor of a sort in memory: the buyer and iid read from the covering index that holds
    // both, an ICU key made for each row, the pairs sorted, the first page read.
    const Runs floorSortedInMemory = measure(3, [&] {
        BareSqlite::Statement query(bare, "select sortkey(tbyhm), iid from tb_ddb indexed by "
                                          "ix_ddb_tbyhm_sjcjrq where sjcjrq>= ?1 and "
                                          "sjcjrq<= ?2");
        query.bind(1, from);
        query.bind(2, to);
        std::vector<std::pair<std::string, qint64>> pairs;
        while (query.step()) {
            sqlite3_stmt *row = query.handle();
            pairs.emplace_back(std::string(static_cast<const char *>(sqlite3_column_blob(row, 0)),
                                           size_t(sqlite3_column_bytes(row, 0))),
                               sqlite3_column_int64(row, 1));
        }
        std::sort(pairs.begin(), pairs.end());
        keys.clear();
        for (const auto &pair : pairs)
            keys.push_back(pair.second);
        readPage(0);
    });
    compare("title click: sort by buyer, the sorted list in", sorted,
            "bare: an ICU key a row, sorted in memory, first page", floorSortedInMemory, 1.2);
    compareToLimit("title click: longest stall until the sorted list is in", sortStalls,
                   "bare: the same timer on an idle event loop", idle, 100);
    std::printf("memory of the query process: %.0f MB above the window before the list was "
                "read after five tab switches, %.0f MB after them and a sort (goal: 50 MB)\n",
                (afterSwitchesKb - emptyKb) / 1024.0, (afterSortKb - emptyKb) / 1024.0);
    addRow({"title click: sort by buyer, the sorted list in", msText(sorted.worst()),
            msText(floorSortedInMemory.median()),
            ratioText(sorted.worst(), floorSortedInMemory.median()), msText(sortStalls.worst()),
            "<= 1.2x, stall <= 100 ms",
            sorted.worst() <= 1.2 * floorSortedInMemory.median() && sortStalls.worst() <= 100});
    addRow({"memory after five tab switches and a sort, above the window before the list",
            QStringLiteral("%1 MB").arg((afterSortKb - emptyKb) / 1024.0, 0, 'f', 0).toStdString(),
            "", "", "", "<= 50 MB", (afterSortKb - emptyKb) / 1024.0 <= 50});

    const int stopFailures = measureSortStop(window, page, orders, idle);

    // The jump to the last row, as Ctrl+End makes it.
    const Runs last = measure(
        5, [&] { orders->last(); },
        [&] {
            orders->first();
            QApplication::processEvents();
        });
    const Runs floorLast = measure(5, [&] { readPage(keys.size() > 200 ? keys.size() - 200 : 0); });
    compareToLimit("jump to the last row, painted", last, "bare: one page of rows by key",
                   floorLast, 200);
    addRow({"jump to the last row of the list read, painted", msText(last.worst()),
            msText(floorLast.median()), ratioText(last.worst(), floorLast.median()), "",
            "<= 200 ms", last.worst() <= 200});
    measureKeys(window, page, orders, idle, floorLast);

    // The footers' sums asked for at once, as printing the grid asks for them.
    const Runs footers = measure(
        3,
        [&] {
            orders->readTotals(
                {QStringLiteral("kdfy"), QStringLiteral("gmsl"), QStringLiteral("hjje")});
        },
        [&] {
            // Over the whole list: the rows read after the first screen are timed above.
            window.refreshOrders();
            orders->fetchAll();
        });
    const Runs floorFooters = measure(3, readSums);
    compare("footers (three sums) read at once, as a print asks", footers,
            "bare: the same three sums", floorFooters);
    BareSqlite::close(bare);

    // With KESTROW_BENCH_SHOTS naming a folder: the whole screen (run it under Xvfb at
    // 1366x768 with QT_QPA_PLATFORM=xcb), the list scrolled to its middle and its end with the
    // summed columns and their footers in view, and an export on its way, as the seller sees it.
    const QString shots = qEnvironmentVariable("KESTROW_BENCH_SHOTS");
    if (!shots.isEmpty()) {
        page->setActiveTab(StatusTab::All);
        window.refreshOrders();
        // Without a window manager a maximised window keeps its own size: the program fills
        // the screen the same way.
        QScreen *screen = QGuiApplication::primaryScreen();
        window.setGeometry(screen->availableGeometry());
        window.showMaximized();
        settle(window);
        // The summed columns in view, with their footers: the rightmost of them at the right
        // edge brings the others beside it.
        DataGrid *grid = page->grid(StatusTab::All);
        QHeaderView *header = grid->view()->horizontalHeader();
        QString rightmost;
        for (const char *summed : {"kdfy", "gmsl", "hjje"}) {
            const QString field = QString::fromLatin1(summed);
            if (rightmost.isEmpty() || header->visualIndex(orders->fieldIndex(field)) >
                                           header->visualIndex(orders->fieldIndex(rightmost)))
                rightmost = field;
        }
        grid->setCurrentColumn(grid->columnIndex(rightmost));
        // Named by the rows of the table, which the list's date range holds nearly all of.
        const QString size = rowsLabel(tableRows(dataModule.database().path()));
        const auto shoot = [&](const QString &name) {
            grid->view()->scrollTo(
                grid->view()->model()->index(orders->currentRow(), orders->fieldIndex(rightmost)));
            settle(window);
            saveShot(screen, QDir(shots).filePath(name));
        };
        orders->setCurrentRow(orders->rowCount() / 2);
        shoot(QStringLiteral("list%1_middle.png").arg(size));
        orders->last();
        shoot(QStringLiteral("list%1_end.png").arg(size));

        // An export of the whole list to CSV: the screen while the file is written, with the
        // wait window over the main window.
        QTemporaryDir exportFolder;
        ExportAnswer answer;
        answer.path = QDir(exportFolder.path()).filePath(QStringLiteral("orders"));
        Prompter::install(&answer);
        const long residentBeforeKb = ProcessFigures::residentKilobytes();
        const double exportStart = BenchFigures::now();
        ExportGrid(page->grid(page->activeTab()), false);
        const double copied = BenchFigures::now() - exportStart;
        long residentPeakKb = ProcessFigures::residentKilobytes();
        if (QWidget *wait = visibleWaitWindow())
            settle(*wait);
        const bool writing = GridExport::exportRunning();
        saveShot(screen, QDir(shots).filePath(QStringLiteral("list%1_export.png").arg(size)));
        if (!writing || !GridExport::exportRunning())
            std::printf("the export had ended before its screen was taken\n");
        // The resident memory looked at while the file is written, every 100 ms at most.
        while (GridExport::exportRunning()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            residentPeakKb = std::max(residentPeakKb, ProcessFigures::residentKilobytes());
        }
        std::printf("export of %d rows: %.0f ms on the window's thread before the file is "
                    "written (taking the rows), %.0f ms in all; resident memory %.0f MB before, "
                    "at most %.0f MB while written\n",
                    orders->rowCount(), copied, BenchFigures::now() - exportStart,
                    double(residentBeforeKb) / 1024.0, double(residentPeakKb) / 1024.0);
        Prompter::install(nullptr);
    }
    std::printf("memory of the query process: peak %.0f MB, %.0f MB above the window before the "
                "list was read\n",
                double(ProcessFigures::peakKilobytes()) / 1024.0,
                (double(ProcessFigures::peakKilobytes()) - emptyKb) / 1024.0);

    window.hooks().showBackupWindow = [] {
    };
    window.close();
    return stopFailures ? 1 : 0;
}

// Orders carry their capture day alone, as a capture writes it ("当天" lists that day's
// orders); the generator gives them a time of day as well. Done once for a kept folder.
void keepCaptureDaysOnly(const QString &database)
{
    sqlite3 *db = BareSqlite::open(database.toStdString());
    bool timed = false;
    {
        BareSqlite::Statement any(db, "select 1 from tb_ddb where substr(sjcjrq, 12) <> "
                                      "'00:00:00' limit 1");
        timed = any.step();
    }
    if (timed) {
        const double start = BenchFigures::now();
        BareSqlite::exec(db, "update tb_ddb set sjcjrq = substr(sjcjrq, 1, 10) || ' 00:00:00'");
        std::printf("database: capture days without their time in %.0f ms\n",
                    BenchFigures::now() - start);
        std::fflush(stdout);
    }
    BareSqlite::close(db);
}

// The same orders as a real shop holds them: merge numbers grow with the capture day (groups
// are numbered as they are captured) and only the orders of the last three capture days are
// unprinted. A copy of the folder's database in a program folder of its own, made once.
QString makeNewestFirstCopy(const QString &folder)
{
    const QString copyFolder = QDir(folder).filePath(QStringLiteral("newest"));
    const QString copy = orderDatabasePath(copyFolder);
    if (QFile::exists(copy))
        return copyFolder;
    QDir(copyFolder).mkpath(QStringLiteral("pf"));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    const double start = BenchFigures::now();
    sqlite3 *db = BareSqlite::open(orderDatabasePath(folder).toStdString());
    {
        BareSqlite::Statement into(db, "vacuum into ?1");
        into.bind(1, QString(copy + QStringLiteral(".part")).toStdString());
        into.step();
    }
    BareSqlite::close(db);
    db = BareSqlite::open(QString(copy + QStringLiteral(".part")).toStdString());
    // Without its indexes the table is rewritten in one pass; they are made again from the
    // schema, as a start of the program makes them for an older file.
    std::vector<std::string> indexes;
    {
        BareSqlite::Statement names(db, "select name from sqlite_master where type = 'index' "
                                        "and tbl_name = 'tb_ddb' and sql is not null");
        while (names.step())
            indexes.emplace_back(
                reinterpret_cast<const char *>(sqlite3_column_text(names.handle(), 0)));
    }
    BareSqlite::exec(db, "begin");
    for (const std::string &name : indexes)
        BareSqlite::exec(db, "drop index " + name);
    BareSqlite::exec(db, "create temp table renumbered (old integer primary key, new integer)");
    BareSqlite::exec(db, "insert into renumbered select hbxh, row_number() over (order by "
                         "min(sjcjrq), hbxh) from tb_ddb group by hbxh");
    BareSqlite::exec(db, "update tb_ddb set hbxh = (select new from renumbered where old = "
                         "tb_ddb.hbxh)");
    std::string cut;
    {
        BareSqlite::Statement newest(db, "select date(max(sjcjrq), '-2 days') from tb_ddb");
        if (newest.step())
            cut = reinterpret_cast<const char *>(sqlite3_column_text(newest.handle(), 0));
    }
    {
        BareSqlite::Statement printed(
            db, "update tb_ddb set sfdy = sjcjrq < ?1, sffh = case when sjcjrq < ?1 then '是' "
                "else '否' end, sfck = case when sjcjrq < ?1 then '是' else '否' end, dysj = "
                "case when sjcjrq < ?1 then strftime('%Y-%m-%d 09:30', sjcjrq, '+1 day') else "
                "'未打印' end, kddh = case when sjcjrq < ?1 then 368000000000 + hbxh else '0' "
                "end");
        printed.bind(1, cut + " 00:00:00");
        printed.step();
    }
    BareSqlite::exec(db, "commit");
    BareSqlite::close(db);
    QFile::rename(copy + QStringLiteral(".part"), copy);
    {
        Connection copyDb = openOrderDatabase(copyFolder);
        upgradeOrderIndexes(copyDb);
        copyDb.close();
    }
    std::printf("database, newest orders last: copied, renumbered and indexed in %.0f ms\n",
                BenchFigures::now() - start);
    std::fflush(stdout);
    return copyFolder;
}

// Runs this program again in a process of its own with these arguments; its exit code.
// Its output is passed on as it comes, and the rows of the closing table it printed are kept.
int runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::string output;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&child, &output] {
        const QByteArray text = child.readAllStandardOutput();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
        output += text.toStdString();
    });
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    const QByteArray rest = child.readAllStandardOutput();
    std::fwrite(rest.constData(), 1, size_t(rest.size()), stdout);
    output += rest.toStdString();
    BenchFigures::addRowsOf(output);
    return child.exitCode();
}

// Starts after a clean end with a tick and an edit 300 ms after the first paint: the longest
// stall from the first paint to 20 s, when both were saved, and whether the database holds
// them once the program has ended.
// With KESTROW_BENCH_COLD set, the system's page cache is dropped before each start (which
// needs the right to write /proc/sys/vm/drop_caches).
int measureFirstEdits(const QString &folder, int rows, int runs)
{
    constexpr int watchMs = 20000;
    const bool cold = !qEnvironmentVariableIsEmpty("KESTROW_BENCH_COLD");
    BenchFigures::Runs stalls, saved;
    bool allStored = true;
    for (int run = 0; run < runs; ++run) {
        if (cold) {
            ::sync();
            QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
            if (!drop.open(QIODevice::WriteOnly) || drop.write("3\n") != 2 || !drop.flush()) {
                std::printf("edits run %d: the page cache could not be dropped: %s\n", run + 1,
                            qPrintable(drop.errorString()));
                return 1;
            }
        }
        double wallMs = 0;
        Watched found;
        FirstEdits edits;
        const Shown shownRun = runProgram(folder, &wallMs, watchMs, &found, &edits);
        if (shownRun.ms < 0 || found.stallMs < 0) {
            std::printf("edits run %d: Kestrow did not report the list and its stalls\n", run + 1);
            return 1;
        }
        if (edits.savedMs < 0) {
            std::printf("edits run %d: tick and edit not saved: %s\n", run + 1,
                        qPrintable(edits.failure));
            return 1;
        }
        const bool stored = editsStored(orderDatabasePath(folder), edits);
        allStored = allStored && stored;
        stalls.add(found.stallMs);
        saved.add(edits.savedMs - shownRun.ms);
        std::printf("edits run %d: list shown after %.0f ms, tick and edit saved %.0f ms after "
                    "it, longest stall %.0f ms, list, count and footers last in after %.0f ms, "
                    "both stored: %s\n",
                    run + 1, shownRun.ms, edits.savedMs - shownRun.ms, found.stallMs,
                    found.listInMs, stored ? "yes" : "NO");
        std::fflush(stdout);
    }
    std::printf("start after a clean end on %d rows, %s, with a tick and an edit in its first 2 s, "
                "%d runs:\n",
                rows, cold ? "the page cache dropped before each" : "warm", runs);
    BenchFigures::print("Kestrow, tick and edit saved after the list was shown", saved);
    BenchFigures::print("Kestrow, longest stall from first paint to 20 s with them", stalls);
    std::printf("  goal: stall at most 100 ms, both saved within 2 s%s; both stored: %s\n",
                stalls.worst() > 100 || saved.worst() > 2000 ? "  -- not met" : "",
                allStored ? "yes" : "NO");
    BenchFigures::addRow(
        {std::string("Kestrow's start") + (cold ? ", cold" : "") +
             ": tick and edit in its first 2 s, saved after the list was shown (stored: " +
             (allStored ? "yes" : "NO") + ")",
         BenchFigures::msText(saved.worst()), "", "", BenchFigures::msText(stalls.worst()),
         "saved within 2 s, stall <= 100 ms, both stored",
         saved.worst() <= 2000 && stalls.worst() <= 100 && allStored});
    std::fflush(stdout);
    return allStored ? 0 : 1;
}

int buildAndRun(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 15;
    // KESTROW_BENCH_FOLDER keeps the program folder and its database for later runs (and for
    // starting the program on it by hand); a folder that holds a database is used as it is.
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("KESTROW_BENCH_FOLDER");
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    QDir(folder).mkpath(QStringLiteral("pf"));
    if (!QFile::exists(orderDatabasePath(folder))) {
        createOrderDatabase(orderDatabasePath(folder));
        Connection db = openOrderDatabase(folder);
        const double start = BenchFigures::now();
        fillOrders(db, rows, Clock::today());
        const double fillMs = BenchFigures::now() - start;
        std::printf("database: %d rows written in %.0f ms\n", rows, fillMs);
        std::fflush(stdout);
    }
    keepCaptureDaysOnly(orderDatabasePath(folder));
    const QString newestFolder = makeNewestFirstCopy(folder);
    if (runs <= 0)
        return 0; // the databases only
    // The start with a tick and an edit in its first moments alone.
    if (!qEnvironmentVariableIsEmpty("KESTROW_BENCH_EDITS_ONLY")) {
        const int edits = measureFirstEdits(folder, rows, runs);
        BenchFigures::printTable(QStringLiteral("Kestrow's start on %1 rows, %2 runs")
                                     .arg(rows)
                                     .arg(runs)
                                     .toStdString());
        return edits;
    }
    // The query process alone: queries, tab switches, the title-click sort and its 停止, the
    // keys, the memory.
    if (!qEnvironmentVariableIsEmpty("KESTROW_BENCH_QUERIES_ONLY")) {
        const int queries = runChild({QStringLiteral("--queries"), folder});
        BenchFigures::printTable(
            QStringLiteral("The order list of %1 rows, query process").arg(rows).toStdString());
        return queries;
    }
    // The lists alone: 当天, 未打印, the navigator's couriers and the tab switches.
    if (!qEnvironmentVariableIsEmpty("KESTROW_BENCH_LISTS_ONLY")) {
        const int spread =
            runChild({QStringLiteral("--lists"), folder, QStringLiteral("evenly spread orders"),
                      QString::number(runs)});
        const int newestLast =
            runChild({QStringLiteral("--lists"), newestFolder,
                      QStringLiteral("the same orders, newest last"), QString::number(runs)});
        BenchFigures::printTable(QStringLiteral("The lists of %1 rows (worst of %2 runs)")
                                     .arg(rows)
                                     .arg(runs)
                                     .toStdString());
        return spread | newestLast;
    }

    // Process start to the start-up list painted, as the user waits for it, beside the bare
    // process that shows the same rows.
    BenchFigures::Runs shown;
    BenchFigures::Runs walls;
    BenchFigures::Runs floor;
    BenchFigures::Runs resident;
    for (int run = 0; run < runs; ++run) {
        double wallMs = 0;
        const Shown shownRun = runProgram(folder, &wallMs);
        const double ms = shownRun.ms;
        resident.add(shownRun.residentMb);
        const double floorMs = runFloor(orderDatabasePath(folder));
        if (ms < 0 || floorMs < 0) {
            std::printf("run %d: %s did not report the list\n", run + 1,
                        ms < 0 ? "Kestrow" : "the floor");
            return 1;
        }
        shown.add(ms);
        walls.add(wallMs);
        floor.add(floorMs);
        std::printf("run %2d: list shown after %.0f ms (process ended after %.0f ms); floor "
                    "%.0f ms\n",
                    run + 1, ms, wallMs, floorMs);
        std::fflush(stdout);
    }
    std::printf("start-up on %d rows, %d runs:\n", rows, runs);
    BenchFigures::compare("Kestrow, start to list painted", shown,
                          "bare process: read the rows, paint a table view", floor);
    BenchFigures::addRow({"Kestrow's start to the list painted",
                          BenchFigures::msText(shown.worst()), BenchFigures::msText(floor.median()),
                          BenchFigures::ratioText(shown.worst(), floor.median()), "", "", true});
    BenchFigures::print("Kestrow, start to process ended", walls);

    // The memory the list costs: the same start on an empty order table.
    QTemporaryDir emptyFolder;
    QDir(emptyFolder.path()).mkpath(QStringLiteral("pf"));
    createOrderDatabase(orderDatabasePath(emptyFolder.path()));
    BenchFigures::Runs emptyResident;
    for (int run = 0; run < 3; ++run) {
        double wallMs = 0;
        emptyResident.add(runProgram(emptyFolder.path(), &wallMs).residentMb);
    }
    std::printf("memory when the list is shown: %.0f MB with %d rows, %.0f MB on an empty table: "
                "%.0f MB above the empty program (goal: 50 MB)\n",
                resident.median(), rows, emptyResident.median(),
                resident.median() - emptyResident.median());
    std::fflush(stdout);

    // The real window from its first paint to 20 s after the start: the start's re-query at
    // 3 s, the rest of the list, its count and footers all come in that time.
    constexpr int watchMs = 20000;
    BenchFigures::Runs stalls, listIn, watchedResident, emptyWatched;
    const int watchRuns = std::max(1, std::min(runs, 3));
    for (int run = 0; run < watchRuns; ++run) {
        double wallMs = 0;
        Watched found;
        runProgram(folder, &wallMs, watchMs, &found);
        Watched empty;
        runProgram(emptyFolder.path(), &wallMs, watchMs, &empty);
        if (found.stallMs < 0 || empty.stallMs < 0) {
            std::printf("watch run %d: Kestrow did not report its stalls\n", run + 1);
            return 1;
        }
        stalls.add(found.stallMs);
        listIn.add(found.listInMs);
        watchedResident.add(found.residentMb);
        emptyWatched.add(empty.stallMs);
        std::printf("watch run %d: longest stall %.0f ms, list, count and footers in after "
                    "%.0f ms, resident %.0f MB (empty program: %.0f MB, stall %.0f ms)\n",
                    run + 1, found.stallMs, found.listInMs, found.residentMb, empty.residentMb,
                    empty.stallMs);
        std::fflush(stdout);
        if (run == 0)
            emptyResident = BenchFigures::Runs();
        emptyResident.add(empty.residentMb);
    }
    BenchFigures::compareToLimit("Kestrow, longest stall from first paint to 20 s (re-query, rest, "
                                 "count, footers)",
                                 stalls, "the same timer in the empty program", emptyWatched, 100);
    BenchFigures::print("Kestrow, list, count and footers last in after (ms since start)", listIn);
    std::printf("memory 20 s after the start: %.0f MB with %d rows, %.0f MB for the empty "
                "program: %.0f MB above it (goal: 50 MB)\n",
                watchedResident.median(), rows, emptyResident.median(),
                watchedResident.median() - emptyResident.median());
    BenchFigures::addRow(
        {"Kestrow's start: longest stall from the first paint to 20 s (memory then " +
             QString::number(watchedResident.median() - emptyResident.median(), 'f', 0)
                 .toStdString() +
             " MB above the empty program)",
         BenchFigures::msText(listIn.worst()) + " to all in", "", "",
         BenchFigures::msText(stalls.worst()), "stall <= 100 ms, memory <= +50 MB",
         stalls.worst() <= 100 && watchedResident.median() - emptyResident.median() <= 50});
    std::fflush(stdout);
    const int firstEdits = measureFirstEdits(folder, rows, watchRuns);

    const int queries = runChild({QStringLiteral("--queries"), folder});
    // The lists beside each other: orders whose merge numbers, print states and capture days
    // are spread evenly, then the same orders numbered and printed as a shop does.
    const int listRuns = std::min(runs, 3);
    const int spread =
        runChild({QStringLiteral("--lists"), folder, QStringLiteral("evenly spread orders"),
                  QString::number(listRuns)});
    const int newestLast =
        runChild({QStringLiteral("--lists"), newestFolder,
                  QStringLiteral("the same orders, newest last"), QString::number(listRuns)});
    BenchFigures::printTable(QStringLiteral("The order list of %1 rows in the window (worst of "
                                            "%2 runs; Kestrow's start: %3 runs)")
                                 .arg(rows)
                                 .arg(listRuns)
                                 .arg(runs)
                                 .toStdString());
    return firstEdits | queries | spread | newestLast;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--queries") == 0)
        return measureQueries(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 4 && qstrcmp(argv[1], "--lists") == 0)
        return measureLists(argc, argv, QString::fromLocal8Bit(argv[2]),
                            QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    return buildAndRun(argc, argv);
}
