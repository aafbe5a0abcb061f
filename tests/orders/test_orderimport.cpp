/*
 * Exercises the import of marketplace order exports end to end. Fixture builders turn the Taobao
 * and PaiPai layouts into CSV text, .xlsx files or in-memory Spreadsheet rows, and
 * ImportMapping::read maps them to ImportRow values. ImportStore stages those rows in tb_ddexcelb
 * and copies them into tb_ddb, and OrderImportWindow drives the same path from its buttons. Each
 * test slot gets a fresh MainWindowFixture with an open database from init(), which cleanup()
 * deletes, while one QTemporaryDir holds every file the slots write. Window tests script their
 * dialogs through ScriptedPrompter and wait for each background job with waitForJob() before
 * checking the database.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <bit>
#include <optional>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include "databaseerror.h"
#include "dataset.h"
#include "eventloopticks.h"
#include "gbkbytes.h"
#include "handlerguard.h"
#include "importmapping.h"
#include "importstore.h"
#include "intervals.h"
#include "jobservice.h"
#include "mainwindowfixture.h"
#include "mergenumbers.h"
#include "messageboxprompter.h"
#include "orderdatamodule.h"
#include "orderimportwindow.h"
#include "orderrows.h"
#include "query.h"
#include "rawsql.h"
#include "schema.h"
#include "scriptedprompter.h"
#include "spreadsheet.h"
#include "sqlvalue.h"
#include "testwaits.h"
#include "transaction.h"
#include "waitwindow.h"

namespace {

// The fixed day passed to every reading and every fixture; defaulted dates and the sjcjrq of read
// rows are compared against it rather than against the clock.
const QDate today(2011, 5, 28);
// Shop name passed to every reading. Read rows carry it as mcdp, and the window tests expect it in
// the shop box and in the question asked before a copy.
const QString shop = QStringLiteral("我的小店");

// The 25 Taobao export titles in column order. Several titles end in a space, and the header
// checks below still accept them, so those checks compare trimmed titles.
QStringList taobaoHeader()
{
    return {QStringLiteral("订单编号"),         QStringLiteral("买家会员名"),
            QStringLiteral("买家支付宝账号"),   QStringLiteral("买家应付货款"),
            QStringLiteral("买家应付邮费"),     QStringLiteral("买家支付积分"),
            QStringLiteral("总金额"),           QStringLiteral("返点积分"),
            QStringLiteral("买家实际支付金额"), QStringLiteral("买家实际支付积分"),
            QStringLiteral("订单状态"),         QStringLiteral("买家留言"),
            QStringLiteral("收货人姓名"),       QStringLiteral("收货地址 "),
            QStringLiteral("运送方式"),         QStringLiteral("联系电话 "),
            QStringLiteral("联系手机"),         QStringLiteral("订单创建时间"),
            QStringLiteral("订单付款时间 "),    QStringLiteral("宝贝标题 "),
            QStringLiteral("宝贝种类"),         QStringLiteral("物流单号 "),
            QStringLiteral("物流公司"),         QStringLiteral("订单备注"),
            QStringLiteral("宝贝总数量")};
}

// The Taobao export fixture as CSV text: ="…" order numbers, quoted commas, quotes and line
// breaks, apostrophes before phones, a blank row. fixtures/make_taobao_xls.py writes the same
// cells as .xls, and writeTaobaoXlsx() as .xlsx.
QString taobaoCsv(const QString &rowEnd)
{
    // Every line, the last included, ends with rowEnd. The GBK and BOM fixtures get CRLF and the
    // plain UTF-8 one gets LF, and all must read alike.
    QString text = taobaoHeader().join(QLatin1Char(',')) + rowEnd;
    text += QStringLiteral(
                "=\"123456789012345678\",张三,zs@example.com,100.50,10,0,100.50,0,100.50,0,"
                "买家已付款，等待卖家发货,\"请尽快发货, 谢谢\",李四,浙江省 杭州市 西湖区 文三路1号,"
                "快递,'0571-88886666,'13800138000,2011-05-20 10:00:00,2011-05-20 10:11:12,"
                "\"连衣裙 \"\"特价\"\"\",1,No:YT123456,圆通,\"卖家\n备注\",2") +
            rowEnd;
    // An empty line between two data rows; the reading must skip it, leaving three rows.
    text += rowEnd;
    // A 19-digit order number in the ="…" form, with empty cells for the columns a shipped order
    // here lacks.
    text += QStringLiteral("=\"1234567890123456789\",王五,,30,0,0,30,0,30,0,"
                           "卖家已发货，等待买家确认,,赵六,上海 上海市,快递,,'13912345678,"
                           "2011-05-21 9:00:00,2011-05-21 9:05:00,T恤,1,,,,1") +
            rowEnd;
    // A bare 15-digit order number and date-only times, the forms a spreadsheet program would turn
    // into a number cell or a date cell.
    text += QStringLiteral("123456789012345,钱七,,12.34,5.5,0,12.34,0,12.34,0,交易成功,,孙八,"
                           "广东省,快递,'020-12345678,,2011-05-22,2011-05-22,袜子,1,,,,3") +
            rowEnd;
    return text;
}

// Writes the same three data rows as taobaoCsv() into an .xlsx file with libxlsxwriter. It uses
// number cells for amounts and quantities and datetime cells for column 19, so the reader's
// conversion of typed cells back to text is compared with the CSV text.
void writeTaobaoXlsx(const QString &path)
{
    // libxlsxwriter takes a UTF-8 path; nothing reaches the disk until workbook_close at the end.
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // Two number formats for the datetime cells: full time for rows 2 and 4, and date only for row
    // 5, matching the CSV text that row 5 carries without a time.
    lxw_format *timed = workbook_add_format(book);
    format_set_num_format(timed, "yyyy-mm-dd hh:mm:ss");
    lxw_format *dated = workbook_add_format(book);
    format_set_num_format(dated, "yyyy-mm-dd");
    // Header titles go into row index 0. Data rows use the lambdas below, whose column argument is
    // 1-based like the cell keys of taobaoCells.
    const QStringList header = taobaoHeader();
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header.at(c).toUtf8().constData(), nullptr);
    // Empty strings are not written, so an empty CSV cell becomes an absent xlsx cell rather than
    // a string cell holding nothing.
    const auto text = [&](int row, int column, const char *value) {
        if (*value)
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column - 1), value, nullptr);
    };
    const auto number = [&](int row, int column, double value) {
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column - 1), value, nullptr);
    };
    // Takes the datetime by value so that the address handed to worksheet_write_datetime points at
    // a live local.
    const auto moment = [&](int row, int column, lxw_datetime value, lxw_format *format) {
        worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column - 1), &value, format);
    };
    // Row 2 (index 1).
    text(1, 1, "123456789012345678");
    text(1, 2, "张三");
    text(1, 3, "zs@example.com");
    number(1, 4, 100.5);
    number(1, 5, 10);
    number(1, 6, 0);
    number(1, 7, 100.5);
    number(1, 8, 0);
    number(1, 9, 100.5);
    number(1, 10, 0);
    text(1, 11, "买家已付款，等待卖家发货");
    text(1, 12, "请尽快发货, 谢谢");
    text(1, 13, "李四");
    text(1, 14, "浙江省 杭州市 西湖区 文三路1号");
    text(1, 15, "快递");
    text(1, 16, "'0571-88886666");
    text(1, 17, "'13800138000");
    text(1, 18, "2011-05-20 10:00:00");
    // Column 19 as a datetime cell; the reading must turn it back into the same text the CSV
    // carries for this row.
    moment(1, 19, {2011, 5, 20, 10, 11, 12}, timed);
    text(1, 20, "连衣裙 \"特价\"");
    number(1, 21, 1);
    text(1, 22, "No:YT123456");
    text(1, 23, "圆通");
    text(1, 24, "卖家\n备注");
    number(1, 25, 2);
    // Row 3 stays blank. Row 4.
    text(3, 1, "1234567890123456789");
    text(3, 2, "王五");
    // Columns 4, 7 and 9 hold 30 in this row and the other numeric columns hold 0, as in the CSV
    // row.
    for (int c : {4, 7, 9})
        number(3, c, 30);
    for (int c : {5, 6, 8, 10})
        number(3, c, 0);
    text(3, 11, "卖家已发货，等待买家确认");
    text(3, 13, "赵六");
    text(3, 14, "上海 上海市");
    text(3, 15, "快递");
    text(3, 17, "'13912345678");
    text(3, 18, "2011-05-21 9:00:00");
    moment(3, 19, {2011, 5, 21, 9, 5, 0}, timed);
    text(3, 20, "T恤");
    number(3, 21, 1);
    number(3, 25, 1);
    // Row 5: the 15-digit order number is a number cell.
    number(4, 1, 123456789012345.0);
    text(4, 2, "钱七");
    for (int c : {4, 7, 9})
        number(4, c, 12.34);
    number(4, 5, 5.5);
    for (int c : {6, 8, 10})
        number(4, c, 0);
    text(4, 11, "交易成功");
    text(4, 13, "孙八");
    text(4, 14, "广东省");
    text(4, 15, "快递");
    text(4, 16, "'020-12345678");
    text(4, 18, "2011-05-22");
    // Midnight with the date-only format, so the reader must give the date alone, as the CSV row
    // has it.
    moment(4, 19, {2011, 5, 22, 0, 0, 0}, dated);
    text(4, 20, "袜子");
    number(4, 21, 1);
    number(4, 25, 3);
    // A failed write aborts the whole run, since every later comparison would read a file that is
    // not there.
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
}

// Everything a staged row holds, as one text, to compare readings of different files.
QString signature(const ImportRow &r)
{
    // Numbers go through QString::number and dates through ISO text. Two rows therefore give the
    // same signature only when every field, every flag and the error state match.
    return QStringList{r.ddh,
                       r.tbyhm,
                       r.ddzt,
                       r.bz,
                       r.sfrxm,
                       r.mjxz,
                       r.dhhm,
                       r.sjh,
                       r.cjrq,
                       r.cpmc,
                       r.kddh,
                       r.kdmc,
                       r.mfbz,
                       r.mcdp,
                       r.sfrdz,
                       r.sfsf,
                       r.sfsq,
                       r.sfdq,
                       r.yzbm,
                       QString::number(r.kdfy),
                       QString::number(r.hjje),
                       QString::number(r.gmsl),
                       QString::number(r.xsdj),
                       r.dcjrq.toString(Qt::ISODate),
                       r.sjcjrq.toString(Qt::ISODate),
                       r.flags.sffk,
                       r.flags.sffh,
                       r.flags.sfthth,
                       r.flags.sfhf,
                       r.flags.sfgb,
                       QString::number(r.error)}
        .join(QLatin1Char('|'));
}

// The header of a PaiPai deal export: 30 columns.
QStringList paipaiHeader()
{
    // Thirty titles. The PaiPai reading does not check them by name, as
    // paipaiFileIsJudgedByItsCells shows, but they let windowRefusesFiles build a PaiPai file for
    // the Taobao window to refuse.
    return {QStringLiteral("订单编号"),   QStringLiteral("订单状态"), QStringLiteral("买家QQ号"),
            QStringLiteral("买家昵称"),   QStringLiteral("商品名称"), QStringLiteral("商品编码"),
            QStringLiteral("商品单价"),   QStringLiteral("购买数量"), QStringLiteral("商品总价"),
            QStringLiteral("优惠金额"),   QStringLiteral("运费"),     QStringLiteral("支付方式"),
            QStringLiteral("订单总金额"), QStringLiteral("买家留言"), QStringLiteral("收货人姓名"),
            QStringLiteral("收货省份"),   QStringLiteral("收货地址"), QStringLiteral("邮政编码"),
            QStringLiteral("手机"),       QStringLiteral("电话"),     QStringLiteral("财付通账号"),
            QStringLiteral("物流方式"),   QStringLiteral("付款时间"), QStringLiteral("下单时间"),
            QStringLiteral("发货时间"),   QStringLiteral("成交时间"), QStringLiteral("物流类型"),
            QStringLiteral("物流公司"),   QStringLiteral("物流单号"), QStringLiteral("卖家备注")};
}

QStringList exportHeader(Marketplace marketplace)
{
    // Any value other than Taobao gives the PaiPai header.
    return marketplace == Marketplace::Taobao ? taobaoHeader() : paipaiHeader();
}

// A sheet in memory: the marketplace's export header and the given data rows.
Spreadsheet sheetOf(Marketplace marketplace, const QList<QStringList> &rows)
{
    // The header is row 0, so the first data row is sheet row 2 in the reader's 1-based numbering,
    // as the sheetRow check of the blank-first-cell test shows.
    Spreadsheet sheet;
    sheet.rows << exportHeader(marketplace) << rows;
    return sheet;
}

// A Taobao data row with the given cells (1-based) set over plain defaults.
QStringList taobaoCells(const QMap<int, QString> &cells)
{
    // Starts from 25 empty cells holding a row that maps cleanly. An amount of 20 in column 4 over
    // a quantity of 2 in column 25 gives the unit price 10 the clean-row case expects. The row
    // also has fee 8, price 20, a three-part address and a parseable time in column 19.
    QStringList row(25);
    row[0] = QStringLiteral("T1");
    row[1] = QStringLiteral("买家");
    row[3] = QStringLiteral("20");
    row[4] = QStringLiteral("8");
    row[6] = QStringLiteral("20");
    row[10] = QStringLiteral("交易成功");
    row[13] = QStringLiteral("江苏省 南京市 鼓楼区 中山路");
    row[18] = QStringLiteral("2011-05-01 8:00:00");
    row[19] = QStringLiteral("商品");
    row[24] = QStringLiteral("2");
    // Keys are 1-based column numbers; a key outside 1..25 would index past the list.
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        row[it.key() - 1] = it.value();
    return row;
}

QStringList paipaiCells(const QMap<int, QString> &cells)
{
    // Thirty empty cells, so a call with no keys gives the wholly empty row that the PaiPai
    // reading skips.
    QStringList row(30);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        row[it.key() - 1] = it.value();
    return row;
}

// A PaiPai deal row laid out as the import reads it, the given cells over plain ones.
QStringList paipaiDeal(const QMap<int, QString> &cells)
{
    // Cells enough to pass the PaiPai row checks: a quoted numeric deal number, numbers in columns
    // 7, 8, 9, 11 and 13, and a time in column 24. The total of 15 in column 13 is the hjje that
    // paipaiFileIsJudgedByItsCells expects.
    QMap<int, QString> deal = {
        {1, QStringLiteral("'8800000001'")},
        {2, QStringLiteral("买家已付款，等待卖家发货")},
        {3, QStringLiteral("10001")},
        {4, QStringLiteral("小明")},
        {5, QStringLiteral("商品")},
        {7, QStringLiteral("10")},
        {8, QStringLiteral("1")},
        {9, QStringLiteral("10")},
        {11, QStringLiteral("5")},
        {13, QStringLiteral("15")},
        {15, QStringLiteral("王小明")},
        {16, QStringLiteral("广东省")},
        {17, QStringLiteral("深圳市 南山区 科技园")},
        {22, QStringLiteral("快递")},
        {24, QStringLiteral("2011-05-25 12:00:00")},
    };
    // Inserting a map replaces the default at every key the caller gave and keeps the rest.
    deal.insert(cells);
    return paipaiCells(deal);
}

ImportReading readSheet(const Spreadsheet &sheet, Marketplace marketplace)
{
    // Every reading uses the same shop, day and file name; f.csv is the name the refusal messages
    // quote.
    return ImportMapping::read(sheet, marketplace, shop, today, QStringLiteral("f.csv"));
}

} // namespace

// Import of marketplace export files: readers to rows, the mapping rules and their log,
// staging and the copy into the orders, and the window.
class TestOrderImport : public QObject {
    Q_OBJECT

private:
    // Made anew for each slot by init() and deleted by cleanup().
    MainWindowFixture *m_fixture = nullptr;
    // One directory for the object's whole run, so files of earlier slots stay, and a name reused
    // by write() is overwritten.
    QTemporaryDir m_dir;

    Connection db() const { return m_fixture->db(); }

    // Writes the bytes under the name in the temporary directory and returns the full path. A
    // short write counts as a failure and aborts the run.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Row count of a table through the fixture's connection.
    int count(const QString &table) { return OrderRows::count(db(), table); }

    // A file is read, and the staged rows copied, off the window's thread: the call returns at
    // once and the window goes on once the job has ended.
    static void waitForJob(const OrderImportWindow &window)
    {
        // Polls while processing events, so the job's end, delivered on the window's thread, can
        // arrive; the slot fails after TestWaits::eventMs.
        QTRY_VERIFY_WITH_TIMEOUT(!window.jobRunning(), TestWaits::eventMs);
    }

    void exec(const QString &sql)
    {
        // Fails the slot with the database's error text. QVERIFY2 returns only from this helper,
        // so the calling slot goes on after a failure, already marked as failed.
        const RawSql::Result result = RawSql::run(db(), sql);
        QVERIFY2(result.ok, qPrintable(result.error));
    }

private Q_SLOTS:
    // Each slot starts from a database opened by a fresh fixture set to the fixed day.
    void init()
    {
        m_fixture = new MainWindowFixture(today);
        m_fixture->openDatabase();
    }

    void cleanup()
    {
        // Reset after deletion; init() always makes a new fixture before the next slot.
        delete m_fixture;
        m_fixture = nullptr;
    }

    // Every fixture of the Taobao export gives the same rows.
    void fixturesGiveOneSetOfTexts()
    {
        // The .xlsx is written at test time; the .xls comes from the test data directory.
        const QString xlsx = m_dir.filePath(QStringLiteral("orders.xlsx"));
        writeTaobaoXlsx(xlsx);
        // The same content three ways as CSV — GBK with CRLF, UTF-8 with LF, and UTF-8 with a byte
        // order mark and CRLF — then the two spreadsheet formats.
        const QStringList files = {
            write(QStringLiteral("gbk.csv"), gbkBytes(taobaoCsv(QStringLiteral("\r\n")))),
            write(QStringLiteral("utf8.csv"), taobaoCsv(QStringLiteral("\n")).toUtf8()),
            write(QStringLiteral("bom.csv"),
                  "\xEF\xBB\xBF" + taobaoCsv(QStringLiteral("\r\n")).toUtf8()),
            xlsx,
            QFINDTESTDATA("fixtures/taobao_orders.xls"),
        };
        // The first file's signatures become the reference that every later file must equal, row
        // for row and in order.
        QStringList expected;
        for (const QString &file : files) {
            // QFINDTESTDATA gives an empty path when the fixture cannot be found.
            QVERIFY2(!file.isEmpty(), "fixture missing");
            const ImportReading reading = readSheet(Spreadsheet::read(file), Marketplace::Taobao);
            QStringList signatures;
            for (const ImportRow &row : reading.rows)
                signatures << signature(row);
            if (expected.isEmpty())
                expected = signatures;
            QCOMPARE(signatures, expected);
        }
        QCOMPARE(expected.size(), 3); // the blank row is skipped

        // The detailed checks read the GBK file again; since every file matched it, they hold for
        // each of them.
        const ImportReading reading =
            readSheet(Spreadsheet::read(files.first()), Marketplace::Taobao);
        const ImportRow &first = reading.rows.at(0);
        // The ="…" wrapper is stripped, and the 15-digit number cell of the spreadsheets reads
        // back as plain digits.
        QCOMPARE(first.ddh, QStringLiteral("123456789012345678"));
        QCOMPARE(reading.rows.at(1).ddh, QStringLiteral("1234567890123456789"));
        QCOMPARE(reading.rows.at(2).ddh, QStringLiteral("123456789012345"));
        // The leading apostrophe of the phone cells is dropped.
        QCOMPARE(first.dhhm, QStringLiteral("0571-88886666"));
        QCOMPARE(first.sjh, QStringLiteral("13800138000"));
        QCOMPARE(reading.rows.at(2).dhhm, QStringLiteral("020-12345678"));
        // Quoted commas, doubled quotes and a line break inside quotes all survive the CSV
        // reading.
        QCOMPARE(first.bz, QStringLiteral("请尽快发货, 谢谢"));
        QCOMPARE(first.mfbz, QStringLiteral("卖家\n备注"));
        QCOMPARE(first.cpmc, QStringLiteral("连衣裙 \"特价\""));
        // cjrq keeps the text of column 19 as written, while dcjrq holds its parsed day; the
        // date-only row keeps its date-only text.
        QCOMPARE(first.cjrq, QStringLiteral("2011-05-20 10:11:12"));
        QCOMPARE(first.dcjrq, QDate(2011, 5, 20));
        QCOMPARE(reading.rows.at(1).cjrq, QStringLiteral("2011-05-21 9:05:00"));
        QCOMPARE(reading.rows.at(2).cjrq, QStringLiteral("2011-05-22"));
        // The waybill loses its first three characters, the prefix before the number.
        QCOMPARE(first.kddh, QStringLiteral("YT123456"));
        // The unit price is the column 4 amount over the column 25 quantity: 100.50 over 2 gives
        // 50.25.
        QCOMPARE(first.xsdj, 50.25);
        QCOMPARE(first.gmsl, 2.0);
        // sfrdz is the address with its spaces removed, and sfdq is its third space-separated
        // piece.
        QCOMPARE(first.sfrdz, QStringLiteral("浙江省杭州市西湖区文三路1号"));
        QCOMPARE(first.sfdq, QStringLiteral("西湖区"));
        // mcdp and sjcjrq come from the reading's arguments, not from the file.
        QCOMPARE(first.mcdp, shop);
        QCOMPARE(first.sjcjrq, today);
        // The shipped status of the second row sets its sffh flag.
        QCOMPARE(reading.rows.at(1).flags.sffh, QStringLiteral("是"));
        QVERIFY(!first.error);
    }

    // Each case maps one Taobao row built by taobaoCells. It names the fields to check, joined by
    // '|', gives their expected texts, and gives the expected log line.
    void taobaoRules_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("log"); // empty: no log line

        // Start of every log line for the default row: the product text of column 20 and the order
        // number of column 1. The reasons follow in a fixed order.
        const QString head = QStringLiteral("出错信息：产品名称；商品;订单号：T1");
        // The defaults alone: 20 over a quantity of 2 gives 10, with no log.
        QTest::newRow("clean row") << taobaoCells({}) << "xsdj"
                                   << "10" << QString();
        // An unreadable or empty fee becomes 0 and adds its reason to the log.
        QTest::newRow("fee unreadable")
            << taobaoCells({{5, QStringLiteral("八元")}}) << "kdfy"
            << "0" << head + QStringLiteral("快递费用数据格式不对：默认修成0了");
        QTest::newRow("fee empty")
            << taobaoCells({{5, QString()}}) << "kdfy"
            << "0" << head + QStringLiteral("快递费用数据格式不对：默认修成0了");
        QTest::newRow("price unreadable")
            << taobaoCells({{7, QStringLiteral("x")}}) << "hjje"
            << "0" << head + QStringLiteral("售价数据格式不对：默认修成0了");
        // An unreadable time in column 19 makes dcjrq the reading's day and logs the date reason.
        QTest::newRow("date unreadable")
            << taobaoCells({{19, QStringLiteral("昨天")}}) << "dcjrq"
            << "2011-05-28" << head + QStringLiteral("成交日期数据格式不对：默认修成当前日期了");
        // Slashes, and a time with hours and minutes only, are accepted.
        QTest::newRow("date with slashes, minutes only")
            << taobaoCells({{19, QStringLiteral("2011/5/8 9:05")}}) << "dcjrq"
            << "2011-05-08" << QString();
        // Surrounding spaces and a one-digit month and day are accepted.
        QTest::newRow("date only, short month")
            << taobaoCells({{19, QStringLiteral(" 2011-5-8 ")}}) << "dcjrq"
            << "2011-05-08" << QString();
        // Text that fits the pattern but names a day the month lacks, an hour of 25, or mixed
        // separators is treated as unreadable.
        QTest::newRow("no such day")
            << taobaoCells({{19, QStringLiteral("2011-02-30 10:00:00")}}) << "dcjrq"
            << "2011-05-28" << head + QStringLiteral("成交日期数据格式不对：默认修成当前日期了");
        QTest::newRow("no such hour")
            << taobaoCells({{19, QStringLiteral("2011-05-20 25:00:00")}}) << "dcjrq"
            << "2011-05-28" << head + QStringLiteral("成交日期数据格式不对：默认修成当前日期了");
        QTest::newRow("separators mixed")
            << taobaoCells({{19, QStringLiteral("2011-05/20")}}) << "dcjrq"
            << "2011-05-28" << head + QStringLiteral("成交日期数据格式不对：默认修成当前日期了");
        // With three defaults, the reasons follow each other without separators in the order fee,
        // price, date.
        QTest::newRow("all three, in order")
            << taobaoCells(
                   {{5, QStringLiteral("?")}, {7, QStringLiteral("?")}, {19, QStringLiteral("?")}})
            << "hjje"
            << "0"
            << head +
                   QStringLiteral("快递费用数据格式不对：默认修成0了售价数据格式不对：默认修成0了"
                                  "成交日期数据格式不对：默认修成当前日期了");
        // A zero quantity leaves the unit price at 0 instead of dividing, and logs nothing.
        QTest::newRow("quantity 0: no unit price, no log")
            << taobaoCells({{25, QStringLiteral("0")}}) << "xsdj"
            << "0" << QString();
        // An unreadable quantity or amount still marks the row as an error, but the log line holds
        // only the head and no reason.
        QTest::newRow("quantity unreadable: log without reason")
            << taobaoCells({{25, QStringLiteral("两")}}) << "gmsl"
            << "0" << head;
        QTest::newRow("amount unreadable: log without reason")
            << taobaoCells({{4, QStringLiteral("--")}}) << "xsdj"
            << "0" << head;
        // The address in column 14 splits on single spaces into sfsf, sfsq and sfdq; pieces that
        // are not there stay empty.
        QTest::newRow("no space: province only")
            << taobaoCells({{14, QStringLiteral("北京")}}) << "sfsf|sfsq|sfdq"
            << "北京||" << QString();
        QTest::newRow("one space: no district")
            << taobaoCells({{14, QStringLiteral("天津 天津市")}}) << "sfsf|sfsq|sfdq"
            << "天津|天津市|" << QString();
        QTest::newRow("two spaces, address without them")
            << taobaoCells({{14, QStringLiteral("江苏省 南京市 鼓楼区")}}) << "sfrdz|sfdq"
            << "江苏省南京市鼓楼区|鼓楼区" << QString();
        // Cells are cut by GBK bytes from the second byte, which drops the apostrophe; of 40 ones,
        // 30 remain.
        QTest::newRow("phones from the 2nd byte, 30 at most")
            << taobaoCells({{16, QStringLiteral("'") + QString(40, QLatin1Char('1'))},
                            {17, QStringLiteral("'13800138000")}})
            << "dhhm|sjh" << QString(30, QLatin1Char('1')) + QStringLiteral("|13800138000")
            << QString();
        // Cut from the fourth byte: No:1234 gives 1234.
        QTest::newRow("waybill from the 4th byte")
            << taobaoCells({{22, QStringLiteral("No:1234")}}) << "kddh"
            << "1234" << QString();
        // The refund status sets sffk and sfthth to 是 and leaves sfgb at 否.
        QTest::newRow("status flags")
            << taobaoCells({{11, QStringLiteral("退款中的订单")}}) << "sffk|sfthth|sfgb"
            << "是|是|否" << QString();
        // A status not in the table is stored as read, and sffk stays 否.
        QTest::newRow("unknown status as read")
            << taobaoCells({{11, QStringLiteral("宝贝已买下，等待付款。")}}) << "ddzt|sffk"
            << "宝贝已买下，等待付款。|否" << QString();
        // "a" and 100 Chinese characters: byte 200 is the first half of the last one.
        QTest::newRow("200-byte cut inside a character")
            << taobaoCells({{20, QStringLiteral("a") + QString(100, QChar(0x4E2D))}}) << "cpmc"
            << QStringLiteral("a") + QString(99, QChar(0x4E2D)) << QString();
        // ddh is not shortened, even at 20 digits.
        QTest::newRow("order number not cut")
            << taobaoCells({{1, QStringLiteral("12345678901234567890")}}) << "ddh"
            << "12345678901234567890" << QString();
    }

    // Reads one data row under the Taobao header and compares the named fields. The log is
    // compared only when the row is marked as an error; otherwise it must be empty.
    void taobaoRules()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, log);
        const ImportReading reading =
            readSheet(sheetOf(Marketplace::Taobao, {cells}), Marketplace::Taobao);
        QCOMPARE(reading.rows.size(), 1);
        const ImportRow &row = reading.rows.first();
        // Fields by the names the table uses. Numbers pass through QString::number, so 10.0
        // compares as 10.
        const QMap<QString, QString> fields = {
            {QStringLiteral("ddh"), row.ddh},
            {QStringLiteral("xsdj"), QString::number(row.xsdj)},
            {QStringLiteral("kdfy"), QString::number(row.kdfy)},
            {QStringLiteral("hjje"), QString::number(row.hjje)},
            {QStringLiteral("gmsl"), QString::number(row.gmsl)},
            {QStringLiteral("dcjrq"), row.dcjrq.toString(Qt::ISODate)},
            {QStringLiteral("sfsf"), row.sfsf},
            {QStringLiteral("sfsq"), row.sfsq},
            {QStringLiteral("sfdq"), row.sfdq},
            {QStringLiteral("sfrdz"), row.sfrdz},
            {QStringLiteral("dhhm"), row.dhhm},
            {QStringLiteral("sjh"), row.sjh},
            {QStringLiteral("kddh"), row.kddh},
            {QStringLiteral("ddzt"), row.ddzt},
            {QStringLiteral("sffk"), row.flags.sffk},
            {QStringLiteral("sfthth"), row.flags.sfthth},
            {QStringLiteral("sfgb"), row.flags.sfgb},
            {QStringLiteral("cpmc"), row.cpmc},
        };
        QStringList actual;
        for (const QString &name : field.split(QLatin1Char('|')))
            actual << fields.value(name, QStringLiteral("?") + name);
        QCOMPARE(actual.join(QLatin1Char('|')), value);
        QCOMPARE(row.error ? row.logLine() : QString(), log);
    }

    // A row whose first cell holds only spaces is dropped before mapping. Its unreadable fee is
    // not logged, it is not listed among refused rows, and the next data row keeps its sheet row
    // number 3.
    void taobaoBlankFirstCellSkippedUnlogged()
    {
        const ImportReading reading =
            readSheet(sheetOf(Marketplace::Taobao,
                              {taobaoCells({{1, QStringLiteral("   ")}, {5, QStringLiteral("?")}}),
                               taobaoCells({})}),
                      Marketplace::Taobao);
        QCOMPARE(reading.rows.size(), 1);
        QCOMPARE(reading.rows.first().sheetRow, 3);
        QVERIFY(reading.refused.isEmpty());
    }

    // A Taobao header must hold, at their places and trimmed, the titles of the columns read.
    void headerIsCheckedByName_data()
    {
        QTest::addColumn<int>("window"); // Marketplace
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("missing"); // empty: accepted

        // Copies the header and replaces the title at a 1-based column.
        const auto renamed = [](QStringList header, int cell, const QString &title) {
            header[cell - 1] = title;
            return header;
        };
        const int taobao = int(Marketplace::Taobao);
        // Each title is wrapped in spaces and a tab; the check trims them, so nothing is missing.
        QStringList padded;
        for (const QString &title : taobaoHeader())
            padded << QStringLiteral("  ") + title + QStringLiteral("\t ");
        QTest::newRow("titles with spaces around") << taobao << padded << QStringList();
        QTest::newRow("Taobao export, Taobao window") << taobao << taobaoHeader() << QStringList();
        // Of the 18 titles read, only the first column's title is shared by both exports at the
        // same place, so 17 are missing.
        QTest::newRow("PaiPai export, Taobao window")
            << taobao << paipaiHeader()
            << QStringList{"买家会员名", "买家应付货款", "买家应付邮费", "总金额",   "订单状态",
                           "买家留言",   "收货人姓名",   "收货地址",     "运送方式", "联系电话",
                           "联系手机",   "订单付款时间", "宝贝标题",     "物流单号", "物流公司",
                           "订单备注",   "宝贝总数量"};
        QTest::newRow("one Taobao title renamed")
            << taobao << renamed(taobaoHeader(), 20, QStringLiteral("商品标题"))
            << QStringList{"宝贝标题"};
        // Indices 15 and 16 are columns 16 and 17; both titles then stand at the wrong place.
        QStringList swapped = taobaoHeader();
        swapped.swapItemsAt(15, 16);
        QTest::newRow("two titles swapped")
            << taobao << swapped << QStringList{"联系电话", "联系手机"};
        // Thirty cells with unrelated titles leave all 18 read titles missing, so a wide enough
        // header alone is not accepted.
        QStringList counted;
        for (int c = 1; c <= 30; ++c)
            counted << QStringLiteral("列%1").arg(c);
        QTest::newRow("enough cells, no titles")
            << taobao << counted
            << QStringList{"订单编号", "买家会员名", "买家应付货款", "买家应付邮费", "总金额",
                           "订单状态", "买家留言",   "收货人姓名",   "收货地址",     "运送方式",
                           "联系电话", "联系手机",   "订单付款时间", "宝贝标题",     "物流单号",
                           "物流公司", "订单备注",   "宝贝总数量"};
        // With 24 columns, only the 25th column's title is missing.
        QTest::newRow("header cut short")
            << taobao << taobaoHeader().mid(0, 24) << QStringList{"宝贝总数量"};
    }

    // Checks missingColumns against the expected titles, then reads the same header over a data
    // row. An accepted header gives one row; a refused one throws ImportFormatError, whose message
    // starts with the Taobao refusal and quotes every missing title.
    void headerIsCheckedByName()
    {
        QFETCH(int, window);
        QFETCH(QStringList, header);
        QFETCH(QStringList, missing);
        const auto marketplace = Marketplace(window);
        QStringList names;
        for (const ImportMapping::Column &column :
             ImportMapping::missingColumns(header, marketplace))
            names << column.title;
        QCOMPARE(names, missing);

        // With a data row under it: refused before any row is mapped, or read.
        Spreadsheet sheet;
        // Every case uses the Taobao window, so a Taobao data row fits under each header.
        sheet.rows << header << taobaoCells({});
        try {
            const ImportReading reading = readSheet(sheet, marketplace);
            QVERIFY2(missing.isEmpty(), "a header without the titles was read");
            QCOMPARE(reading.rows.size(), 1);
        } catch (const ImportFormatError &error) {
            QVERIFY2(!missing.isEmpty(), qPrintable(error.message()));
            QVERIFY(error.message().startsWith(QStringLiteral("文件“f.csv”不是淘宝订单导出文件")));
            for (const QString &title : missing)
                QVERIFY2(error.message().contains(QStringLiteral("“%1”").arg(title)),
                         qPrintable(error.message()));
        }
    }

    // The refusal quotes the missing title, trimmed, with its 1-based column: index 19 is column
    // 20.
    void headerRefusalNamesTitleAndColumn()
    {
        Spreadsheet sheet;
        sheet.rows << taobaoHeader();
        sheet.rows.first()[19] = QStringLiteral("商品标题");
        try {
            readSheet(sheet, Marketplace::Taobao);
            QFAIL("read");
        } catch (const ImportFormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("文件“f.csv”不是淘宝订单导出文件，没有导入。"
                                                     "标题行缺少：“宝贝标题”（第20列）。"));
        }
        // A header alone of the right kind reads as no rows; an empty sheet as nothing.
        QVERIFY(readSheet(sheetOf(Marketplace::PaiPai, {}), Marketplace::PaiPai).rows.isEmpty());
        // An empty Spreadsheet has no header to check and reads as no rows, without throwing.
        QVERIFY(readSheet(Spreadsheet(), Marketplace::Taobao).rows.isEmpty());
    }

    // PaiPai's titles are not known: a file is refused only when it is plainly another one
    // (Taobao's titles, too few cells, a first deal row whose cells hold no deal).
    void paipaiFileIsJudgedByItsCells_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("refusal"); // empty: read

        QStringList worded; // the layout's cells under other titles than any chosen here
        for (int c = 1; c <= 30; ++c)
            worded << QStringLiteral("字段%1").arg(c);
        // Extra cells past column 30, including one with an empty title, are allowed.
        QStringList wider = worded;
        wider << QStringLiteral("备用1") << QStringLiteral("备用2") << QString();
        // A Taobao row with an 18-digit number, a numeric column 8 and a name in column 13, padded
        // to 30 cells; column 24 stays empty.
        QStringList taobaoRow = taobaoCells({{1, QStringLiteral("123456789012345678")},
                                             {8, QStringLiteral("0")},
                                             {13, QStringLiteral("李四")}});
        taobaoRow.resize(30);

        // Accepted cases. Each reads, and its first deal must carry a deal number, the day from
        // column 24 and a total of 15.
        QTest::newRow("other titles") << worded << QList<QStringList>{paipaiDeal({})} << "";
        QTest::newRow("more cells than read") << wider << QList<QStringList>{paipaiDeal({})} << "";
        QTest::newRow("titles of an earlier choice")
            << paipaiHeader() << QList<QStringList>{paipaiDeal({})} << "";
        // A deal number with letters and dashes wrapped in tabs, and a date without a time, are
        // accepted.
        QTest::newRow("number with letters and dashes")
            << worded
            << QList<QStringList>{paipaiDeal({{1, QStringLiteral("\tD1000-20121119-77\t")},
                                              {24, QStringLiteral("2011/5/25")}})}
            << "";
        // An item row before the first deal does not get the file refused; the row judged is the
        // first one with a deal number.
        QTest::newRow("item row before the first deal")
            << worded
            << QList<QStringList>{paipaiCells({{5, QStringLiteral("孤单的商品")}}), paipaiDeal({})}
            << "";
        // Only the first deal is judged; a later deal with an unreadable total and date is read
        // with defaults.
        QTest::newRow("a later deal with bad cells is defaulted")
            << worded
            << QList<QStringList>{paipaiDeal({}), paipaiDeal({{1, QStringLiteral("'8800000002'")},
                                                              {13, QStringLiteral("五元")},
                                                              {24, QStringLiteral("坏日期")}})}
            << "";

        // Refused cases. The message is the fixed refusal followed by the reason text given here.
        QTest::newRow("Taobao export") << taobaoHeader() << QList<QStringList>{taobaoCells({})}
                                       << "它的标题行是淘宝订单导出文件的标题。";
        // Even with two Taobao titles changed and the header padded to 30 cells, the header is
        // still recognised as a Taobao one.
        QTest::newRow("Taobao export, titles trimmed and reworded in part") << [] {
            QStringList header = taobaoHeader();
            header[1] = QStringLiteral("买家");
            header[19] = QStringLiteral("商品标题");
            header.resize(30);
            return header;
        }() << QList<QStringList>{taobaoCells({})} << "它的标题行是淘宝订单导出文件的标题。";
        // Fewer than 30 header cells is refused before any row is judged; the message gives the
        // count, 25.
        QTest::newRow("too few cells") << worded.mid(0, 25) << QList<QStringList>{paipaiDeal({})}
                                       << "标题行只有25列，拍拍订单导出文件至少有30列。";
        // Every failing cell of the judged row is listed, with its column and its text.
        QTest::newRow("Taobao cells under other titles")
            << worded << QList<QStringList>{taobaoRow}
            << "第2行不像拍拍订单：第13列“李四”不是数字、第24列“”不是日期。";
        QTest::newRow("deal number of words")
            << worded << QList<QStringList>{paipaiDeal({{1, QStringLiteral("'王小明'")}})}
            << "第2行不像拍拍订单：第1列“'王小明'”不是订单编号。";
        QTest::newRow("amounts that are no numbers")
            << worded
            << QList<QStringList>{paipaiDeal(
                   {{7, QStringLiteral("红色")}, {8, QString()}, {13, QStringLiteral("已付款")}})}
            << "第2行不像拍拍订单：第7列“红色”不是数字、第8列“”不是数字、第13列“已付款”不是数字。";
        // The judged row is the first deal, which is sheet row 3 after the lone item row.
        QTest::newRow("date cell holds no date")
            << worded
            << QList<QStringList>{paipaiCells({{5, QStringLiteral("孤单的商品")}}),
                                  paipaiDeal({{24, QStringLiteral("顺丰快递")}})}
            << "第3行不像拍拍订单：第24列“顺丰快递”不是日期。";
    }

    // Reads the sheet as PaiPai and, when it is accepted, checks the first mapped row against the
    // paipaiDeal defaults.
    void paipaiFileIsJudgedByItsCells()
    {
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, refusal);
        Spreadsheet sheet;
        sheet.rows << header << rows;
        try {
            const ImportReading reading = readSheet(sheet, Marketplace::PaiPai);
            QVERIFY2(refusal.isEmpty(), "read");
            QVERIFY(!reading.rows.isEmpty());
            const ImportRow &deal = reading.rows.first();
            QVERIFY(!deal.ddh.isEmpty());
            QCOMPARE(deal.dcjrq, QDate(2011, 5, 25));
            QCOMPARE(deal.hjje, 15.0);
            QVERIFY(!deal.error);
        } catch (const ImportFormatError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("文件“f.csv”不是拍拍订单导出文件，没有导入。") + refusal);
        }
    }

    // One deal row followed by item rows without a deal number, a wholly empty row, and a second
    // deal with an unmapped status and bad cells.
    void paipaiDealWithTwoItems()
    {
        const QMap<int, QString> deal = {
            {1, QStringLiteral(" '8800123456' ")},
            {2, QStringLiteral("卖家已发货，等待确认收货")},
            {3, QStringLiteral("10001")},
            {4, QStringLiteral("小明")},
            {5, QStringLiteral("套装")},
            {7, QStringLiteral("15")},
            {8, QStringLiteral("2")},
            {9, QStringLiteral("30")},
            {11, QStringLiteral("12")},
            {13, QStringLiteral("80")},
            {14, QStringLiteral("快点")},
            {15, QStringLiteral("王小明")},
            {16, QStringLiteral(" 广东省 ")},
            {17, QStringLiteral("深圳市 南山区 科技园")},
            {18, QStringLiteral("518000")},
            {19, QStringLiteral("13700000000")},
            {20, QStringLiteral("0755-1234567")},
            {22, QStringLiteral("快递")},
            {24, QStringLiteral("2011-05-25 12:00:00")},
            {28, QStringLiteral("顺丰")},
            {29, QStringLiteral("SF001")},
            {30, QStringLiteral("备注")},
        };
        const QList<QStringList> rows = {
            paipaiCells(deal),
            paipaiCells({{5, QStringLiteral("上衣")},
                         {7, QStringLiteral("20")},
                         {8, QStringLiteral("1")},
                         {9, QStringLiteral("20")}}),
            paipaiCells({{1, QStringLiteral("  ")},
                         {5, QStringLiteral("裤子")},
                         {8, QStringLiteral("x")},
                         {9, QStringLiteral("无")}}),
            QStringList(30), // a wholly empty row is no item
            paipaiCells({{1, QStringLiteral("'8800999'")},
                         {2, QStringLiteral("某个新状态")},
                         {5, QStringLiteral("袜子")},
                         {11, QStringLiteral("9")},
                         {13, QStringLiteral("五元")},
                         {22, QStringLiteral("无需物流")},
                         {24, QStringLiteral("坏日期")}}),
        };
        const ImportReading reading =
            readSheet(sheetOf(Marketplace::PaiPai, rows), Marketplace::PaiPai);
        // Five rows go in and four come out, because the wholly empty row is skipped.
        QCOMPARE(reading.rows.size(), 4);
        const ImportRow &d = reading.rows.at(0);
        // Spaces and quotes around the number are removed.
        QCOMPARE(d.ddh, QStringLiteral("8800123456"));
        // tbyhm joins columns 3 and 4 with an underscore.
        QCOMPARE(d.tbyhm, QStringLiteral("10001_小明"));
        // The status goes through PaiPaiStatus.
        QCOMPARE(d.ddzt, QStringLiteral("卖家已发货，等待买家确认"));
        QCOMPARE(d.flags.sffh, QStringLiteral("是"));
        // kdfy comes from column 11, hjje from column 13, gmsl from column 8 and xsdj from column
        // 7.
        QCOMPARE(d.kdfy, 12.0);
        QCOMPARE(d.hjje, 80.0);
        QCOMPARE(d.gmsl, 2.0);
        QCOMPARE(d.xsdj, 15.0);
        // sfrdz joins the trimmed province with column 17 stripped of spaces. sfsf keeps the
        // untrimmed cell, and sfsq and sfdq are the first two pieces of column 17.
        QCOMPARE(d.sfrdz, QStringLiteral("广东省深圳市南山区科技园"));
        QCOMPARE(d.sfsf, QStringLiteral(" 广东省 "));
        QCOMPARE(d.sfsq, QStringLiteral("深圳市"));
        QCOMPARE(d.sfdq, QStringLiteral("南山区"));
        QCOMPARE(d.yzbm, QStringLiteral("518000"));
        QCOMPARE(d.dcjrq, QDate(2011, 5, 25));
        // sfxz is set on the deal and on each of its items.
        QVERIFY(d.sfxz);
        QVERIFY(!d.error);

        const ImportRow &i2 = reading.rows.at(1);
        // Items take the deal number with _2, _3 and so on, take their amount from column 9 and
        // get no fee, and they share the deal's buyer and address.
        QCOMPARE(i2.ddh, QStringLiteral("8800123456_2"));
        QCOMPARE(i2.cpmc, QStringLiteral("上衣"));
        QCOMPARE(i2.hjje, 20.0);
        QCOMPARE(i2.gmsl, 1.0);
        QCOMPARE(i2.xsdj, 20.0);
        QCOMPARE(i2.kdfy, 0.0);
        QCOMPARE(i2.tbyhm, d.tbyhm);
        QCOMPARE(i2.sfrdz, d.sfrdz);
        QVERIFY(i2.sfxz);
        const ImportRow &i3 = reading.rows.at(2);
        QCOMPARE(i3.ddh, QStringLiteral("8800123456_3"));
        QCOMPARE(i3.hjje, 20.0); // unreadable: the row above's
        // The quantity x reads as 0 and the unit price stays 0; neither marks the item as an
        // error.
        QCOMPARE(i3.gmsl, 0.0);
        QCOMPARE(i3.xsdj, 0.0);
        QVERIFY(!i3.error);

        const ImportRow &next = reading.rows.at(3);
        QCOMPARE(next.ddh, QStringLiteral("8800999"));
        QCOMPARE(next.ddzt, QStringLiteral("某个新状态")); // kept as read
        QCOMPARE(next.flags.sffk, QStringLiteral("否"));
        QCOMPARE(next.kdfy, 0.0); // 无需物流, whatever cell 11 holds
        // The bad date becomes the reading's day and the bad total becomes 0, both logged, price
        // before date.
        QCOMPARE(next.dcjrq, today);
        QCOMPARE(next.logLine(),
                 QStringLiteral(
                     "出错信息：产品名称；袜子;订单号：8800999"
                     "售价数据格式不对：默认修成0了成交日期数据格式不对：默认修成当前日期了"));
    }

    // An item with no deal before it yields no row. It is reported in refused, whose log line
    // carries its product text.
    void paipaiItemBeforeAnyDealIsLogged()
    {
        const ImportReading reading = readSheet(
            sheetOf(Marketplace::PaiPai, {paipaiCells({{5, QStringLiteral("孤单的商品")}})}),
            Marketplace::PaiPai);
        QVERIFY(reading.rows.isEmpty());
        QCOMPARE(reading.refused.size(), 1);
        QVERIFY(reading.refused.first().logLine().startsWith(
            QStringLiteral("出错信息：产品名称；孤单的商品;订单号：")));
    }

    // Splitting keeps empty pieces: two separators in a row give an empty piece between them, a
    // trailing one gives an empty last piece, and empty text gives one empty piece.
    void splitBySeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("none") << "abc" << QStringList{"abc"};
        QTest::newRow("one") << "a b" << QStringList{"a", "b"};
        QTest::newRow("two in a row") << "a  b" << QStringList{"a", "", "b"};
        QTest::newRow("at the end") << "a " << QStringList{"a", ""};
        QTest::newRow("empty") << "" << QStringList{""};
    }

    void splitBySeparator()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(ImportMapping::SplitBySeparator(text, QLatin1Char(' ')), pieces);
    }

    // A cell's number is the C locale's reading of its text, bit for bit, whatever way it
    // is read; a text that is no number has none.
    void numbersReadAsTheLocaleReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"39.80",
                                 "8",
                                 "0",
                                 "-0",
                                 "0.1",
                                 "00.50",
                                 " 2 ",
                                 "123456789012345",
                                 "0.000000000000001",
                                 "9007199254740993",
                                 "1234567890.12345678",
                                 "-12.5",
                                 "1e3",
                                 "5.",
                                 ".5",
                                 "+5",
                                 "-",
                                 "1.2.3",
                                 "12a",
                                 "",
                                 "1,000",
                                 "８"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void numbersReadAsTheLocaleReadsThem()
    {
        QFETCH(QString, text);
        bool ok = false;
        const double expected = text.trimmed().toDouble(&ok);
        const std::optional<double> read = ImportMapping::readNumber(text);
        QCOMPARE(read.has_value(), ok);
        if (ok) {
            QCOMPARE(std::bit_cast<quint64>(*read), std::bit_cast<quint64>(expected));
        }
    }

    // Phones and waybill numbers are cut by GBK bytes, the same for ASCII as for any text.
    void gbkCutsOfAsciiAndOtherText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("cut");
        // Start is a 1-based byte position and count is a byte length: from the second byte the
        // apostrophe goes, and from the fourth the No: prefix goes.
        QTest::newRow("phone") << "'0571-88880001" << 2 << 30 << "0571-88880001";
        QTest::newRow("waybill") << "No:YT123" << 4 << 50 << "YT123";
        // A start past the end of the text gives empty text.
        QTest::newRow("shorter than the start") << "No" << 4 << 50 << "";
        QTest::newRow("count cuts") << "abcdef" << 2 << 3 << "bcd";
        // A start below one acts as one.
        QTest::newRow("start below one") << "abc" << 0 << 2 << "ab";
        QTest::newRow("empty") << "" << 1 << 200 << "";
        // Each Han character is two GBK bytes. Bytes 3 to 5 are the second character and half of
        // the third, and that half is dropped.
        QTest::newRow("Han by bytes")
            << QString::fromUtf8("连衣裙abc") << 3 << 3 << QString::fromUtf8("衣");
        // Bytes 1 to 4 hold the a, the first character and half of the second; the half is
        // dropped.
        QTest::newRow("half a character dropped")
            << QString::fromUtf8("a连衣") << 1 << 4 << QString::fromUtf8("a连");
    }

    // Cuts through ImportMapping::gbkCopy and requires a non-null result even when it is empty.
    void gbkCutsOfAsciiAndOtherText()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, cut);
        const QString made = ImportMapping::gbkCopy(text, start, count);
        QCOMPARE(made, cut);
        QVERIFY(!made.isNull()); // stored as a text, never as NULL
    }

    // PaiPai statuses map to the wording stored for orders; both completed states map to one
    // value.
    void paipaiStatusTable()
    {
        const QList<QPair<QString, QString>> table = {
            {"商品已拍下，等待买家付款", "等待买家付款"},
            {"买家已付款，等待卖家发货", "买家已付款，等待卖家发货"},
            {"卖家已发货，等待确认收货", "卖家已发货，等待买家确认"},
            {"交易已成功，等待双方评价", "交易成功"},
            {"交易已成功，双方完成互评", "交易成功"},
            {"交易已关闭，双方不可评价", "交易关闭"},
        };
        for (const auto &entry : table)
            QCOMPARE(ImportMapping::PaiPaiStatus(entry.first), entry.second);
    }

    // Staging: a refused insert is reported, the others of the file stay.
    void stagingReportsRefusedRows()
    {
        // The trigger aborts the insert of the BAD row only.
        exec(QStringLiteral(
            "create trigger refuse before insert on tb_ddexcelb when new.ddh = 'BAD' "
            "begin select raise(abort, 'refused'); end"));
        QList<ImportRow> rows;
        for (const char *number : {"A", "BAD", "C"}) {
            ImportRow row;
            row.ddh = QString::fromLatin1(number);
            row.sjcjrq = row.dcjrq = today;
            rows << row;
        }
        // stage returns the rows whose insert failed. The rows before and after BAD stay in the
        // table, so one refused insert does not undo the others.
        const QList<ImportRow> failed = ImportStore(db()).stage(rows, Marketplace::Taobao);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().ddh, QStringLiteral("BAD"));
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 2);
    }

    void copySkipsStoredImportsOnceAndJoinsGroups()
    {
        // Two orders are already in: A1 from three days before, and Z9 of 小红 on the test day with
        // 8 as its fourth argument.
        const Connection c = db();
        OrderRows::insertOrder(c, QStringLiteral("老买家"), today.addDays(-3), 7,
                               {{QStringLiteral("ddh"), SqlValue::text(QStringLiteral("A1"))},
                                {QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("旧"))}});
        const qint64 sameDay =
            OrderRows::insertOrder(c, QStringLiteral("小红"), today, 8,
                                   {{QStringLiteral("ddh"), SqlValue::text(QStringLiteral("Z9"))}});
        // The merge counter is set to 8, so the next group number handed out is 9.
        exec(QStringLiteral("update tb_qsxhb set qsxh = 8"));

        QList<ImportRow> rows;
        const auto row = [&](const QString &number, const QString &buyer) {
            ImportRow r;
            r.ddh = number;
            r.tbyhm = buyer;
            r.cpmc = QStringLiteral("新");
            r.sjcjrq = r.dcjrq = today;
            r.flags = StatusFlags(QStringLiteral("交易成功"));
            return r;
        };
        // A1 is already an order. The second row is new and shares its buyer and day with Z9.
        rows << row(QStringLiteral("A1"), QStringLiteral("老买家"))
             << row(QStringLiteral("1234567890123456789"), QStringLiteral("小红"));
        ImportStore store(c);
        // Staging the same rows twice succeeds without finding duplicates, so tb_ddexcelb then
        // holds four rows.
        QVERIFY(store.stage(rows, Marketplace::Taobao).isEmpty());
        QVERIFY(store.stage(rows, Marketplace::Taobao).isEmpty()); // the same file read twice
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 4);

        // The copy empties staging, skips A1 because tb_ddb has it, and inserts the twice-staged
        // new number once: two orders plus one.
        store.copyToOrders();
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 0);
        QCOMPARE(count(QStringLiteral("tb_ddb")), 3);
        // The stored A1 keeps its product text; the staged row does not overwrite it.
        QCOMPARE(OrderRows::orderRow(c, QStringLiteral("A1")).value(QStringLiteral("cpmc")),
                 QVariant(QStringLiteral("旧")));
        const QVariantMap imported = OrderRows::orderRow(c, QStringLiteral("1234567890123456789"));
        // sffk is stored from the flags built from the status text.
        QCOMPARE(imported.value(QStringLiteral("sffk")).toString(), QStringLiteral("是"));
        // Today's rows of the same buyer share the new number; the counter moved on once.
        const qint64 number = imported.value(QStringLiteral("hbxh")).toLongLong();
        // The new row and Z9 form one group of buyer and day and both get 9, one past the counter,
        // which then stays at 9.
        QCOMPARE(number, 9);
        QCOMPARE(RawSql::run(c, QStringLiteral("select hbxh from tb_ddb where iid = ?"), {sameDay})
                     .first()
                     .toLongLong(),
                 number);
        QCOMPARE(OrderRows::scalar(c, QStringLiteral("select qsxh from tb_qsxhb")).toLongLong(), 9);
        // The imported row gets a key above every existing one.
        QVERIFY(imported.value(QStringLiteral("iid")).toLongLong() > sameDay);
    }

    // The copy numbers its rows before they go in. Whatever the staged rows and the orders
    // already in, it ends as inserting the rows and then numbering every group would: the same
    // rows with the same keys and merge numbers, and the same counter. With a few groups and
    // with many, which the numbering takes two ways.
    void copyEndsAsInsertingThenNumbering_data()
    {
        // buyers is how many distinct buyer names the 40 staged rows cycle through; counterLost
        // deletes the counter row before the copy.
        QTest::addColumn<int>("buyers");
        QTest::addColumn<bool>("counterLost");
        QTest::newRow("a few groups") << 2 << false;
        QTest::newRow("many groups") << 13 << false;
        // It restarts above the numbers in use, also those the staged rows bring.
        QTest::newRow("the counter row lost") << 2 << true;
    }

    // Builds a reference result on a copy of the same database by plain SQL, then compares it with
    // the real copy table by table.
    void copyEndsAsInsertingThenNumbering()
    {
        QFETCH(int, buyers);
        QFETCH(bool, counterLost);
        const Connection c = db();
        // Rows fall on two days, the test day and the day before, so groups also split by day.
        const QDate before = today.addDays(-1);
        // Builds the extra column map for insertOrder that sets only ddh.
        const auto number = [](const char *ddh) {
            return QVariantMap{{QStringLiteral("ddh"), SqlValue::text(QString::fromLatin1(ddh))}};
        };
        // The counter starts at 40, above the 12 and 30 given to OLD1 and OLD5 but below the 77
        // set on staged rows.
        exec(QStringLiteral("update tb_qsxhb set qsxh = 40"));
        // Numbered, of a buyer and day that rows of the file join: it moves to their number.
        OrderRows::insertOrder(c, QStringLiteral("ANN"), today, 12, number("OLD1"));
        // Not yet numbered, the first row of a group that rows of the file join.
        OrderRows::insertOrder(c, QStringLiteral("buyer1"), today, 0, number("OLD2"));
        // An order without a buyer on the test day.
        OrderRows::insertOrder(c, QString(), today, 0, number("OLD3"));
        // carl has no staged rows, so OLD4 stays alone. dan's OLD5 with 30 must keep its number,
        // as checked at the end.
        OrderRows::insertOrder(c, QStringLiteral("carl"), before, 0, number("OLD4"));
        OrderRows::insertOrder(c, QStringLiteral("dan"), before, 30, number("OLD5"));

        QList<ImportRow> rows;
        const auto row = [&](const QString &ddh, const QString &buyer, const QDate &day) {
            ImportRow r;
            r.ddh = ddh;
            r.tbyhm = buyer;
            r.cpmc = ddh;
            r.sjcjrq = r.dcjrq = day;
            rows << r;
        };
        // Forty rows, N0 to N39. With 2 buyers, i=1 gives BUYER1 on the test day, i=2 gives ann on
        // the day before, and i=3 has no buyer; the uppercase names check that case does not split
        // a buyer's group.
        for (int i = 0; i < 40; ++i) {
            QString buyer =
                i % buyers == 0 ? QStringLiteral("ann") : QStringLiteral("buyer%1").arg(i % buyers);
            if (i % 4 == 1)
                buyer = buyer.toUpper(); // the same buyer, written otherwise
            row(QStringLiteral("N%1").arg(i), i % 7 == 3 ? QString() : buyer,
                i % 5 == 2 ? before : today);
        }
        row(QStringLiteral("N1"), QStringLiteral("zed"), today);   // a second row of N1
        row(QStringLiteral("OLD2"), QStringLiteral("zed"), today); // already in
        row(QString(), QStringLiteral("zed"), today);              // no number: stays staged
        row(QStringLiteral("E1"), QStringLiteral("eve"), today);   // numbered in the grid, alone
        row(QStringLiteral("E2"), QStringLiteral("ann"), before);  // numbered, joins a group
        row(QStringLiteral("E3"), QString(), before);              // numbered, without a buyer
        // All 46 staged rows go in and none is refused.
        QVERIFY(ImportStore(c).stage(rows, Marketplace::Taobao).isEmpty());
        // E1, E2 and E3 reach staging already numbered 77. The final checks expect E1 to keep 77
        // and E2 to take its group's new number.
        exec(QStringLiteral("update tb_ddexcelb set hbxh = 77 where ddh in ('E1','E2','E3')"));
        if (counterLost)
            exec(QStringLiteral("delete from tb_qsxhb"));

        // The same database, copied the plain way.
        const QString plainPath = m_dir.filePath(QStringLiteral("plain.mdb"));
        // vacuum into will not write over an existing non-empty file, so a copy left by an earlier
        // case is removed first.
        QFile::remove(plainPath);
        // vacuum into copies the whole database, staged rows and counter included, so both runs
        // start from the same state.
        exec(QStringLiteral("vacuum into '%1'").arg(plainPath));
        const Connection plain = Connection::open(plainPath);
        {
            // The reference does three steps in one transaction. It inserts the first staged row
            // (lowest iid) of each nonempty ddh that tb_ddb lacks, deletes every staged row with a
            // ddh, and numbers all groups with MergeNumbers, which must change at least one row;
            // the row without a number stays staged.
            const QString columns = Schema::columnList(Schema::ddbColumns, Schema::Key::Leave);
            Transaction transaction(plain);
            OrderRows::exec(plain,
                            QStringLiteral("insert into tb_ddb (%1) select %1 from tb_ddexcelb s "
                                           "where s.iid in (select min(iid) from tb_ddexcelb "
                                           "where ddh <> '' group by ddh) and not exists "
                                           "(select 1 from tb_ddb d where d.ddh = s.ddh)")
                                .arg(columns));
            OrderRows::exec(plain, QStringLiteral("delete from tb_ddexcelb where ddh <> ''"));
            QVERIFY(MergeNumbers(plain).assign() > 0);
            transaction.commit();
        }

        // The real copy, run on the original database.
        ImportStore(c).copyToOrders();

        // Both databases must match table by table, sqlite_sequence included, so the copy hands
        // out the same autoincrement keys as the plain insert.
        for (const char *sql :
             {"select * from tb_ddb order by iid", "select * from tb_ddexcelb order by iid",
              "select * from tb_qsxhb", "select * from sqlite_sequence"}) {
            const RawSql::Result copied = RawSql::run(c, QString::fromLatin1(sql));
            const RawSql::Result expected = RawSql::run(plain, QString::fromLatin1(sql));
            QVERIFY2(copied.ok && expected.ok, sql);
            QCOMPARE(copied.rows, expected.rows);
        }
        // The cases above are all there.
        QCOMPARE(OrderRows::orderRow(c, QStringLiteral("E1")).value(QStringLiteral("hbxh")),
                 QVariant(qint64(77)));
        // E2 joins ann's group of the day before and leaves 77 for a number above the starting
        // counter.
        QVERIFY(OrderRows::orderRow(c, QStringLiteral("E2"))
                    .value(QStringLiteral("hbxh"))
                    .toLongLong() > 40);
        // OLD1 had 12 and joins the group of ann on the test day, so it gets a new number above
        // 40.
        QVERIFY(OrderRows::orderRow(c, QStringLiteral("OLD1"))
                    .value(QStringLiteral("hbxh"))
                    .toLongLong() > 40);
        // OLD5 of dan has no staged rows to join and keeps 30.
        QCOMPARE(OrderRows::orderRow(c, QStringLiteral("OLD5")).value(QStringLiteral("hbxh")),
                 QVariant(qint64(30)));
    }

    // A trigger makes the insert of N1 fail while another order waits to be numbered. The copy
    // must throw DatabaseError and leave staging, orders and numbers as they were.
    void copyFailureChangesNothing()
    {
        const Connection c = db();
        ImportRow r;
        r.ddh = QStringLiteral("N1");
        r.tbyhm = QStringLiteral("买家");
        r.sjcjrq = r.dcjrq = today;
        ImportStore store(c);
        store.stage({r}, Marketplace::Taobao);
        // An order of another buyer with 0 as its fourth argument; its hbxh must still read 0
        // after the failed copy.
        OrderRows::insertOrder(c, QStringLiteral("别人"), today, 0);
        exec(QStringLiteral("create trigger refuse before insert on tb_ddb when new.ddh = 'N1' "
                            "begin select raise(abort, 'disk full'); end"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, store.copyToOrders());
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 1);
        QCOMPARE(count(QStringLiteral("tb_ddb")), 1);
        // The other buyer's row was not numbered either: numbering is part of the copy.
        QCOMPARE(OrderRows::scalar(c, QStringLiteral("select hbxh from tb_ddb")).toLongLong(), 0);
    }

    // Another program holds the write lock past the wait: the copy lands not at all, and the
    // box says so and why.
    void lockedDatabaseKeepsTheStagedRows()
    {
        // The fixture from init() is replaced so that the new one is built after the busy interval
        // is shortened to 100.
        delete m_fixture;
        Intervals::current().databaseBusy = 100;
        m_fixture = new MainWindowFixture(today);
        m_fixture->openDatabase();
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::Taobao, *m_fixture->dataModule(), shop);
        // Runs the window's first-show setup without showing it.
        window.prepareOnFirstShow();
        // answerPath scripts the file dialog's answer.
        prompter->answerPath(
            write(QStringLiteral("orders.csv"), gbkBytes(taobaoCsv(QStringLiteral("\r\n")))));
        window.chooseAndReadFile();
        waitForJob(window);
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 3);
        const int before = count(QStringLiteral("tb_ddb"));

        // A second connection takes the write lock with begin immediate and holds it until the
        // rollback after the job has ended.
        const Connection other = Connection::open(db().path());
        Query lock(other);
        lock.setSql(QStringLiteral("begin immediate"));
        lock.exec();
        // forget clears the recorded prompts; answer(true) scripts Yes to the question before the
        // copy.
        prompter->forget();
        prompter->answer(true);
        window.startImport();
        waitForJob(window);
        Query end(other);
        end.setSql(QStringLiteral("rollback"));
        end.exec();
        // Intervals are reset before the checks, so a failing check does not leave the shortened
        // wait to later slots.
        Intervals::restoreDefaults();

        // The failure box states that the staged rows remain and appends the reason DatabaseError
        // gives for SQLITE_BUSY.
        QCOMPARE(prompter->texts(ScriptedPrompter::Shown::Failure),
                 QStringList{QStringLiteral("导入失败：订单没有导入，临时表里的记录都还在。\n") +
                             DatabaseError::reasonOf(SQLITE_BUSY)});
        QVERIFY(!prompter->texts().contains(QStringLiteral("数据导入成功！")));
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 3);
        QCOMPARE(count(QStringLiteral("tb_ddb")), before);
    }

    // The window paints and answers while a file is read or the staged rows are copied: a timer
    // of its thread goes on firing, every start meanwhile is refused with a notice, and a close
    // waits for the job, which then lands whole.
    void longJobsLeaveTheWindowAnswering_data()
    {
        // With copy false, a file is read under the lock. With copy true, the file is staged first
        // without the lock and the copy then starts under it.
        QTest::addColumn<bool>("copy");
        QTest::newRow("read and stage") << false;
        QTest::newRow("开始导入") << true;
    }

    void longJobsLeaveTheWindowAnswering()
    {
        QFETCH(bool, copy);
        // The busy wait is as long as the test's event wait, long enough for the checks below to
        // run while the job blocks.
        Intervals::current().databaseBusy = TestWaits::eventMs;
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::Taobao, *m_fixture->dataModule(), shop);
        window.show();
        const QString file =
            write(QStringLiteral("orders.csv"), gbkBytes(taobaoCsv(QStringLiteral("\r\n"))));
        // For the copy case, the file is staged before the lock is taken.
        if (copy) {
            window.readFile(file);
            waitForJob(window);
        }
        const int staged = count(QStringLiteral("tb_ddexcelb"));
        const int orders = count(QStringLiteral("tb_ddb"));

        // Another program holds the write lock: the job waits for it off the window's thread
        // until the checks below let it go.
        const Connection other = Connection::open(db().path());
        QVERIFY(RawSql::run(other, QStringLiteral("begin immediate")).ok);
        // Counts turns of this thread's event loop from here on.
        const EventLoopTicks ticks;
        {
            // Releases the lock on every way out of this block, including a failed check.
            const auto release =
                qScopeGuard([&] { RawSql::run(other, QStringLiteral("rollback")); });
            if (copy) {
                prompter->answer(true);
                window.startImport();
            } else {
                window.readFile(file);
            }
            // Back at once: the job waits on its thread for the lock.
            QVERIFY(window.jobRunning());
            // At least three turns of the event loop while the job still runs show that the
            // window's thread is not blocked.
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, TestWaits::eventMs);
            QVERIFY(window.jobRunning());
            // Each of these four starts must be refused with the same notice while the job runs.
            // The close must be refused too, leaving the window visible.
            prompter->forget();
            window.readFile(file);
            window.chooseAndReadFile();
            window.startImport();
            window.clearStaged();
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
        }
        // Once the lock is gone the job completes, and only then does the refused close take
        // effect.
        waitForJob(window);
        Intervals::restoreDefaults();
        // Four refusal notices, then, for the copy case, the success notice that follows the job.
        QStringList told(4, QStringLiteral("上一次订单导入还没有完成，请稍候再试。"));
        if (copy)
            told << QStringLiteral("数据导入成功！");
        QCOMPARE(prompter->texts(), told);
        QVERIFY(!window.jobRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), TestWaits::eventMs);
        // Closed only after the job: the whole file staged, or every staged row copied.
        if (copy) {
            QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 0);
            QCOMPARE(count(QStringLiteral("tb_ddb")), orders + staged);
        } else {
            // The job that waited for the lock staged the file's three rows; the four refused
            // starts staged nothing.
            QCOMPARE(count(QStringLiteral("tb_ddexcelb")), staged + 3);
            QCOMPARE(window.countText(), QStringLiteral("3"));
        }
    }

    // Walks the window through its states: no shop, a good file, a broken CSV, a web page named
    // .xls, a row with a default, a declined copy and an accepted one, and clearing staging from a
    // second window.
    void windowReadsCopiesAndReloads()
    {
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderDataModule &dataModule = *m_fixture->dataModule();
        OrderImportWindow window(Marketplace::Taobao, dataModule, shop);
        window.prepareOnFirstShow();
        QCOMPARE(window.shopBox()->currentText(), shop);
        QCOMPARE(window.countText(), QStringLiteral("0"));

        // With no shop chosen, reading asks for one and stages nothing.
        window.shopBox()->setCurrentText(QString());
        window.chooseAndReadFile();
        waitForJob(window);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("请您先选择卖店铺名称！")});
        window.shopBox()->setCurrentText(shop);

        const QString file =
            write(QStringLiteral("orders.csv"), gbkBytes(taobaoCsv(QStringLiteral("\r\n"))));
        prompter->forget();
        prompter->answerPath(file);
        window.chooseAndReadFile();
        waitForJob(window);
        // A good read shows the path, the count 3, an empty log and the first page, and the staged
        // rows view holds the three rows.
        QCOMPARE(window.fileBox()->text(), file);
        QCOMPARE(window.countText(), QStringLiteral("3"));
        QVERIFY(window.messageBox()->toPlainText().isEmpty());
        QCOMPARE(window.pages()->currentIndex(), 0);
        QCOMPARE(window.stagedRows()->rowCount(), 3);

        // A file broken at row 7 stages nothing and names its row.
        QString broken = taobaoHeader().join(QLatin1Char(',')) + QStringLiteral("\n");
        for (int r = 2; r <= 6; ++r)
            broken += QStringLiteral("B%1,买家\n").arg(r);
        broken += QStringLiteral("B7,\"没有结束\n");
        prompter->answerPath(write(QStringLiteral("broken.csv"), broken.toUtf8()));
        prompter->forget();
        // guarded() wraps the call and must return true. Rows 2 to 6 must not be staged either, so
        // the table still holds only the earlier three.
        QVERIFY(guarded([&] { window.chooseAndReadFile(); }));
        waitForJob(window);
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 3);
        // The file the seller chose is refused in a notice, not a failure box.
        QVERIFY(prompter->texts(ScriptedPrompter::Shown::Failure).isEmpty());
        const QStringList notices = prompter->texts(ScriptedPrompter::Shown::Notice);
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(QStringLiteral("broken.csv”第7行")));
        // The last prompt shown, the notice, carries the title 提示.
        QCOMPARE(prompter->shown.last().title, QStringLiteral("提示"));
        // So is a web page saved under a spreadsheet's name.
        prompter->forget();
        // HTML bytes in a file named .xls are refused as not a spreadsheet, again as a notice, and
        // stage nothing.
        prompter->answerPath(write(QStringLiteral("page.xls"),
                                   QByteArrayLiteral("<html><body><table><tr><td>1</td></tr>"
                                                     "</table></body></html>")));
        QVERIFY(guarded([&] { window.chooseAndReadFile(); }));
        waitForJob(window);
        QVERIFY(prompter->texts(ScriptedPrompter::Shown::Failure).isEmpty());
        QCOMPARE(prompter->texts(ScriptedPrompter::Shown::Notice).size(), 1);
        QVERIFY2(prompter->texts(ScriptedPrompter::Shown::Notice)
                     .first()
                     .contains(QStringLiteral("不是电子表格")),
                 qPrintable(prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 3);

        // A row with a default goes to the log page.
        const QString defaulted =
            taobaoHeader().join(QLatin1Char(',')) + QStringLiteral("\n") +
            taobaoCells({{1, QStringLiteral("D1")}, {5, QStringLiteral("免")}})
                .join(QLatin1Char(',')) +
            QStringLiteral("\n");
        prompter->answerPath(write(QStringLiteral("defaulted.csv"), defaulted.toUtf8()));
        window.chooseAndReadFile();
        waitForJob(window);
        QCOMPARE(window.countText(), QStringLiteral("4"));
        QCOMPARE(
            window.messageBox()->toPlainText(),
            QStringLiteral("出错信息：产品名称；商品;订单号：D1快递费用数据格式不对：默认修成0了"));
        QCOMPARE(window.pages()->currentIndex(), 1);

        // "开始导入": No changes nothing; Yes copies and reloads the last 30 days.
        prompter->forget();
        // Answering No to the question leaves all four staged rows.
        prompter->answer(false);
        window.startImport();
        waitForJob(window);
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 4);
        // An order 31 days old, outside what the reloaded list shows.
        OrderRows::insertOrder(db(), QStringLiteral("旧单"), today.addDays(-31), 1);
        prompter->answer(true);
        window.startImport();
        waitForJob(window);
        // The question appears once per startImport call; only the Yes is followed by the success
        // notice.
        QCOMPARE(prompter->texts(),
                 (QStringList{QStringLiteral("要导入卖出店铺名称为：我的小店的数据吗？"),
                              QStringLiteral("要导入卖出店铺名称为：我的小店的数据吗？"),
                              QStringLiteral("数据导入成功！")}));
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 0);
        // The status bar still counts the staged rows: none left, and says so.
        QCOMPARE(window.countText(), QStringLiteral("0"));
        // After the copy, the data module's order list is open again and holds the four copied
        // rows with the shop name.
        DataSet *list = dataModule.orderList();
        QVERIFY(list->isOpen());
        QCOMPARE(list->rowCount(), 4); // the row from 31 days ago is not listed
        QCOMPARE(list->text(QStringLiteral("mcdp")), shop);

        // The staging table outlives the window; "清除" empties it after its question.
        ImportRow again;
        again.ddh = QStringLiteral("L1");
        again.sjcjrq = again.dcjrq = today;
        // Rows staged outside any window are seen by a new PaiPai window, since both marketplaces
        // stage in the one table.
        ImportStore(db()).stage({again}, Marketplace::Taobao);
        OrderImportWindow paipai(Marketplace::PaiPai, dataModule, shop);
        paipai.prepareOnFirstShow();
        QCOMPARE(paipai.countText(), QStringLiteral("1"));
        // Yes to the question asked before clearing.
        prompter->answer(true);
        paipai.clearStaged();
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 0);
        QCOMPARE(paipai.countText(), QStringLiteral("0"));
    }

    // The count stands beside its label on the shown window, after reading a file and after
    // the copy emptied the staging table.
    void countShowsAfterImport()
    {
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::Taobao, *m_fixture->dataModule(), shop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Widgets are found by object name: sb1Count is the count label, sb1 the status bar,
        // spSkinButton1 the button that reads a file and spSkinButton2 the one that starts the
        // copy.
        auto *count = window.findChild<QLabel *>(QStringLiteral("sb1Count"));
        QVERIFY(count);
        // Texts of the visible, non-empty labels of the status bar in child order: the label, then
        // the count.
        const auto shown = [&] {
            QStringList texts;
            for (const QLabel *label :
                 window.findChild<QStatusBar *>(QStringLiteral("sb1"))->findChildren<QLabel *>()) {
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            }
            return texts;
        };
        QCOMPARE(shown(), (QStringList{QStringLiteral("总记录数:"), QStringLiteral("0")}));
        prompter->answerPath(
            write(QStringLiteral("orders.csv"), gbkBytes(taobaoCsv(QStringLiteral("\r\n")))));
        // The click runs the file dialog scripted above and stages the three rows.
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("spSkinButton1")),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shown(),
                                  (QStringList{QStringLiteral("总记录数:"), QStringLiteral("3")}),
                                  TestWaits::eventMs);
        prompter->answer(true);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("spSkinButton2")),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shown(),
                                  (QStringList{QStringLiteral("总记录数:"), QStringLiteral("0")}),
                                  TestWaits::eventMs);
        QCOMPARE(prompter->texts(ScriptedPrompter::Shown::Notice).last(),
                 QStringLiteral("数据导入成功！"));
        // The count label is wide enough for its whole text.
        QVERIFY(count->width() >= count->fontMetrics().horizontalAdvance(count->text()));
    }

    // A large file's staged rows are read by page, as the order list's are, so that showing
    // them never holds the window: the count follows them in to the last.
    void countFollowsTheStagedRowsIn()
    {
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::Taobao, *m_fixture->dataModule(), shop);
        window.prepareOnFirstShow();
        QString text = taobaoHeader().join(QLatin1Char(',')) + QStringLiteral("\n");
        // Enough rows that the staged view loads them by page.
        const int rows = 1234;
        for (int r = 1; r <= rows; ++r)
            text += taobaoCells({{1, QStringLiteral("L%1").arg(r)}}).join(QLatin1Char(',')) +
                    QStringLiteral("\n");
        prompter->answerPath(write(QStringLiteral("large.csv"), text.toUtf8()));
        window.chooseAndReadFile();
        waitForJob(window);
        QVERIFY(window.stagedRows()->isPaged());
        // The count reaches the full number once every page has come in, within the event wait.
        QTRY_COMPARE_WITH_TIMEOUT(window.countText(), QString::number(rows), TestWaits::eventMs);
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), rows);
    }

    // Reading a file shows the wait window over the import window, saying what runs and how
    // many rows it has read, until the rows are staged.
    void readShowsTheRowsReadInTheWaitWindow()
    {
        // Makes jobs show their wait window, which this test inspects.
        JobWindows::install();
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::Taobao, *m_fixture->dataModule(), shop);
        // A fixed geometry, so the wait window's centre can be compared with the import window's.
        window.setGeometry(100, 100, 700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString text = taobaoHeader().join(QLatin1Char(',')) + QStringLiteral("\n");
        const int rows = 2345;
        for (int r = 1; r <= rows; ++r)
            text += taobaoCells({{1, QStringLiteral("W%1").arg(r)}}).join(QLatin1Char(',')) +
                    QStringLiteral("\n");
        const QString file = write(QStringLiteral("rows.csv"), text.toUtf8());
        QWidget *parentAtEnd = nullptr;
        QString doing;
        QString read;
        QRect frame;
        // For each started job, a handler on workEnded records the visible wait window's parent,
        // texts and frame while it is still shown.
        const QMetaObject::Connection started =
            connect(&JobService::instance(), &JobService::jobStarted, &window, [&](Job *job) {
                // Before the job's window goes: what it showed last.
                connect(job, &Job::workEnded, &window, [&] {
                    if (WaitWindow *wait = visibleWaitWindow()) {
                        parentAtEnd = wait->parentWidget();
                        doing = wait->doing();
                        read = wait->progressText();
                        frame = wait->frameGeometry();
                    }
                });
            });
        // Disconnects from the global JobService on leaving, so later slots never call into this
        // slot's captured locals.
        const auto disconnect = qScopeGuard([started] { QObject::disconnect(started); });
        prompter->answerPath(file);
        window.chooseAndReadFile();
        waitForJob(window);
        // The wait window sits on the import window, names the import, counts 2345 read rows with
        // a group separator, and is centred within two pixels.
        QCOMPARE(parentAtEnd, &window);
        QCOMPARE(doing, QStringLiteral("正在导入订单…"));
        QCOMPARE(read, QStringLiteral("已处理 2,345 行"));
        QVERIFY((frame.center() - window.frameGeometry().center()).manhattanLength() <= 2);
        // Once the job has ended, no wait window remains visible.
        QVERIFY(!visibleWaitWindow());
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), rows);
    }

    // A file of the other marketplace, or past a bound, is refused with a notice naming the
    // file and the reason: nothing is staged, the log and the page stay as they were.
    void windowRefusesFiles_data()
    {
        QTest::addColumn<int>("window"); // Marketplace
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const auto csv = [](const QStringList &header, const QStringList &row) {
            return gbkBytes(header.join(QLatin1Char(',')) + QStringLiteral("\r\n") +
                            row.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
        };
        // Two one-row files in GBK with CRLF, one under each export header.
        const QByteArray taobaoFile = csv(taobaoHeader(), taobaoCells({}));
        const QByteArray paipaiFile =
            csv(paipaiHeader(), paipaiCells({{1, QStringLiteral("'88001'")},
                                             {3, QStringLiteral("10001")},
                                             {5, QStringLiteral("套装")}}));
        QTest::newRow("PaiPai export, Taobao window")
            << int(Marketplace::Taobao) << "paipai.csv" << paipaiFile
            << QStringLiteral("不是淘宝订单导出文件");
        QTest::newRow("Taobao export, PaiPai window")
            << int(Marketplace::PaiPai) << "taobao.csv" << taobaoFile
            << QStringLiteral("不是拍拍订单导出文件");
        // The header line alone, newline included, for building the over-long line case.
        QByteArray header = taobaoFile.left(taobaoFile.indexOf('\n') + 1);
        // The file bound set below is 4096 bytes, and 4096 extra newlines push the file past it.
        QTest::newRow("file past its bound")
            << int(Marketplace::Taobao) << "large.csv" << taobaoFile + QByteArray(4096, '\n')
            << QStringLiteral("文件大于4 KB");
        // 1500 characters in one line are past the line bound of 1024.
        QTest::newRow("line past its bound") << int(Marketplace::Taobao) << "line.csv"
                                             << header + "T1," + QByteArray(1500, 'x') + "\n"
                                             << QStringLiteral("第2行的文字超过1,024个字符");
    }

    void windowRefusesFiles()
    {
        QFETCH(int, window);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        ScriptedPrompter *prompter = m_fixture->prompter();
        // One row is staged beforehand to show that a refused file leaves staging alone.
        ImportRow staged;
        staged.ddh = QStringLiteral("S1");
        staged.sjcjrq = staged.dcjrq = today;
        ImportStore(db()).stage({staged}, Marketplace::Taobao);

        OrderImportWindow importWindow(Marketplace(window), *m_fixture->dataModule(), shop);
        // The reasons in the table show the first value as the file bound in bytes and the second
        // as the line bound in characters.
        importWindow.setSpreadsheetLimits({4096, 1024, 4096});
        importWindow.prepareOnFirstShow();
        // A log text set beforehand must survive the refusal.
        importWindow.messageBox()->setPlainText(QStringLiteral("上次的日志"));
        const QString path = write(name, bytes);
        prompter->forget();
        prompter->answerPath(path);
        importWindow.chooseAndReadFile();
        waitForJob(importWindow);

        // Exactly two prompts: the scripted file dialog, then the refusal notice quoting the path
        // and giving the reason.
        QCOMPARE(prompter->shown.size(), 2); // the file dialog, then the notice
        const ScriptedPrompter::Shown &notice = prompter->shown.at(1);
        QCOMPARE(notice.kind, ScriptedPrompter::Shown::Notice);
        QCOMPARE(notice.title, QStringLiteral("提示"));
        QVERIFY2(notice.text.contains(QStringLiteral("“%1”").arg(path)), qPrintable(notice.text));
        QVERIFY2(notice.text.contains(reason), qPrintable(notice.text));
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 1);
        QCOMPARE(importWindow.countText(), QStringLiteral("1"));
        QCOMPARE(importWindow.messageBox()->toPlainText(), QStringLiteral("上次的日志"));
        QCOMPARE(importWindow.pages()->currentIndex(), 0);
    }

    // The refusal as the seller sees it: a real message box titled "提示".
    void headerRefusalShowsInAMessageBox()
    {
        // A prompter that shows real QMessageBox dialogs takes the place of the scripted one.
        MessageBoxPrompter boxes;
        Prompter::install(&boxes);
        // Puts the fixture's scripted prompter back on every way out of the slot, including an
        // early return from a failed check.
        struct Restore {
            ScriptedPrompter *scripted;
            ~Restore() { Prompter::install(scripted); }
        } restore{m_fixture->prompter()};
        OrderImportWindow window(Marketplace::PaiPai, *m_fixture->dataModule(), shop);
        window.prepareOnFirstShow();
        const QString path =
            write(QStringLiteral("taobao.csv"),
                  gbkBytes(taobaoHeader().join(QLatin1Char(',')) + QStringLiteral("\n") +
                           taobaoCells({}).join(QLatin1Char(',')) + QStringLiteral("\n")));
        QString seen;
        // The file is read while the event loop turns: the box is answered whenever it shows.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&seen] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen = box->windowTitle() + QLatin1Char('/') + box->text();
                box->accept();
            }
        });
        answer.start(20);
        // A Taobao file given directly to a PaiPai window.
        window.readFile(path);
        waitForJob(window);
        QCOMPARE(seen, QStringLiteral("提示/文件“%1”不是拍拍订单导出文件，没有导入。"
                                      "它的标题行是淘宝订单导出文件的标题。")
                           .arg(path));
        QCOMPARE(count(QStringLiteral("tb_ddexcelb")), 0);
    }

    void windowLogExport()
    {
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::PaiPai, *m_fixture->dataModule(), shop);
        // An empty path from the file dialog gives the notice asking for a file name. A path with
        // an empty log gives the no-data notice, and with log text the export succeeds.
        prompter->answerPath(QString());
        window.exportLogText();
        prompter->answerPath(m_dir.filePath(QStringLiteral("log")));
        window.exportLogText();
        window.messageBox()->setPlainText(QStringLiteral("第一行\n第二行"));
        prompter->answerPath(m_dir.filePath(QStringLiteral("log")));
        window.exportLogText();
        QCOMPARE(
            prompter->texts(ScriptedPrompter::Shown::Notice),
            (QStringList{QStringLiteral("请输入保存的文件名"),
                         QStringLiteral("没有您需要导出的数据！"), QStringLiteral("导出成功！")}));
        // The saved file gets a .txt suffix, and each line ends with a newline, the last included.
        QFile file(m_dir.filePath(QStringLiteral("log.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("第一行\n第二行\n"));
        // clearLog empties the log box.
        window.clearLog();
        QVERIFY(window.messageBox()->toPlainText().isEmpty());
    }
    // Files in both directions through the PaiPai window: a PaiPai export worded differently
    // from any titles chosen here is read; the Taobao export fixture is refused.
    void paipaiWindowJudgesFixtures()
    {
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::PaiPai, *m_fixture->dataModule(), shop);
        window.prepareOnFirstShow();
        // A PaiPai export whose titles differ from paipaiHeader.
        const QString deals = QFINDTESTDATA("fixtures/paipai_deals.csv");
        QVERIFY(!deals.isEmpty());
        prompter->forget();
        prompter->answerPath(deals);
        window.chooseAndReadFile();
        waitForJob(window);
        // No notice: the file is accepted and its four rows are staged, the first deal with two
        // items.
        QCOMPARE(prompter->texts(ScriptedPrompter::Shown::Notice), QStringList());
        QCOMPARE(window.countText(), QStringLiteral("4"));
        const RawSql::Result staged = RawSql::run(
            db(),
            QStringLiteral("select ddh, tbyhm, hjje, kdfy, ddzt, dcjrq, sfsq from tb_ddexcelb "
                           "order by iid"));
        QCOMPARE(staged.rows.size(), 4);
        QStringList numbers;
        for (int r = 0; r < 4; ++r)
            numbers << staged.value(r, QStringLiteral("ddh")).toString();
        QCOMPARE(numbers,
                 (QStringList{"1000123456-20121119-77001", "1000123456-20121119-77001_2",
                              "1000123456-20121119-77001_3", "1000123457-20121119-77002"}));
        // The first deal's buyer joins two columns and its total and city come from the deal row;
        // the last deal's fee is 0 and its status is mapped.
        QCOMPARE(staged.value(0, QStringLiteral("tbyhm")).toString(), QStringLiteral("10001_小明"));
        QCOMPARE(staged.value(0, QStringLiteral("hjje")).toDouble(), 100.0);
        QCOMPARE(staged.value(0, QStringLiteral("sfsq")).toString(), QStringLiteral("深圳市"));
        QCOMPARE(staged.value(3, QStringLiteral("kdfy")).toDouble(), 0.0);
        QCOMPARE(staged.value(3, QStringLiteral("ddzt")).toString(),
                 QStringLiteral("卖家已发货，等待买家确认"));
        QVERIFY(window.messageBox()->toPlainText().isEmpty());

        // The Taobao .xls fixture through the PaiPai window is refused with the Taobao-header
        // reason, and the count stays at 4.
        prompter->forget();
        prompter->answerPath(QFINDTESTDATA("fixtures/taobao_orders.xls"));
        window.chooseAndReadFile();
        waitForJob(window);
        const QStringList notices = prompter->texts(ScriptedPrompter::Shown::Notice);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().endsWith(QStringLiteral(
                     "不是拍拍订单导出文件，没有导入。它的标题行是淘宝订单导出文件的标题。")),
                 qPrintable(notices.first()));
        QCOMPARE(window.countText(), QStringLiteral("4"));
    }

    void paipaiWindowLogsARefusedItem()
    {
        // The trigger refuses only the second item, 88001_3.
        exec(QStringLiteral("create trigger refuse before insert on tb_ddexcelb "
                            "when new.ddh = '88001_3' begin select raise(abort, 'refused'); end"));
        QStringList lines;
        lines << paipaiHeader().join(QLatin1Char(','));
        // The deal with two items; the items' amounts are in column 9.
        lines << paipaiCells({{1, QStringLiteral("'88001'")},
                              {2, QStringLiteral("买家已付款，等待卖家发货")},
                              {3, QStringLiteral("10001")},
                              {4, QStringLiteral("小明")},
                              {5, QStringLiteral("套装")},
                              {7, QStringLiteral("50")},
                              {8, QStringLiteral("1")},
                              {13, QStringLiteral("50")},
                              {11, QStringLiteral("6")},
                              {24, QStringLiteral("2011-05-25 12:00:00")}})
                     .join(QLatin1Char(','));
        lines << paipaiCells({{5, QStringLiteral("上衣")}, {9, QStringLiteral("20")}})
                     .join(QLatin1Char(','));
        lines << paipaiCells({{5, QStringLiteral("裤子")}, {9, QStringLiteral("30")}})
                     .join(QLatin1Char(','));
        ScriptedPrompter *prompter = m_fixture->prompter();
        OrderImportWindow window(Marketplace::PaiPai, *m_fixture->dataModule(), shop);
        window.prepareOnFirstShow();
        prompter->answerPath(
            write(QStringLiteral("paipai.csv"), gbkBytes(lines.join(QStringLiteral("\r\n")))));
        window.chooseAndReadFile();
        waitForJob(window);
        // The deal and its first item are staged. The refused item is logged with the save-failure
        // text, and the log page is shown.
        QCOMPARE(window.countText(), QStringLiteral("2"));
        QCOMPARE(window.messageBox()->toPlainText(),
                 QStringLiteral("出错信息：产品名称；裤子;订单号：88001_3保存失败：没有导入"));
        QCOMPARE(window.pages()->currentIndex(), 1);
        const RawSql::Result staged = RawSql::run(
            db(), QStringLiteral("select ddh, sfxz, tbyhm, hjje from tb_ddexcelb order by iid"));
        QCOMPARE(staged.rows.size(), 2);
        QCOMPARE(staged.value(1, QStringLiteral("ddh")).toString(), QStringLiteral("88001_2"));
        // The staged item keeps sfxz 1, the deal's buyer, and its own amount of 20.
        QCOMPARE(staged.value(1, QStringLiteral("sfxz")).toInt(), 1);
        QCOMPARE(staged.value(1, QStringLiteral("tbyhm")).toString(), QStringLiteral("10001_小明"));
        QCOMPARE(staged.value(1, QStringLiteral("hjje")).toDouble(), 20.0);
    }
};

// Runs every private slot inside a QApplication, with init() before and cleanup() after each.
QTEST_MAIN(TestOrderImport)
#include "test_orderimport.moc"
