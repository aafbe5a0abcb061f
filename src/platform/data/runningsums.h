#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "keysetscan.h"
#include "rowstore.h"

struct sqlite3_stmt;

// The sums of a paged list's number fields (pagedrows.md): which fields are summed, the sums
// known, the sums added up with the keys as the continuation reads them and whether they can
// be trusted, and the scan of their own for fields asked for after the keys were read.
// Numbers are added as SQL sums them in readNow(): amounts in ten-thousandths, whole numbers
// rounded, reals as they are.
class RunningSums {
public:
    // Sums of some fields added up row by row.
    struct Adder {
        std::vector<int> fields;
        std::vector<qint64> units, whole;
        std::vector<double> reals;

        void start(std::vector<int> summed);
        // The row's values of the fields, in that order from the column.
        void add(sqlite3_stmt *handle, int firstColumn);
    };
    // What the sum scan read this time.
    enum class ScanRead {
        More,    // its next slice goes on
        Read,    // the sums are stored
        Stale,   // rows changed while it ran: it has to start again
        Nothing, // no sum is missing
    };

    RunningSums(const RowQuery &query, const RowFields &fields);
    ~RunningSums();
    RunningSums(const RunningSums &) = delete;
    RunningSums &operator=(const RunningSums &) = delete;

    // The fields asked for are summed from then on, by lower-case name.
    void ask(const QStringList &names);
    std::vector<int> summedFields() const; // asked for, and numbers
    std::vector<int> missing() const;      // summed, and no sum known yet

    QVariant total(int field, DataSet::Total kind) const;
    bool allRead() const { return m_allRead; } // readNow() of every field
    void clear();                              // the sums known are no sums of the rows now
    void rowsChanged();                        // ...and those being read start again
    void closed();                             // ...and a failure is forgotten
    // A failed read of sums is shown once: the sums stay blank until rows change.
    bool failed() const { return m_failed; }
    void fail();

    // Sums added up with the keys: keysBegin() before the first page, each later slice between
    // sliceBegins() and sliceEnded(). They hold when no row changed and the database's changes
    // were the same before and after every slice.
    void keysBegin(std::vector<int> summed);
    void sliceBegins();
    void addWithKeys(sqlite3_stmt *handle, int firstColumn) { m_withKeys.add(handle, firstColumn); }
    void sliceEnded();
    void distrust() { m_trusted = false; } // a slice broke off
    void keysEnded();                      // the sums are stored when they hold
    void store(const Adder &sums);         // sums over every row

    // The sum scan: along the order, each slice cut by cut() unless it would sort for each.
    ScanRead readScan(const std::vector<KeysetScan::Term> &order,
                      const std::function<void(KeysetScan &)> &cut);
    // The scan's last slice stopped where its read ahead had not been yet.
    bool scanWaiting() const { return m_scan && m_scan->waitingForTrail(); }
    void stopScan();

    // The fields named (every one when none is) at once, in one SQL sum over from(): SQL text
    // and the values it binds. False when nothing was read.
    bool readNow(const QStringList &fields,
                 const std::function<std::pair<QString, QVariantMap>()> &from);

private:
    bool isSummed(int field) const;
    std::pair<qint64, qint64> databaseChanges() const;

    const RowQuery &m_query;
    const RowFields &m_fields;
    QSet<QString> m_summed;
    QHash<QPair<int, int>, QVariant> m_totals;
    bool m_allRead = false;
    bool m_failed = false;
    int m_rowEdits = 0; // rows changed, for sums that began before

    Adder m_withKeys;
    bool m_trusted = false;
    int m_editsAtKeys = 0;
    // The database's changes when the last slice began and ended.
    std::pair<qint64, qint64> m_sliceStart{-1, -1};
    std::pair<qint64, qint64> m_changesSeen{-1, -1};

    std::unique_ptr<KeysetScan> m_scan;
    Adder m_scanned;
    bool m_scanInOneGo = false;
    int m_editsAtScan = 0;
};
