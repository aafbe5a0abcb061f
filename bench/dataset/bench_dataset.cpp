// Opens the order list of a busy shop into a DataSet and compares it with a bare
// sqlite3_step loop that keeps every cell of the same rows, in the same run.
//
//   bench_dataset [database file] [--rows N]
//
// The database (default: kestrow-bench-orders.mdb in the temporary folder) is made once
// and reused; delete it to make a new one.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "baresqlite.h"
#include "benchfigures.h"
#include "connection.h"
#include "dataset.h"
#include "orderdatabase.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

// The floor and the data set share this statement, so both read the same rows in the same order.
// :rq1 and :rq2 take the first and last capture day, and ordering by hbxh and then iid keeps the
// item rows of one merge group next to each other.
const char *const ListStatement =
    "select * from tb_ddb where sjcjrq>= :rq1 and sjcjrq<= :rq2 order by hbxh, iid";

// Kilobytes from a line of /proc/self/status ("VmRSS:", "VmHWM:").
long statusKb(const char *key)
{
    // /proc exists on Linux only. Where the file cannot be opened, the result is -1 and
    // Memory::report prints figures worked from -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The whole file is read and its lines scanned, and the first line starting with key wins.
    // Example: "VmRSS:    123456 kB" loses the key and is trimmed to "123456 kB", and its first
    // space-separated word gives 123456.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    // A key that no line starts with also gives -1.
    return -1;
}

// Starts a new peak: the kernel resets the high-water mark to the present resident size.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // This fails when the file cannot be opened or not exactly one byte is written. The caller
    // keeps the result so the report can say that the peak then counts from the start of the
    // process.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// start() must run just before the measured work and report() just after it. before is the
// resident size in kilobytes at start. Example: before 200,000 KB and after 251,200 KB gives "held
// 50.0 MB".
struct Memory {
    long before = 0;
    bool peakReset = false;
    void start()
    {
        peakReset = resetPeak();
        before = statusKb("VmRSS:");
    }
    QString report() const
    {
        const long after = statusKb("VmRSS:");
        const long peak = statusKb("VmHWM:");
        return QStringLiteral("held %1 MB, peak +%2 MB%3")
            .arg((after - before) / 1024.0, 0, 'f', 1)
            .arg((peak - before) / 1024.0, 0, 'f', 1)
            .arg(peakReset ? QString() : QStringLiteral(" (peak not reset: since start)"));
    }
};

// The list must not be empty. The result refers into list, and callers copy it into a new value at
// once.
template <typename T> const T &pick(std::mt19937 &random, const std::vector<T> &list)
{
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(random)];
}

