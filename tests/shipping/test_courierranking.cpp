/*
 * Checks how the shipping code reads the marketplace's online-order page and how it writes to the
 * order database. rankCourierButtons takes a page built by page() and must return one
 * CourierButtons row for each confirm line whose code maps to a courier, and must also report
 * whether the "限时物流" line was seen. rankingCode reads the code of one line, and courierCodeFor
 * maps a courier name to its online and offline codes. Each database case opens its own
 * ScratchDatabase, fills tb_ddb through OrderRows, and checks what ShippingStore changes.
 */
#include <QTest>

#include "couriercodes.h"
#include "courierranking.h"
#include "dataset.h"
#include "orderdatabase.h"
#include "orderrows.h"
#include "shippingstore.h"
#include "sqlvalue.h"
#include "testfolders.h"

using Rows = QList<CourierButtons>;
// Registers RankingLayout so it can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(RankingLayout)

namespace {

// A confirm line as the browser serialises it, in one of the two layouts.
QString confirmLine(const QString &code, RankingLayout layout)
{
    // The two layouts differ in attribute order. In Modern the id is followed by class="btn",
    // while in Old it is the last attribute before ">确认". This is why reading an Old page with the
    // Modern marker yields nothing.
    return layout == RankingLayout::Modern
               ? QStringLiteral("<button type=\"submit\" id=\"%1\" class=\"btn\" "
                                "onclick=\"return onlineConfirm(this)\">确认</button>")
                     .arg(code)
               : QStringLiteral("<button type=\"submit\" onclick=\"return onlineConfirm(this)\" "
                                "id=\"%1\">确认</button>")
                     .arg(code);
}

// Each code adds a piece that opens with its own "在线下单" div and holds a select button and then the
// confirm line. Counting the page's leading marker, code i (from 0) gets select 4 + 2i in the
// expected rows.
QString page(const QStringList &codes, RankingLayout layout, bool timeLimited = false)
{
    QString html = QStringLiteral("<html><body>\r\n<div>在线下单</div>\r\n");
    // This extra line shifts every expected select and confirm ordinal by 2, as the shifted rows
    // below show.
    if (timeLimited)
        html += QStringLiteral("<div>限时物流</div>\r\n");
    for (const QString &code : codes)
        html += QStringLiteral("<div>在线下单</div>\r\n<form>\r\n  <button>选择</button>\r\n  ") +
                confirmLine(code, layout) + QStringLiteral("\r\n</form>\r\n");
    return html + QStringLiteral("</body></html>");
}

// A new order database on its own connection, gone with the object.
struct ScratchDatabase {
    // Declared before db, so the folders exist when the database is created under folders.home().
    // They are also removed only after the destructor has closed the connection.
    TestFolders folders;
    Connection db;
    ScratchDatabase()
    {
        // The file must exist before openOrderDatabase opens it from the same home folder.
        createOrderDatabase(orderDatabasePath(folders.home()));
        db = openOrderDatabase(folders.home());
    }
    ~ScratchDatabase() { db.close(); }
};

CourierButtons row(const char *kdmc, int select)
{
    // In every row of these tests, the confirm ordinal is the select ordinal plus one.
    return {QString::fromUtf8(kdmc), select, select + 1};
}

} // namespace

class TestCourierRanking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ranksThePage_data();
    void ranksThePage();
    void codeOfALine_data();
    void codeOfALine();
    void courierCodes_data();
    void courierCodes();
    void shipmentMarksTheOrderAndItsItemRowsOnly();
    void courierButtonsTable();
    void launcherStatementsIncludeBothEnds();
};

