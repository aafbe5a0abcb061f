#include "groupnumberingjob.h"

#include <exception>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "connection.h"

namespace {

bool jobRunning = false;

} // namespace

bool GroupNumberingJob::running()
{
    return jobRunning;
}

bool GroupNumberingJob::run(const QString &databasePath,
                            const QList<ScanListStore::GroupNumber> &numbers)
{
    if (jobRunning)
        return false;
    jobRunning = true;
    struct Release {
        ~Release() { jobRunning = false; }
    } release;

    std::exception_ptr error;
    const auto write = [&] {
        try {
            Connection db = Connection::open(databasePath);
            struct Close {
                Connection &db;
                ~Close() { db.close(); }
            } close{db};
            ScanListStore(db).numberGroups(numbers);
        } catch (...) {
            error = std::current_exception();
        }
    };
    if (QCoreApplication::instance()) {
        QThread *worker = QThread::create(write);
        QEventLoop loop;
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        // A quit ends the loop early; the numbers are still written whole.
        worker->wait();
        delete worker;
    } else {
        write();
    }
    if (error)
        std::rethrow_exception(error);
    return true;
}
