// The capture program run as a process, as the context-menu entry starts it.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "boundedfile.h"
#include "capturetoolfixture.h"
#include "clock.h"
#include "connection.h"
#include "filelocks.h"
#include "inifile.h"
#include "orderdatabase.h"
#include "programlock.h"
#include "programtitles.h"
#include "registry.h"
#include "testfolders.h"
#include "testwaits.h"
#include "transaction.h"

using namespace CaptureToolFixture;

namespace {

const QString connection = QStringLiteral("qmvcjtest");
const QString wrongPage = QStringLiteral("请到淘宝发货网页采集订单或者您现在还没有订单");
const QString paid = QStringLiteral("买家已付款，等待卖家发货");

struct Finished {
    int exitCode = -1;
    QStringList prompts; // "<kind>\t<title>\t<text>"
    QByteArray errors;   // standard error
};

// The columns of an expected row; numbers are compared as numbers, the rest as text.
using Row = QVariantMap;

Row orderRowFor(const QString &ddh, const QString &buyer, const QString &goods, double price,
                double quantity, const QString &choice, const QString &courier,
                const QString &message, const QStringList &receiver, const QString &dealTime)
{
    return {{QStringLiteral("ddh"), ddh},
            {QStringLiteral("tbyhm"), buyer},
            {QStringLiteral("cpmc"), goods},
            {QStringLiteral("xsdj"), price},
            {QStringLiteral("gmsl"), quantity},
            {QStringLiteral("hjje"), price * quantity},
            {QStringLiteral("mjxz"), choice},
            {QStringLiteral("kdmc"), courier},
            {QStringLiteral("bz"), message},
            {QStringLiteral("sfsf"), receiver.value(0)},
            {QStringLiteral("sfsq"), receiver.value(1)},
            {QStringLiteral("sfdq"), receiver.value(2)},
            {QStringLiteral("sfrdz"), receiver.value(3)},
            {QStringLiteral("yzbm"), receiver.value(4)},
            {QStringLiteral("sfrxm"), receiver.value(5)},
            {QStringLiteral("dhhm"), receiver.value(6)},
            {QStringLiteral("sjh"), receiver.value(7)},
            {QStringLiteral("cjrq"), dealTime},
            {QStringLiteral("dcjrq"), QString(dealTime.left(10) + QStringLiteral(" 00:00:00"))}};
}

Row with(Row row, const QString &column, const QVariant &value)
{
    row.insert(column, value);
    return row;
}

// A further item of a multi-item order: the order's values with the item's own.
Row item(Row order, const QString &ddh, const QString &goods, double price, double quantity)
{
    order.insert(QStringLiteral("ddh"), ddh);
    order.insert(QStringLiteral("cpmc"), goods);
    order.insert(QStringLiteral("xsdj"), price);
    order.insert(QStringLiteral("gmsl"), quantity);
    order.insert(QStringLiteral("hjje"), price * quantity);
    return order;
}

} // namespace

class TestQmvcj : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void capturesOrdersOfBothLayouts_data();
    void capturesOrdersOfBothLayouts();
    void secondRunStoresNothingNewAndLogsDuplicates();
    void mergeNumbersJoinEarlierGroupsOfBuyerAndDay();
    void earlyEnds_data();
    void earlyEnds();
    void noWindowWhileCapturing();
    void interruptedOrderLeavesNoRowAndIsStoredWholeNextTime_data();
    void interruptedOrderLeavesNoRowAndIsStoredWholeNextTime();
    void fullDiskTellsWhatWasNotStored();
    void missingDatabaseIsDataError();
    void refusedDatabaseIsNamed_data();
    void refusedDatabaseIsNamed();
    void mainProgramRunsForItsOwnFolder_data();
    void mainProgramRunsForItsOwnFolder();
    void errorDuringShowingEndsTheProgram();
    void gbkDumpWithStrayBytes();
    void busyDatabaseStillStoresEveryOrderOnce();
    void databaseStaysWholeThroughJobsAndCaptures_data();
    void databaseStaysWholeThroughJobsAndCaptures();

private:
    QString captureFolder() const
    {
        return m_folders->programFiles() + QStringLiteral("/brevlin7");
    }
    QString startedMarker() const { return m_folders->homeFile(QStringLiteral("started.txt")); }
    void writeSettings(const QString &exePath);
    void writeDump(const QByteArray &bytes);
    QString dumpPath() const { return captureFolder() + QStringLiteral("/1122.txt"); }
    // Starts qmvcj, or the capture program with test faults (QMVCJ_FAULTS) when faults are
    // given: the QMVCJ_* variables it reads.
    QProcess *start(const QProcessEnvironment &faults = {});
    Finished finish(QProcess *process);
    Finished run(const QByteArray &dumpBytes);
    // How often the main program was started; waits a moment for a start that is on its way.
    int kestrowStarts(int expected);
    // True when a copy of the capture program runs for the capture folder: a later start
    // would reach it.
    bool captureCopyAnswers() const;
    QString setting(const QString &key) const;
    void compareRow(const Row &expected);

    TestFolders *m_folders = nullptr;
    Connection m_db;
    QList<QProcess *> m_processes;
};