void TestCourierRanking::ranksThePage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<RankingLayout>("layout");
    QTest::addColumn<bool>("timeLimited");
    QTest::addColumn<Rows>("rows");

    const QStringList codes = {QStringLiteral("YUNDA"), QStringLiteral("ZTO"),
                               QStringLiteral("SFX"),   QStringLiteral("SF"),
                               QStringLiteral("e邮宝"), QStringLiteral("EMS"),
                               QStringLiteral("EMS"),   QStringLiteral("STO")};
    // SFX yields no row but still takes its piece, so SF comes at 10 rather than 8. The two EMS
    // pieces give two separate rows.
    const Rows expected = {row("韵达快运", 4),  row("中通速递", 6), row("顺丰速运", 10),
                           row("E邮宝", 12),    row("EMS", 14),     row("EMS", 16),
                           row("申通E物流", 18)};
    // Copies of the expected rows with both ordinals raised by 2, for the time-limited pages.
    Rows shifted;
    for (CourierButtons r : expected) {
        r.select += 2;
        r.confirm += 2;
        shifted << r;
    }
    // Each layout gets a plain row and a time-limited row, four rows in all.
    for (RankingLayout layout : {RankingLayout::Modern, RankingLayout::Old}) {
        const char *name = layout == RankingLayout::Modern ? "modern" : "old";
        QTest::addRow("%s", name) << page(codes, layout) << layout << false << expected;
        QTest::addRow("%s time-limited", name)
            << page(codes, layout, true) << layout << true << shifted;
    }
    // The other layout's end marker is not there: no code is read.
    QTest::newRow("old page, modern marker")
        << page(codes, RankingLayout::Old) << RankingLayout::Modern << false << Rows{};
    // A single marker before a confirm line is not enough to produce a row.
    QTest::newRow("one marker only")
        << QStringLiteral("在线下单 x\n") +
               confirmLine(QStringLiteral("YUNDA"), RankingLayout::Modern)
        << RankingLayout::Modern << false << Rows{};
    QTest::newRow("no markers") << QStringLiteral("<html>请登录</html>") << RankingLayout::Modern
                                << false << Rows{};
    // Three markers before the line put ZTO at 6, and the code is read without quotes up to the
    // class marker.
    QTest::newRow("unquoted code, as an old browser wrote it")
        << QStringLiteral("在线下单\n在线下单\n在线下单\n<button id=ZTO class=\"b\" "
                          "onclick=onlineConfirm()>确认</button>")
        << RankingLayout::Modern << false << Rows{row("中通速递", 6)};
    // Two qualifying lines in one piece: two rows with the same buttons.
    QTest::newRow("two lines in a piece")
        << QStringLiteral("在线下单\n在线下单\n在线下单\n") +
               confirmLine(QStringLiteral("SF"), RankingLayout::Modern) + QStringLiteral("\n") +
               confirmLine(QStringLiteral("ems"), RankingLayout::Modern)
        << RankingLayout::Modern << false << Rows{row("顺丰速运", 6), row("EMS", 6)};
    // A line needs both words.
    QTest::newRow("confirm word missing")
        << QStringLiteral("在线下单\n在线下单\n在线下单\n<button id=\"SF\" class=\"b\" "
                          "onclick=\"onlineConfirm()\">OK</button>")
        << RankingLayout::Modern << false << Rows{};

    // Beyond the sixteenth piece no row is stored.
    QStringList many;
    // Sixteen SFX pieces push STO past the limit, and since SFX yields no row the expected list is
    // empty.
    for (int i = 0; i < 16; ++i)
        many << QStringLiteral("SFX");
    many << QStringLiteral("STO");
    QTest::newRow("past the sixteenth piece")
        << page(many, RankingLayout::Modern) << RankingLayout::Modern << false << Rows{};
    // Dropping three codes and appending STO leaves 14 SFX followed by STO. With the leading
    // marker, STO's piece is the sixteenth, and its select is 4 + 2 × 14 = 32.
    many.removeLast();
    many.removeLast();
    many.removeLast();
    many << QStringLiteral("STO");
    QTest::newRow("the sixteenth piece")
        << page(many, RankingLayout::Modern) << RankingLayout::Modern << false
        << Rows{row("申通E物流", 32)};
    // A long line holds the marker far from its start: it still counts.
    QTest::newRow("long line") << QString(5000, QLatin1Char('x')) + QStringLiteral("限时物流") +
                                      page({QStringLiteral("YUNDA")}, RankingLayout::Modern)
                                          .remove(QLatin1Char('\r'))
                                          .remove(QLatin1Char('\n'))
                                          .replace(QStringLiteral("<form>"),
                                                   QStringLiteral("\n<form>\n"))
                                          .replace(QStringLiteral("</form>"),
                                                   QStringLiteral("\n</form>"))
                               << RankingLayout::Modern << true << Rows{row("韵达快运", 6)};
}

