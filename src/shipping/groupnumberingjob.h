#pragma once

#include <QList>

#include "scanliststore.h"

class QObject;
class QString;
struct JobType;

// Writes the numbers of an increment over merge groups as a job of the program (JobService):
// on a thread of its own, on a connection of its own to the database file, while the window
// goes on painting; the call returns when the numbers are written. One at a time: a second
// start meanwhile is refused with a notice, and closing owner waits for it. The numbers land
// in one transaction, whole or not at all.
class GroupNumberingJob {
public:
    static const JobType &type();
    static bool running();
    // False, writing nothing, when a job is running. Errors of the write pass on once the
    // thread has ended.
    static bool run(const QString &databasePath, const QList<ScanListStore::GroupNumber> &numbers,
                    QObject *owner = nullptr);
};
