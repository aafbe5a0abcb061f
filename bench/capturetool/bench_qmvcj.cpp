// Runs the capture program qmvcj as a process, as the browser's context-menu entry starts it:
// a page dump of 100 orders (a third of them with two or three items) into an order database
// of 100,000 realistic rows. Prints the time from process start to exit beside the floor: a
// process that only opens the database and inserts the same rows bare in one transaction
// (bench_bareinsert). For the record also the same qmvcj on a dump that it turns away at once
// (start-up, settings, no capture) and the bare insert inside this process.
//
// The main program that qmvcj starts at its end is a stand-in script here, so no window opens.
// The program runs offscreen unless QT_QPA_PLATFORM is set.
//
// Usage: bench_qmvcj [orders] [existing rows] [runs]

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
    int existing = 100000;
    int runs = 7;
};

class Bench {
public:
    explicit Bench(const QString &root) : m_root(root) {}

    void prepare(const Settings &settings)
    {
        QDir().mkpath(home());
        QDir().mkpath(captureFolder());
        createOrderDatabase(orderDatabasePath(home()));
        m_db = openOrderDatabase(home());
        fillOrders(m_db, settings.existing, QDate::currentDate());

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

    qint64 orderRows() const
    {
        Query q(m_db);
        q.setSql(QStringLiteral("select count(*) from tb_ddb"));
        q.exec();
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    const Connection &db() const { return m_db; }

private:
    QString home() const { return m_root + QStringLiteral("/home"); }
    QString programFiles() const { return m_root + QStringLiteral("/programfiles"); }
    QString captureFolder() const { return programFiles() + QStringLiteral("/brevlin7"); }

    QString m_root;
    Connection m_db;
};

void measure(const QString &root, const Settings &settings)
{
    Bench bench(root);
    bench.prepare(settings);
    const QString address = Marketplace::taobaoLogisticsList();

    BenchFigures::Runs capture;
    BenchFigures::Runs turnedAway;
    BenchFigures::Runs floorProcess;
    BenchFigures::Runs floorInProcess;
    qint64 nextNumber = 30000000000000LL;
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
        const double start = BenchFigures::now();
        bareInsert(bench.db(), floorRows);
        floorInProcess.add(BenchFigures::now() - start);
    }

    std::printf("qmvcj: %d orders (%lld rows) into %d rows, %d runs\n", settings.orders,
                qint64(rowsPerRun), settings.existing, settings.runs);
    BenchFigures::compare("qmvcj process, start to exit", capture,
                          "bare insert process, start to exit", floorProcess, 5);
    BenchFigures::print("qmvcj turned away at once (start-up only)", turnedAway);
    BenchFigures::print("bare insert inside this process", floorInProcess);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Settings settings;
    settings.orders = args.value(1, QStringLiteral("100")).toInt();
    settings.existing = args.value(2, QStringLiteral("100000")).toInt();
    settings.runs = std::max(1, args.value(3, QStringLiteral("7")).toInt());

    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder");
    measure(folder.path(), settings);
    return 0;
}
