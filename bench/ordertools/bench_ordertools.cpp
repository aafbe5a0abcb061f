// The statistics and queries of order management on the 100,000-row benchmark shop (a third
// of its rows shipped, with colours and sizes), each beside the floor of its statement: the
// same statement stepped through by a bare SQLite loop. Then a GBK Taobao export file of
// 100,000 rows read, staged and copied into the orders (merge numbers included), each stage
// beside a floor doing the same work through ICU and bare SQLite (decode, parse, insert; the
// copy's own statements), also as the window runs them off its thread, with the peak memory of the
// staging; and a 50 MB file of one line, which is refused. Each step prints its first, median and
// worst time; a floor slower than its path is flagged.
//
// Usage: bench_ordertools [rows] [file rows]

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>
#include <unicode/ucnv.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchorders.h"
#include "clock.h"
#include "combinedquery.h"
#include "dataset.h"
#include "gbkcodec.h"
#include "importfile.h"
#include "importmapping.h"
#include "importstore.h"
#include "orderdatabase.h"
#include "orderstatisticsstore.h"
#include "query.h"
#include "schema.h"
#include "spreadsheet.h"
#include "sqlvalue.h"

namespace {

struct Times {
    double first = 0;
    double median = 0;
    double worst = 0;
};

constexpr int Runs = 5;

Times timed(const std::function<void()> &before, const std::function<void()> &work, int runs = Runs)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Times times;
    times.first = ms.front();
    std::sort(ms.begin(), ms.end());
    times.median = ms[ms.size() / 2];
    times.worst = ms.back();
    return times;
}

void print(const char *what, const Times &path, const Times &floor, qint64 rows)
{
    std::printf("%-34s %8lld rows  first %8.1f  median %8.1f  worst %8.1f ms   floor median "
                "%8.1f ms%s\n",
                what, static_cast<long long>(rows), path.first, path.median, path.worst,
                floor.median, path.median > 1000 ? "   OVER 1 s" : "");
}

// A stage beside its floor, both in full, with the ratio of the medians.
void printStage(const char *what, const Times &path, const Times &floor, qint64 rows)
{
    std::printf("%-30s %7lld rows  path first %8.1f median %8.1f worst %8.1f ms | floor first "
                "%8.1f median %8.1f worst %8.1f ms | ratio %5.2f%s\n",
                what, static_cast<long long>(rows), path.first, path.median, path.worst,
                floor.first, floor.median, floor.worst,
                floor.median > 0 ? path.median / floor.median : 0.0,
                floor.median > path.median ? "   WARNING: floor slower than its path" : "");
}

// Peak resident memory since the last reset, and the present one, in kB (/proc/self/status).
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                .trimmed()
                .split(' ')
                .first()
                .toLongLong();
    return -1;
}

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the present resident size.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The floor: a statement stepped through, every value touched, nothing kept.
qint64 stepThrough(sqlite3 *db, const QString &sql, const QList<QPair<QString, QVariant>> &params)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr);
    std::vector<QByteArray> keep;
    for (const auto &param : params) {
        const int index =
            sqlite3_bind_parameter_index(statement, (QLatin1Char(':') + param.first).toUtf8());
        keep.push_back(param.second.toString().toUtf8());
        sqlite3_bind_text(statement, index, keep.back().constData(), int(keep.back().size()),
                          SQLITE_STATIC);
    }
    const int columns = sqlite3_column_count(statement);
    qint64 rows = 0;
    volatile qint64 touched = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            touched = touched + sqlite3_column_bytes(statement, c);
    }
    sqlite3_finalize(statement);
    return rows;
}

void exec(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
    query.exec();
}

const char *const taobaoTitles[] = {
    "订单编号",     "买家会员名", "买家支付宝账号", "买家应付货款",     "买家应付邮费",
    "买家支付积分", "总金额",     "返点积分",       "买家实际支付金额", "买家实际支付积分",
    "订单状态",     "买家留言",   "收货人姓名",     "收货地址",         "运送方式",
    "联系电话",     "联系手机",   "订单创建时间",   "订单付款时间",     "宝贝标题",
    "宝贝种类",     "物流单号",   "物流公司",       "订单备注",         "宝贝总数量"};

