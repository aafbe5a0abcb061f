#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <utility>

#include "batchcopy.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "eventloopticks.h"
#include "gridchartdialog.h"
#include "gridexport.h"
#include "gridfixture.h"
#include "groupgrid.h"
#include "handlerguard.h"
#include "intervals.h"
#include "jobservice.h"
#include "pagedrowreader.h"
#include "rawsql.h"
#include "schemacatalogue.h"
#include "scriptedprompter.h"
#include "testwaits.h"
#include "waitwindow.h"
#include "windowclick.h"

namespace {

void tick(QListWidget *list, const QString &caption)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == caption)
            list->item(i)->setCheckState(Qt::Checked);
    }
}

// The bar of the copy's progress window while it is shown.
QProgressBar *gaugeBar()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Frmgauge") && window->isVisible())
            return window->findChild<QProgressBar *>(QStringLiteral("Gauge"));
    }
    return nullptr;
}

// The grid's data set reads its rows by page from now on, as the order list does.
void readByPage(GridFixture &fixture)
{
    fixture.set()->setPagedRows(true);
    fixture.set()->close();
    fixture.set()->open();
    QVERIFY(fixture.set()->isPaged());
}

// Several pages of rows besides the fixture's: Chinese texts, amounts, counts, dates with and
// without a time, and NULLs in every kind of column.
void addPagesOfRows(GridFixture &fixture)
{
    RawSql::run(fixture.db(),
                QStringLiteral(
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 700)"
                    " insert into tb_dd (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz)"
                    " select '2013' || i, case when i % 9 = 0 then null else"
                    " substr('张李王赵abcABD', 1 + i % 9, 1) || (i % 37) end,"
                    " case when i % 4 = 0 then null else substr('申圆中韵', 1 + i % 4, 1) end,"
                    " '地址' || i, case when i % 13 = 0 then null else i % 97 * 0.25 end,"
                    " case when i % 17 = 0 then null else i % 7 - 2 end,"
                    " case when i % 11 = 0 then null when i % 2 = 0 then '2012-03-04 00:00:00'"
                    " else '2012-03-04 10:20:30' end, 'x' || i from n"));
    fixture.set()->reopen();
}

// The rows of a table in the order they went in.
QList<QVariantList> tableRows(const Connection &db, const QString &table)
{
    return RawSql::run(db, QStringLiteral("select * from %1 order by rowid").arg(table)).rows;
}

// Runs a copy as the window does, returning at once, and waits for its end.
std::optional<BatchCopy::Outcome> copyAsTheWindowDoes(DataSet &set, const Connection &db,
                                                      const QString &table, bool append = false)
{
    std::optional<BatchCopy::Outcome> outcome;
    if (!RunBatchCopy(set, db, table, append, nullptr,
                      [&outcome](BatchCopy::Outcome ended) { outcome = ended; }))
        return outcome;
    // The caller compares the outcome: none when the copy did not end in time.
    static_cast<void>(
        QTest::qWaitFor([&outcome] { return outcome.has_value(); }, TestWaits::eventMs));
    return outcome;
}

// Runs the statistics, which return at once, and waits until they are over.
void runStatistics(GroupStatisticsDialog &dialog)
{
    dialog.run();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), TestWaits::eventMs);
}

// The result of a statistics run over every groupable column, summing the amounts.
QList<QStringList> groupEverything(GridFixture &fixture)
{
    GroupStatisticsDialog dialog(*fixture.grid());
    dialog.tickAll(true);
    QList<QStringList> shown;
    dialog.showResult = [&shown](GroupResultWindow &window) {
        const DataSetModel *model = window.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->data(model->index(row, column)).toString());
            shown.append(cells);
        }
    };
    runStatistics(dialog);
    return shown;
}

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

} // namespace

class TestGroupGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typeMapReadsBack();
    void copyReplacesATableOfAnyCase();
    void appendChecksTheFit();
    void statementAliasesByPosition();
    void listsByKind();
    void sumsEqualADirectQuery();
    void amountSumsKeepTheirCents_data();
    void amountSumsKeepTheirCents();
    void nothingTickedDoesNothing();
    void brokenScratchFileIsNamed();
    void fullDiskKeepsTheOldTable();
    void copyLeavesTheWindowAnswering_data();
    void copyLeavesTheWindowAnswering();
    void stoppedCopyChangesNothing_data();
    void stoppedCopyChangesNothing();
    void stoppedStatisticsShowNothing_data();
    void stoppedStatisticsShowNothing();
    void stopTakesRealClicksOverTheChoiceDialog();
    void pagedListGivesTheSameResults();
    void otherFailuresResumeTheViews();
    void pendingEditIsSavedFirst_data();
    void pendingEditIsSavedFirst();
    void scratchFileIsEmptiedAtTheEnd_data();
    void scratchFileIsEmptiedAtTheEnd();

private:
    QTemporaryDir m_home;
};