void TestCourierRanking::ranksThePage()
{
    QFETCH(QString, html);
    QFETCH(RankingLayout, layout);
    QFETCH(bool, timeLimited);
    QFETCH(Rows, rows);

    // Both the time-limited flag and the whole row list, order included, must match.
    const CourierRanking ranking = rankCourierButtons(html, layout);
    QCOMPARE(ranking.timeLimited, timeLimited);
    QCOMPARE(ranking.rows, rows);
}

void TestCourierRanking::codeOfALine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<RankingLayout>("layout");
    QTest::addColumn<QString>("code");

    QTest::newRow("quoted") << QStringLiteral("<button id=\"YUNDA\" class=\"x\">确认")
                            << RankingLayout::Modern << QStringLiteral("YUNDA");
    // ASCII letters are upper-cased, so 'zto' becomes ZTO.
    QTest::newRow("single quotes") << QStringLiteral("<b id='zto' class=\"x\">")
                                   << RankingLayout::Modern << QStringLiteral("ZTO");
    QTest::newRow("blanks and tab")
        << QStringLiteral("id= \t sf \tclass=\"") << RankingLayout::Modern << QStringLiteral("SF");
    // Only ASCII letters change case, and only blanks and controls are trimmed.
    QTest::newRow("e邮宝") << QStringLiteral("id=\"e邮宝\">确认") << RankingLayout::Old
                           << QStringLiteral("E邮宝");
    // U+3000 is not trimmed, unlike the ASCII blank and tab in the case above.
    QTest::newRow("wide blank kept") << QStringLiteral("id=\u3000EMS class=\"")
                                     << RankingLayout::Modern << QStringLiteral("\u3000EMS");
    // Even without "id=", the text before the class marker still yields SF, with "ab" dropped.
    QTest::newRow("no id=") << QStringLiteral("ab SF class=\"") << RankingLayout::Modern
                            << QStringLiteral("SF");
    QTest::newRow("no marker") << QStringLiteral("id=\"SF\">") << RankingLayout::Modern
                               << QString();
    // A class marker that comes before the id gives an empty code.
    QTest::newRow("marker before id")
        << QStringLiteral("class=\"a\" id=SF") << RankingLayout::Modern << QString();
}

void TestCourierRanking::codeOfALine()
{
    QFETCH(QString, line);
    QFETCH(RankingLayout, layout);
    QFETCH(QString, code);
    QCOMPARE(rankingCode(line, layout), code);
}