void TestQmvcj::init()
{
    m_folders = new TestFolders;
    createOrderDatabase(orderDatabasePath(m_folders->home()));
    m_db = openOrderDatabase(m_folders->home());
    QVERIFY(QDir().mkpath(captureFolder()));
    writeSettings(m_folders->home() + QLatin1Char('/'));

    // The main program: a stand-in that notes each start.
    QFile kestrow(m_folders->homeFile(QStringLiteral("Kestrow")));
    QVERIFY(kestrow.open(QIODevice::WriteOnly));
    // One line per start: the program folder it was told and the folder it runs in.
    kestrow.write("#!/bin/sh\nprintf 'started\\t%s\\t%s\\n' \"$KESTROW_HOME\" \"$(pwd -P)\" >> '" +
                  QFile::encodeName(startedMarker()) + "'\n");
    kestrow.close();
    QVERIFY(kestrow.setPermissions(kestrow.permissions() | QFile::ExeOwner));
}

void TestQmvcj::cleanup()
{
    for (QProcess *process : std::as_const(m_processes)) {
        process->kill();
        process->waitForFinished(TestWaits::programMs);
        delete process;
    }
    m_processes.clear();
    m_db.close();
    delete m_folders;
}

void TestQmvcj::writeSettings(const QString &exePath)
{
    // As the main program leaves it: its own folder, and a key the capture program never reads.
    QFile file(captureFolder() + QStringLiteral("/qmvcj.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Judge]\nstr_exepath=" + exePath.toUtf8() +
               "\nstr_dcdp=旧店\nstrhttpt=http://start.example/\n");
}

void TestQmvcj::writeDump(const QByteArray &bytes)
{
    QFile file(dumpPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QProcess *TestQmvcj::start(const QProcessEnvironment &faults)
{
    auto *process = new QProcess;
    m_processes << process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program folder of the capture program is the capture folder.
    env.insert(QStringLiteral("KESTROW_HOME"), captureFolder());
    env.insert(QStringLiteral("KESTROW_PROGRAM_FILES"), m_folders->programFiles());
    env.insert(QStringLiteral("KESTROW_REGISTRY_FILE"), m_folders->registryFile());
    env.insert(QStringLiteral("KESTROW_PROMPT_LOG"),
               m_folders->root() + QStringLiteral("/prompts.txt"));
    env.remove(QStringLiteral("KESTROW_MARKETPLACE_BASE"));
    for (const QString &name : faults.keys())
        env.insert(name, faults.value(name));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(captureFolder());
    process->start(faults.isEmpty()
                       ? qEnvironmentVariable("KESTROW_DIST_DIR") + QStringLiteral("/qmvcj")
                       : QStringLiteral(QMVCJ_FAULTS),
                   {});
    if (!process->waitForStarted(TestWaits::programMs))
        qFatal("qmvcj cannot be started");
    return process;
}

Finished TestQmvcj::finish(QProcess *process)
{
    Finished result;
    if (!process->waitForFinished(TestWaits::programMs)) {
        qWarning("qmvcj did not end in time");
        return result;
    }
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    result.errors = process->readAllStandardError();
    QFile prompts(m_folders->root() + QStringLiteral("/prompts.txt"));
    if (prompts.open(QIODevice::ReadOnly))
        result.prompts =
            QString::fromUtf8(prompts.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    prompts.remove();
    return result;
}

Finished TestQmvcj::run(const QByteArray &dumpBytes)
{
    if (!dumpBytes.isNull())
        writeDump(dumpBytes);
    return finish(start());
}

int TestQmvcj::kestrowStarts(int expected)
{
    QElapsedTimer timer;
    timer.start();
    int starts = 0;
    do {
        QFile marker(startedMarker());
        starts = marker.open(QIODevice::ReadOnly) ? int(marker.readAll().count('\n')) : 0;
        if (starts >= expected)
            break;
        QTest::qWait(50);
    } while (timer.elapsed() < TestWaits::programMs);
    return starts;
}

bool TestQmvcj::captureCopyAnswers() const
{
    return ProgramLock::isHeld(ProgramTitle::captureProgram(), captureFolder());
}

QString TestQmvcj::setting(const QString &key) const
{
    return IniFile(captureFolder() + QStringLiteral("/qmvcj.ini"))
        .value(QStringLiteral("judge"), key);
}

void TestQmvcj::compareRow(const Row &expected)
{
    const QString ddh = expected.value(QStringLiteral("ddh")).toString();
    const QVariantMap actual = orderRow(m_db, ddh);
    QVERIFY2(!actual.isEmpty(), qPrintable(QStringLiteral("no row ") + ddh));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        const QString where = ddh + QLatin1Char('.') + it.key();
        if (it.value().typeId() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(value.toDouble(), it.value().toDouble()), qPrintable(where));
        else
            QVERIFY2(value.toString() == it.value().toString(),
                     qPrintable(where + QStringLiteral(": ") + value.toString()));
    }
}

void TestQmvcj::capturesOrdersOfBothLayouts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("browserVersion");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QList<Row>>("rows");
    QTest::addColumn<QStringList>("products");

    const QStringList zhang = {
        "浙江省", " 杭州市", " 西湖区",       "浙江省 杭州市 西湖区 文三路1号",
        "310000", "张三",    "0571-88888888", "13900000000"};
    const QStringList li = {"北京",   " 北京市", " 朝阳区",     "北京 北京市 朝阳区 建国路2号",
                            "100000", "李四",    "010-1234567", "13800000000"};
    const QStringList wang = {"广东省", " 深圳市", " 南山区",     "广东省 深圳市 南山区 科技园",
                              "518000", "王五",    "13700000000", ""};
    const Row a = orderRowFor("12345678901234", "buyer1", "商品A", 12, 2, "快递", "圆通速递",
                              "尽快发货", zhang, "2011-05-28 13:45");
    const Row b = orderRowFor("22222222222222", "buyer2", "商品B1", 25, 2, "快递", "X", "Y", li,
                              "2011-05-29 08:00");
    const Row c = orderRowFor("33333333333333", "buyer3", "商品C1", 10, 1, "快递", "快递", "", wang,
                              "2011-05-30 09:10");
    QTest::newRow("new layout")
        << "list_new.txt"
        << ""
        << "测试店铺"
        << QList<Row>{with(with(with(a, "ys", "红色"), "cm", "XL"), "cpxhgg", "A1"),
                      with(b, "ys", "蓝色"),
                      with(item(b, "22222222222222_2", "商品B2", 18, 1), "bz", ""),
                      c,
                      item(c, "33333333333333_2", "商品C2", 20, 2),
                      item(c, "33333333333333_3", "商品C3", 5, 3)}
        << QStringList{"商品A"};

    const QStringList zhao = {
        "上海",   " 上海市", " 浦东新区",   "上海 上海市 浦东新区 世纪大道1号",
        "200120", "赵六",    "021-5555555", "13600000000"};
    // Known by "手机" alone: the capture program's reading of the old layout.
    const QStringList sun = {
        "浙江省", " 宁波市", " 海曙区",      "浙江省 宁波市 海曙区 中山西路2号",
        "315000", "孙八",    "0574-7777777", "13200000000"};
    const QStringList qian = {"江苏省", " 南京市", " 鼓楼区",     "江苏省 南京市 鼓楼区 中山路1号",
                              "210000", "钱七",    "025-1111111", "13500000000"};
    const Row e = orderRowFor("55555555555555", "buyer5", "商品E1", 11, 1, "快递", "韵达", "周末送",
                              qian, "2011-06-02 11:00");
    QTest::newRow("old layout")
        << "list_old.txt"
        << "6"
        << "老店铺"
        << QList<Row>{with(orderRowFor("44444444444444", "buyer4", "商品D", 30, 1, "平邮",
                                       "申通E物流", "请包装好", zhao, "2011-06-01 10:00"),
                           "cm", "尺码：42"),
                      orderRowFor("66666666666666", "buyer6", "商品F", 20, 2, "快递", "中通快递",
                                  "", sun, "2011-06-03 12:00"),
                      with(e, "cm", "10"),
                      with(item(e, "55555555555555_2", "商品E2", 22, 2), "bz", "")}
        << QStringList{"商品D", "商品F"};
}

void TestQmvcj::capturesOrdersOfBothLayouts()
{
    QFETCH(QString, fixture);
    QFETCH(QString, browserVersion);
    QFETCH(QString, shop);
    QFETCH(QList<Row>, rows);
    QFETCH(QStringList, products);
    if (!browserVersion.isEmpty())
        Registry::setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet "
                                          "Explorer\\Version Vector"),
                           QStringLiteral("IE"), browserVersion);

    const Finished finished = run(dump(listAddress(), pageText(fixture)));
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.prompts, QStringList());
    QCOMPARE(kestrowStarts(1), 1);

    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), rows.size());
    QHash<QString, qint64> groups; // buyer -> merge number
    for (Row expected : rows) {
        // What every captured row carries.
        expected.insert(QStringLiteral("ddzt"), paid);
        expected.insert(QStringLiteral("sffk"), QStringLiteral("是"));
        expected.insert(QStringLiteral("sffh"), QStringLiteral("否"));
        expected.insert(QStringLiteral("sfxz"), QStringLiteral("1"));
        expected.insert(QStringLiteral("sfdy"), QStringLiteral("0"));
        expected.insert(QStringLiteral("kddh"), QString());
        expected.insert(QStringLiteral("mcdp"), shop);
        expected.insert(QStringLiteral("sjcjrq"),
                        Clock::today().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        compareRow(expected);

        const QVariantMap actual = orderRow(m_db, expected.value(QStringLiteral("ddh")).toString());
        const qint64 number = actual.value(QStringLiteral("hbxh")).toLongLong();
        QVERIFY(number > 0);
        const QString buyer = actual.value(QStringLiteral("tbyhm")).toString();
        QCOMPARE(groups.value(buyer, number), number);
        groups.insert(buyer, number);
    }
    QCOMPARE(QSet<qint64>(groups.cbegin(), groups.cend()).size(), groups.size());

    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(cpmc) from "
                                         "(select cpmc from tb_cpmcb order by cpmc)"))
                 .toString(),
             products.join(QLatin1Char(',')));
    QCOMPARE(count(m_db, QStringLiteral("tb_lsddb")), rows.size());
    QCOMPARE(count(m_db, QStringLiteral("tb_rzb")), 0);

    // The settings file keeps what the capture program does not write.
    QCOMPARE(setting(QStringLiteral("str_dcdp")), shop);
    QCOMPARE(setting(QStringLiteral("str_exepath")), m_folders->home() + QLatin1Char('/'));
    QCOMPARE(setting(QStringLiteral("strhttpt")), QStringLiteral("http://start.example/"));
    QCOMPARE(setting(QStringLiteral("str_mykd")), QStringLiteral("申通批量打印"));
}