void TestGroupGrid::init()
{
    JobWindows::install();
    qputenv("KESTROW_HOME", m_home.path().toUtf8());
    Intervals::current().batchCopyPause = 0;
    QFile::remove(GroupStatistics::scratchPath());
}

void TestGroupGrid::cleanup()
{
    Intervals::restoreDefaults();
}

void TestGroupGrid::typeMapReadsBack()
{
    GridFixture fixture;
    const QString longText(150, QChar(0x7533));
    RawSql::run(fixture.db(), QStringLiteral("update tb_dd set bz = ? where tbyhm = 'ab'"),
                {longText});
    fixture.set()->reopen();
    Connection scratch = GroupStatistics::openScratch();
    BatchCopy::copy(*fixture.set(), scratch, QStringLiteral("grp"));
    const TableInfo info = SchemaCatalogue::table(scratch, QStringLiteral("grp"));
    QStringList types;
    for (const ColumnInfo &column : info.columns)
        types.append(column.name + QLatin1Char(' ') + column.declaredType.toLower());
    QCOMPARE(types, (QStringList{"ddh varchar(100)", "tbyhm varchar(100)", "kdmc varchar(100)",
                                 "shdz varchar(100)", "kdfy money", "gmsl integer", "xdsj datetime",
                                 "bz varchar(100)", "iid varchar(100)"}));
    DataSet copied;
    copied.setDatabase(scratch);
    copied.setSql(QStringLiteral("select * from grp order by ddh"));
    copied.open();
    QCOMPARE(copied.rowCount(), 4);
    QCOMPARE(copied.fieldKind(copied.fieldIndex(QStringLiteral("kdfy"))), FieldKind::Currency);
    QCOMPARE(copied.fieldKind(copied.fieldIndex(QStringLiteral("xdsj"))), FieldKind::Date);
    QCOMPARE(copied.fieldKind(copied.fieldIndex(QStringLiteral("gmsl"))), FieldKind::Integer);
    QCOMPARE(kindOfDeclaredType(QStringLiteral("bit")), FieldKind::Bool);
    for (int row = 0; row < 4; ++row) {
        for (const QString &field : GridFixture::visibleFields())
            QCOMPARE(copied.value(row, field), fixture.set()->value(row, field));
    }
    QCOMPARE(copied.value(1, QStringLiteral("bz")).toString(), longText); // kept whole
    QCOMPARE(copied.value(0, QStringLiteral("iid")).toString(),
             fixture.set()->value(0, QStringLiteral("iid")).toString());
}

void TestGroupGrid::copyReplacesATableOfAnyCase()
{
    GridFixture fixture;
    Connection scratch = GroupStatistics::openScratch();
    RawSql::run(scratch, QStringLiteral("create table GRP (old text)"));
    RawSql::run(scratch, QStringLiteral("insert into GRP values ('stale')"));
    BatchCopy::copy(*fixture.set(), scratch, QStringLiteral("grp"));
    BatchCopy::copy(*fixture.set(), scratch, QStringLiteral("grp"));
    const RawSql::Result tables =
        RawSql::run(scratch, QStringLiteral("select name from sqlite_master where type = 'table'"));
    QCOMPARE(tables.rows.size(), 1);
    QCOMPARE(RawSql::run(scratch, QStringLiteral("select count(*) from grp")).first().toInt(), 4);
    // A source without rows still makes the table.
    fixture.set()->setFilter([](const DataSet &, int) { return false; });
    BatchCopy::copy(*fixture.set(), scratch, QStringLiteral("grp"));
    QCOMPARE(RawSql::run(scratch, QStringLiteral("select count(*) from grp")).first().toInt(), 0);
}

void TestGroupGrid::appendChecksTheFit()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    Connection scratch = GroupStatistics::openScratch();
    BatchCopy::copy(*fixture.set(), scratch, QStringLiteral("grp"));
    fixture.set()->setCurrentRow(2);
    QCOMPARE(copyAsTheWindowDoes(*fixture.set(), scratch, QStringLiteral("grp"), true),
             BatchCopy::Outcome::Copied);
    QCOMPARE(RawSql::run(scratch, QStringLiteral("select count(*) from grp")).first().toInt(), 6);
    QVERIFY(prompter.shown.isEmpty());
    RawSql::run(scratch, QStringLiteral("create table other (a text)"));
    QCOMPARE(copyAsTheWindowDoes(*fixture.set(), scratch, QStringLiteral("other"), true),
             BatchCopy::Outcome::Misfit);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("传输数据失败！")});
    QCOMPARE(RawSql::run(scratch, QStringLiteral("select count(*) from other")).first().toInt(), 0);
}

void TestGroupGrid::statementAliasesByPosition()
{
    using GroupStatistics::Choice;
    QCOMPARE(GroupStatistics::statement({Choice{"kdmc", "快递'; drop table x;--", 80}},
                                        {Choice{"kdfy", "快递费", 60}}),
             QStringLiteral(" select \"kdmc\" as c0,sum(\"kdfy\") as c1\n from grp \n group by "
                            "\"kdmc\""));
}

