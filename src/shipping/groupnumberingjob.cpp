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

bool GroupNumberingJob::run(const QString &databasePath,
                            const QList<ScanListStore::GroupNumber> &numbers, QObject *owner)
{
    return JobService::instance().run(type(), owner, [&](Job &job) {
        job.offThread([&] {
            Connection db = Connection::open(databasePath);
            struct Close {
                Connection &db;
                ~Close() { db.close(); }
            } close{db};
            ScanListStore(db).numberGroups(numbers);
        });
    });
}