void TestQmvcj::secondRunStoresNothingNewAndLogsDuplicates()
{
    const QByteArray page = dump(listAddress(), pageText(QStringLiteral("list_new.txt")));
    QCOMPARE(run(page).exitCode, 0);
    const QString numbers = scalar(m_db, QStringLiteral("select group_concat(ddh || '=' || hbxh) "
                                                        "from (select * from tb_ddb order by ddh)"))
                                .toString();

    const Finished second = run(page);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.prompts, QStringList());
    QCOMPARE(kestrowStarts(2), 2);
    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(ddh || '=' || hbxh) "
                                         "from (select * from tb_ddb order by ddh)"))
                 .toString(),
             numbers);
    QCOMPARE(count(m_db, QStringLiteral("tb_lsddb")), 0);
    // One log row per row number met again, the items of multi-item orders included.
    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(ddh) from (select ddh from tb_rzb "
                                         "where bz = '采集到相同订单忽略了' order by ddh)"))
                 .toString(),
             QStringLiteral("12345678901234,22222222222222,22222222222222_2,33333333333333,"
                            "33333333333333_2,33333333333333_3"));
    QCOMPARE(count(m_db, QStringLiteral("tb_rzb")), 6);
}

void TestQmvcj::mergeNumbersJoinEarlierGroupsOfBuyerAndDay()
{
    const QDate today = Clock::today();
    const qint64 sameDay = insertOrder(m_db, QStringLiteral("E1"), QStringLiteral("buyer1"),
                                       QStringLiteral("地址"), today, 7);
    const qint64 dayBefore = insertOrder(m_db, QStringLiteral("E2"), QStringLiteral("buyer2"),
                                         QStringLiteral("地址"), today.addDays(-1), 5);
    exec(m_db, QStringLiteral("update tb_qsxhb set qsxh = 7"));

    QCOMPARE(run(dump(listAddress(), pageText(QStringLiteral("list_new.txt")))).exitCode, 0);

    const auto number = [this](const QString &where) {
        return scalar(m_db, QStringLiteral("select hbxh from tb_ddb where ") + where).toLongLong();
    };
    // buyer1's earlier row of today joins the new group; buyer2's row of yesterday keeps its own.
    const qint64 buyer1 = number(QStringLiteral("ddh = '12345678901234'"));
    QVERIFY(buyer1 > 7);
    QCOMPARE(number(QStringLiteral("iid = %1").arg(sameDay)), buyer1);
    QCOMPARE(number(QStringLiteral("iid = %1").arg(dayBefore)), qint64(5));
    const qint64 buyer2 = number(QStringLiteral("ddh = '22222222222222'"));
    QVERIFY(buyer2 > 7 && buyer2 != buyer1);
    QCOMPARE(number(QStringLiteral("ddh = '22222222222222_2'")), buyer2);
    // Three new groups, three new numbers.
    QCOMPARE(scalar(m_db, QStringLiteral("select qsxh from tb_qsxhb")).toLongLong(), qint64(10));
}