void TestGroupGrid::listsByKind()
{
    GridFixture fixture;
    GroupStatisticsDialog dialog(*fixture.grid());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("分组统计"));
    QCOMPARE(items(dialog.groupChoices()),
             (QStringList{"订单号", "买家", "快递", "地址", "数量", "下单时间", "备注"}));
    QCOMPARE(items(dialog.sumChoices()), QStringList{QStringLiteral("快递费")});
}

void TestGroupGrid::sumsEqualADirectQuery()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    fixture.set()->first();
    GroupStatisticsDialog dialog(*fixture.grid());
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    tick(dialog.sumChoices(), QStringLiteral("快递费"));
    QMap<QString, double> shown;
    QString countTitle;
    QString count;
    bool grpWhileShown = false;
    dialog.showResult = [&](GroupResultWindow &window) {
        window.show();
        DataGrid *grid = window.grid();
        DataSet *set = grid->dataSet();
        for (int row = 0; row < set->rowCount(); ++row)
            shown.insert(set->value(row, 0).toString(), set->value(row, 1).toDouble());
        countTitle = grid->footerText(0, 0);
        count = grid->footerText(0, 1);
        QCOMPARE(grid->column(0).title, QStringLiteral("快递"));
        QCOMPARE(grid->column(1).title, QStringLiteral("快递费"));
        QVERIFY(grid->column(0).width <= 100);
        QVERIFY(window.chartButton()->isHidden());
        grpWhileShown =
            RawSql::run(GroupStatistics::openScratch(), QStringLiteral("select count(*) from grp"))
                .first()
                .toInt() == 4;
        window.close();
    };
    runStatistics(dialog);
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const RawSql::Result direct = RawSql::run(
        fixture.db(), QStringLiteral("select kdmc, sum(kdfy) from tb_dd group by kdmc"));
    QCOMPARE(shown.size(), direct.rows.size());
    for (const QVariantList &row : direct.rows)
        QVERIFY(qAbs(shown.value(row.at(0).toString()) - row.at(1).toDouble()) < 1e-9);
    QCOMPARE(countTitle, QStringLiteral("条数"));
    QCOMPARE(count, QStringLiteral("3"));
    QVERIFY(grpWhileShown);
    QCOMPARE(RawSql::run(GroupStatistics::openScratch(),
                         QStringLiteral("select count(*) from sqlite_master"))
                 .first()
                 .toInt(),
             0); // grp dropped
    QCOMPARE(fixture.set()->currentRow(), 3);
    QVERIFY(!fixture.set()->viewsSuspended());
}

void TestGroupGrid::amountSumsKeepTheirCents_data()
{
    QTest::addColumn<QStringList>("rows"); // "courier:amount", in the order of the groups
    QTest::newRow("first sum 0") << QStringList{"a:0", "a:0", "b:12.5", "b:10", "c:22.5"};
    QTest::newRow("first sum whole")
        << QStringList{"a:8", "a:4", "b:12.5", "c:0.1", "c:0.2", "d:12910.03"};
    QTest::newRow("first sum with cents") << QStringList{"a:225.6", "b:8", "c:0", "c:-3.25"};
}

// The result window shows each sum of amounts as SQL adds it up, with its two decimals, in
// its cells and in the marks of its chart, whatever the first group's sum is.
void TestGroupGrid::amountSumsKeepTheirCents()
{
    QFETCH(QStringList, rows);
    GridFixture fixture;
    ScriptedPrompter prompter;
    fixture.set()->close();
    RawSql::run(fixture.db(), QStringLiteral("delete from tb_dd"));
    int n = 0;
    for (const QString &row : rows)
        RawSql::run(fixture.db(),
                    QStringLiteral("insert into tb_dd (ddh, kdmc, kdfy) values (?, ?, ?)"),
                    {QString::number(++n), row.section(QLatin1Char(':'), 0, 0),
                     row.section(QLatin1Char(':'), 1).toDouble()});
    fixture.set()->open();
    GroupStatisticsDialog dialog(*fixture.grid());
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    tick(dialog.sumChoices(), QStringLiteral("快递费"));
    QList<QStringList> shown;
    FieldKind kind = FieldKind::Text;
    QStringList marks;
    dialog.showResult = [&](GroupResultWindow &window) {
        window.show();
        DataGrid *grid = window.grid();
        const DataSetModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.append({model->data(model->index(row, 0)).toString(),
                          model->data(model->index(row, 1)).toString()});
        kind = grid->dataSet()->fieldKind(1);
        GridChartDialog chart(*grid, QString());
        chart.valuesBox()->setCurrentText(QStringLiteral("快递费"));
        chart.draw();
        marks = chart.markTexts();
        window.close();
    };
    runStatistics(dialog);
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(kind, FieldKind::Currency);
    const RawSql::Result direct = RawSql::run(
        fixture.db(),
        QStringLiteral("select kdmc, sum(kdfy) from tb_dd group by kdmc order by kdmc"));
    QList<QStringList> expected;
    QStringList expectedMarks;
    for (const QVariantList &row : direct.rows) {
        // Cents from the exact sum: SQL's double rounded half away from zero.
        const qint64 cents = qRound64(row.at(1).toDouble() * 100.0);
        const QString text = (cents < 0 ? QStringLiteral("-") : QString()) +
                             QString::number(qAbs(cents) / 100) + QLatin1Char('.') +
                             QStringLiteral("%1").arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
        expected.append({row.at(0).toString(), text});
        expectedMarks.append(text);
    }
    QCOMPARE(shown, expected);
    QCOMPARE(marks, expectedMarks);
}

