#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "connection.h"
#include "systempagesallocator.h"

// Sorts the keys of a list the way a data set in memory sorts its rows: texts by their
// TextCollation sort key (pinyin, no case, NULL as the empty text), other values as SQLite
// orders them (NULL, numbers by value, texts, blobs), a descending term reversed, ties by the
// key. The statement gives the key first and then one column a term; SQLite reads them (from a
// covering index where there is one) and the sort runs here, on distinct texts ranked once, so
// a million rows cost one pass and a sort of integers; the keys of the texts are made, and the
// long sorts done, in parts on threads of their own. It may run on any thread, on a connection
// of that thread's own. Its arrays, the keys it returns too, come from the system's pages and go
// back there as they are freed (systempagesallocator.h).
class KeySorter {
public:
    struct Term {
        bool text = false;
        bool descending = false;
    };

    using Keys = SystemPagesVector<qint64>;

    // What the sort tells of its read as it goes, on its thread: the rows read of the rows
    // (0 while their number is not known) every few thousand rows, and once the read is over,
    // of the rows read. The ranking and sorting after it take a fraction of the read's time.
    struct Progress {
        qint64 expectedRows = 0; // 0 for not known
        std::function<void(qint64 read, qint64 rows)> rowsRead;
    };

    KeySorter(QString sql, QVariantMap values, std::vector<Term> terms);

    // The keys in order, telling its read as it goes. Stops soon after *stop turns true,
    // throwing Stopped; a failure of SQLite throws DatabaseError.
    Keys run(const Connection &db, const std::atomic<bool> *stop, const Progress &progress) const;
    Keys run(const Connection &db, const std::atomic<bool> *stop = nullptr) const
    {
        return run(db, stop, Progress());
    }

    struct Stopped {};

private:
    QString m_sql;
    QVariantMap m_values;
    std::vector<Term> m_terms;
};
