#include "groupnumberingjob.h"

#include "connection.h"
#include "offthread.h"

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

    OffThread::run([&] {
        Connection db = Connection::open(databasePath);
        struct Close {
            Connection &db;
            ~Close() { db.close(); }
        } close{db};
        ScanListStore(db).numberGroups(numbers);
    });
    return true;
}
