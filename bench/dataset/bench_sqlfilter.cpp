// Filters on the order list read by page: condition lines applied to a paged DataSet of
// realistic orders (every column filled), timed from the filter applied to the first page of
// the remaining rows read, beside the floor: the same select of the keys run bare by SQLite
// with the same tests written by hand, and the same first page read.
//
//   bench_sqlfilter [database file] [--rows N] [--runs N]
//
// The database (default: kestrow-bench-filter.mdb in the temporary folder, 1,000,000 rows) is
// made once and reused; delete it to make a new one.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include "baresqlite.h"
#include "benchfigures.h"
#include "benchorders.h"
#include "conditionfilter.h"
#include "connection.h"
#include "dataset.h"
#include "orderdatabase.h"
#include "sqlfilter.h"

namespace {

const char *const ListStatement = "select * from tb_ddb order by hbxh, iid";

struct Case {
    const char *what;
    QStringList lines;
    std::string bareWhere; // the same tests by hand, on the stored values
};

// The keys in list order, then the first page of rows, as the list reads them.
int bareFilter(sqlite3 *db, const std::string &where)
{
    BareSqlite::Statement keys(db, "select iid from tb_ddb where " + where + " order by hbxh, iid");
    std::vector<long long> read;
    while (keys.step())
        read.push_back(sqlite3_column_int64(keys.handle(), 0));
    std::string list;
    for (size_t i = 0; i < std::min<size_t>(read.size(), 200); ++i)
        list += (i ? "," : "") + std::to_string(read[i]);
    BareSqlite::Statement page(db, "select * from tb_ddb where iid in (" + list + ")");
    BareSqlite::Cells cells;
    BareSqlite::readAll(page, cells);
    return int(read.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path = QDir::temp().filePath(QStringLiteral("kestrow-bench-filter.mdb"));
    int rows = 1000000;
    int runs = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            rows = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args.at(++i).toInt());
        else
            path = args.at(i);
    }
    using namespace BenchFigures;
    try {
        if (!QFile::exists(path)) {
            std::printf("Making %s with %d order rows...\n", qPrintable(path), rows);
            QElapsedTimer timer;
            timer.start();
            createOrderDatabase(path);
            {
                Connection db = Connection::open(path);
                fillOrders(db, rows, QDate(2012, 6, 30));
            }
            std::printf("  made in %.1f s\n", timer.elapsed() / 1000.0);
        }
        Connection db = Connection::open(path);
        DataSet list(QStringLiteral("qalldd"));
        list.setDatabase(db);
        list.setPagedRows(true);
        list.setSql(QString::fromLatin1(ListStatement));
        const Runs opened = measure(1, [&] { list.open(), list.value(0, 0); });
        print("open the paged list", opened);
        list.fetchAll();
        std::printf("order list: %d rows, paged: %s\n", list.rowCount(),
                    list.isPaged() ? "yes" : "NO");
        sqlite3 *bare = BareSqlite::open(path.toStdString());

        const QString buyer = list.value(0, QStringLiteral("tbyhm")).toString();
        const Case cases[] = {
            {"courier and fee, or address",
             {QStringLiteral("kdmc like '%申%'"), QStringLiteral("and kdfy > '20'"),
              QStringLiteral("or sfrdz like '%99%'")},
             "(kdmc like '%申%' and kdfy > 20) or sfrdz like '%99%'"},
            {"buyer equal (text, any case)",
             {QLatin1String("tbyhm = ") + ConditionFilter::quoted(buyer)},
             "tbyhm = " + ConditionFilter::quoted(buyer).toStdString() + " collate nocase"},
            {"amount as shown",
             {QStringLiteral("hjje like '%.50'")},
             "printf('%.2f', hjje) like '%.50'"},
            {"capture day range",
             {QStringLiteral("sjcjrq >= '2012-06-01'"),
              QStringLiteral("and sjcjrq < '2012-06-08'")},
             "sjcjrq >= '2012-06-01 00:00:00' and sjcjrq < '2012-06-08 00:00:00'"},
        };
        for (const Case &c : cases) {
            int left = 0;
            const Runs filtered = measure(
                runs,
                [&] {
                    SqlFilter::apply(list, ConditionFilter::parse(list, c.lines));
                    list.fetchAll();
                    left = list.rowCount();
                    if (left > 0)
                        list.value(0, 0); // the first page, as the grid paints it
                },
                [&] { list.clearFilter(); });
            if (!list.isPaged()) {
                std::fprintf(stderr, "the filter made the list read every row\n");
                return 1;
            }
            int bareLeft = 0;
            const Runs floor = measure(runs, [&] { bareLeft = bareFilter(bare, c.bareWhere); });
            std::printf("%s: %d rows left (floor %d), still paged\n", c.what, left, bareLeft);
            compare(std::string("condition filter: ") + c.what, filtered,
                    "the same select of keys bare, first page read", floor);
        }
        list.clearFilter();
        BareSqlite::close(bare);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