void TestGroupGrid::nothingTickedDoesNothing()
{
    GridFixture fixture;
    GroupStatisticsDialog dialog(*fixture.grid());
    bool shown = false;
    dialog.showResult = [&shown](GroupResultWindow &) {
        shown = true;
    };
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    dialog.run();
    QVERIFY(!dialog.running());
    QVERIFY(!shown);
    QVERIFY(!QFile::exists(GroupStatistics::scratchPath()));
}

void TestGroupGrid::brokenScratchFileIsNamed()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    QFile file(GroupStatistics::scratchPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    fixture.set()->setCurrentRow(1);
    GroupStatisticsDialog dialog(*fixture.grid());
    dialog.tickAll(true);
    runStatistics(dialog);
    QCOMPARE(dialog.result(), 0);
    const QStringList failures = prompter.texts(ScriptedPrompter::Shown::Failure);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("tmpgrp.mdb")), qPrintable(failures.first()));
    QVERIFY(!fixture.set()->viewsSuspended());
}

void TestGroupGrid::fullDiskKeepsTheOldTable()
{
    // A source larger than the room left on the scratch file.
    const Connection source = Connection::openOrCreate(m_home.filePath(QStringLiteral("big.db")));
    RawSql::run(source, QStringLiteral("create table big (t text)"));
    RawSql::run(source, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                       "from n where i < 200) insert into big select "
                                       "hex(randomblob(250)) from n"));
    DataSet set(QStringLiteral("big"));
    set.setDatabase(source);
    set.setSql(QStringLiteral("select t from big"));
    set.open();

    Connection scratch = GroupStatistics::openScratch();
    RawSql::run(scratch, QStringLiteral("create table grp (old text)"));
    RawSql::run(scratch, QStringLiteral("insert into grp values ('stale')"));
    const qint64 pages =
        RawSql::run(scratch, QStringLiteral("pragma page_count")).first().toLongLong();
    RawSql::run(scratch, QStringLiteral("pragma max_page_count = %1").arg(pages));

    ScriptedPrompter prompter;
    QCOMPARE(copyAsTheWindowDoes(set, scratch, QStringLiteral("grp")), BatchCopy::Outcome::Failed);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure),
             QStringList{QStringLiteral(
                 "数据没有复制到表“grp”，那里的数据一切照旧。\n磁盘已满，数据写不进去。")});
    // Nothing half done: the old table is there with its row.
    QCOMPARE(RawSql::run(scratch, QStringLiteral("select old from grp")).first().toString(),
             QStringLiteral("stale"));
}

// The rows are copied off the window's thread: "确定" returns at once while the copy waits on
// its thread, a timer of the window's thread goes on firing, the gauge follows the copy, a
// second start of the statistics is refused with a notice, and closing the dialog waits for
// the copy, whose groups are then whole.
void TestGroupGrid::copyLeavesTheWindowAnswering_data()
{
    QTest::addColumn<bool>("paged");
    QTest::newRow("in memory") << false;
    QTest::newRow("by page") << true;
}

void TestGroupGrid::copyLeavesTheWindowAnswering()
{
    QFETCH(bool, paged);
    GridFixture fixture;
    if (paged)
        readByPage(fixture);
    ScriptedPrompter prompter;
    Intervals::current().databaseBusy = TestWaits::eventMs;
    GroupStatisticsDialog dialog(*fixture.grid());
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    tick(dialog.sumChoices(), QStringLiteral("快递费"));
    dialog.show();
    int groups = -1;
    dialog.showResult = [&groups](GroupResultWindow &window) {
        groups = window.grid()->dataSet()->rowCount();
    };
    int gaugeAtEnd = -1;

    // Another program holds the scratch file's write lock until the checks below let it go.
    const Connection other = Connection::openOrCreate(GroupStatistics::scratchPath());
    QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    {
        const auto letGo = qScopeGuard([&] { RawSql::run(other, QStringLiteral("rollback")); });
        const EventLoopTicks ticks;
        dialog.run();
        // Back at once: the copy waits on its thread for the lock.
        QVERIFY(dialog.running());
        QVERIFY(JobService::instance().running(GroupStatisticsDialog::jobType().id));
        QCOMPARE(groups, -1);
        // The gauge follows the copy's progress as the worker reports it.
        QProgressBar *gauge = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("Frmgauge"))
                gauge = window->findChild<QProgressBar *>(QStringLiteral("Gauge"));
        }
        QVERIFY(gauge);
        connect(gauge, &QProgressBar::valueChanged, gauge, [&gaugeAtEnd, gauge](int value) {
            if (gauge->window()->isVisible())
                gaugeAtEnd = value;
        });
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, TestWaits::eventMs);
        dialog.run();
        dialog.cancelButton()->click();
        QVERIFY(dialog.isVisible());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), TestWaits::eventMs);
    Intervals::restoreDefaults();
    QCOMPARE(gaugeAtEnd, 100);
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("上一次分组统计还没有完成，请稍候再试。")});
    QCOMPARE(groups, 3);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
}