// Both low and high can be drawn.
int between(std::mt19937 &random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A buyer takes a whole Place, so the province, city, district and postcode columns of a row agree
// with each other.
struct Place {
    QString province, city, district, postcode;
};

// A shop's orders over two years, ending today: 1 to 5 items each, about 30,000 buyers.
void fillOrders(const Connection &db, int rows)
{
    std::mt19937 random(20110528);
    const std::vector<QString> surnames = {
        "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡",
        "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
    const std::vector<QString> given = {"伟", "芳",   "娜",   "秀英", "敏",   "静",   "丽",
                                        "强", "磊",   "军",   "洋",   "勇",   "艳",   "杰",
                                        "娟", "涛",   "明",   "超",   "秀兰", "霞",   "平",
                                        "刚", "桂英", "晓燕", "婷婷", "子涵", "浩然", "欣怡"};
    const std::vector<Place> places = {
        {"浙江省", "杭州市", "西湖区", "310012"}, {"浙江省", "宁波市", "鄞州区", "315100"},
        {"江苏省", "南京市", "鼓楼区", "210009"}, {"江苏省", "苏州市", "吴中区", "215100"},
        {"广东省", "广州市", "天河区", "510630"}, {"广东省", "深圳市", "南山区", "518052"},
        {"上海", "上海市", "浦东新区", "200120"}, {"北京", "北京市", "朝阳区", "100020"},
        {"四川省", "成都市", "武侯区", "610041"}, {"湖北省", "武汉市", "洪山区", "430070"},
        {"山东省", "青岛市", "市南区", "266001"}, {"福建省", "厦门市", "思明区", "361001"},
        {"河南省", "郑州市", "金水区", "450008"}, {"湖南省", "长沙市", "岳麓区", "410006"},
        {"辽宁省", "沈阳市", "和平区", "110001"}, {"陕西省", "西安市", "雁塔区", "710061"},
        {"重庆", "重庆市", "渝北区", "401120"},   {"天津", "天津市", "南开区", "300100"},
        {"安徽省", "合肥市", "蜀山区", "230031"}, {"云南省", "昆明市", "五华区", "650021"}};
    const std::vector<QString> streets = {"文三路", "中山路", "人民路",   "解放路",
                                          "建设路", "学院路", "科技园路", "长江路",
                                          "和平街", "新华路", "延安路"};
    const std::vector<QString> goods = {
        "纯棉短袖T恤",  "修身牛仔裤",   "韩版连衣裙",   "加厚羽绒服",
        "真皮休闲鞋",   "运动跑步鞋",   "羊毛针织衫",   "防晒冰丝外套",
        "双肩帆布包",   "不锈钢保温杯", "蓝牙无线耳机", "手机保护壳",
        "儿童卡通睡衣", "高腰阔腿裤",   "复古格子衬衫", "真丝围巾"};
    const std::vector<QString> colours = {"黑色", "白色", "红色", "藏青", "卡其", "灰色", "粉色"};
    const std::vector<QString> sizes = {"S", "M", "L", "XL", "XXL", "均码", "38", "39", "40", "41"};
    const std::vector<QString> couriers = {"申通E物流", "圆通速递", "中通速递",
                                           "韵达快运",  "顺丰速运", "EMS"};
    const std::vector<QString> shops = {"小米时尚馆", "潮流前线", "优品生活"};
    const std::vector<QString> remarks = {
        "", "", "", "", "请尽快发货", "不要发圆通", "送人的，不要放发票"};

    struct Buyer {
        QString nick, name, mobile, address;
        Place place;
    };
    // Buyers are made first and each order draws one with replacement, so all orders of a buyer
    // share nick, name, mobile and address.
    std::vector<Buyer> buyers(30000);
    for (size_t i = 0; i < buyers.size(); ++i) {
        Buyer &b = buyers[i];
        b.name = pick(random, surnames) + pick(random, given);
        // between(0, 2) == 0 holds for one draw in three, so about a third of the nicks start with
        // "tb" and the rest with the name.
        b.nick = (between(random, 0, 2) == 0 ? QStringLiteral("tb") : b.name) +
                 QString::number(between(random, 1000, 99999));
        // The result is "13" followed by nine digits, eleven digits in all.
        b.mobile = QStringLiteral("13%1").arg(between(random, 100000000, 999999999));
        b.place = pick(random, places);
        b.address = b.place.province + b.place.city + b.place.district + pick(random, streets) +
                    QString::number(between(random, 1, 999)) + QStringLiteral("号");
    }

    // The columns are read from the table itself, iid left out for SQLite to number. A column
    // added to tb_ddb gets the empty text set for every column below without a change here.
    QStringList columns;
    {
        SqlStatement info(db, QStringLiteral("select name from pragma_table_info('tb_ddb')"));
        while (info.step()) {
            const QString name = info.columnValue(0).toString();
            if (name != QLatin1String("iid"))
                columns << name;
        }
    }
    QStringList placeholders;
    for (const QString &c : columns)
        placeholders << QLatin1Char(':') + c;
    // One prepared insert with a :name placeholder for each column is reused for every row.
    SqlStatement insert(
        db, QStringLiteral("insert into tb_ddb (%1) values (%2)")
                .arg(columns.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))));

    // All rows go in one transaction, committed after the counter is set, rather than one commit
    // for each insert.
    Transaction transaction(db);
    const QDate today = QDate::currentDate();
    // Days run from 729 days before today up to today, 730 days in all.
    const QDate firstDay = today.addDays(-729);
    qint64 orderNumber = 20110528000000LL;
    int written = 0, merge = 0;
    while (written < rows) {
        // The weights over 0 to 5 items are 0, 50, 25, 13, 8 and 4. So an order never has 0 items,
        // has 1 item half of the time and 5 items 4% of the time. min() cuts the last order short,
        // so exactly rows rows are written.
        const int items = std::min(rows - written,
                                   std::discrete_distribution<int>({0, 50, 25, 13, 8, 4})(random));
        const Buyer &buyer = pick(random, buyers);
        // Days spread evenly by row index. Example: rows 100,000 and written 50,000 gives firstDay
        // plus 365. The product is taken in qint64 because written * 730 passes the int range
        // above about 2.9 million rows.
        const QDate day = firstDay.addDays(qint64(written) * 730 / rows);
        // The deal falls 0 to 2 days before the capture day, at a random time.
        const QDateTime deal(
            day.addDays(-between(random, 0, 2)),
            QTime(between(random, 0, 23), between(random, 0, 59), between(random, 0, 59)));
        // Each order adds 1 to 5000 to the number, so ddh values only grow and never repeat across
        // orders.
        const QString ddh = QString::number(orderNumber += between(random, 1, 5000));
        // Orders with a capture day more than three days back count as shipped. This sets dysj,
        // ddzt, kddh, sfdy, sffh and ddysj below.
        const bool shipped = day < today.addDays(-3);
        // The merge number is one per order and shared by all its item rows through hbxh.
        ++merge;
        for (int item = 1; item <= items; ++item) {
            const QString product = pick(random, goods);
            const double price = between(random, 990, 39900) / 100.0;
            const double quantity = between(random, 1, 3);
            QVariantMap v;
            // Every column starts as empty text, so a column not set below is bound to empty text
            // rather than left unbound. The keys are lower-cased, as the names set below are.
            for (const QString &c : columns)
                v.insert(c.toLower(), SqlValue::text(QString()));
            v[QStringLiteral("ddh")] =
                SqlValue::text(item == 1 ? ddh : ddh + QLatin1Char('_') + QString::number(item));
            v[QStringLiteral("sfxz")] = SqlValue::boolean(false);
            v[QStringLiteral("tbyhm")] = SqlValue::text(buyer.nick);
            v[QStringLiteral("dysj")] = SqlValue::text(
                shipped ? SqlValue::dateTime(deal.addDays(1)).toString() : QString());
            v[QStringLiteral("kdmc")] = SqlValue::text(pick(random, couriers));
            v[QStringLiteral("sfrdz")] = SqlValue::text(buyer.address);
            v[QStringLiteral("sfsf")] = SqlValue::text(buyer.place.province);
            v[QStringLiteral("sfrxm")] = SqlValue::text(buyer.name);
            v[QStringLiteral("bz")] = SqlValue::text(pick(random, remarks));
            v[QStringLiteral("ys")] = SqlValue::text(pick(random, colours));
            v[QStringLiteral("cm")] = SqlValue::text(pick(random, sizes));
            v[QStringLiteral("cpmc")] = SqlValue::text(product);
            v[QStringLiteral("cpxhgg")] =
                SqlValue::text(QStringLiteral("HX-%1").arg(between(random, 100, 999)));
            v[QStringLiteral("sfth")] = SqlValue::boolean(false);
            v[QStringLiteral("sjh")] = SqlValue::text(buyer.mobile);
            v[QStringLiteral("xsdj")] = SqlValue::currency(price);
            v[QStringLiteral("ddzt")] = SqlValue::text(shipped ? QStringLiteral("卖家已发货")
                                                               : QStringLiteral("买家已付款"));
            v[QStringLiteral("gmsl")] = SqlValue::number(quantity);
            v[QStringLiteral("hjje")] = SqlValue::currency(price * quantity);
            v[QStringLiteral("cjrq")] =
                SqlValue::text(deal.toString(QStringLiteral("yyyy-M-d H:mm:ss")));
            // Freight goes on the first item row only, so a group's summed kdfy counts it once per
            // order.
            v[QStringLiteral("kdfy")] = SqlValue::currency(item == 1 ? 10 : 0);
            v[QStringLiteral("zzk")] = SqlValue::number(1);
            // The courier number is one per order, shared by its item rows.
            v[QStringLiteral("kddh")] =
                SqlValue::text(shipped ? QString::number(368000000000LL + merge) : QString());
            v[QStringLiteral("sjcjrq")] = SqlValue::date(day);
            v[QStringLiteral("sfdy")] = SqlValue::boolean(shipped);
            v[QStringLiteral("mcdp")] = SqlValue::text(pick(random, shops));
            // The loop gives all six flags one text before sffk and sffh are overwritten, so these
            // lines must stay in this order.
            for (const char *flag : {"sffk", "sffh", "sfthth", "sfhf", "sfck", "sfgb"})
                v[QLatin1String(flag)] = SqlValue::text(QStringLiteral("否"));
            v[QStringLiteral("sffk")] = SqlValue::text(QStringLiteral("是"));
            v[QStringLiteral("sffh")] =
                SqlValue::text(shipped ? QStringLiteral("是") : QStringLiteral("否"));
            v[QStringLiteral("sfsq")] = SqlValue::text(buyer.place.city);
            v[QStringLiteral("sfdq")] = SqlValue::text(buyer.place.district);
            v[QStringLiteral("kdcbfy")] = SqlValue::currency(8);
            v[QStringLiteral("cpcbj")] = SqlValue::currency(price * 0.6);
            v[QStringLiteral("yzbm")] = SqlValue::text(buyer.place.postcode);
            v[QStringLiteral("dcjrq")] = SqlValue::date(deal.date());
            v[QStringLiteral("hh")] =
                SqlValue::text(QStringLiteral("SP%1").arg(between(random, 10000, 99999)));
            v[QStringLiteral("zrealje")] = SqlValue::currency(price * quantity);
            v[QStringLiteral("hbxh")] = SqlValue::integer(merge);
            // Unlike the other columns, ddysj is bound as a null value for orders not shipped.
            v[QStringLiteral("ddysj")] = shipped ? SqlValue::dateTime(deal.addDays(1)) : QVariant();
            insert.bindAll(v);
            insert.step();
            // written counts rows rather than orders, and it is what ends the outer loop.
            ++written;
        }
    }
    // The counter holds the last merge number, as in a shop's database.
    SqlStatement counter(db, QStringLiteral("update tb_qsxhb set qsxh = :qsxh"));
    // The counter gets the last merge number, so numbering done after this continues past the rows
    // written.
    counter.bindAll({{QStringLiteral("qsxh"), SqlValue::integer(merge)}});
    counter.step();
    transaction.commit();
}

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// Processor time of the process (user and system), less disturbed than the wall clock when
// other work shares the machine.
double cpuSeconds()
{
    // The struct is zero-initialised. User and system time are summed, seconds and microseconds
    // apart.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
};

