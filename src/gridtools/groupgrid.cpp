/*
 * Groups a grid's rows and sums its numeric columns. The dialog lets the user tick columns to
 * group by and Currency or Double columns to sum, copies the grid's data set into a table of a
 * scratch SQLite file on a job thread, runs a group-by query there and shows the result in a
 * result window. run takes the ticked choices and the row keys on the window thread and hands a
 * shared Run to the job; the job's end calls showGroups. Closing the result window calls
 * closeResult, which starts a second job that discards the scratch data and then calls finish.
 * From run until finish, m_running is set and the source's views stay suspended.
 */
#include "groupgrid.h"

#include <cstdio>
#include <utility>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include "batchcopy.h"
#include "conditionfilter.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "explainederror.h"
#include "gridchartdialog.h"
#include "gridcolumns.h"
#include "gridfinddialog.h"
#include "gridprintdialog.h"
#include "gridsetup.h"
#include "handlerguard.h"
#include "intervals.h"
#include "jobservice.h"
#include "paths.h"
#include "prompter.h"
#include "query.h"
#include "rowwriteback.h"

namespace GroupStatistics {

namespace {
const QString table = QStringLiteral("grp");
}

// Group fields are aliased c0, c1, … and the sums carry on the numbering, so groupBy {A, B} and
// sums {C} give "select A as c0, B as c1, sum(C) as c2 from grp group by A, B" with every name
// quoted. The table name in the text must match the one the copy writes to. run only calls this
// with both lists non-empty.
QString statement(const QList<Choice> &groupBy, const QList<Choice> &sums)
{
    QStringList selected;
    QStringList grouped;
    int position = 0;
    for (const Choice &choice : groupBy) {
        const QString field = RowWriteBack::quoteIdentifier(choice.field);
        selected.append(field + QStringLiteral(" as c%1").arg(position++));
        grouped.append(field);
    }
    for (const Choice &choice : sums)
        selected.append(QStringLiteral("sum(%1) as c%2")
                            .arg(RowWriteBack::quoteIdentifier(choice.field))
                            .arg(position++));
    return QStringLiteral(" select ") + selected.join(QLatin1Char(',')) +
           QStringLiteral("\n from grp \n group by ") + grouped.join(QLatin1Char(','));
}

void prepareResult(DataSet &result, const QList<Choice> &groupBy, const QList<Choice> &sums)
{
    result.setSql(statement(groupBy, sums));
    // Sum i has the alias c(groupBy.size()+i): with two group fields, the first sum is c2. It is
    // given the summed column's kind, so the total keeps its Currency or Double kind.
    for (qsizetype i = 0; i < sums.size(); ++i)
        result.setExpressionKind(QStringLiteral("c%1").arg(groupBy.size() + i), sums.at(i).kind);
}

QString scratchPath()
{
    // Every run uses this one fixed path in the program folder.
    return QDir(Paths::programFolder()).filePath(QStringLiteral("tmpgrp.mdb"));
}

Connection openScratch()
{
    const QString path = scratchPath();
    try {
        // Opens the file, creating it if missing; then the count query makes a file that is not a
        // database fail here rather than later.
        Connection db = Connection::openOrCreate(path);
        Query check(db); // a file that is no database fails here
        check.setSql(QStringLiteral("select count(*) from sqlite_master"));
        check.exec();
        // The system's SQLite zeroes every page a drop frees, and journals each first (in
        // memory, inside the copy's transaction): a million copied rows cost seconds and
        // hundreds of megabytes. The scratch copy needs freed pages left as they are.
        Query fastDelete(db);
        fastDelete.setSql(QStringLiteral("pragma secure_delete = fast"));
        fastDelete.exec();
        return db;
    } catch (const DatabaseError &error) {
        // Keeps the SQLite result code but adds the path to the message and sets the text the user
        // sees.
        DatabaseError named = DatabaseError::fromResultCode(
            error.resultCode(), QStringLiteral("%1：%2").arg(path, error.message()));
        named.setUserText(QStringLiteral("分组统计用的临时文件“%1”打不开。").arg(path));
        throw named;
    }
}

bool emptyScratch()
{
    const QString path = scratchPath();
    // The journal and WAL companions go first; if any of them cannot be removed, the caller must
    // fall back to a drop.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            return false;
    }
    // True when the file is missing, already empty or truncated to zero bytes. Truncating throws
    // away the whole database, copied table included, without the cost of a drop.
    return !QFileInfo::exists(path) || QFileInfo(path).size() == 0 || QFile::resize(path, 0);
}

