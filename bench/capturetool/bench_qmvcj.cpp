// Runs the capture program qmvcj as a process, as the browser's context-menu entry starts it,
// with the main program closed: a page dump of 100 orders (a third of them with two or three
// items) into order databases of 1,000 and 100,000 realistic rows (or the sizes asked for, a
// million say). Prints, for each shop, the time from process start to exit beside the floor: a
// process that only opens the database and inserts the same rows bare in one transaction
// (bench_bareinsert); and for each larger shop the same capture beside the capture into the
// smallest one, whose ratio shows whether a capture's cost grows with the file (goal 1.5). For
// the record also the same qmvcj on a dump that it turns away at once (start-up, settings, no
// capture) and the bare insert inside this process.
//
// The main program that qmvcj starts at its end is a stand-in script here, so no window opens.
// The program runs offscreen unless QT_QPA_PLATFORM is set. No connection of this process is
// open while qmvcj runs: it finds the file as a closed main program leaves it.
//
// Usage: bench_qmvcj [orders] [shop sizes, comma separated] [runs]

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "benchfigures.h"
#include "benchorders.h"
#include "capturebench.h"
#include "connection.h"
#include "dumpfile.h"
#include "marketplace.h"
#include "orderdatabase.h"
#include "query.h"

using namespace CaptureBench;

namespace {

const QString connection = QStringLiteral("bench");

struct Settings {
    int orders = 100;
    QList<int> shops{1000, 100000};
    int runs = 7;
};

class Bench {
public:
    explicit Bench(const QString &root) : m_root(root) {}