// A Taobao export of the given rows in GBK, as the marketplace writes it.
QByteArray taobaoFile(int rows)
{
    QStringList header;
    for (const char *title : taobaoTitles)
        header << QString::fromUtf8(title);
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int r = 0; r < rows; ++r) {
        text += QStringLiteral(
                    "=\"%1\",买家%2,buyer%2@example.com,39.80,8,0,39.80,0,39.80,0,"
                    "买家已付款，等待卖家发货,\"请尽快, 谢谢\",收货人%2,浙江省 杭州市 西湖区 "
                    "某路%3号,快递,'0571-8888%3,'1380013%4,2011-05-20 9:58:00,2011-05-20 "
                    "10:11:12,夏季新款韩版修身显瘦连衣裙%5,1,No:YT%1,圆通速递,,2\r\n")
                    .arg(900000000000000000LL + r)
                    .arg(r % 30000)
                    .arg(r % 10000, 4, 10, QLatin1Char('0'))
                    .arg(r % 10000, 4, 10, QLatin1Char('0'))
                    .arg(r % 300);
    }
    return Gbk::encode(text);
}

// The floor's text: the file read a megabyte at a time and decoded from GB18030 in pieces
// that end at a row's end (outside quotes), into one buffer kept between pieces.
struct Text {
    const UChar *data = nullptr;
    qsizetype length = 0;
};

template <typename PieceHandler> void decodeByRows(const QString &path, PieceHandler &&handle)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GB18030", &status);
    std::vector<UChar> buffer;
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(1024 * 1024);
        const bool last = chunk.isEmpty();
        bytes += chunk;
        qsizetype cut = last ? bytes.size() - 1 : -1;
        bool quoted = false;
        for (qsizetype i = 0; !last && i < bytes.size(); ++i) {
            if (bytes.at(i) == '"')
                quoted = !quoted;
            else if (bytes.at(i) == '\n' && !quoted)
                cut = i;
        }
        if (cut >= 0) {
            if (buffer.size() < size_t(cut) + 2)
                buffer.resize(size_t(cut) + 2);
            status = U_ZERO_ERROR;
            const int32_t length = ucnv_toUChars(converter, buffer.data(), int32_t(buffer.size()),
                                                 bytes.constData(), int32_t(cut + 1), &status);
            handle(Text{buffer.data(), length});
            bytes.remove(0, cut + 1);
        }
        if (last)
            break;
    }
    ucnv_close(converter);
}

// The floor's parse: each row's fields handed over as ranges of the text, quotes and ="…"
// taken off (a field with doubled quotes is copied once).
struct Field {
    const UChar *data;
    int length;
};

template <typename RowHandler> int parseCsv(const Text &text, int rows, RowHandler &&handle)
{
    std::vector<Field> fields;
    std::vector<std::vector<UChar>> unquoted(32);
    const UChar *p = text.data;
    const UChar *end = p + text.length;
    while (p < end) {
        fields.clear();
        for (;;) {
            if (p + 1 < end && p[0] == u'=' && p[1] == u'"')
                ++p;
            if (p < end && *p == u'"') {
                const UChar *start = ++p;
                while (p < end && *p != u'"')
                    ++p;
                if (p + 1 < end && p[1] == u'"') {
                    std::vector<UChar> &buffer = unquoted[fields.size() % unquoted.size()];
                    buffer.assign(start, p);
                    while (p < end) {
                        if (*p == u'"') {
                            if (p + 1 < end && p[1] == u'"') {
                                buffer.push_back(u'"');
                                p += 2;
                                continue;
                            }
                            break;
                        }
                        buffer.push_back(*p++);
                    }
                    fields.push_back({buffer.data(), int(buffer.size())});
                } else {
                    fields.push_back({start, int(p - start)});
                }
                if (p < end)
                    ++p; // closing quote
            } else {
                const UChar *start = p;
                while (p < end && *p != u',' && *p != u'\r' && *p != u'\n')
                    ++p;
                fields.push_back({start, int(p - start)});
            }
            if (p < end && *p == u',') {
                ++p;
                continue;
            }
            if (p < end && *p == u'\r')
                ++p;
            if (p < end && *p == u'\n')
                ++p;
            break;
        }
        if (rows++ > 0) // row 1 is the header
            handle(fields);
    }
    return rows;
}

// The floor of reading: every field of every row touched, nothing kept.
int bareRead(const QString &path)
{
    volatile qint64 units = 0;
    int rows = 0;
    decodeByRows(path, [&](const Text &text) {
        rows = parseCsv(text, rows, [&](const std::vector<Field> &fields) {
            for (const Field &field : fields)
                units = units + field.length;
        });
    });
    return rows - 1;
}