// "停止" on the copy's gauge: the copy rolls back, the table it was to replace stays as it was,
// and the user is told what was not done. A second copy meanwhile is refused.
void TestGroupGrid::stoppedCopyChangesNothing_data()
{
    QTest::addColumn<bool>("paged");
    QTest::newRow("in memory") << false;
    QTest::newRow("by page") << true;
}

void TestGroupGrid::stoppedCopyChangesNothing()
{
    QFETCH(bool, paged);
    GridFixture fixture;
    if (paged) {
        addPagesOfRows(fixture);
        readByPage(fixture);
    }
    ScriptedPrompter prompter;
    Intervals::current().databaseBusy = TestWaits::eventMs;
    Connection scratch = GroupStatistics::openScratch();
    RawSql::run(scratch, QStringLiteral("create table grp (old text)"));
    RawSql::run(scratch, QStringLiteral("insert into grp values ('stale')"));
    const Connection other = Connection::open(GroupStatistics::scratchPath());
    QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    std::optional<BatchCopy::Outcome> outcome;
    Job *job = RunBatchCopy(*fixture.set(), scratch, QStringLiteral("grp"), false, nullptr,
                            [&outcome](BatchCopy::Outcome ended) { outcome = ended; });
    QVERIFY(job);
    QVERIFY(!RunBatchCopy(*fixture.set(), scratch, QStringLiteral("grp")));
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("上一次数据复制还没有完成，请稍候再试。")});
    prompter.forget();
    // The gauge's stop, while the copy waits for the lock; then the lock goes.
    QWidget *gauge = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Frmgauge"))
            gauge = window;
    }
    QVERIFY(gauge);
    auto *stop = gauge->findChild<QPushButton *>(QStringLiteral("btnStop"));
    QVERIFY(stop && !stop->isHidden());
    QCOMPARE(stop->text(), QStringLiteral("停止"));
    stop->click();
    QVERIFY(job->stopAsked());
    RawSql::run(other, QStringLiteral("rollback"));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), TestWaits::eventMs);
    Intervals::restoreDefaults();
    QCOMPARE(*outcome, BatchCopy::Outcome::Stopped);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice),
             QStringList{QStringLiteral("数据复制已停止，表“grp”里的数据一切照旧。")});
    QCOMPARE(RawSql::run(scratch, QStringLiteral("select old from grp")).rows,
             (QList<QVariantList>{{QStringLiteral("stale")}}));
    QVERIFY(!gaugeBar());
}

// "停止" of the statistics, on the copy's gauge or on the wait window while the rows are
// grouped: no result is shown, nothing of the copy stays in the scratch file, the list's views
// go on, the dialog stays open, and the user is told.
void TestGroupGrid::stoppedStatisticsShowNothing_data()
{
    QTest::addColumn<bool>("whileGrouping");
    QTest::newRow("while copying") << false;
    QTest::newRow("while grouping") << true;
}

void TestGroupGrid::stoppedStatisticsShowNothing()
{
    QFETCH(bool, whileGrouping);
    GridFixture fixture;
    readByPage(fixture);
    ScriptedPrompter prompter;
    Intervals::current().databaseBusy = TestWaits::eventMs;
    // The pause after the copy stands for a long grouping: the wait window is up meanwhile.
    if (whileGrouping)
        Intervals::current().batchCopyPause = TestWaits::eventMs;
    GroupStatisticsDialog dialog(*fixture.grid());
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    tick(dialog.sumChoices(), QStringLiteral("快递费"));
    dialog.show();
    bool shown = false;
    dialog.showResult = [&shown](GroupResultWindow &) {
        shown = true;
    };
    const Connection other = Connection::openOrCreate(GroupStatistics::scratchPath());
    if (!whileGrouping)
        QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    dialog.run();
    QPushButton *stop = nullptr;
    if (whileGrouping) {
        QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
        stop = visibleWaitWindow()->stopButton();
    } else {
        QWidget *gauge = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("Frmgauge"))
                gauge = window;
        }
        QVERIFY(gauge);
        stop = gauge->findChild<QPushButton *>(QStringLiteral("btnStop"));
    }
    QVERIFY(stop && !stop->isHidden());
    QVERIFY(fixture.set()->viewsSuspended());
    stop->click();
    if (!whileGrouping)
        RawSql::run(other, QStringLiteral("rollback"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), TestWaits::eventMs);
    Intervals::restoreDefaults();
    QVERIFY(!shown);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("分组统计已停止，没有统计出结果。")});
    QCOMPARE(
        RawSql::run(other, QStringLiteral("select count(*) from sqlite_master")).first().toInt(),
        0);
    QVERIFY(!fixture.set()->viewsSuspended());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QVERIFY(!visibleWaitWindow());
    QVERIFY(!gaugeBar());
}