void discardScratch(Connection &scratch)
{
    // Closed first, so that no open connection holds the file while it is truncated.
    scratch.close();
    if (emptyScratch())
        return;
    // The fallback when emptying fails: reopen and drop the table. The guard closes the new
    // connection even when the drop throws.
    Connection again = openScratch();
    const auto release = qScopeGuard([&again] { again.close(); });
    BatchCopy::dropTable(again, table);
}

} // namespace GroupStatistics

// One column per result alias c0, c1, …, captioned from captions. A width is capped at 100, and 80
// is used where widths has no entry: 150 becomes 100, and a missing width gives 80.
GroupResultWindow::GroupResultWindow(DataSet &result, const QStringList &captions,
                                     const QList<int> &widths, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_model(new DataSetModel(&result, this)), m_grid(new DataGrid(this)),
      m_close(new QPushButton(QStringLiteral("关闭(&C)"), this)),
      m_print(new QPushButton(QStringLiteral("打印报表"), this)),
      m_find(new QPushButton(QStringLiteral("任意查找"), this)),
      m_filter(new QPushButton(QStringLiteral("记录筛选"), this)),
      m_chart(new QPushButton(QStringLiteral("报表图示"), this))
{
    setObjectName(QStringLiteral("FormDisplay"));
    setWindowTitle(QStringLiteral("分组统计后结果"));
    resize(655, 550);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setOwnerClassName(QStringLiteral("TFormDisplay"));
    m_grid->setModel(m_model);
    m_grid->setRowNumbers(true);
    QList<DataGrid::Column> columns;
    for (int i = 0; i < captions.size(); ++i)
        columns.append(DataGrid::Column::of(QStringLiteral("c%1").arg(i), captions.at(i),
                                            qMin(100, widths.value(i, 80))));
    m_grid->setColumns(columns);
    m_close->setObjectName(QStringLiteral("btn3"));
    m_print->setObjectName(QStringLiteral("Button1"));
    m_find->setObjectName(QStringLiteral("Button2"));
    m_filter->setObjectName(QStringLiteral("Button3"));
    m_chart->setObjectName(QStringLiteral("Button4"));
    // Hidden, though its click is still connected.
    m_chart->hide();
    auto *box = new QGroupBox(this);
    auto *buttons = new QHBoxLayout(box);
    buttons->addStretch();
    for (QPushButton *button : {m_print, m_find, m_filter, m_chart, m_close})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(box);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // Each button runs its grid tool on this window's own grid.
    connect(m_print, &QPushButton::clicked, this, [this] { PrintGrid(m_grid); });
    connect(m_find, &QPushButton::clicked, this, [this] { FindInGrid(m_grid); });
    connect(m_filter, &QPushButton::clicked, this, [this] { FilterGrid(m_grid); });
    connect(m_chart, &QPushButton::clicked, this, [this] { ChartGrid(m_grid, QString()); });
}

GroupResultWindow::~GroupResultWindow() = default;

void GroupResultWindow::showEvent(QShowEvent *event)
{
    // showEvent runs each time the window is shown, so the flag keeps the grid set-up to the first
    // show.
    if (!m_setUp) {
        m_setUp = true;
        SetGridFooter(m_grid, QString(), 1, 1);
        SetupGrid(m_grid, false);
        ShowIndicatorMenu(m_grid);
    }
    QDialog::showEvent(event);
}

GroupStatisticsDialog::GroupStatisticsDialog(DataGrid &grid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_grid(grid), m_groupList(new QListWidget(this)), m_sumList(new QListWidget(this)),
      m_all(new QPushButton(QStringLiteral("全选(&S)"), this)),
      m_none(new QPushButton(QStringLiteral("全不选(&N)"), this)),
      m_ok(new QPushButton(QStringLiteral("确定(&O)"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消(&C)"), this))
{
    setObjectName(QStringLiteral("FormGroup"));
    setWindowTitle(QStringLiteral("分组统计"));
    setFixedSize(379, 386);
    m_groupList->setObjectName(QStringLiteral("chklst1"));
    m_sumList->setObjectName(QStringLiteral("chklst2"));
    m_all->setObjectName(QStringLiteral("btn3"));
    m_none->setObjectName(QStringLiteral("btn4"));
    m_ok->setObjectName(QStringLiteral("btn1"));
    m_cancel->setObjectName(QStringLiteral("btn2"));

    // Currency and Double columns go to the sum list and all others to the group list. Each Choice
    // list is filled in the same order as its list widget's items.
    const GridColumns columns = GridColumns::of(grid);
    for (int c = 0; c < columns.count(); ++c) {
        const FieldKind kind = columns.kinds.at(c);
        const bool summed = kind == FieldKind::Currency || kind == FieldKind::Double;
        const GroupStatistics::Choice choice{columns.fields.at(c), columns.titles.at(c),
                                             columns.widths.at(c), kind};
        (summed ? m_sumChoices : m_groupChoices).append(choice);
        auto *item = new QListWidgetItem(choice.caption, summed ? m_sumList : m_groupList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    auto *groupBox = new QGroupBox(QStringLiteral("分类选择"), this);
    (new QVBoxLayout(groupBox))->addWidget(m_groupList);
    auto *sumBox = new QGroupBox(QStringLiteral("汇总选择"), this);
    (new QVBoxLayout(sumBox))->addWidget(m_sumList);
    auto *lists = new QHBoxLayout;
    lists->addWidget(groupBox);
    lists->addWidget(sumBox);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_all, m_none, m_ok, m_cancel})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    connect(m_all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(m_none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(m_ok, &QPushButton::clicked, this, &GroupStatisticsDialog::run);
    // Through the close event, which waits for a running copy.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    // The default shows the window modelessly and returns at once; showGroups checks afterwards
    // whether the window is visible.
    showResult = [](GroupResultWindow &window) {
        window.open();
    };
}

void GroupStatisticsDialog::tickAll(bool on)
{
    for (QListWidget *list : {m_groupList, m_sumList}) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QList<GroupStatistics::Choice>
GroupStatisticsDialog::ticked(const QListWidget *list,
                              const QList<GroupStatistics::Choice> &choices) const
{
    // Items are matched by caption, so columns of one caption go together.
    QStringList captions;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            captions.append(list->item(i)->text());
    }
    QList<GroupStatistics::Choice> result;
    for (const GroupStatistics::Choice &choice : choices) {
        if (captions.contains(choice.caption))
            result.append(choice);
    }
    return result;
}

const JobType &GroupStatisticsDialog::jobType()
{
    // The copy under its gauge, then the grouping under the wait window.
    static const JobType type{QStringLiteral("groupstatistics"),
                              QStringLiteral("分组统计"),
                              {JobLook::Window::Gauge, QStringLiteral("请稍候"),
                               QStringLiteral("正在复制数据…"),
                               JobLook::CanStop | JobLook::ShowsRows,
                               QStringLiteral("分组统计已停止，没有统计出结果。")}};
    return type;
}

namespace {

// The drop of the copy once the result has closed: of the same kind, so that no new run
// copies into the table while it goes.
const JobType &dropJobType()
{
    // Takes the same id and name as the run's job type, with a delayed wait window instead of the
    // gauge.
    static const JobType type{GroupStatisticsDialog::jobType().id,
                              GroupStatisticsDialog::jobType().name,
                              {JobLook::Window::Wait, QStringLiteral("请稍候"),
                               QStringLiteral("正在清除统计用的数据…"), JobLook::Delayed}};
    return type;
}

const QString notDone = QStringLiteral("分组统计没有完成。");

} // namespace

GroupStatisticsDialog::~GroupStatisticsDialog()
{
    // A result still shown goes with the dialog; the copy waits for the next run's drop.
    delete m_resultWindow.data();
    m_result.reset();
    // A run still going here would otherwise leave the source's views suspended.
    if (m_running && m_source)
        m_source->resumeViews();
}

bool GroupStatisticsDialog::running() const
{
    return m_running;
}

namespace {

const QString scratchTable = QStringLiteral("grp");

// A statement of the scratch database stops at a stop request: SQLite's progress handler
// interrupts it.
class InterruptOnStop {
public:
    // SQLite calls the handler about every 1000 virtual machine instructions, and a nonzero return
    // interrupts the running statement. The handler is given the address of m_stop, which stays
    // put for the object's lifetime because copying is deleted.
    InterruptOnStop(const Connection &db, const StopToken &stop) : m_db(db.handle()), m_stop(stop)
    {
        sqlite3_progress_handler(
            m_db, 1000,
            [](void *token) { return static_cast<StopToken *>(token)->stopRequested() ? 1 : 0; },
            &m_stop);
    }
    // Removes the handler, so later statements on the connection are not interrupted.
    ~InterruptOnStop() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    InterruptOnStop(const InterruptOnStop &) = delete;
    InterruptOnStop &operator=(const InterruptOnStop &) = delete;

private:
    sqlite3 *m_db;
    StopToken m_stop;
};

} // namespace

// What a run's work and its end share: the work writes it on its thread, the end reads it once
// the work has ended.
struct GroupStatisticsDialog::Run {
    QList<GroupStatistics::Choice> groupBy;
    QList<GroupStatistics::Choice> sums;
    // Moved out inside the job, so the row keys are released once the copy is done.
    std::shared_ptr<BatchCopy::Rows> rows;
    Connection scratch;
    // The thread the result data set must be moved to before the end reads it.
    QThread *windowThread = nullptr;
};

void GroupStatisticsDialog::run()
{
    auto state = std::make_shared<Run>();
    state->groupBy = ticked(m_groupList, m_groupChoices);
    state->sums = ticked(m_sumList, m_sumChoices);
    // Nothing happens unless at least one group column and one sum column are ticked and the grid
    // has an open data set.
    if (state->groupBy.isEmpty() || state->sums.isEmpty())
        return;
    DataSet *source = m_grid.dataSet();
    if (!source || !source->isOpen())
        return;
    JobService &jobs = JobService::instance();
    if (jobs.refuse(jobType()))
        return;
    // m_running is set only after both checks; a second run while one is going only gets a notice.
    if (m_running) {
        Prompter::instance().notice(QStringLiteral("提示"), JobService::refusal(jobType()));
        return;
    }
    m_running = true;
    m_resultClosed = false;
    m_source = source;
    // Stays suspended until finish: fail, the job's end on failure and closeResult's drop job each
    // call finish.
    source->suspendViews();
    const QString unchanged =
        QStringLiteral("数据没有复制到表“%1”，那里的数据一切照旧。").arg(scratchTable);
    try {
        // Opened, and the keys taken, on the window thread; any failure goes to fail, which
        // resumes the views before reporting.
        state->scratch = GroupStatistics::openScratch();
        // Only the keys are taken here on a paged list: its rows are read on the job's
        // thread, on a connection of its own.
        state->rows = explainFailure(unchanged, [&] {
            return std::shared_ptr<BatchCopy::Rows>(BatchCopy::Rows::of(*source));
        });
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    state->windowThread = thread();
    const QPointer<GroupStatisticsDialog> dialog(this);
    using Result = std::unique_ptr<DataSet>;
    const Job *job = jobs.run<Result>(
        jobType(), this,
        [state, unchanged](const JobContext &job) {
            const StopToken &stop = job.stop();
            try {
                {
                    // Held in a local, so the rows are freed at the end of the block, before the
                    // grouping.
                    const std::shared_ptr<BatchCopy::Rows> rows = std::move(state->rows);
                    explainFailure(unchanged, [&] {
                        BatchCopy::copy(*rows, state->scratch, scratchTable, job.progress(), stop);
                    });
                }
                // The gauge gives way to the wait window while the pause runs out and the
                // rows are grouped.
                job.show(JobLook::Window::Wait, QStringLiteral("正在分组统计…"));
                // The wait can be cut short by a stop request, and throwIfStopped then ends the
                // run.
                stop.waitFor(Intervals::current().batchCopyPause);
                stop.throwIfStopped();
                auto result = std::make_unique<DataSet>(QStringLiteral("qgroup"),
                                                        QStringLiteral("分组统计后结果"));
                result->setDatabase(state->scratch);
                GroupStatistics::prepareResult(*result, state->groupBy, state->sums);
                {
                    // The interrupt is in force only while open runs the group query.
                    const InterruptOnStop interrupt(state->scratch, stop);
                    result->open();
                }
                // The data set is made on the job's thread and must belong to the window thread
                // before the end uses it.
                result->moveToThread(state->windowThread);
                BatchCopy::giveMemoryBack(); // what the copy and the grouping's sort left free
                return result;
            } catch (...) {
                // Nothing of a run that failed or was stopped stays in the scratch file.
                try {
                    GroupStatistics::discardScratch(state->scratch);
                } catch (const DatabaseError &second) {
                    // The first error is the one to show; the table waits for the next run.
                    std::fprintf(stderr, "%s\n", second.what());
                }
                BatchCopy::giveMemoryBack();
                // Rethrown, so the job ends failed and its failure is reported with notDone.
                throw;
            }
        },
        [dialog, state](JobResult<Result> &result) {
            // The dialog may already be gone when the job ends; then nothing is touched.
            if (!dialog)
                return;
            if (!result.succeeded()) {
                dialog->finish(); // the views go on before the end is told
                return;
            }
            dialog->showGroups(state, std::move(*result));
        },
        {notDone});
    // A null job means the job was not started, so the views resume at once.
    if (!job)
        finish();
}

void GroupStatisticsDialog::showGroups(const std::shared_ptr<Run> &run,
                                       std::unique_ptr<DataSet> result)
{
    // Kept open, since the result data set reads from this connection while it is shown.
    m_scratch = run->scratch;
    m_result = std::move(result);
    QStringList captions;
    QList<int> widths;
    for (const auto &list : {run->groupBy, run->sums}) {
        for (const GroupStatistics::Choice &choice : list) {
            captions.append(choice.caption);
            widths.append(choice.width);
        }
    }
    m_resultWindow = new GroupResultWindow(*m_result, captions, widths, this);
    // The drop is a job of its own, started once this one has ended.
    connect(
        m_resultWindow, &QDialog::finished, this, [this] { closeResult(true); },
        Qt::QueuedConnection);
    try {
        showResult(*m_resultWindow);
    } catch (...) {
        // If showing throws, the data set and the scratch data are still released; false keeps the
        // dialog from being accepted.
        QMetaObject::invokeMethod(
            this, [this] { closeResult(false); }, Qt::QueuedConnection);
        throw;
    }
    // A showResult that left the window hidden has already seen it close. A finished signal that
    // also arrives finds m_resultClosed set and does nothing.
    if (!m_resultWindow->isVisible())
        QMetaObject::invokeMethod(
            this, [this] { closeResult(true); }, Qt::QueuedConnection);
}

void GroupStatisticsDialog::closeResult(bool shown)
{
    // Makes a second call, from the finished signal or a queued call, do nothing.
    if (m_resultClosed)
        return;
    m_resultClosed = true;
    if (m_resultWindow)
        m_resultWindow->deleteLater();
    m_resultWindow = nullptr;
    if (m_result)
        m_result->close();
    m_result.reset();
    // The copy goes with the file emptied; where a drop has to do it instead, that takes
    // seconds: on the job's thread, the window painting.
    Connection scratch = std::exchange(m_scratch, Connection());
    const QPointer<GroupStatisticsDialog> dialog(this);
    const Job *job = JobService::instance().run<void>(
        dropJobType(), this,
        [scratch](const JobContext &) mutable {
            const auto release = qScopeGuard([] { BatchCopy::giveMemoryBack(); });
            GroupStatistics::discardScratch(scratch);
        },
        [dialog, shown](JobResult<void> &result) {
            if (!dialog)
                return;
            const QPointer<DataSet> source = dialog->m_source;
            dialog->finish(); // the views go on before a failure is told
            // After a failed drop, or a result that was never shown, the dialog stays open;
            // otherwise the source moves to its last row and the dialog is accepted.
            if (!result.succeeded() || !shown)
                return;
            if (source)
                source->last(); // the list stands on its last row, as it always has
            dialog->accept();
        },
        {notDone});
    if (!job)
        finish(); // the table waits for the next run's copy
}

void GroupStatisticsDialog::finish()
{
    // m_source is cleared below, so a second call resumes no views.
    if (m_source)
        m_source->resumeViews();
    m_source = nullptr;
    m_running = false;
}

void GroupStatisticsDialog::fail(const std::exception_ptr &error)
{
    finish(); // the views go on before the failure is shown
    // Reports the error with notDone as the text of what did not happen.
    reportFailure(error, notDone);
}

void GroupGrid(DataGrid *grid)
{
    // Does nothing without a usable data set; otherwise runs the dialog modally over the grid's
    // window.
    if (!usableDataSet(grid))
        return;
    GroupStatisticsDialog dialog(*grid, grid->window());
    dialog.exec();
}
