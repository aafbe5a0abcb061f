#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "connection.h"

class QElapsedTimer;
struct sqlite3_stmt;

// The ends of the pieces that a scan reading ahead on another thread (ScanReadAhead) has read
// so far, in order, shared with the scan that follows it on the window's thread. Each end is
// added once every row up to it was stepped there, so the file's pages up to it are in memory.
class PieceTrail {
public:
    enum class Next {
        Piece,  // *end is the end of the next piece
        Rest,   // the rows up to their end were read ahead: the rest is one piece
        NotYet, // the read ahead has not got there yet
        Lost,   // the read ahead stopped: the follower finds its own ends
    };
    // The end of the piece after `done` pieces followed; *empty when the read ahead stepped no
    // row in it.
    Next next(size_t done, std::vector<QVariant> *end, bool *empty = nullptr) const;
    // How many rows the read ahead has stepped.
    qint64 rowsAhead() const;
    void add(std::vector<QVariant> end, qint64 rows);
    void finish(qint64 rows);
    void lose();

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<QVariant>> m_ends;
    std::vector<qint64> m_rowsAt; // the rows stepped up to each end
    qint64 m_rows = 0;
    bool m_finished = false;
    bool m_lost = false;
};

// Reads a select in its order a slice at a time. Each slice is a statement of its own that
// goes on after the last row read ("where (a, iid) > (:a, :iid) order by a, iid"), so no read
// is held open between slices, nothing is read twice, and with an index that gives the order
// each slice costs only the rows it returns. The order must end with a unique, non-null
// column (the iid).
class KeysetScan {
public:
    struct Term {
        QString column; // a column of the source, unquoted
        bool descending = false;
    };

    // from: the text after "from" (a table or "(select ...)"); where: a condition on its rows
    // or empty; values: the bound values of both. columns: read after the order's terms, whose
    // values come first in each row.
    KeysetScan(const Connection &db, const QString &from, const QString &where,
               const QVariantMap &values, std::vector<Term> order, const QStringList &columns);

    // Steps until maxRows rows are read (0: no limit), budgetMs milliseconds are spent (< 0:
    // none) or the rows end, calling row(handle) for each row; throws DatabaseError with the
    // scan where it was. True when the rows ended.
    bool read(int maxRows, qint64 budgetMs, const std::function<void(sqlite3_stmt *)> &row);
    bool atEnd() const { return m_atEnd; }
    // The same scan, from the same place, on another connection to the same file (a reader's
    // own, on another thread).
    KeysetScan on(const Connection &db) const
    {
        KeysetScan scan = *this;
        scan.m_db = db;
        return scan;
    }
    int orderColumns() const { return int(m_order.size()); }
    // Whether slices are cut into pieces (boundPiecesBy found an index for them).
    bool goesInPieces() const { return !m_pieceTable.isEmpty(); }
    // Slices from here on go only over pieces the trail's read ahead has read: a read with a
    // budget stops before a piece it has not reached yet (waitingForTrail), so no page of the
    // file is read cold here. A read without a budget, which needs the rows now, drops the
    // trail and finds its own ends.
    void follow(std::shared_ptr<const PieceTrail> trail);
    // Taken before the read ahead starts: while the database has not changed since (no commit
    // of any connection, no change of this one), a piece in which the read ahead found no row
    // is passed without reading it again.
    void noteDatabaseChanges();
    bool waitingForTrail() const { return m_waitingForTrail; }
    // For a read ahead: steps every row of the next piece (to the end of the rows when there
    // are no pieces); false when the rows ended, else *end is the piece's end. rows counts
    // the rows stepped.
    bool readPiece(std::vector<QVariant> *end, qint64 *rows);
    // True when each slice would build a temporary b-tree (a sort where no index gives the
    // order, or a grouping): then each slice costs a pass over every row, and the rows are
    // better read in one go.
    bool sortsEachSlice() const;
    // The statement the next slice runs, for tests and plans.
    QString nextSql() const;

    // A slice checks its time only when a row comes, so one whose rows lie far apart (a
    // filter few rows pass) would step through the rest of the index in one go. With the
    // update table that the source lists rows of, in the same order, a slice goes in pieces
    // of about `entries` index entries: each piece ends at a key found by stepping the table's
    // own index, and the scan's place moves there even when no row of the piece passed. Only
    // for ascending orders whose terms are columns of the table, and only where an index gives
    // the table that order; otherwise slices stay whole.
    void boundPiecesBy(const QString &table, int entries);
    // Pieces of about `entries` index entries from the next on, where slices go in pieces.
    void setPieceEntries(int entries) { m_pieceEntries = std::max(1, entries); }

private:
    QString condition(int term) const;
    QString selectedOrder() const;
    // The key `m_pieceEntries` entries of the table after the place, or none at the table's end.
    std::vector<QVariant> pieceEnd() const;
    QString pieceEndSql() const;
    QString nextSql(bool toPieceEnd) const;
    // The end of the next piece, or none: the slice then goes on to the end of the rows.
    std::vector<QVariant> nextPieceEnd() const;
    std::pair<qint64, qint64> databaseChanges() const;
    // Runs one statement from the place, up to `end` when there is one; true when its rows ran
    // out, false when the row limit or the time stopped it.
    bool readStatement(const std::vector<QVariant> &end, int maxRows, qint64 budgetMs,
                       const std::function<void(sqlite3_stmt *)> &row, const QElapsedTimer &spent,
                       int &read);
    bool planSorts(const QString &explain) const;
    // The plan's lines, one a line; null when the statement cannot be prepared.
    QByteArray planOf(const QString &explain) const;
    // Pieces found along a table's rows rather than an index are this many times shorter.
    static constexpr int rowPieceDivisor = 16;

    Connection m_db;
    QString m_from;
    QString m_where;
    QVariantMap m_values;
    std::vector<Term> m_order;
    QStringList m_columns;
    std::vector<QVariant> m_last; // the order's values in the last row read; empty before it
    bool m_atEnd = false;
    // The end of the piece being read (none: up to the end of the rows), while m_inPiece.
    std::vector<QVariant> m_pieceEnd;
    bool m_inPiece = false;
    QString m_pieceTable; // empty: slices are not cut into pieces
    int m_pieceEntries = 0;
    std::shared_ptr<const PieceTrail> m_trail; // null: the scan finds its own piece ends
    size_t m_piecesFollowed = 0;
    bool m_waitingForTrail = false;
    std::optional<std::pair<qint64, qint64>> m_changesAtReadAhead;
};