void TestQmvcj::earlyEnds_data()
{
    QTest::addColumn<QByteArray>("dumpBytes"); // null: no dump file
    QTest::addColumn<QString>("dumpKind");     // what stands at the dump's path
    QTest::addColumn<QString>("prompt");       // start of the one prompt line, or empty
    QTest::addColumn<QString>("errorText");    // on standard error, or empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("runTablesEmptied");

    const QString page = pageText(QStringLiteral("list_new.txt"));
    const QString file = QStringLiteral("file");
    const QString failure = QStringLiteral("failure\tnvzzcj\t");
    QTest::newRow("two parts") << gbkText(listAddress() + QLatin1Char('@') + page) << file
                               << QString() << QString() << 0 << false;
    QTest::newRow("not the list") << dump(Marketplace::taobaoLogisticsHost() +
                                              QStringLiteral("/user/order_detail_new.htm"),
                                          page)
                                  << file << QStringLiteral("notice\tnvzzcj\t") + wrongPage
                                  << QString() << 0 << false;
    QTest::newRow("no order label")
        << dump(listAddress(), QStringLiteral("您好，小店！退出\n请先登录")) << file
        << QStringLiteral("notice\tnvzzcj\t") + wrongPage << QString() << 0 << true;
    QTest::newRow("no dump file") << QByteArray() << QStringLiteral("none") << failure << QString()
                                  << 1 << false;
    // Nothing writes into a FIFO: reading it would wait for ever.
    QTest::newRow("FIFO") << QByteArray() << QStringLiteral("fifo") << failure
                          << QStringLiteral("is not a regular file") << 1 << false;
    QTest::newRow("folder") << QByteArray() << QStringLiteral("folder") << failure
                            << QStringLiteral("is not a regular file") << 1 << false;
    // A whole list page followed by a hole up to one byte over the limit: ends as a dump that
    // is no page dump does, with a line on standard error.
    QTest::newRow("over 64 MB") << dump(listAddress(), page) << QStringLiteral("oversize")
                                << QString() << QStringLiteral("is larger than 67108864 bytes") << 0
                                << false;
}

