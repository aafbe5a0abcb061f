#include "groupgrid.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "batchcopy.h"
#include "conditionfilter.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "gridchartdialog.h"
#include "gridcolumns.h"
#include "gridfinddialog.h"
#include "gridprintdialog.h"
#include "gridsetup.h"
#include "jobservice.h"
#include "paths.h"
#include "prompter.h"
#include "query.h"
#include "rowwriteback.h"

namespace GroupStatistics {

namespace {
const QString table = QStringLiteral("grp");
}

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
    for (qsizetype i = 0; i < sums.size(); ++i)
        result.setExpressionKind(QStringLiteral("c%1").arg(groupBy.size() + i), sums.at(i).kind);
}

QString scratchPath()
{
    return QDir(Paths::programFolder()).filePath(QStringLiteral("tmpgrp.mdb"));
}

Connection openScratch()
{
    const QString path = scratchPath();
    try {
        Connection db = Connection::openOrCreate(path);
        Query check(db); // a file that is no database fails here
        check.setSql(QStringLiteral("select count(*) from sqlite_master"));
        check.exec();
        return db;
    } catch (const DatabaseError &error) {
        DatabaseError named = DatabaseError::fromResultCode(
            error.resultCode(), QStringLiteral("%1：%2").arg(path, error.message()));
        named.setUserText(QStringLiteral("分组统计用的临时文件“%1”打不开。").arg(path));
        throw named;
    }
}

} // namespace GroupStatistics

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
    connect(m_print, &QPushButton::clicked, this, [this] { PrintGrid(m_grid); });
    connect(m_find, &QPushButton::clicked, this, [this] { FindInGrid(m_grid); });
    connect(m_filter, &QPushButton::clicked, this, [this] { FilterGrid(m_grid); });
    connect(m_chart, &QPushButton::clicked, this, [this] { ChartGrid(m_grid, QString()); });
}

GroupResultWindow::~GroupResultWindow() = default;

void GroupResultWindow::showEvent(QShowEvent *event)
{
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
    showResult = [](GroupResultWindow &window) {
        window.exec();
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
    static const JobType type{QStringLiteral("groupstatistics"), QStringLiteral("分组统计")};
    return type;
}

bool GroupStatisticsDialog::running() const
{
    const Job *job = JobService::instance().running(jobType().id);
    return job && job->owner() == this;
}

void GroupStatisticsDialog::run()
{
    JobService::instance().run(jobType(), this, [this](Job &) { groupAndShow(); });
}

void GroupStatisticsDialog::groupAndShow()
{
    const QList<GroupStatistics::Choice> groupBy = ticked(m_groupList, m_groupChoices);
    const QList<GroupStatistics::Choice> sums = ticked(m_sumList, m_sumChoices);
    if (groupBy.isEmpty() || sums.isEmpty())
        return;
    DataSet *source = m_grid.dataSet();
    if (!source || !source->isOpen())
        return;
    Connection scratch;
    source->suspendViews();
    // Whatever leaves here, the order list's views go on again.
    auto resume = qScopeGuard([source] { source->resumeViews(); });
    try {
        scratch = GroupStatistics::openScratch();
        RunBatchCopy(*source, scratch, QStringLiteral("grp"), false, this);
        DataSet result(QStringLiteral("qgroup"), QStringLiteral("分组统计后结果"));
        result.setDatabase(scratch);
        GroupStatistics::prepareResult(result, groupBy, sums);
        result.open();
        QStringList captions;
        QList<int> widths;
        for (const auto &list : {groupBy, sums}) {
            for (const GroupStatistics::Choice &choice : list) {
                captions.append(choice.caption);
                widths.append(choice.width);
            }
        }
        {
            GroupResultWindow window(result, captions, widths, this);
            showResult(window);
        }
        result.close();
        BatchCopy::dropTable(scratch, QStringLiteral("grp"));
    } catch (const DatabaseError &error) {
        try {
            if (scratch.isOpen())
                BatchCopy::dropTable(scratch, QStringLiteral("grp"));
        } catch (const DatabaseError &second) {
            // The first error is the one to show; the scratch table waits for the next run.
            std::fprintf(stderr, "%s\n", second.what());
        }
        resume.dismiss();
        source->resumeViews(); // before the failure is shown
        std::fprintf(stderr, "%s\n", error.what());
        Prompter::instance().failureWithDetail(
            error.withReason(error.userText().isEmpty() ? QStringLiteral("分组统计没有完成。")
                                                        : error.userText()),
            error.detail());
        return;
    }
    source->last(); // the list stands on its last row afterwards, as it always has
    accept();
}

void GroupGrid(DataGrid *grid)
{
    if (!usableDataSet(grid))
        return;
    GroupStatisticsDialog dialog(*grid, grid->window());
    dialog.exec();
}
