/*
 * Writes an increment's group numbers as a job: each run opens its own connection to the database
 * file inside the job, and the connection closes whether the numbering ends or throws. type()
 * gives the one job identity that both running() and start() use.
 */
#include "groupnumberingjob.h"

#include "connection.h"
#include "jobservice.h"

const JobType &GroupNumberingJob::type()
{
    // Built once, on the first call; running() looks the job up by this id.
    static const JobType increment{QStringLiteral("groupnumbering"),
                                   QStringLiteral("递增"),
                                   {JobLook::Window::Wait, QStringLiteral("请稍候"),
                                    QStringLiteral("正在递增快递单号…"),
                                    JobLook::CanStop | JobLook::ShowsRows,
                                    QStringLiteral("递增已停止，列表里的订单一条也没有改。")}};
    return increment;
}

bool GroupNumberingJob::running()
{
    return JobService::instance().running(type().id) != nullptr;
}

Job *GroupNumberingJob::start(const QString &databasePath,
                              const QList<ScanListStore::GroupNumber> &numbers, QObject *owner,
                              std::function<void(JobResult<void> &)> done)
{
    return JobService::instance().run<void>(
        type(), owner,
        [databasePath, numbers](const JobContext &job) {
            Connection db = Connection::open(databasePath);
            // Closes the connection on the way out, including when numberGroups throws.
            struct Close {
                Connection &db;
                ~Close() { db.close(); }
            } close{db};
            // Gets the job's stop flag and progress, so a stop can end it between groups.
            ScanListStore(db).numberGroups(numbers, job.stop(), job.progress());
        },
        std::move(done), {QStringLiteral("快递单号没有递增写入：列表里的订单一条也没有改。")});
}