void TestQmvcj::earlyEnds()
{
    QFETCH(QByteArray, dumpBytes);
    QFETCH(QString, dumpKind);
    QFETCH(QString, prompt);
    QFETCH(QString, errorText);
    QFETCH(int, exitCode);
    QFETCH(bool, runTablesEmptied);
    // What the last run left: its number list, its log and a row of it without an address.
    exec(m_db, QStringLiteral("insert into tb_lsddb(ddh) values ('L1')"));
    exec(m_db, QStringLiteral("insert into tb_rzb(ddh,bz) values ('L0','old')"));
    insertOrder(m_db, QStringLiteral("L1"), QStringLiteral("b1"), QString(), Clock::today(), 0);
    insertOrder(m_db, QStringLiteral("H1"), QStringLiteral("b2"), QStringLiteral("地址"),
                Clock::today(), 0);

    if (dumpKind == QLatin1String("file")) {
        writeDump(dumpBytes);
    } else if (dumpKind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(dumpPath()).constData(), 0600), 0);
    } else if (dumpKind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(dumpPath()));
    } else if (dumpKind == QLatin1String("oversize")) {
        writeDump(dumpBytes);
        QFile file(dumpPath());
        QVERIFY(file.resize(BoundedFile::handOverLimit + 1));
    }
    const Finished finished = finish(start());
    QCOMPARE(finished.exitCode, exitCode);
    if (prompt.isEmpty()) {
        QCOMPARE(finished.prompts, QStringList());
    } else {
        QCOMPARE(finished.prompts.size(), 1);
        QVERIFY2(finished.prompts.first().startsWith(prompt), qPrintable(finished.prompts.first()));
    }
    if (!errorText.isEmpty())
        QVERIFY2(finished.errors.contains(errorText.toUtf8()), finished.errors.constData());
    QCOMPARE(kestrowStarts(0), 0);
    const int left = runTablesEmptied ? 0 : 1;
    QCOMPARE(count(m_db, QStringLiteral("tb_lsddb")), left);
    QCOMPARE(count(m_db, QStringLiteral("tb_rzb")), left);
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 1 + left);
    // Nothing was numbered.
    QCOMPARE(scalar(m_db, QStringLiteral("select max(hbxh) from tb_ddb")).toLongLong(), qint64(0));
}

void TestQmvcj::noWindowWhileCapturing()
{
    // The capture program with no fault, noting its widgets and windows at each row it writes.
    const QString windowLog = m_folders->root() + QStringLiteral("/windows.txt");
    QProcessEnvironment faults;
    faults.insert(QStringLiteral("QMVCJ_WINDOW_LOG"), windowLog);
    writeDump(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    const Finished finished = finish(start(faults));
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.prompts, QStringList());
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 6);

    QFile log(windowLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList(6, QStringLiteral("0 0")));
    QCOMPARE(kestrowStarts(1), 1);
}

void TestQmvcj::interruptedOrderLeavesNoRowAndIsStoredWholeNextTime_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("kept"); // rows that the interrupted run leaves

    const QStringList firstTwo{"12345678901234", "22222222222222", "22222222222222_2"};
    // The write after the order's last row fails, as under a lock held too long.
    QTest::newRow("write fails") << "fail" << firstTwo;
    // The database refuses to remove the order's empty piece.
    QTest::newRow("removal refused") << "refuse" << firstTwo;
    // Killed between the order's writes: nothing of the page had been committed.
    QTest::newRow("killed") << "kill" << QStringList();
}