// 综合分析功能 opens the choice dialog with exec(), as the window does; its 确定, clicked,
// starts the copy under the gauge, and a real click on the gauge's 停止 stops it while the
// dialog is up: no result, the dialog stays, the user is told. The gauge is the dialog's own,
// centred over it, and shows 停止 whole.
void TestGroupGrid::stopTakesRealClicksOverTheChoiceDialog()
{
    GridFixture fixture;
    readByPage(fixture);
    ScriptedPrompter prompter;
    Intervals::current().databaseBusy = TestWaits::eventMs;
    // The scratch file held by another connection keeps the copy waiting.
    const Connection other = Connection::openOrCreate(GroupStatistics::scratchPath());
    QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
    bool locked = true;
    const auto unlock = [&other, &locked] {
        if (std::exchange(locked, false))
            RawSql::run(other, QStringLiteral("rollback"));
    };
    fixture.grid()->window()->resize(900, 600);
    fixture.grid()->window()->show();
    bool resultShown = false;
    bool stillUp = false;
    QRect dialogFrame;
    QRect gaugeFrame;
    bool gaugeOfTheDialog = false;
    QTimer::singleShot(0, fixture.grid(), [&] {
        auto *dialog = qobject_cast<GroupStatisticsDialog *>(QApplication::activeModalWidget());
        // However the checks end, the copy and the dialog end with them.
        const auto end = qScopeGuard([&] {
            unlock();
            static_cast<void>(QTest::qWaitFor(
                [] { return JobService::instance().running().isEmpty(); }, TestWaits::eventMs));
            if (dialog)
                dialog->reject();
        });
        QVERIFY(dialog);
        dialog->showResult = [&resultShown](GroupResultWindow &) {
            resultShown = true;
        };
        tick(dialog->groupChoices(), QStringLiteral("快递"));
        tick(dialog->sumChoices(), QStringLiteral("快递费"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        clickThroughWindow(dialog->okButton());
        QVERIFY(dialog->running());
        QWidget *gauge = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&gauge] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (window->objectName() == QLatin1String("Frmgauge") && window->isVisible())
                        gauge = window;
                }
                return gauge != nullptr;
            },
            TestWaits::eventMs));
        QVERIFY(QTest::qWaitForWindowExposed(gauge));
        gaugeOfTheDialog = gauge->parentWidget() == dialog;
        dialogFrame = dialog->frameGeometry();
        gaugeFrame = gauge->frameGeometry();
        auto *stop = gauge->findChild<QPushButton *>(QStringLiteral("btnStop"));
        QVERIFY(stop && stop->isVisible());
        QVERIFY(gauge->rect().contains(stop->geometry()));
        QVERIFY(stop->width() >= stop->minimumSizeHint().width());
        clickThroughWindow(stop);
        unlock();
        QVERIFY(
            QTest::qWaitFor([&] { return !dialog->running() || resultShown; }, TestWaits::eventMs));
        stillUp = dialog->isVisible();
    });
    GroupGrid(fixture.grid());
    unlock();
    Intervals::restoreDefaults();
    QVERIFY2(gaugeOfTheDialog, "the gauge is no child of the choice dialog");
    QVERIFY2((gaugeFrame.center() - dialogFrame.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("gauge at %1,%2 %3x%4")
                            .arg(gaugeFrame.x())
                            .arg(gaugeFrame.y())
                            .arg(gaugeFrame.width())
                            .arg(gaugeFrame.height())));
    QVERIFY(!resultShown);
    QVERIFY(stillUp);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("分组统计已停止，没有统计出结果。")});
    QVERIFY(!fixture.set()->viewsSuspended());
    QVERIFY(!gaugeBar());
}

