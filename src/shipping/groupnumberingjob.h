#pragma once

#include <functional>

#include <QList>

#include "jobservice.h"
#include "scanliststore.h"

class QObject;
class QString;

// Writes the numbers of an increment over merge groups as a job of the program (JobService):
// on a thread of its own, on a connection of its own to the database file, while the window
// goes on painting; the call returns at once. One at a time: a second start meanwhile is
// refused with a notice, and closing owner waits for it. The numbers land in one transaction,
// whole or not at all: a stop (Job::stop) before the last group leaves every order as it was.
class GroupNumberingJob {
public:
    static const JobType &type();
    static bool running();
    // Null, writing nothing, when a job is running. done runs on the calling thread once the
    // numbers are written or not; a stop or a failure is then told by the job's end.
    static Job *start(const QString &databasePath, const QList<ScanListStore::GroupNumber> &numbers,
                      QObject *owner, std::function<void(JobResult<void> &)> done);
};