void TestQmvcj::interruptedOrderLeavesNoRowAndIsStoredWholeNextTime()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, kept);
    // The third order gets an empty piece between its second and third item: its row _3 has
    // quantity 0 and price 0 and goes with the order, its third item becomes _4.
    QString page = pageText(QStringLiteral("list_new.txt"));
    page.replace(QStringLiteral("20.00×2\n\n"), QStringLiteral("20.00×2\n\n\n"));
    writeDump(dump(listAddress(), page));

    QProcessEnvironment faults;
    if (fault == QLatin1String("refuse")) {
        exec(m_db, QStringLiteral("create trigger refuse before delete on tb_ddb "
                                  "when old.ddh = '33333333333333_3' "
                                  "begin select raise(abort, 'database is locked'); end"));
    } else {
        faults.insert(QStringLiteral("QMVCJ_FAULT_ROW"), QStringLiteral("33333333333333_4"));
        faults.insert(QStringLiteral("QMVCJ_FAULT"), fault);
    }
    const Finished interrupted = finish(start(faults));
    if (fault == QLatin1String("kill")) {
        QCOMPARE(interrupted.exitCode, -2);
        QCOMPARE(interrupted.prompts, QStringList());
    } else {
        QCOMPARE(interrupted.exitCode, 1);
        QCOMPARE(interrupted.prompts.size(), 1);
        QVERIFY2(interrupted.prompts.first().startsWith(QStringLiteral("failure\tnvzzcj\t")) &&
                     interrupted.prompts.first().contains(QStringLiteral("33333333333333")),
                 qPrintable(interrupted.prompts.first()));
    }
    QCOMPARE(kestrowStarts(0), 0);
    const QString rows = QStringLiteral("select group_concat(ddh) from (select ddh from %1 "
                                        "order by iid)");
    QCOMPARE(scalar(m_db, rows.arg(QStringLiteral("tb_ddb"))).toString(),
             kept.join(QLatin1Char(',')));
    QCOMPARE(scalar(m_db, rows.arg(QStringLiteral("tb_lsddb"))).toString(),
             kept.join(QLatin1Char(',')));
    // Nothing was numbered.
    QCOMPARE(scalar(m_db, QStringLiteral("select max(hbxh) from tb_ddb")).toLongLong(), qint64(0));

    // The next run, without the fault, stores the order whole and without its empty piece.
    exec(m_db, QStringLiteral("drop trigger if exists refuse"));
    const Finished next = finish(start());
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(next.prompts, QStringList());
    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(ddh) from (select ddh from tb_ddb "
                                         "where ddh like '3333%' order by ddh)"))
                 .toString(),
             QStringLiteral("33333333333333,33333333333333_2,33333333333333_4"));
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 6);
    QCOMPARE(scalar(m_db, QStringLiteral("select count(*) from tb_ddb "
                                         "where gmsl = 0 and xsdj = 0 or hbxh = 0"))
                 .toInt(),
             0);
    QCOMPARE(count(m_db, QStringLiteral("tb_rzb")), int(kept.size()));
    QCOMPARE(kestrowStarts(1), 1);
}

// A write the database refuses is told in Chinese: which orders were not stored in which file,
// that those before them were, why, and that the page is kept for a new capture. The
// database's English goes to standard error only.
void TestQmvcj::fullDiskTellsWhatWasNotStored()
{
    writeDump(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    QProcessEnvironment faults;
    faults.insert(QStringLiteral("QMVCJ_FAULT_ROW"), QStringLiteral("22222222222222_2"));
    faults.insert(QStringLiteral("QMVCJ_FAULT"), QStringLiteral("full"));
    const Finished finished = finish(start(faults));
    QCOMPARE(finished.exitCode, 1);
    const QString database = orderDatabasePath(m_folders->home());
    QCOMPARE(finished.prompts,
             QStringList(QStringLiteral("failure\tnvzzcj\t订单 22222222222222 和网页上它后面的订单"
                                        "没有保存到数据文件“%1”，采集已停止；它前面的订单已经保存。"
                                        "网页内容仍留在“%2”，可以重新采集。 "
                                        "磁盘已满，数据写不进去。")
                             .arg(database, dumpPath())));
    QVERIFY2(finished.errors.contains(
                 "The order 22222222222222 could not be stored: database or disk is full"),
             finished.errors.constData());
    QCOMPARE(scalar(m_db, QStringLiteral("select group_concat(ddh) from tb_ddb")).toString(),
             QStringLiteral("12345678901234"));
    QCOMPARE(kestrowStarts(0), 0);
    // The page is still there: the next capture stores the rest.
    const Finished next = finish(start());
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 6);
}

void TestQmvcj::missingDatabaseIsDataError()
{
    const QString nowhere = m_folders->root() + QStringLiteral("/nowhere/");
    writeSettings(nowhere);
    const Finished finished = run(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.prompts,
             QStringList(QStringLiteral("notice\tnvzzcj\t找不到数据文件“%1dat/kvtrd.mdb”，"
                                        "程序无法打开订单数据。")
                             .arg(nowhere)));
    QVERIFY(!QFile::exists(nowhere + QStringLiteral("dat/kvtrd.mdb")));
    QCOMPARE(kestrowStarts(0), 0);
    // The settings are written at this end too: the keys it writes, and what it never writes.
    QCOMPARE(setting(QStringLiteral("str_mykd")), QStringLiteral("申通批量打印"));
    QCOMPARE(setting(QStringLiteral("str_dcdp")), QStringLiteral("旧店"));
    QCOMPARE(setting(QStringLiteral("str_exepath")), nowhere);
}

