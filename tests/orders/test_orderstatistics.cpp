/*
 * Drives the shipping statistics store and window, the sales query window, the combined query
 * builder and dialog, and the main window's commands against a MainWindowFixture made new for each
 * test with a fixed today. Orders go in through OrderRows::insertOrder with per-test field maps
 * built by fields and text. ScriptedPrompter records each message shown and supplies answers such
 * as a save path. Modal windows are handled by zero-delay single-shot timers queued just before
 * the call that opens them; these fire inside the modal loop, inspect the window and close it, so
 * the blocking call returns.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "combinedquery.h"
#include "combinedquerydialog.h"
#include "commands.h"
#include "datagrid.h"
#include "dataset.h"
#include "datebox.h"
#include "datepickerdialog.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "orderdatamodule.h"
#include "orderlistquery.h"
#include "orderrows.h"
#include "orderstatisticsstore.h"
#include "rawsql.h"
#include "reportpreview.h"
#include "salesquerywindow.h"
#include "scriptedprompter.h"
#include "shippingstatisticswindow.h"
#include "sqlvalue.h"
#include "testfolders.h"
#include "testwaits.h"

namespace {

// The fixture's today: the windows' default ranges are measured back from it, one month for the
// statistics window and 90 days for the combined query.
const QDate today(2011, 5, 28);

// Builds the extra field map for insertOrder from name and value pairs; a repeated name keeps its
// last value, since QVariantMap::insert replaces.
QVariantMap fields(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[name, value] : values)
        map.insert(QString::fromLatin1(name), value);
    return map;
}

// Source literals are UTF-8, so they are decoded as such before SqlValue::text wraps them.
QVariant text(const char *value)
{
    return SqlValue::text(QString::fromUtf8(value));
}

} // namespace

// Shipping statistics with its report, the sales query and the combined query.
class TestOrderStatistics : public QObject {
    Q_OBJECT

private:
    // Owned by the test: created in init and deleted in cleanup, so each test has its own database
    // and prompter.
    MainWindowFixture *m_fixture = nullptr;

    Connection db() const { return m_fixture->db(); }

    // Every order gets the same buyer and a count of 1; only the captured day and the extra fields
    // vary.
    qint64 order(const QDate &captured, const QVariantMap &more)
    {
        return OrderRows::insertOrder(db(), QStringLiteral("买家"), captured, 1, more);
    }

    // Ordering by rowid gives the rows in the order the store wrote them, which the tests index by
    // position.
    RawSql::Result statisticsRows()
    {
        return RawSql::run(db(), QStringLiteral("select cpmc,cpxhgg,ys,cm,gmsl,hjje,zzk,kdfy,bz "
                                                "from tb_fhtjb order by rowid"));
    }

    // Copies the report template from the source tree named by KESTROW_SOURCE_DIR into the home's
    // report folder; QFile::copy fails if the target already exists.
    void installTemplate()
    {
        const QString source =
            qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/report/fhtj.rmf");
        QDir(m_fixture->folders()->home()).mkpath(QStringLiteral("report"));
        QVERIFY(
            QFile::copy(source, m_fixture->folders()->homeFile(QStringLiteral("report/fhtj.rmf"))));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = new MainWindowFixture(today);
        m_fixture->openDatabase();
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
    }

    // Seven orders, of which only four count. The red pair sums to hjje 10 + 12.5 = 22.5, gmsl 2 +
    // 2 = 4, zzk 0.5 + 0.5 = 1 and kdfy 6 + 6 = 12. The blue and white orders stay on rows of
    // their own. The unshipped one and those a day before or after the range are left out, so both
    // ends of the range count.
    void shippingStatisticsGroupsShippedRowsOfTheRange()
    {
        const QDate from(2011, 5, 1), to(2011, 5, 10);
        const QVariant yes = text("是"), no = text("否");
        const auto row = [&](const QDate &day, const char *product, const char *colour,
                             const QVariant &shipped, double amount, const char *status) {
            order(day, fields({{"cpmc", text(product)},
                               {"cpxhgg", text("X1")},
                               {"ys", text(colour)},
                               {"cm", text("M")},
                               {"gmsl", SqlValue::number(2)},
                               {"hjje", SqlValue::currency(amount)},
                               {"zzk", SqlValue::number(0.5)},
                               {"kdfy", SqlValue::currency(6)},
                               {"sffh", shipped},
                               {"ddzt", text(status)}}));
        };
        row(from, "B裤子", "红", yes, 10, "卖家已发货，等待买家确认"); // first day counts
        row(to, "B裤子", "红", yes, 12.5, "交易成功");                 // last day counts
        row(to, "B裤子", "蓝", yes, 3, "交易关闭");                    // another colour
        row(from.addDays(3), "A衬衫", "白", yes, 7.25, "交易成功");
        row(from.addDays(3), "A衬衫", "白", no, 100, "卖家已发货，等待买家确认"); // not shipped
        row(from.addDays(-1), "A衬衫", "白", yes, 100, "交易成功");               // before
        row(to.addDays(1), "A衬衫", "白", yes, 100, "交易成功");                  // after

        OrderStatisticsStore store(db());
        const QString heading = QStringLiteral("日期从:2011-05-01到:2011-05-10发货统计报表");
        // The return value is the number of group rows written, here 3.
        QCOMPARE(store.refillShippingStatistics(QDateTime(from, QTime(0, 0)),
                                                QDateTime(to, QTime(0, 0)), heading),
                 3);
        const RawSql::Result rows = statisticsRows();
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.value(0, QStringLiteral("cpmc")).toString(), QStringLiteral("A衬衫"));
        QCOMPARE(rows.value(0, QStringLiteral("hjje")).toDouble(), 7.25);
        QCOMPARE(rows.value(1, QStringLiteral("ys")).toString(), QStringLiteral("红"));
        QCOMPARE(rows.value(1, QStringLiteral("hjje")).toDouble(), 22.5);
        QCOMPARE(rows.value(1, QStringLiteral("gmsl")).toDouble(), 4.0);
        QCOMPARE(rows.value(1, QStringLiteral("zzk")).toDouble(), 1.0);
        QCOMPARE(rows.value(1, QStringLiteral("kdfy")).toDouble(), 12.0);
        QCOMPARE(rows.value(2, QStringLiteral("ys")).toString(), QStringLiteral("蓝"));
        // Every row carries the heading in bz.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(rows.value(r, QStringLiteral("bz")).toString(), heading);

        // No shipped rows: nothing is written and the last run's rows stay.
        QCOMPARE(store.refillShippingStatistics(QDateTime(QDate(2010, 1, 1), QTime(0, 0)),
                                                QDateTime(QDate(2010, 1, 2), QTime(0, 0)),
                                                QStringLiteral("x")),
                 0);
        // An empty range returns 0 and leaves the table as the last run wrote it.
        QCOMPARE(statisticsRows().rows.size(), 3);
    }

    // Amounts are i % 999 + 1 cents: 2..999 for i up to 998, then 1 and 2. That gives 499502
    // cents, 4995.02 in all, and 1000 × 0.1 = 100 for kdfy. expected sums whole cents, so it holds
    // no rounding error.
    void moneySumsExactToTheCent()
    {
        // 1,000 rows of 0.01 .. 9.99: a running sum of doubles drifts; the table holds cents.
        const Connection c = db();
        // One transaction around the thousand inserts spares a commit per insert.
        RawSql::run(c, QStringLiteral("begin"));
        double expected = 0;
        for (int i = 1; i <= 1000; ++i) {
            const double amount = double(i % 999 + 1) / 100.0;
            expected += double(i % 999 + 1);
            order(today, fields({{"cpmc", text("袜子")},
                                 {"sffh", text("是")},
                                 {"hjje", SqlValue::currency(amount)},
                                 {"kdfy", SqlValue::currency(0.1)}}));
        }
        RawSql::run(c, QStringLiteral("commit"));
        OrderStatisticsStore(c).refillShippingStatistics(
            QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0)), QStringLiteral("h"));
        const RawSql::Result rows = statisticsRows();
        QCOMPARE(rows.rows.size(), 1);
        // Both sides are in hundredths of a cent, so even a drift of 0.0001 in the stored sum
        // would change the rounded value.
        QCOMPARE(qRound64(rows.value(0, QStringLiteral("hjje")).toDouble() * 10000),
                 qRound64(expected * 100));
        QCOMPARE(rows.value(0, QStringLiteral("hjje")).toDouble(), expected / 100.0);
        QCOMPARE(rows.value(0, QStringLiteral("kdfy")).toDouble(), 100.0);
    }

    // The window's range runs from one month before today to today. The run is checked with an
    // empty date, then with no data, then with data but no template, which reports the missing
    // file yet still fills the table, and at last with the template, which opens the preview.
    void statisticsWindowHeadingMessagesAndReport()
    {
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderDataModule &dataModule = *m_fixture->dataModule();
        ShippingStatisticsWindow window(dataModule);
        QCOMPARE(window.dateFromBox()->text(), QStringLiteral("2011-04-28"));
        QCOMPARE(window.dateToBox()->text(), QStringLiteral("2011-05-28"));

        window.dateToBox()->clear();
        window.runStatistics();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("日期不能为空！")});
        window.dateToBox()->setText(QStringLiteral("2011-05-28"));

        prompter->forget();
        window.runStatistics();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("没有您需要的数据！")});

        order(today, fields({{"cpmc", text("连衣裙")},
                             {"sffh", text("是")},
                             {"gmsl", SqlValue::number(3)},
                             {"hjje", SqlValue::currency(123.4)}}));
        // Without the template the user is told which file is missing.
        prompter->forget();
        window.runStatistics();
        QCOMPARE(prompter->texts().size(), 1);
        QVERIFY(prompter->texts().first().contains(QStringLiteral("fhtj.rmf")));
        // The table was filled before the template was looked for, so the heading built from the
        // box dates is already stored.
        QCOMPARE(statisticsRows().value(0, QStringLiteral("bz")).toString(),
                 QStringLiteral("日期从:2011-04-28到:2011-05-28发货统计报表"));

        installTemplate();
        const QString pdf = QDir(m_fixture->folders()->root()).filePath(QStringLiteral("fhtj.pdf"));
        prompter->forget();
        // Queued answer for the save-path prompt that exportPdf raises.
        prompter->answerPath(pdf);
        QStringList painted;
        bool previewed = false;
        // Fires inside the preview's modal loop started by runStatistics. If no preview is up,
        // previewed stays false and the QVERIFY after the run fails.
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            previewed = true;
            preview->prepareAll();
            for (const PreparedPage &page : preview->preparedReport().pages)
                painted << page.texts();
            preview->exportPdf();
            // Rejecting closes the preview, so runStatistics can return.
            preview->reject();
        });
        window.runStatistics();
        QVERIFY(previewed);
        QVERIFY(painted.contains(QStringLiteral("日期从:2011-04-28到:2011-05-28发货统计报表")));
        QVERIFY(painted.contains(QStringLiteral("连衣裙")));
        QVERIFY(painted.contains(QStringLiteral("123.40"))); // the line and the total
        QCOMPARE(painted.count(QStringLiteral("123.40")), 2);
        QVERIFY(painted.contains(QStringLiteral("合计（共1行）")));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The PDF header bytes and a size floor show that a real document was written, not an
        // empty file.
        QVERIFY(file.read(5) == "%PDF-");
        QVERIFY(file.size() > 2000);
    }

    // Orders 30 days back and today fall in the default range and the one 31 days back does not,
    // so the first query finds 3; one of them is closed and one has a longer product name.
    void salesQueryFiltersAreExact()
    {
        order(today.addDays(-30), fields({{"cpmc", text("连衣裙")}, {"ddzt", text("交易成功")}}));
        order(today, fields({{"cpmc", text("连衣裙 长款")}, {"ddzt", text("交易成功")}}));
        order(today, fields({{"cpmc", text("连衣裙")}, {"ddzt", text("交易关闭")}}));
        order(today.addDays(-31), fields({{"cpmc", text("连衣裙")}, {"ddzt", text("交易成功")}}));

        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderDataModule &dataModule = *m_fixture->dataModule();
        int grouped = 0;
        // The third argument is called with the grid whenever group statistics run, so the counter
        // shows whether they ran.
        SalesQueryWindow window(dataModule, {}, [&grouped](DataGrid *) { ++grouped; });
        // No query has run yet, so there is no result to group.
        window.runGroupStatistics(); // no result yet: nothing happens
        QCOMPARE(grouped, 0);

        window.runQuery();
        QCOMPARE(window.salesRows()->rowCount(), 3); // both ends of the range
        window.statusBox()->setCurrentText(QStringLiteral("交易成功"));
        window.runQuery();
        QCOMPARE(window.salesRows()->rowCount(), 2);
        window.productBox()->setText(QStringLiteral("连衣裙"));
        window.runQuery();
        QCOMPARE(window.salesRows()->rowCount(), 1); // not "连衣裙 长款"
        window.runGroupStatistics();
        QCOMPARE(grouped, 1);
        QVERIFY(prompter->texts().isEmpty());

        // A partial product name finds nothing, and so does a status with no orders; each empty
        // query adds one message, and grouping an empty result does not call back.
        window.productBox()->setText(QStringLiteral("连衣"));
        window.runQuery();
        window.statusBox()->setCurrentText(QStringLiteral("屯货"));
        window.productBox()->clear();
        window.runQuery();
        QCOMPARE(prompter->texts(), (QStringList{QStringLiteral("没有找到您需要的数据！"),
                                                 QStringLiteral("没有找到您需要的数据！")}));
        window.runGroupStatistics();
        QCOMPARE(grouped, 1);

        // An unreadable or empty date ends the query with the conversion error.
        window.dateFromBox()->clear();
        // With the from-date empty, the query must not run to its end; guarded is expected to
        // report false.
        QVERIFY(!guarded([&] { window.runQuery(); }));
    }

    void salesGridDesign()
    {
        SalesQueryWindow window(*m_fixture->dataModule(), {}, {});
        const DataGrid *grid = window.grid();
        // The grid has 34 columns; four of them are hidden, in this order, and column 11 has its
        // own title.
        QCOMPARE(grid->columnCount(), 34);
        QStringList hidden;
        for (const DataGrid::Column &column : grid->columns())
            if (!column.visible)
                hidden << column.field;
        QCOMPARE(hidden, (QStringList{"qzbz", "cpxhgg", "tcmc", "iid"}));
        QCOMPARE(grid->column(11).title, QStringLiteral("尽码"));
        QVERIFY(grid->isReadOnly());
        QVERIFY(grid->rowNumbers());
        QCOMPARE(window.statusBox()->count(), 10);
    }

    // With no conditions only the receiver-name clause is built, with "%" as its value, so it
    // matches every row.
    void combinedQueryStatement()
    {
        CombinedQueryConditions c;
        CombinedQuery::Statement s = CombinedQuery::build(c);
        QCOMPARE(s.lines,
                 (QStringList{"select * from tb_ddb where sfrxm like :sfrxm ", " order by hbxh "}));
        QCOMPARE(s.params.first().second.toString(), QStringLiteral("%"));

        c.receiverName = QStringLiteral("王");
        c.phone = QStringLiteral("138");
        c.orderNumber = QStringLiteral("12");
        c.province = QStringLiteral("浙江省");
        c.product = QStringLiteral("裙");
        c.waybill = QStringLiteral("YT1");
        c.buyerMessage = QStringLiteral("快");
        c.sellerNote = QStringLiteral("送");
        c.status = QStringLiteral("交易成功");
        c.buyerShop = QStringLiteral("小");
        c.dateFrom = QStringLiteral("2011-02-27");
        c.dateTo = QStringLiteral("2011-05-28");
        s = CombinedQuery::build(c);
        // With every condition filled, clauses follow a fixed order. The phone is bound twice, as
        // sjh and dhhm, and the date twice, so there are 13 parameters. Index 1 is the phone as
        // typed, for an exact match, index 3 is the order number with "%" added, for a prefix
        // match, and the last is the to-date.
        QCOMPARE(s.lines.join(QString()),
                 QStringLiteral("select * from tb_ddb where sfrxm like :sfrxm "
                                " and (sjh= :sjh or dhhm= :dhhm ) "
                                " and ddh like :ddh "
                                " and sfsf = :sfsf "
                                " and cpmc like :cpmc "
                                " and kddh= :kddh "
                                " and bz like :bz "
                                " and mfbz like :mfbz "
                                " and ddzt = :ddzt "
                                " and tbyhm like :tbyhm "
                                " and sjcjrq>= :sjcjrq1 "
                                " and sjcjrq<= :sjcjrq2 "
                                " order by hbxh "));
        QCOMPARE(s.params.size(), 13);
        QCOMPARE(s.params.at(1).second.toString(), QStringLiteral("138"));
        QCOMPARE(s.params.at(3).second.toString(), QStringLiteral("12%"));
        QCOMPARE(s.params.last().second, SqlValue::date(today));
    }

    void combinedQueryWindow()
    {
        // Every order gets the same province; the three fall on today, 90 days back and 91 days
        // back, so only the first two are inside the default range.
        const auto add = [&](const QDate &day, const char *name, const char *phone,
                             const char *number, const char *product) {
            order(day, fields({{"sfrxm", text(name)},
                               {"sjh", text(phone)},
                               {"ddh", text(number)},
                               {"cpmc", text(product)},
                               {"sfsf", text("浙江省")}}));
        };
        // The apostrophe in the name checks that the typed value is bound as a parameter and is
        // not pasted into the SQL.
        add(today, "O'Brien", "13800138000", "1380001", "连衣裙");
        add(today.addDays(-90), "王五", "138", "2000", "T_恤");
        add(today.addDays(-91), "旧人", "", "3000", "袜子");

        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderDataModule &dataModule = *m_fixture->dataModule();
        DataSet *list = dataModule.orderList();
        CombinedQueryDialog window(dataModule);
        window.fillStartValues();
        QCOMPARE(window.dateFromBox()->text(), QStringLiteral("2011-02-27"));
        QCOMPARE(window.dateToBox()->text(), QStringLiteral("2011-05-28"));
        QCOMPARE(window.provinceBox()->count(), 1);
        QCOMPARE(window.provinceBox()->currentText(), QString());
        QCOMPARE(window.statusBox()->count(), 8);

        // Clears the conditions, fills the given boxes, runs the query and returns the ddh of each
        // row the list now holds.
        const auto query = [&](std::initializer_list<std::pair<QLineEdit *, const char *>> boxes) {
            window.clearConditions();
            for (const auto &[box, value] : boxes)
                box->setText(QString::fromUtf8(value));
            // The result is reset first, so Accepted afterwards can only come from this run.
            window.setResult(0);
            window.runQuery();
            QStringList numbers;
            for (int r = 0; list->isOpen() && r < list->rowCount(); ++r)
                numbers << list->value(r, QStringLiteral("ddh")).toString();
            return numbers;
        };
        // Sorted because the list's own order plays no part here.
        QStringList defaults = query({}); // both of the last 90 days, not the older one
        defaults.sort();
        QCOMPARE(defaults, (QStringList{"1380001", "2000"}));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // The phone matches exactly, the order number by its start; a typed "_" or "%" is a
        // wildcard; no dates: the whole table.
        QCOMPARE(query({{window.phoneBox(), "138"}}), QStringList{"2000"});
        QCOMPARE(query({{window.orderNumberBox(), "138"}}), QStringList{"1380001"});
        QCOMPARE(query({{window.receiverNameBox(), "O'Brien"}}), QStringList{"1380001"});
        QCOMPARE(query({{window.productBox(), "T_"}}), QStringList{"2000"});
        QCOMPARE(query({{window.productBox(), "%裙"}}), QStringList{"1380001"});
        // Blank dates drop both date clauses, so all three orders come back.
        QCOMPARE(query({{window.dateFromBox(), ""}, {window.dateToBox(), ""}}).size(), 3);
        window.dateFromBox()->setText(QStringLiteral("2011-02-27"));
        window.dateToBox()->setText(QStringLiteral("2011-05-28"));
        QVERIFY(prompter->texts().isEmpty());

        // No hit: the message, the window stays open, the list is empty.
        QCOMPARE(query({{window.receiverNameBox(), "没有这个人"}}), QStringList());
        QCOMPARE(window.result(), 0);
        QVERIFY(list->isOpen());
        QCOMPARE(prompter->texts(),
                 QStringList{QStringLiteral("没有找到您需要的数据，请重新输入查询条件！")});

        // An unreadable date: the message, the list untouched.
        query({});
        prompter->forget();
        QCOMPARE(query({{window.dateFromBox(), "2011-13-45"}}).size(), 2);
        QCOMPARE(prompter->texts(),
                 QStringList{QStringLiteral("日期格式不对，格式如：2010-01-20")});

        // "重填条件" keeps the buyer shop and the dates.
        window.buyerShopBox()->setText(QStringLiteral("店"));
        window.dateFromBox()->setText(QStringLiteral("2011-01-01"));
        window.productBox()->setText(QStringLiteral("裙"));
        window.statusBox()->setCurrentText(QStringLiteral("交易成功"));
        window.clearConditions();
        QCOMPARE(window.buyerShopBox()->text(), QStringLiteral("店"));
        QCOMPARE(window.dateFromBox()->text(), QStringLiteral("2011-01-01"));
        QCOMPARE(window.productBox()->text(), QString());
        QCOMPARE(window.statusBox()->currentText(), QString());
    }
    // The main window's commands open the windows, each modally, the Taobao and PaiPai
    // imports under their own names.
    void commandsOpenTheWindows_data()
    {
        // Each row gives the command, the objectName the opened window must have, and its title.
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("淘宝订单导入") << Command::OpenTaobaoImport << "TFormdddy"
                                      << "淘宝订单导入";
        QTest::newRow("拍拍订单导入") << Command::OpenPaipaiImport << "TFormtbdy"
                                      << "拍拍订单导入";
        QTest::newRow("发货统计") << Command::OpenShippingStatistics << "TFormfhtj"
                                  << "发货统计";
        QTest::newRow("销售统计") << Command::OpenSalesStatistics << "TFormxstjcx"
                                  << "销售查询统计";
        QTest::newRow("综合查询") << Command::OpenCombinedQuery << "TFormzhcx"
                                  << "综合查询";
    }

    void commandsOpenTheWindows()
    {
        QFETCH(Command, command);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QVERIFY(m_fixture->makeWindow());
        QString opened, title;
        // Reads the modal window's name and title, then closes it so runCommand returns; if
        // nothing modal opened, both stay empty and the comparisons fail.
        QTimer::singleShot(0, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                title = modal->windowTitle();
                modal->close();
            }
        });
        m_fixture->window()->runCommand(command);
        QCOMPARE(opened, window);
        QCOMPARE(title, caption);
    }

    void dateBoxPickerButton()
    {
        CombinedQueryDialog window(*m_fixture->dataModule());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPushButton *button = window.fromPicker()->button();
        // The picker button shows only while the from-date box has focus; QTRY polls because focus
        // changes arrive as events.
        QVERIFY(!button->isVisible());
        window.dateFromBox()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), TestWaits::eventMs);
        window.receiverNameBox()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!button->isVisible(), TestWaits::eventMs);

        // A picked day goes into the box, the focus on to edit11; the button hides again.
        window.dateFromBox()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), TestWaits::eventMs);
        // Queued before pick, so it runs inside the picker's modal loop and accepts a chosen day.
        QTimer::singleShot(0, this, [] {
            if (auto *picker =
                    qobject_cast<DatePickerDialog *>(QApplication::activeModalWidget())) {
                picker->setDate(QDate(2011, 3, 4));
                picker->accept();
            }
        });
        window.fromPicker()->pick();
        QCOMPARE(window.dateFromBox()->text(), QStringLiteral("2011-03-04"));
        QTRY_COMPARE_WITH_TIMEOUT(window.focusWidget(), window.dateToBox(), TestWaits::eventMs);
        QVERIFY(!button->isVisible());

        // Cancel leaves the box as it was.
        QTimer::singleShot(0, this, [] {
            // Closing without accept counts as cancel, so the box keeps the day picked before.
            if (QWidget *picker = QApplication::activeModalWidget())
                picker->close();
        });
        window.fromPicker()->pick();
        QCOMPARE(window.dateFromBox()->text(), QStringLiteral("2011-03-04"));
    }
};

QTEST_MAIN(TestOrderStatistics)
#include "test_orderstatistics.moc"
