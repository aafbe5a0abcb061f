// The capture program with the faults that the tests choose through the environment. Built for
// the tests only: qmvcj itself sets no hook and reads none of these variables.
//   QMVCJ_FAULT_ROW    order number of a row (e.g. "33333333333333_4"): right after that row
//                      went into tb_ddb, inside its order's unit, the fault strikes;
//   QMVCJ_FAULT        "fail": the write fails as a locked database would fail it;
//                      "kill": the process is killed (SIGKILL) on the spot;
//   QMVCJ_WINDOW_LOG   a file that gets a line "<widgets> <windows>" for each row written:
//                      how many widgets and windows the program has at that moment;
//   QMVCJ_DATABASE_BUSY_MS  how long a statement waits for another program's write lock,
//                      in place of the usual wait.
#include <csignal>

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include "captureprogram.h"
#include "capturestore.h"
#include "databaseerror.h"
#include "intervals.h"

int main(int argc, char *argv[])
{
    const QString faultRow = qEnvironmentVariable("QMVCJ_FAULT_ROW");
    const QString fault = qEnvironmentVariable("QMVCJ_FAULT");
    const QString windowLog = qEnvironmentVariable("QMVCJ_WINDOW_LOG");
    bool busyGiven = false;
    const int busyMs = qEnvironmentVariableIntValue("QMVCJ_DATABASE_BUSY_MS", &busyGiven);
    if (busyGiven)
        Intervals::current().databaseBusy = busyMs;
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
        throw DatabaseError(QStringLiteral("database is locked"));
    });
    return RunCaptureProgram(argc, argv);
}