void TestCourierRanking::courierCodes_data()
{
    QTest::addColumn<QString>("kdmc");
    QTest::addColumn<QString>("online");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("offline");
    QTest::addColumn<bool>("other");

    // Known couriers carry offsets such as 5, 1, 14, 15, 8 and 16. Every row below with
    // otherCompany true has offset 17.
    QTest::newRow("韵达快运") << QStringLiteral("韵达快运") << "YUNDA" << 5 << "YUNDA" << false;
    QTest::newRow("EMS lower") << QStringLiteral("ems") << "EMS" << 1 << "EMS" << false;
    QTest::newRow("cces") << QStringLiteral("cces") << "CCES" << 14 << "CCES" << false;
    QTest::newRow("E邮宝") << QStringLiteral("e邮宝") << QStringLiteral("e邮宝") << 17 << "OTHER"
                           << true;
    QTest::newRow("申通E物流") << QStringLiteral("申通E物流") << "STO" << 15 << "STO" << false;
    // Upper-cased online, exact offline.
    QTest::newRow("申通e物流") << QStringLiteral("申通e物流") << "STO" << 17 << "OTHER" << true;
    // 佳吉快运 has an online code but falls back to OTHER offline.
    QTest::newRow("佳吉快运") << QStringLiteral("佳吉快运") << "CNEX" << 17 << "OTHER" << true;
    // These names have an empty online code but a real offline code and are not another company.
    QTest::newRow("一邦速递") << QStringLiteral("一邦速递") << "" << 8 << "EBON" << false;
    QTest::newRow("邮政平邮") << QStringLiteral("邮政平邮") << "" << 16 << "POST" << false;
    // 亚风 and 安得 keep their own offline codes yet still count as other companies, with offset 17.
    QTest::newRow("亚风") << QStringLiteral("亚风") << "" << 17 << "AIRFEX" << true;
    QTest::newRow("安得") << QStringLiteral("安得") << "" << 17 << "ANTO" << true;
    QTest::newRow("unknown") << QStringLiteral("某快递") << "" << 17 << "OTHER" << true;
    // Only the names the table compares upper-cased match in another case.
    QTest::newRow("sf in lower case") << QStringLiteral("顺丰速运 ") << "" << 17 << "OTHER" << true;
}

void TestCourierRanking::courierCodes()
{
    QFETCH(QString, kdmc);
    QFETCH(QString, online);
    QFETCH(int, offset);
    QFETCH(QString, offline);
    QFETCH(bool, other);
    const CourierCode code = courierCodeFor(kdmc);
    QCOMPARE(code.onlineCode, online);
    QCOMPARE(code.offset, offset);
    QCOMPARE(code.offlineCode, offline);
    QCOMPARE(code.otherCompany, other);
}

void TestCourierRanking::shipmentMarksTheOrderAndItsItemRowsOnly()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    const QDate day(2013, 5, 1);
    const QStringList numbers = {"12345678901234",    "12345678901234_2", "12345678901234_3",
                                 "12345678901234_20", "1234567890123X",   "12%45678901234",
                                 "12345678901234X"};
    // Seven rows: the order, its item rows "_2", "_3" and "_20", and three numbers that only
    // resemble it, one of them holding "%".
    for (const QString &ddh : numbers)
        OrderRows::insertOrder(db, QStringLiteral("b"), day, 1, {{QStringLiteral("ddh"), ddh}});
    // One tb_hdb row, to see which kind of shipment clears it.
    OrderRows::exec(db, QStringLiteral("insert into tb_hdb(hbxh) values(1)"));

    ShippingStore store(db);
    // Reads sffh back for every row and lists the shipped ones in the order of numbers, not in the
    // order they were marked.
    const auto shipped = [&] {
        QStringList list;
        for (const QString &ddh : numbers) {
            if (OrderRows::orderRow(db, ddh).value(QStringLiteral("sffh")).toString() ==
                QStringLiteral("是"))
                list << ddh;
        }
        return list;
    };
    // An item row loaded alone: "_" is no wildcard, so "_20" is not one of its rows.
    store.recordShipment(QStringLiteral("12345678901234_2"), false);
    QCOMPARE(shipped(), QStringList{"12345678901234_2"});
    // A single-row shipment leaves the tb_hdb row in place.
    QCOMPARE(OrderRows::count(db, QStringLiteral("tb_hdb")), 1);
    // "%" is no wildcard either.
    store.recordShipment(QStringLiteral("12%45678901234"), false);
    QCOMPARE(shipped(), (QStringList{"12345678901234_2", "12%45678901234"}));

    // Passing true ships the order together with every "_N" row, "_20" included, but not
    // "12345678901234X" or "1234567890123X".
    store.recordShipment(QStringLiteral("12345678901234"), true);
    QCOMPARE(shipped(), (QStringList{"12345678901234", "12345678901234_2", "12345678901234_3",
                                     "12345678901234_20", "12%45678901234"}));
    QCOMPARE(OrderRows::orderRow(db, QStringLiteral("12345678901234_3"))
                 .value(QStringLiteral("ddzt"))
                 .toString(),
             QStringLiteral("卖家已发货，等待买家确认"));
    // The whole-order shipment empties tb_hdb.
    QCOMPARE(OrderRows::count(db, QStringLiteral("tb_hdb")), 0);
}