// A list read by page is grouped and copied from its keys, its rows read again on a
// connection of the copy's own: the results are those of its rows held in memory.
void TestGroupGrid::pagedListGivesTheSameResults()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    addPagesOfRows(fixture);
    const QList<QStringList> grouped = groupEverything(fixture);
    QVERIFY(grouped.size() > 100);
    Connection scratch = GroupStatistics::openScratch();
    BatchCopy::copy(*fixture.set(), scratch, QStringLiteral("grp"));
    const QList<QVariantList> copied = tableRows(scratch, QStringLiteral("grp"));
    QCOMPARE(copied.size(), 704);
    fixture.set()->setCurrentRow(250);
    QCOMPARE(copyAsTheWindowDoes(*fixture.set(), scratch, QStringLiteral("grp"), true),
             BatchCopy::Outcome::Copied);
    const QList<QVariantList> appended = tableRows(scratch, QStringLiteral("grp"));
    QCOMPARE(appended.size(), 704 + 454);

    readByPage(fixture);
    QCOMPARE(groupEverything(fixture), grouped);
    QCOMPARE(fixture.set()->currentRow(), 703); // the list stands on its last row afterwards
    PagedRowsSnapshot snapshot;
    QVERIFY(fixture.set()->pagedSnapshot(&snapshot)); // the copy takes the keys, not the cells
    QCOMPARE(copyAsTheWindowDoes(*fixture.set(), scratch, QStringLiteral("grp")),
             BatchCopy::Outcome::Copied);
    QCOMPARE(tableRows(scratch, QStringLiteral("grp")), copied);
    fixture.set()->setCurrentRow(250);
    QCOMPARE(copyAsTheWindowDoes(*fixture.set(), scratch, QStringLiteral("grp"), true),
             BatchCopy::Outcome::Copied);
    QCOMPARE(tableRows(scratch, QStringLiteral("grp")), appended);
    QCOMPARE(prompter.texts(), QStringList());
}

// Whatever fails while the statistics run, not only the database, the list's views go on.
void TestGroupGrid::otherFailuresResumeTheViews()
{
    GridFixture fixture;
    readByPage(fixture);
    ScriptedPrompter prompter;
    GroupStatisticsDialog dialog(*fixture.grid());
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    tick(dialog.sumChoices(), QStringLiteral("快递费"));
    bool suspendedMeanwhile = false;
    dialog.showResult = [&](GroupResultWindow &) {
        suspendedMeanwhile = fixture.set()->viewsSuspended();
        throw std::runtime_error("out of memory");
    };
    runStatistics(dialog);
    QVERIFY(suspendedMeanwhile);
    QVERIFY(!fixture.set()->viewsSuspended());
    QVERIFY(!dialog.running());
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    // Shown as any handler's failure is; the copy is dropped all the same.
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure),
             QStringList{QStringLiteral("out of memory")});
    QCOMPARE(RawSql::run(GroupStatistics::openScratch(),
                         QStringLiteral("select count(*) from sqlite_master"))
                 .first()
                 .toInt(),
             0);
}

// A job that takes every row of a paged list with an edit not yet saved (a tick, a typed
// value) saves it first, as leaving the row would, and then reads the rows again on a
// connection of its own: the window's connection reads no page of them. When the save fails,
// the failure box of a row left says so and no job runs.
void TestGroupGrid::pendingEditIsSavedFirst_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("saveFails");
    for (const char *job : {"export", "batch copy", "group statistics"}) {
        QTest::addRow("%s", job) << QString::fromLatin1(job) << false;
        QTest::addRow("%s, save refused", job) << QString::fromLatin1(job) << true;
    }
}

