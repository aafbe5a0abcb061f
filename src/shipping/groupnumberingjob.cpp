#include "groupnumberingjob.h"

#include "connection.h"
#include "jobservice.h"

const JobType &GroupNumberingJob::type()
{
    static const JobType increment{QStringLiteral("groupnumbering"), QStringLiteral("递增")};
    return increment;
}

bool GroupNumberingJob::running()
{
    return JobService::instance().running(type().id) != nullptr;
}

Job *GroupNumberingJob::start(const QString &databasePath,
                              const QList<ScanListStore::GroupNumber> &numbers, QObject *owner,
                              std::function<void(std::exception_ptr)> done)
{
    return JobService::instance().start(
        type(), owner,
        [databasePath, numbers](const OffThread::Progress &progress, const StopToken &stop) {
            Connection db = Connection::open(databasePath);
            struct Close {
                Connection &db;
                ~Close() { db.close(); }
            } close{db};
            ScanListStore(db).numberGroups(numbers, stop, progress);
        },
        std::move(done));
}
