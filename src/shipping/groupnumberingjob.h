#pragma once

#include <QList>

#include "scanliststore.h"

class QString;

// Writes the numbers of an increment over merge groups on a thread of its own, on a connection
// of its own to the database file, while the window goes on painting; the call returns when
// the numbers are written. One at a time: a second start meanwhile is refused. The numbers land
// in one transaction, whole or not at all.
class GroupNumberingJob {
public:
    static bool running();
    // False, writing nothing, when a job is running. Errors of the write pass on once the
    // thread has ended.
    static bool run(const QString &databasePath, const QList<ScanListStore::GroupNumber> &numbers);
};