// The floor: the same statement stepped on a connection of its own, touching every value. The
// connection is set up as the data set's is (Connection::open): a sort that does not fit the
// cache stays in memory there too, so the floor never pays for temporary files that the data
// set does not.
Timing bareLoop(const QString &path, const QDate &from, const QDate &to, qint64 *rows)
{
    // The floor opens its own read-only connection with a private cache, so it does not share
    // pages cached by the data set's connection.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE, nullptr);
    sqlite3_exec(db, "pragma temp_store=memory", nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    qint64 count = 0;
    {
        BareSqlite::Statement query(db, ListStatement);
        // The bound texts come from the same SqlValue::date values that main gives the data set
        // through setParam.
        query.bind(sqlite3_bind_parameter_index(query.handle(), ":rq1"),
                   SqlValue::date(from).toString().toStdString());
        query.bind(sqlite3_bind_parameter_index(query.handle(), ":rq2"),
                   SqlValue::date(to).toString().toStdString());
        // Every cell kept, column by column, as the data set keeps them.
        BareSqlite::Cells cells;
        count = qint64(BareSqlite::readAll(query, cells));
    }
    // The clock is read before close, so closing is not counted. The statement's scope has already
    // ended, because sqlite3_close fails on a connection with unfinalized statements.
    const Timing took{seconds(timer), cpuSeconds() - cpuStart};
    sqlite3_close(db);
    *rows = count;
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path = QDir::temp().filePath(QStringLiteral("kestrow-bench-orders.mdb"));
    int rows = 100000;
    // "--rows N" sets rows and any other argument sets the path, the last one winning. A "--rows"
    // with no value after it is taken as the path. A value that is not a number gives 0, and
    // fillOrders then writes no rows.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            rows = args.at(++i).toInt();
        else
            path = args.at(i);
    }

    try {
        // The database is made only when the file is missing. An existing file is reused as it is,
        // whatever --rows asks for.
        if (!QFile::exists(path)) {
            std::printf("Making %s with %d order rows...\n", qPrintable(path), rows);
            QElapsedTimer timer;
            timer.start();
            createOrderDatabase(path);
            {
                // This connection is scoped so that it closes once the rows are written.
                Connection db = Connection::open(path);
                fillOrders(db, rows);
            }
            std::printf("  made in %.1f s\n", seconds(timer));
        }

        // The range covers 730 days back to today. A database made today is therefore read whole,
        // but on a later day its oldest rows fall outside the range.
        const QDate to = QDate::currentDate();
        const QDate from = to.addDays(-730);
        Connection db = Connection::open(path);

        // Warm the page cache so that both readers start alike.
        qint64 floorRows = 0;
        // The rows and times of this warming run are discarded.
        bareLoop(path, from, to, &floorRows);

        using namespace BenchFigures;
        const int runs = 5;
        Runs floorWall, floorCpu, openWall, openCpu;
        QString openMemory;
        double fastest = 1e12;
        int openRows = 0;
        // Each run times the floor and then a data set open, one after the other, so both meet the
        // machine in the same state.
        for (int run = 0; run < runs; ++run) {
            const Timing bare = bareLoop(path, from, to, &floorRows);
            floorWall.add(bare.wall * 1000);
            floorCpu.add(bare.cpu * 1000);

            // A new data set each run makes open read every row again.
            DataSet ds(QStringLiteral("qalldd"));
            ds.setDatabase(db);
            ds.addLine(QString::fromLatin1(ListStatement));
            ds.setParam(QStringLiteral("rq1"), SqlValue::date(from));
            ds.setParam(QStringLiteral("rq2"), SqlValue::date(to));
            Memory memory;
            // The memory taken covers open alone, and start() comes before the clock so its reads
            // are not timed.
            memory.start();
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = cpuSeconds();
            ds.open();
            const double wall = seconds(timer);
            openWall.add(wall * 1000);
            openCpu.add((cpuSeconds() - cpuStart) * 1000);
            // Only the fastest open's memory report is kept.
            if (wall < fastest) {
                fastest = wall;
                openMemory = memory.report();
            }
            // fetchAll comes after the clocks stop, so rows that open leaves to be read later are
            // not in its time. rowCount is taken after fetchAll.
            ds.fetchAll();
            openRows = ds.rowCount();
        }

        std::printf("rows: %d (floor %lld), fields per row: 54, %d runs; memory of the fastest "
                    "open: %s\n",
                    openRows, floorRows, runs, qPrintable(openMemory));
        compare("DataSet::open, wall", openWall, "bare sqlite3_step loop, every cell kept, wall",
                floorWall, 3);
        compare("DataSet::open, processor", openCpu,
                "bare sqlite3_step loop, every cell kept, processor", floorCpu, 3);

        // The sort, locate and reopen timings share this one open data set.
        DataSet ds(QStringLiteral("qalldd"));
        ds.setDatabase(db);
        ds.addLine(QString::fromLatin1(ListStatement));
        ds.setParam(QStringLiteral("rq1"), SqlValue::date(from));
        ds.setParam(QStringLiteral("rq2"), SqlValue::date(to));
        ds.open();

        // All runs sort the same set, so every sort after the first starts from the order the one
        // before it left.
        print("sort by buyer, day desc", measure(runs, [&] {
                  ds.sortBy({{QStringLiteral("tbyhm"), Qt::AscendingOrder},
                             {QStringLiteral("sjcjrq"), Qt::DescendingOrder}});
              }));
        print("sort by amount desc", measure(runs, [&] {
                  ds.sortBy({{QStringLiteral("hjje"), Qt::DescendingOrder}});
              }));

        // The last row is taken in the last sort's order, by hjje descending, so each locate has
        // to search the whole list from first().
        ds.last();
        const QString lastOrder = ds.text(QStringLiteral("ddh"));
        const qint64 iid = ds.integer(QStringLiteral("iid"));
        bool found = true;
        print("locate last row by ddh",
              measure(
                  runs, [&] { found = found && ds.locate(QStringLiteral("ddh"), lastOrder); },
                  [&] { ds.first(); }));
        print("locate last row by iid",
              measure(
                  runs, [&] { found = found && ds.locate(QStringLiteral("iid"), iid); },
                  [&] { ds.first(); }));
        if (!found)
            std::printf("WARNING: locate did not find the last row\n");
        print("reopen (sorted, by iid)", measure(runs, [&] { ds.reopen(); }));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
