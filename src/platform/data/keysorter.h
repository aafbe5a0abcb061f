#pragma once

#include <atomic>
#include <vector>

#include <QString>
#include <QVariantMap>

#include "connection.h"

// Sorts the keys of a list the way a data set in memory sorts its rows: texts by their
// TextCollation sort key (pinyin, no case, NULL as the empty text), other values as SQLite
// orders them (NULL, numbers by value, texts, blobs), a descending term reversed, ties by the
// key. The statement gives the key first and then one column a term; SQLite reads them (from a
// covering index where there is one) and the sort runs here, on distinct texts ranked once, so
// a million rows cost one pass and a sort of integers; the keys of the texts are made, and the
// long sorts done, in parts on threads of their own. It may run on any thread, on a connection
// of that thread's own.
class KeySorter {
public:
    struct Term {
        bool text = false;
        bool descending = false;
    };

    KeySorter(QString sql, QVariantMap values, std::vector<Term> terms);

    // The keys in order. Stops soon after *stop turns true, throwing Stopped; a failure of
    // SQLite throws DatabaseError.
    std::vector<qint64> run(const Connection &db, const std::atomic<bool> *stop = nullptr) const;

    struct Stopped {};

private:
    QString m_sql;
    QVariantMap m_values;
    std::vector<Term> m_terms;
};
