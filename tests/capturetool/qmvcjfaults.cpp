// The capture program with the faults that the tests choose through the environment. Built for
// the tests only: qmvcj itself sets no hook and reads none of these variables.
//   QMVCJ_FAULT_ROW    order number of a row (e.g. "33333333333333_4"): right after that row
//                      went into tb_ddb, inside its order's unit, the fault strikes;
//   QMVCJ_FAULT        "fail": the write fails as a locked database would fail it;
//                      "full": the write fails as on a full disk (SQLITE_FULL);
//                      "kill": the process is killed (SIGKILL) on the spot;
//   QMVCJ_WINDOW_LOG   a file that gets a line "<widgets> <windows>" for each row written:
//                      how many widgets and windows the program has at that moment;
//   QMVCJ_DATABASE_BUSY_MS  how long a statement waits for another program's write lock,
//                      in place of the usual wait.
#include <dlfcn.h>
#include <sqlite3.h>

#include <csignal>
#include <cstring>

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include "captureprogram.h"
#include "capturestore.h"
#include "databaseerror.h"
#include "intervals.h"

namespace {

int chosenBusyWait = 0; // ms; 0: the usual wait

} // namespace

// Every connection of the program sets its wait through this call, which stands in for
// SQLite's own: the usual wait becomes the chosen one, and a wait of none (a statement that
// must not wait) stays as it is.
extern "C" int sqlite3_busy_timeout(sqlite3 *db, int ms)
{
    using BusyTimeout = int (*)(sqlite3 *, int);
    static const BusyTimeout sqliteOwn = [] {
        void *symbol = dlsym(RTLD_NEXT, "sqlite3_busy_timeout");
        if (!symbol)
            qFatal("SQLite's busy timeout cannot be found");
        BusyTimeout function = nullptr;
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    if (chosenBusyWait > 0 && ms == Intervals{}.databaseBusy)
        ms = chosenBusyWait;
    return sqliteOwn(db, ms);
}

int main(int argc, char *argv[])
{
    const QString faultRow = qEnvironmentVariable("QMVCJ_FAULT_ROW");
    const QString fault = qEnvironmentVariable("QMVCJ_FAULT");
    const QString windowLog = qEnvironmentVariable("QMVCJ_WINDOW_LOG");
    chosenBusyWait = qEnvironmentVariableIntValue("QMVCJ_DATABASE_BUSY_MS");
    CaptureStore::setRowWrittenHook([=](const QString &ddh) {
        if (!windowLog.isEmpty()) {
            QFile log(windowLog);
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write(QByteArray::number(QApplication::allWidgets().size()) + ' ' +
                          QByteArray::number(QGuiApplication::allWindows().size()) + '\n');
        }
        if (faultRow.isEmpty() || ddh != faultRow)
            return;
        if (fault == QLatin1String("kill"))
            std::raise(SIGKILL);
        if (fault == QLatin1String("full"))
            throw DatabaseError::fromResultCode(SQLITE_FULL,
                                                QStringLiteral("database or disk is full"));
        throw DatabaseError(QStringLiteral("database is locked"));
    });
    return RunCaptureProgram(argc, argv);
}
