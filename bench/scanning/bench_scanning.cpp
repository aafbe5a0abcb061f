// Scans and numbering on the auto-shipping window, beside the bare database work:
// 1. 1,000 waybill numbers scanned into editkddh (keys and Enter as a scanner sends them)
//    onto a list of 10,000, against a bare count and insert per number;
// 2. the increment over 2,000 merge groups of a 100,000-row database, against the bare
//    updates in one transaction.
// The window runs without its browser pages' load (the logistics list is not served).
//
// Usage: bench_scanning

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "clock.h"
#include "dataset.h"
#include "dbhouse.h"
#include "formzzfh.h"
#include "global.h"
#include "orderdatabase.h"
#include "query.h"
#include "scriptedprompter.h"
#include "testfolders.h"
#include "transaction.h"

namespace {

constexpr int listed = 10000;
constexpr int scans = 1000;
constexpr int groups = 2000;
constexpr int rows = 100000;

void fillList(const Connection &db, const QString &prefix, int count)
{
    Transaction transaction(db);
    Query q(db);
    q.setSql(QStringLiteral("insert into tb_kddhb(kddh) values(:kddh)"));
    for (int i = 0; i < count; ++i) {
        q.bindText(QStringLiteral("kddh"), prefix + QString::number(i));
        q.exec();
    }
    transaction.commit();
}

void fillOrders(const Connection &db)
{
    Transaction transaction(db);
    Query q(db);
    q.setSql(
        QStringLiteral("insert into tb_ddb(ddh,hbxh,sffh,sjcjrq) values(:ddh,:hbxh,'否',:sjcjrq)"));
    for (int i = 0; i < rows; ++i) {
        q.bindText(QStringLiteral("ddh"), QString::number(30000000000000LL + i));
        q.bindInteger(QStringLiteral("hbxh"), i % groups + 1);
        q.bindDate(QStringLiteral("sjcjrq"), Clock::today());
        q.exec();
    }
    transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestFolders folders;
    createOrderDatabase(orderDatabasePath(folders.home()));
    TGlobal settings(TGlobal::Program::Main, folders.homeFile(QStringLiteral("kestrow.ini")));
    Tdbhouse dbhouse;
    dbhouse.open(folders.home());
    const Connection db = dbhouse.database();
    fillList(db, QStringLiteral("L"), listed);
    fillOrders(db);
    ScriptedPrompter prompter;
    prompter.defaultAnswer = true;

    TFormzzfh window(dbhouse, settings);
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!QTest::qWaitFor([&] { return !window.busy(); }, 20000))
        return 1;

    // 1. Scans.
    QLineEdit *edit = window.editkddh();
    edit->setFocus();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < scans; ++i) {
        QTest::keyClicks(edit, QStringLiteral("S%1").arg(i, 12, 10, QLatin1Char('0')));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    const double scanMs = double(timer.nsecsElapsed()) / 1e6 / scans;
    timer.restart();
    {
        Query count(db);
        count.setSql(QStringLiteral("select count(*) from tb_kddhb where kddh= :kddh "));
        Query insert(db);
        insert.setSql(QStringLiteral("insert into tb_kddhb(kddh) values(:kddh)"));
        for (int i = 0; i < scans; ++i) {
            const QString number = QStringLiteral("B%1").arg(i, 12, 10, QLatin1Char('0'));
            count.bindText(QStringLiteral("kddh"), number);
            count.exec();
            count.next();
            insert.bindText(QStringLiteral("kddh"), number);
            insert.exec();
        }
    }
    const double bareScanMs = double(timer.nsecsElapsed()) / 1e6 / scans;
    std::printf("scan into a list of %d: %.3f ms per scan, bare count and insert %.3f ms, ratio "
                "%.1f\n",
                listed, scanMs, bareScanMs, scanMs / bareScanMs);

    // 2. The increment over every group, the list loaded in merge order.
    DataSet &qzzfh = *dbhouse.qzzfh();
    qzzfh.close();
    qzzfh.setSql(QStringLiteral("select * from tb_ddb order by hbxh,iid"));
    qzzfh.setUpdateTable(QStringLiteral("tb_ddb"));
    qzzfh.open();
    qzzfh.first();
    window.editksddh()->setText(QStringLiteral("AB000001"));
    timer.restart();
    window.button(QStringLiteral("spSkinButton12"))->click();
    const double incrementMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    {
        Transaction transaction(db);
        Query q(db);
        q.setSql(QStringLiteral("update tb_ddb set kddh= :kddh where hbxh= :hbxh "));
        for (int g = 1; g <= groups; ++g) {
            q.bindText(QStringLiteral("kddh"),
                       QStringLiteral("CD%1").arg(g, 6, 10, QLatin1Char('0')));
            q.bindInteger(QStringLiteral("hbxh"), g);
            q.exec();
        }
        transaction.commit();
    }
    const double bareIncrementMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("increment over %d groups of %d rows: %.1f ms, bare updates %.1f ms, ratio %.1f\n",
                groups, rows, incrementMs, bareIncrementMs, incrementMs / bareIncrementMs);
    return 0;
}
