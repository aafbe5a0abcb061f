#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QDate>
#include <QString>

#include "barepdf.h"
#include "baresqlite.h"
#include "clock.h"
#include "connection.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

// The synthetic shop that the print-job benchmarks print from, and the floor of a print job.
namespace PrintBench {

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

// The ticked rows as the job reads them: every cell, through SQLite's own API.
inline size_t readTicked(sqlite3 *db)
{
    BareSqlite::Statement query(db, "select * from tb_ddb where sfxz= 1 order by hbxh, iid");
    BareSqlite::Cells cells;
    return BareSqlite::readAll(query, cells);
}

// The numbers written back: one prepared UPDATE per ticked row, in one transaction.
inline void writeNumbers(sqlite3 *db, const std::string &prefix)
{
    std::vector<long long> iids;
    {
        BareSqlite::Statement query(db, "select iid from tb_ddb where sfxz= 1 order by hbxh, iid");
        while (query.step())
            iids.push_back(sqlite3_column_int64(query.handle(), 0));
    }
    BareSqlite::exec(db, "begin immediate");
    BareSqlite::Statement update(db, "update tb_ddb set kddh= ?1, sfdy= 1 where iid= ?2");
    for (size_t i = 0; i < iids.size(); ++i) {
        update.reset();
        update.bind(1, prefix + std::to_string(i / 3));
        update.bind(2, iids[i]);
        update.step();
    }
    BareSqlite::exec(db, "commit");
}

// Before each run: the ticked rows of the first run ticked again and not yet printed, so every
// run prints the same groups. The ticks are kept aside on the first call.
inline void untouch(const Connection &db)
{
    exec(db, QStringLiteral("create temp table if not exists bench_ticked as select iid from "
                            "tb_ddb where sfxz= 1"));
    exec(db, QStringLiteral("update tb_ddb set sfxz= 1, sfdy= 0, kddh= '' where iid in (select "
                            "iid from bench_ticked)"));
}

} // namespace PrintBench