void TestQmvcj::refusedDatabaseIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("read-only") << "read-only"
                               << "数据文件“%1”是只读的，程序不能在其中保存订单。";
    QTest::newRow("not a database")
        << "garbage"
        << "数据库文件“%1”已损坏。为了不让损坏扩大，程序不再写入它。请把它原样保留，"
           "不要删除、移动或覆盖，订单也许还能从中找回。";
}

// The program folder's database is there but refused: the box names the file and why.
void TestQmvcj::refusedDatabaseIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    m_db.close();
    const QString path = orderDatabasePath(m_folders->home());
    if (kind == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    const Finished finished = run(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.prompts, QStringList(QStringLiteral("notice\tnvzzcj\t") + told.arg(path)));
    QCOMPARE(kestrowStarts(0), 0);
}

void TestQmvcj::mainProgramRunsForItsOwnFolder_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("main program there") << true;
    QTest::newRow("main program missing") << false;
}

// The capture program runs for the capture folder; the main program it starts runs for the
// folder the settings name, in that folder. A main program that cannot be started is told.
void TestQmvcj::mainProgramRunsForItsOwnFolder()
{
    QFETCH(bool, present);
    const QString program = m_folders->homeFile(QStringLiteral("Kestrow"));
    if (!present)
        QVERIFY(QFile::remove(program));
    const Finished finished = run(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 6);
    if (!present) {
        QCOMPARE(finished.prompts,
                 QStringList(QStringLiteral("notice\tnvzzcj\t订单已经采集，但主程序“%1”无法启动，"
                                            "请手动启动它查看订单。")
                                 .arg(program)));
        return;
    }
    QCOMPARE(finished.prompts, QStringList());
    QCOMPARE(kestrowStarts(1), 1);
    QFile marker(startedMarker());
    QVERIFY(marker.open(QIODevice::ReadOnly));
    const QString home = QFileInfo(m_folders->home()).canonicalFilePath();
    QCOMPARE(QString::fromLocal8Bit(marker.readAll()),
             QStringLiteral("started\t%1\t%2\n").arg(m_folders->home(), home));
}

void TestQmvcj::errorDuringShowingEndsTheProgram()
{
    // The browser version cannot be read from a broken registry file.
    QFile registry(m_folders->registryFile());
    QVERIFY(registry.open(QIODevice::WriteOnly));
    registry.write("not a registry line\n");
    registry.close();

    // A program left open unseen would turn every later capture away as a second copy.
    const Finished finished = run(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.prompts.size(), 1);
    QVERIFY2(finished.prompts.first().startsWith(QStringLiteral("failure\tnvzzcj\t")),
             qPrintable(finished.prompts.first()));
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 0);
    QCOMPARE(kestrowStarts(0), 0);
}

void TestQmvcj::gbkDumpWithStrayBytes()
{
    // "丂" ends in the byte of "@"; a byte GBK does not use and a lead byte without its second
    // byte stand in the goods line and at the end of the colour line of the first order.
    QString page = pageText(QStringLiteral("list_new.txt"));
    page.replace(QStringLiteral("测试店铺"), QStringLiteral("丂店"));
    QByteArray bytes = dump(listAddress(), page);
    bytes.replace(Gbk::encode(QStringLiteral("商品A\r\n")),
                  QByteArray(Gbk::encode(QStringLiteral("商品A")) + "\xff\r\n"));
    bytes.replace(Gbk::encode(QStringLiteral("红色\r\n")),
                  QByteArray(Gbk::encode(QStringLiteral("红色")) + "\x81\r\n"));

    const Finished finished = run(bytes);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.prompts, QStringList());
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 6);
    QCOMPARE(setting(QStringLiteral("str_dcdp")), QStringLiteral("丂店"));
    const QVariantMap first = orderRow(m_db, QStringLiteral("12345678901234"));
    QCOMPARE(first.value(QStringLiteral("mcdp")).toString(), QStringLiteral("丂店"));
    QVERIFY(first.value(QStringLiteral("cpmc")).toString().startsWith(QStringLiteral("商品A")));
    QVERIFY(first.value(QStringLiteral("ys")).toString().startsWith(QStringLiteral("红色")));
    // The stray bytes did not swallow the line breaks after them.
    QCOMPARE(first.value(QStringLiteral("cm")).toString(), QStringLiteral("XL"));
    QCOMPARE(first.value(QStringLiteral("xsdj")).toDouble(), 12.0);
    QCOMPARE(kestrowStarts(1), 1);
}