void TestGroupGrid::pendingEditIsSavedFirst()
{
    QFETCH(QString, job);
    QFETCH(bool, saveFails);
    GridFixture fixture;
    addPagesOfRows(fixture);
    readByPage(fixture);
    ScriptedPrompter prompter;
    DataSet *set = fixture.set();
    if (saveFails) {
        const RawSql::Result refuse =
            RawSql::run(fixture.db(), QStringLiteral("create trigger refuse before update on tb_dd "
                                                     "begin select raise(abort, 'refused'); end"));
        QVERIFY2(refuse.ok, qPrintable(refuse.error));
    }
    set->setCurrentRow(2);
    const qint64 edited = set->integer(QStringLiteral("iid"));
    set->setField(QStringLiteral("kdfy"), 5000);
    QCOMPARE(set->state(), DataSet::State::Edit);

    // Page reads of the list on the window's connection, from here on.
    int pageReads = 0;
    sqlite3_trace_v2(
        fixture.db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) -> int {
            if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).contains("pagekey"))
                ++*static_cast<int *>(context);
            return 0;
        },
        &pageReads);
    const auto untrace =
        qScopeGuard([&fixture] { sqlite3_trace_v2(fixture.db().handle(), 0, nullptr, nullptr); });

    const QString file = QDir(m_home.path()).filePath(QStringLiteral("out.csv"));
    QFile::remove(file);
    double summed = -1; // the amounts of every row as the job took them
    bool ran = false;
    Connection scratch = GroupStatistics::openScratch();
    try {
        if (job == QLatin1String("export")) {
            prompter.answerPath(file, GridExport::filters().at(int(GridExport::Format::Csv)));
            ExportGrid(fixture.grid(), false);
            QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), TestWaits::eventMs);
            ran = QFile::exists(file);
            if (ran) {
                QFile read(file);
                QVERIFY(read.open(QIODevice::ReadOnly));
                ran = read.readAll().contains("5000");
                summed = 0;
            }
        } else if (job == QLatin1String("batch copy")) {
            copyAsTheWindowDoes(*set, scratch, QStringLiteral("grp"));
            const QList<QVariantList> rows =
                RawSql::run(scratch, QStringLiteral("select total(kdfy) from grp")).rows;
            ran = !rows.isEmpty();
            if (ran)
                summed = rows.first().first().toDouble();
        } else {
            GroupStatisticsDialog dialog(*fixture.grid());
            tick(dialog.groupChoices(), QStringLiteral("快递"));
            tick(dialog.sumChoices(), QStringLiteral("快递费"));
            dialog.showResult = [&](GroupResultWindow &window) {
                ran = true;
                summed = 0;
                const DataSet *groups = window.grid()->dataSet();
                for (int row = 0; row < groups->rowCount(); ++row)
                    summed += groups->value(row, groups->fieldCount() - 1).toDouble();
            };
            runStatistics(dialog);
        }
    } catch (...) {
        // The command runs under the window's handler guard, which shows what it throws.
        reportFailure(std::current_exception());
    }
    const QVariant stored =
        RawSql::run(fixture.db(),
                    QStringLiteral("select kdfy from tb_dd where iid = %1").arg(edited))
            .rows.first()
            .first();
    if (saveFails) {
        QVERIFY(!ran);
        QVERIFY(!QFile::exists(file));
        QVERIFY(stored.toDouble() != 5000);
        // The refused edit is taken back: the row shows what the table holds.
        QCOMPARE(set->state(), DataSet::State::Browse);
        QCOMPARE(set->number(QStringLiteral("kdfy")), stored.toDouble());
        QVERIFY2(
            prompter.texts(ScriptedPrompter::Shown::Failure).contains(DataSet::editNotSavedText()),
            qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY2(ran, qPrintable(prompter.texts().join(QLatin1Char('\n'))));
    QCOMPARE(stored.toDouble(), 5000.0);
    QCOMPARE(set->state(), DataSet::State::Browse);
    QVERIFY2(pageReads == 0, qPrintable(QString::number(pageReads)));
    if (job != QLatin1String("export")) {
        const double expected =
            RawSql::run(fixture.db(), QStringLiteral("select total(kdfy) from tb_dd"))
                .rows.first()
                .first()
                .toDouble();
        QCOMPARE(summed, expected);
    }
}

void TestGroupGrid::scratchFileIsEmptiedAtTheEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("关闭 on the result window") << QStringLiteral("closed");
    QTest::newRow("stopped while grouping") << QStringLiteral("stopped");
    QTest::newRow("result window failed") << QStringLiteral("failed");
}

// The copy of the rows in the scratch file is cut to nothing however the statistics end, its
// journal gone with it; the next run copies into the emptied file as into a new one.
void TestGroupGrid::scratchFileIsEmptiedAtTheEnd()
{
    QFETCH(QString, end);
    GridFixture fixture;
    addPagesOfRows(fixture);
    ScriptedPrompter prompter;
    if (end == QLatin1String("stopped"))
        Intervals::current().batchCopyPause = TestWaits::eventMs;
    GroupStatisticsDialog dialog(*fixture.grid());
    tick(dialog.groupChoices(), QStringLiteral("快递"));
    tick(dialog.sumChoices(), QStringLiteral("快递费"));
    dialog.show();
    QPointer<QPushButton> close;
    qint64 copied = 0;
    dialog.showResult = [&](GroupResultWindow &window) {
        copied = QFileInfo(GroupStatistics::scratchPath()).size();
        if (end == QLatin1String("failed"))
            throw std::runtime_error("out of memory");
        window.show();
        close = window.closeButton();
    };
    dialog.run();
    if (end == QLatin1String("stopped")) {
        QTRY_VERIFY_WITH_TIMEOUT(visibleWaitWindow(), TestWaits::eventMs);
        QTest::mouseClick(visibleWaitWindow()->stopButton(), Qt::LeftButton);
    } else if (end == QLatin1String("closed")) {
        QTRY_VERIFY_WITH_TIMEOUT(close, TestWaits::eventMs);
        QVERIFY(copied > 3 * 4096);
        QVERIFY(QTest::qWaitForWindowExposed(close->window()));
        QTest::mouseClick(close, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(JobService::instance().running().isEmpty(), TestWaits::eventMs);
    Intervals::current().batchCopyPause = 0;
    QCOMPARE(QFileInfo(GroupStatistics::scratchPath()).size(), 0);
    QVERIFY(!QFile::exists(GroupStatistics::scratchPath() + QStringLiteral("-journal")));

    int groups = 0;
    dialog.showResult = [&groups](GroupResultWindow &window) {
        groups = window.grid()->dataSet()->rowCount();
    };
    runStatistics(dialog);
    QVERIFY(groups >= 4); // the four couriers of the rows added, and more
}

QTEST_MAIN(TestGroupGrid)
#include "test_groupgrid.moc"