    void prepare(int existing)
    {
        QDir().mkpath(home());
        QDir().mkpath(captureFolder());
        createOrderDatabase(orderDatabasePath(home()));
        {
            Connection db = openOrderDatabase(home());
            fillOrders(db, existing, QDate::currentDate());
            db.close();
        }

        // The main program: a stand-in that only ends.
        QFile kestrow(home() + QStringLiteral("/Kestrow"));
        if (!kestrow.open(QIODevice::WriteOnly))
            qFatal("the stand-in main program cannot be written");
        kestrow.write("#!/bin/sh\nexit 0\n");
        kestrow.close();
        kestrow.setPermissions(kestrow.permissions() | QFile::ExeOwner);

        QFile ini(captureFolder() + QStringLiteral("/qmvcj.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("the settings file cannot be written");
        ini.write("[Judge]\nstr_exepath=" + QFile::encodeName(home()) + "/\n");
    }

    // Runs qmvcj on the dump and returns the milliseconds from its start to its exit.
    double runCapture(const QByteArray &dump)
    {
        QFile file(captureFolder() + QStringLiteral("/1122.txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(dump) != dump.size())
            qFatal("the dump cannot be written");
        file.close();

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KESTROW_HOME"), captureFolder());
        env.insert(QStringLiteral("KESTROW_PROGRAM_FILES"), programFiles());
        env.insert(QStringLiteral("KESTROW_REGISTRY_FILE"),
                   m_root + QStringLiteral("/registry.ini"));
        env.insert(QStringLiteral("KESTROW_PROMPT_LOG"), m_root + QStringLiteral("/prompts.txt"));
        env.remove(QStringLiteral("KESTROW_MARKETPLACE_BASE"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(captureFolder());

        const double start = BenchFigures::now();
        process.start(QStringLiteral(KESTROW_DIST_DIR "/qmvcj"), {});
        if (!process.waitForFinished(120000))
            qFatal("qmvcj did not end");
        const double elapsed = BenchFigures::now() - start;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qFatal("qmvcj failed (exit code %d): %s", process.exitCode(),
                   process.readAllStandardError().constData());
        }
        if (QFile::exists(m_root + QStringLiteral("/prompts.txt")))
            qFatal("qmvcj asked or told something; see %s/prompts.txt", qPrintable(m_root));
        return elapsed;
    }

    // Runs the bare insert process on the rows and returns the milliseconds to its exit.
    double runBareInsert(const QList<CapturedRow> &rows)
    {
        QByteArray text;
        for (const CapturedRow &row : rows) {
            QStringList fields;
            for (const QVariant &value : rowValues(row)) {
                QString field = value.typeId() == QMetaType::Double
                                    ? QString::number(value.toDouble(), 'g', 17)
                                    : value.toString();
                field.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                    .replace(QLatin1Char('\t'), QLatin1String("\\t"))
                    .replace(QLatin1Char('\n'), QLatin1String("\\n"));
                fields << field;
            }
            text += fields.join(QLatin1Char('\t')).toUtf8() + '\n';
        }
        QFile file(m_root + QStringLiteral("/rows.txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text) != text.size())
            qFatal("the rows cannot be written");
        file.close();

        QProcess process;
        const double start = BenchFigures::now();
        process.start(QStringLiteral(BARE_INSERT_PATH), {orderDatabasePath(home()), file.fileName(),
                                                         QString::fromLatin1(rowColumns)});
        if (!process.waitForFinished(120000))
            qFatal("the bare insert did not end");
        const double elapsed = BenchFigures::now() - start;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qFatal("the bare insert failed: %s", process.readAllStandardError().constData());
        return elapsed;
    }

    // Read as the file lies on disk: every writer has closed it, and nothing is left beside it
    // that would tell qmvcj a program holds it or left it.
    qint64 orderRows() const
    {
        const Connection db = Connection::openAsOnDisk(orderDatabasePath(home()));
        Query q(db);
        q.setSql(QStringLiteral("select count(*) from tb_ddb"));
        q.exec();
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    double bareInsertHere(const QList<CapturedRow> &rows)
    {
        Connection db = Connection::open(orderDatabasePath(home()));
        const double start = BenchFigures::now();
        bareInsert(db, rows);
        const double elapsed = BenchFigures::now() - start;
        db.close();
        return elapsed;
    }

private:
    QString home() const { return m_root + QStringLiteral("/home"); }
    QString programFiles() const { return m_root + QStringLiteral("/programfiles"); }
    QString captureFolder() const { return programFiles() + QStringLiteral("/brevlin7"); }

    QString m_root;
};

// The capture runs into one shop.
BenchFigures::Runs measure(const QString &root, const Settings &settings, int existing,
                           qint64 &nextNumber)
{
    Bench bench(root);
    const double fillStart = BenchFigures::now();
    bench.prepare(existing);
    std::printf("shop of %d orders made in %.0f ms\n", existing, BenchFigures::now() - fillStart);
    std::fflush(stdout);
    const QString address = Marketplace::taobaoLogisticsList();

    BenchFigures::Runs capture;
    BenchFigures::Runs turnedAway;
    BenchFigures::Runs floorProcess;
    BenchFigures::Runs floorInProcess;
    qsizetype rowsPerRun = 0;
    for (int run = 0; run < settings.runs; ++run) {
        // Fresh order numbers for every run, so each run stores every order.
        const QString page = pageText(settings.orders, nextNumber);
        nextNumber += settings.orders;
        rowsPerRun = rowsOf(Gbk::encode(page)).size();
        qint64 before = bench.orderRows();
        capture.add(bench.runCapture(DumpFile::compose(address, page)));
        if (bench.orderRows() != before + rowsPerRun)
            qFatal("qmvcj did not store every row");

        // A dump of two parts: the program ends before it captures anything.
        turnedAway.add(bench.runCapture(Gbk::encode(address + QStringLiteral("@") + page)));

        const QList<CapturedRow> processRows = rowsOf(makePage(settings.orders, nextNumber));
        nextNumber += settings.orders;
        before = bench.orderRows();
        floorProcess.add(bench.runBareInsert(processRows));
        if (bench.orderRows() != before + processRows.size())
            qFatal("the bare insert did not store every row");

        const QList<CapturedRow> floorRows = rowsOf(makePage(settings.orders, nextNumber));
        nextNumber += settings.orders;
        floorInProcess.add(bench.bareInsertHere(floorRows));
    }

    std::printf("qmvcj: %d orders (%lld rows) into %d rows, main program closed, %d runs\n",
                settings.orders, qint64(rowsPerRun), existing, settings.runs);
    BenchFigures::compare("qmvcj process, start to exit", capture,
                          "bare insert process, start to exit", floorProcess, 5);
    BenchFigures::print("qmvcj turned away at once (start-up only)", turnedAway);
    BenchFigures::print("bare insert inside this process", floorInProcess);
    std::fflush(stdout);
    return capture;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Settings settings;
    settings.orders = args.value(1, QStringLiteral("100")).toInt();
    if (args.size() > 2) {
        settings.shops.clear();
        for (const QString &size : args.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            settings.shops << size.toInt();
    }
    settings.runs = std::max(1, args.value(3, QStringLiteral("7")).toInt());
    if (settings.shops.isEmpty())
        qFatal("no shop size");

    qint64 nextNumber = 30000000000000LL;
    QList<BenchFigures::Runs> captures;
    for (const int existing : std::as_const(settings.shops)) {
        QTemporaryDir folder;
        if (!folder.isValid())
            qFatal("no temporary folder");
        captures << measure(folder.path(), settings, existing, nextNumber);
    }
    // A capture's cost must not grow with the file.
    for (qsizetype i = 1; i < settings.shops.size(); ++i) {
        std::printf("\nqmvcj into %d orders beside qmvcj into %d orders:\n", settings.shops.at(i),
                    settings.shops.first());
        BenchFigures::compare("qmvcj into the larger shop", captures.at(i),
                              "qmvcj into the smallest shop", captures.first(), 1.5);
    }
    return 0;
}