// The floor of reading and staging: decode, parse and one prepared insert of the 31 columns
// per row, values bound as the file has them.
int bareStage(sqlite3 *db, const QString &path)
{
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into tb_ddexcelb(ddh,tbyhm,kdfy,hjje,zrealje,ddzt,bz,sfrxm,mjxz,"
                       "dhhm,sjh,cjrq,cpmc,kddh,kdmc,mfbz,mcdp,sjcjrq,dcjrq,gmsl,xsdj,sfrdz,sfsf,"
                       "sfsq,sfdq,sffk,sffh,sfthth,sfhf,sfdy,sfgb) values(?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    // Cells in the order of the insert's columns (1-based; 0: a fixed value).
    static const int cells[] = {1, 2, 5,  7,  7, 11, 12, 13, 15, 16, 17, 19, 20, 22, 23, 24,
                                0, 0, 19, 25, 4, 14, 14, 14, 14, 0,  0,  0,  0,  0,  0};
    int rows = 0;
    const auto insertRow = [&](const std::vector<Field> &fields) {
        for (int c = 0; c < 31; ++c) {
            const int cell = cells[c];
            if (cell == 0 || cell > int(fields.size())) {
                sqlite3_bind_text(insert, c + 1, "否", -1, SQLITE_STATIC);
            } else {
                const Field &field = fields[size_t(cell - 1)];
                sqlite3_bind_text16(insert, c + 1, field.data, field.length * 2, SQLITE_TRANSIENT);
            }
        }
        sqlite3_bind_text(insert, 18, "2011-05-28 00:00:00", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    decodeByRows(path, [&](const Text &text) { rows = parseCsv(text, rows, insertRow); });
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return rows - 1;
}

// The floor of the copy: its statements run bare, numbering included.
void bareCopy(sqlite3 *db, qint64 counter)
{
    const QByteArray columns = Schema::columnList(Schema::ddbColumns, Schema::Key::Leave).toUtf8();
    const QByteArray sql =
        "begin immediate;"
        "insert into tb_ddb (" +
        columns + ") select " + columns +
        " from tb_ddexcelb s where s.iid in (select min(iid) from tb_ddexcelb where ddh <> '' "
        "group by ddh) and not exists (select 1 from tb_ddb d where d.ddh = s.ddh);"
        "delete from tb_ddexcelb where ddh <> '';"
        "create temp table if not exists bare_groups (position integer primary key, tbyhm text "
        "collate nocase, sjcjrq, iid integer, single integer);"
        "delete from bare_groups;"
        "insert into bare_groups (position,tbyhm,sjcjrq,iid,single) "
        "with unnumbered(tbyhm,sjcjrq,iid) as materialized (select tbyhm,sjcjrq,iid from tb_ddb "
        "where hbxh=0 union all select tbyhm,sjcjrq,iid from tb_ddb where hbxh is null), "
        "groups(tbyhm,sjcjrq,iid,single) as (select tbyhm,sjcjrq,min(iid),0 from unnumbered "
        "where tbyhm<>'' group by tbyhm,sjcjrq union all select tbyhm,sjcjrq,iid,1 from "
        "unnumbered where tbyhm is null or tbyhm='') "
        "select row_number() over (order by sjcjrq,iid),tbyhm,sjcjrq,iid,single from groups;"
        "update tb_ddb set hbxh=" +
        QByteArray::number(counter) +
        " + g.position from bare_groups g where g.single=0 and tb_ddb.tbyhm=g.tbyhm and "
        "tb_ddb.sjcjrq is g.sjcjrq;"
        "update tb_ddb set hbxh=" +
        QByteArray::number(counter) +
        " + g.position from bare_groups g where g.single=1 and tb_ddb.iid=g.iid;"
        "update tb_qsxhb set qsxh=" +
        QByteArray::number(counter) +
        " + (select count(*) from bare_groups);"
        "delete from bare_groups;"
        "commit;";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::printf("bare copy failed: %s\n", error);
        sqlite3_free(error);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const QDate today(2011, 5, 28);
    Clock::setFixed(QDateTime(today, QTime(10, 0)));

    QTemporaryDir folder;
    createOrderDatabase(orderDatabasePath(folder.path()));
    const Connection db = openOrderDatabase(folder.path());
    fillOrders(db, rows, today);
    // Shipped rows with colours and sizes.
    exec(db, QStringLiteral("update tb_ddb set sffh='是', ys=case iid % 4 when 0 then '红' "
                            "when 1 then '蓝' when 2 then '黑' else '白' end, "
                            "cm=case iid % 3 when 0 then 'S' when 1 then 'M' else 'L' end, "
                            "cpxhgg='型号' || (iid % 7), zzk=(iid % 5) where iid % 3 = 0"));
    std::printf("bench_ordertools: %d order rows\n", rows);

    const QDateTime from(today.addDays(-30), QTime(0, 0)), to(today, QTime(0, 0));
    const QString fromText = SqlValue::dateTime(from).toString();
    const QString toText = SqlValue::dateTime(to).toString();
    sqlite3 *handle = db.handle();

    // Shipping statistics, 30 days.
    {
        OrderStatisticsStore store(db);
        int written = 0;
        const Times path = timed({}, [&] {
            written = store.refillShippingStatistics(from, to, QStringLiteral("heading"));
        });
        const Times floor = timed({}, [&] {
            stepThrough(handle,
                        QStringLiteral("select cpmc,cpxhgg,ys,cm,sum(gmsl),sum(hjje),sum(zzk),"
                                       "sum(kdfy) from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= "
                                       ":rq2 and sffh= :sffh group by cpmc,cpxhgg,ys,cm order by "
                                       "cpmc "),
                        {{QStringLiteral("rq1"), fromText},
                         {QStringLiteral("rq2"), toText},
                         {QStringLiteral("sffh"), QStringLiteral("是")}});
        });
        print("shipping statistics, 30 days", path, floor, written);
    }

    // Sales query, 30 days, into its data set.
    {
        DataSet sales(QStringLiteral("qxscx"));
        sales.setDatabase(db);
        const Times path = timed(
            {}, [&] { OrderStatisticsStore::openSales(sales, from, to, QString(), QString()); });
        qint64 found = 0;
        const Times floor = timed({}, [&] {
            found =
                stepThrough(handle,
                            QStringLiteral("select * from tb_ddb where sjcjrq>= :rq1 and "
                                           "sjcjrq<= :rq2 order by hbxh,iid "),
                            {{QStringLiteral("rq1"), fromText}, {QStringLiteral("rq2"), toText}});
        });
        print("sales query, 30 days", path, floor, found);
    }

    // Combined query with its default boxes (90 days).
    {
        DataSet orders(QStringLiteral("qalldd"));
        orders.setDatabase(db);
        CombinedQueryConditions conditions;
        conditions.dateFrom = today.addDays(-90).toString(QStringLiteral("yyyy-MM-dd"));
        conditions.dateTo = today.toString(QStringLiteral("yyyy-MM-dd"));
        const Times path = timed({}, [&] { CombinedQuery::run(conditions, orders); });
        const CombinedQuery::Statement statement = CombinedQuery::build(conditions);
        qint64 found = 0;
        const Times floor = timed({}, [&] {
            found = stepThrough(handle, statement.lines.join(QString()), statement.params);
        });
        print("combined query, defaults", path, floor, found);
    }

    // A GBK Taobao export read, staged and copied, each stage beside its floor.
    {
        const int fileRows = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
        const int importRuns = 3;
        const QString path = folder.filePath(QStringLiteral("orders.csv"));
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(taobaoFile(fileRows)) < 0)
                return 1;
        }
        std::printf("\nimport of a GBK Taobao export: %d rows, %lld bytes, %d runs\n", fileRows,
                    static_cast<long long>(QFileInfo(path).size()), importRuns);
        ImportStore store(db);
        const auto removeImported = [&] {
            exec(db, QStringLiteral("delete from tb_ddb where ddh like '9000%'"));
            store.clearStaging();
        };
        const QString shop = QStringLiteral("店");
        const auto stage = [&] {
            ImportFile::read(db, path, Marketplace::Taobao, shop, today);
        };
        qint64 counter = 0;
        const auto readCounter = [&] {
            Query q(db);
            q.setSql(QStringLiteral("select qsxh from tb_qsxhb"));
            q.exec();
            counter = q.next() ? q.value(0).toLongLong() : 0;
        };

        // Reading alone: rows out of the file and mapped, nothing stored.
        int mapped = 0;
        const Times read = timed(
            {},
            [&] {
                const std::unique_ptr<SheetReader> reader = SheetReader::open(path);
                ImportMapping::RowMapper mapper(Marketplace::Taobao, shop, today);
                SheetRow row;
                ImportRow imported;
                mapped = 0;
                while (reader->next(row))
                    if (row.number > 1 && mapper.map(row.number, row.cells, imported) ==
                                              ImportMapping::RowMapper::Outcome::Staged)
                        ++mapped;
            },
            importRuns);
        const Times readFloor = timed(
            {}, [&] { bareRead(path); }, importRuns);
        printStage("read and map", read, readFloor, mapped);

        const Times staging = timed(removeImported, stage, importRuns);
        const Times stagingFloor = timed(
            removeImported, [&] { bareStage(handle, path); }, importRuns);
        printStage("read and stage", staging, stagingFloor, fileRows);

        const Times copy = timed(
            [&] {
                removeImported();
                stage();
            },
            [&] { store.copyToOrders(); }, importRuns);
        const Times copyFloor = timed(
            [&] {
                removeImported();
                stage();
                readCounter();
            },
            [&] { bareCopy(handle, counter); }, importRuns);
        printStage("copy with merge numbers", copy, copyFloor, fileRows);

        // The same two steps as the window runs them: on a thread and a connection of their
        // own while the event loop turns.
        const Times stagingAside = timed(
            removeImported,
            [&] { ImportFile::readAside(db, path, Marketplace::Taobao, shop, today); }, importRuns);
        printStage("read and stage off the thread", stagingAside, stagingFloor, fileRows);
        const Times copyAside = timed(
            [&] {
                removeImported();
                stage();
            },
            [&] { store.copyToOrdersAside(); }, importRuns);
        printStage("copy off the thread", copyAside, copyFloor, fileRows);

        const Times total{staging.first + copy.first, staging.median + copy.median,
                          staging.worst + copy.worst};
        const Times totalFloor{stagingFloor.first + copyFloor.first,
                               stagingFloor.median + copyFloor.median,
                               stagingFloor.worst + copyFloor.worst};
        printStage("read, stage and copy", total, totalFloor, fileRows);
        if (totalFloor.median > 0 && total.median > 3 * totalFloor.median)
            std::printf("    OVER 3x the floor\n");

        // Peak memory of one staging, and of its floor, above the memory before it.
        const auto peak = [&](const char *what, const std::function<void()> &work) {
            removeImported();
            // Memory freed by the runs before goes back to the system first, so that it
            // cannot hide what this run takes.
            malloc_trim(0);
            const qint64 before = statusKb("VmRSS:");
            if (!resetPeak()) {
                std::printf("%-30s peak memory not measured: /proc/self/clear_refs\n", what);
                return;
            }
            work();
            const qint64 high = statusKb("VmHWM:");
            std::printf("%-30s peak %7.1f MB, %7.1f MB above the %7.1f MB before it\n", what,
                        double(high) / 1024, double(high - before) / 1024, double(before) / 1024);
        };
        peak("peak memory, staging", stage);
        peak("peak memory, staging floor", [&] { bareStage(handle, path); });
        removeImported();

        // One line of 50 MB: refused at the line bound, without reading it whole.
        {
            const QString line = folder.filePath(QStringLiteral("line.csv"));
            {
                QFile file(line);
                if (!file.open(QIODevice::WriteOnly))
                    return 1;
                const QByteArray block(1024 * 1024, 'x');
                for (int i = 0; i < 50; ++i)
                    file.write(block);
            }
            QString refusal;
            const Times refused = timed(
                {},
                [&] {
                    try {
                        ImportFile::read(db, line, Marketplace::Taobao, shop, today);
                    } catch (const SpreadsheetLimitError &error) {
                        refusal = error.userText();
                    }
                },
                importRuns);
            std::printf("%-30s first %8.1f median %8.1f worst %8.1f ms  %s\n",
                        "50 MB one-line file refused", refused.first, refused.median, refused.worst,
                        refusal.isEmpty() ? "NOT REFUSED" : "refused");
            peak("peak memory, 50 MB line", [&] {
                try {
                    ImportFile::read(db, line, Marketplace::Taobao, shop, today);
                } catch (const SpreadsheetLimitError &) {
                }
            });
        }
    }
    return 0;
}
