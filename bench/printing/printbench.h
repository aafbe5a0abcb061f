#pragma once

#include <algorithm>
#include <functional>

#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include "clock.h"
#include "connection.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

// The synthetic shop that the print-job benchmarks stage from.
namespace PrintBench {

// Best of five runs, in milliseconds.
inline double best(const std::function<void()> &work)
{
    double fastest = 1e12;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

inline void exec(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

// Merge groups of three rows; every groupStep-th group, up to `groups` of them, is ticked on
// all its rows.
inline void fillOrders(const Connection &db, int rows, int groupStep, int groups)
{
    Transaction transaction(db);
    SqlStatement insert(
        db,
        QStringLiteral(
            "insert into tb_ddb (ddh,tbyhm,sjcjrq,hbxh,sfrxm,sfrdz,sfsf,sfsq,sfdq,sjh,dhhm,yzbm,"
            "mcdp,cpmc,gmsl,kdfy,ys,cm,hh,bz,sffh,sfth,sfxz,xsdj,hjje,zzk,mfbz,dcjrq) values "
            "(:ddh,:tbyhm,:sjcjrq,:hbxh,"
            ":sfrxm,:sfrdz,:sfsf,:sfsq,:sfdq,:sjh,:dhhm,:yzbm,:mcdp,:cpmc,:gmsl,:kdfy,:ys,:cm,:hh,"
            ":bz,:sffh,:sfth,:sfxz,:xsdj,:hjje,:zzk,:mfbz,:dcjrq)"),
        SqlStatement::Use::Reused);
    const QDate today = Clock::today();
    for (int row = 0; row < rows; ++row) {
        const int group = row / 3 + 1;
        insert.reset();
        const auto text = [&insert](const char *name, const QString &value) {
            insert.bind(QLatin1String(name), SqlValue::text(value));
        };
        text("ddh", QString::number(20000000000000LL + row));
        text("tbyhm", QStringLiteral("买家%1").arg(group));
        insert.bind(QStringLiteral("sjcjrq"), SqlValue::date(today));
        insert.bind(QStringLiteral("hbxh"), SqlValue::integer(group));
        text("sfrxm", QStringLiteral("收货人%1").arg(group));
        text("sfrdz", QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(group));
        text("sfsf", QStringLiteral("浙江省"));
        text("sfsq", QStringLiteral("杭州市"));
        text("sfdq", QStringLiteral("西湖区"));
        text("sjh", QStringLiteral("138%1").arg(group, 8, 10, QLatin1Char('0')));
        text("dhhm", QStringLiteral("0571-8888%1").arg(group % 10000));
        text("yzbm", QStringLiteral("310000"));
        text("mcdp", group % 2 ? QStringLiteral("店A") : QStringLiteral("店B"));
        text("cpmc", QStringLiteral("商品%1").arg(row % 500));
        insert.bind(QStringLiteral("gmsl"), SqlValue::number(1 + row % 3));
        insert.bind(QStringLiteral("kdfy"), SqlValue::currency(8));
        text("ys", QStringLiteral("红色"));
        text("cm", QStringLiteral("L"));
        text("hh", QStringLiteral("HH%1").arg(row % 500));
        text("bz", row % 7 ? QString() : QStringLiteral("加急"));
        text("sffh", QStringLiteral("否"));
        insert.bind(QStringLiteral("sfth"), SqlValue::boolean(false));
        insert.bind(QStringLiteral("sfxz"),
                    SqlValue::boolean(group % groupStep == 0 && group / groupStep <= groups));
        insert.bind(QStringLiteral("xsdj"), SqlValue::currency(39.9));
        insert.bind(QStringLiteral("hjje"), SqlValue::currency(39.9 * (1 + row % 3)));
        insert.bind(QStringLiteral("zzk"), SqlValue::number(1));
        text("mfbz", row % 11 ? QString() : QStringLiteral("已改价"));
        insert.bind(QStringLiteral("dcjrq"), SqlValue::date(today.addDays(-1)));
        insert.step();
    }
    transaction.commit();
}

} // namespace PrintBench