void TestQmvcj::busyDatabaseStillStoresEveryOrderOnce()
{
    writeDump(dump(listAddress(), pageText(QStringLiteral("list_new.txt"))));
    // Another program writes to the database while the capture starts.
    auto *holding = new Transaction(m_db);
    insertOrder(m_db, QStringLiteral("W1"), QStringLiteral("writer"), QStringLiteral("地址"),
                Clock::today(), 0);
    // The capture waits for the lock for as long as this test may hold it on a slow machine;
    // with the usual wait it would give up after a few seconds.
    QProcessEnvironment longWait;
    longWait.insert(QStringLiteral("QMVCJ_DATABASE_BUSY_MS"),
                    QString::number(3 * TestWaits::programMs));
    QProcess *capture = start(longWait);
    QTRY_VERIFY_WITH_TIMEOUT(captureCopyAnswers() || capture->state() != QProcess::Running,
                             TestWaits::programMs);
    QCOMPARE(capture->state(), QProcess::Running);

    // A second start meanwhile only asks the running copy to come to the front.
    const Finished second = finish(start());
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.prompts, QStringList());

    QCOMPARE(capture->state(), QProcess::Running); // still waiting for the database
    holding->commit();
    delete holding;

    const Finished finished = finish(capture);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.prompts, QStringList());
    QCOMPARE(count(m_db, QStringLiteral("tb_ddb")), 7);
    QCOMPARE(scalar(m_db, QStringLiteral("select count(distinct ddh) from tb_ddb")).toInt(), 7);
    QCOMPARE(kestrowStarts(1), 1);
}

namespace {

// The main program's part in databaseStaysWholeThroughJobsAndCaptures, as a process of its own
// so that it can be killed: its connection stays open while it runs jobs on connections of
// their own and edits orders when told. Answers each line on standard input with "done".
int holdOrderDatabase(const QString &programFolder)
{
    Connection db = openOrderDatabase(programFolder);
    const QString path = orderDatabasePath(programFolder);
    std::string line;
    std::printf("done\n");
    std::fflush(stdout);
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        if (command == QLatin1String("job")) {
            // As the export and the import copy do: a reader and a writer, each on a connection
            // of its own on a thread of its own.
            std::thread worker([&path] {
                {
                    const Connection reader = Connection::openReadOnly(path);
                    OrderRows::count(reader, QStringLiteral("tb_ddb"));
                }
                const Connection writer = Connection::open(path);
                Transaction unit(writer);
                insertOrder(writer, QStringLiteral("JOB1"), QStringLiteral("job"),
                            QStringLiteral("地址"), Clock::today(), 0);
                unit.commit();
            });
            worker.join();
        } else if (command.startsWith(QLatin1String("edit "))) {
            OrderRows::exec(db, QStringLiteral("update tb_ddb set bz = 'edited' where ddh = '%1'")
                                    .arg(command.mid(5)));
        } else if (command == QLatin1String("quit")) {
            db.close();
            std::printf("done\n");
            std::fflush(stdout);
            return 0;
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 1;
}

// Sends a line to the holder and waits for its answer.
bool tell(QProcess &holder, const QByteArray &line)
{
    if (!line.isEmpty())
        holder.write(line + '\n');
    while (!holder.canReadLine()) {
        if (!holder.waitForReadyRead(TestWaits::programMs))
            return false;
    }
    return holder.readLine().trimmed() == "done";
}

} // namespace

void TestQmvcj::databaseStaysWholeThroughJobsAndCaptures_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("closed") << false;
    QTest::newRow("killed") << true;
}

// The main program's connection keeps its locks through a job's own connections, so a capture
// that ends never takes the -wal file away from under it: every edit stays, whether the main
// program ends normally or is killed.
void TestQmvcj::databaseStaysWholeThroughJobsAndCaptures()
{
    QFETCH(bool, killed);
    const QString path = orderDatabasePath(m_folders->home());
    m_db.close(); // this process holds no connection: the holder is the only other program

    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold"), m_folders->home()});
    QVERIFY(holder.waitForStarted(TestWaits::programMs));
    QVERIFY(tell(holder, {}));
    const int held = posixLocksOn(path, holder.processId());
    QVERIFY(held > 0);

    QVERIFY(tell(holder, "job"));
    QCOMPARE(posixLocksOn(path, holder.processId()), held);

    const QString first = pageText(QStringLiteral("list_new.txt"));
    Finished finished = run(dump(listAddress(), first));
    QCOMPARE(finished.exitCode, 0);
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

    QVERIFY(tell(holder, "edit 12345678901234"));
    // The same page with other order numbers: six more rows.
    QString second = first;
    for (const char *number : {"12345678901234", "22222222222222", "33333333333333"})
        second.replace(QLatin1String(number),
                       QLatin1String(number).left(10) + QStringLiteral("5555"));
    finished = run(dump(listAddress(), second));
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(posixLocksOn(path, holder.processId()), held);

    if (killed) {
        ::kill(pid_t(holder.processId()), SIGKILL);
    } else {
        QVERIFY(tell(holder, "quit"));
    }
    QVERIFY(holder.waitForFinished(TestWaits::programMs));

    const Connection check = Connection::openReadOnly(path);
    QCOMPARE(scalar(check, QStringLiteral("pragma integrity_check")).toString(),
             QStringLiteral("ok"));
    QCOMPARE(count(check, QStringLiteral("tb_ddb")), 13);
    QCOMPARE(scalar(check, QStringLiteral("select bz from tb_ddb where ddh = '12345678901234'"))
                 .toString(),
             QStringLiteral("edited"));
    QCOMPARE(
        scalar(check, QStringLiteral("select count(*) from tb_ddb where ddh = 'JOB1'")).toInt(), 1);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdOrderDatabase(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestQmvcj test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_qmvcj.moc"