void TestCourierRanking::courierButtonsTable()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    ShippingStore store(db);
    // An empty table gives 0 for both the count and the base ordinal.
    QCOMPARE(store.courierButtonCount(), 0);
    QCOMPARE(store.offlineBaseOrdinal(), 0);
    QVERIFY(store.addCourierButtons(row("E邮宝", 12)));
    QVERIFY(store.addCourierButtons(row("申通E物流", 18)));
    QVERIFY(store.addCourierButtons(row("EMS", 14)));
    QCOMPARE(store.courierButtonCount(), 3);
    // The base ordinal is the largest confirm ordinal stored: confirms 13, 19 and 15 give 19.
    QCOMPARE(store.offlineBaseOrdinal(), 19);
    // The order's courier is looked up without regard to ASCII case.
    QCOMPARE(store.courierButtons(QStringLiteral("e邮宝")), std::optional(row("E邮宝", 12)));
    QCOMPARE(store.courierButtons(QStringLiteral("申通e物流")),
             std::optional(row("申通E物流", 18)));
    // A courier with no stored row gives an empty optional.
    QVERIFY(!store.courierButtons(QStringLiteral("韵达快运")));
    store.clearCourierButtons();
    QCOMPARE(store.courierButtonCount(), 0);
}

void TestCourierRanking::launcherStatementsIncludeBothEnds()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    const QDate from(2013, 5, 1);
    const QDate to(2013, 5, 10);
    // Every order here goes into group 7 on the given day. The extra fields are copied first and
    // ddh is then set over them.
    const auto add = [&](const char *ddh, const QDate &day, const QVariantMap &more = {}) {
        QVariantMap values = more;
        values.insert(QStringLiteral("ddh"), QString::fromLatin1(ddh));
        OrderRows::insertOrder(db, QStringLiteral("b"), day, 7, values);
    };
    add("10000000000001", from);
    // The bound is midnight of the tenth, yet this order is listed, so the upper end covers that
    // whole day.
    add("10000000000002", to);
    // Item rows are not listed, even when they fall inside the range.
    add("10000000000002_2", to);
    // The day after the upper bound and the day before the lower bound are both left out.
    add("10000000000003", to.addDays(1));
    add("10000000000004", from.addDays(-1));
    // A row with sfth set is left out even though it falls on the first day.
    add("10000000000005", from, {{QStringLiteral("sfth"), true}});

    DataSet shippingList;
    shippingList.setDatabase(db);
    ShippingStore::LauncherFilter filter;
    filter.from = QDateTime(from, QTime(0, 0));
    filter.to = QDateTime(to, QTime(0, 0));
    ShippingStore::loadLauncher(shippingList, ShippingStore::Launcher::All, filter);
    QStringList numbers;
    // Collects ddh in the dataset's own order, from first row to eof.
    for (shippingList.first(); !shippingList.eof(); shippingList.next())
        numbers << shippingList.text(QStringLiteral("ddh"));
    QCOMPARE(numbers, (QStringList{"10000000000001", "10000000000002"}));
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, which is enough because no widgets are created.
QTEST_GUILESS_MAIN(TestCourierRanking)
#include "test_courierranking.moc"
