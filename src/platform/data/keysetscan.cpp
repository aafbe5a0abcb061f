/*
 * Reads rows of a SQLite query in order, in slices that each start after the order values of the
 * last row read (m_last), so no offset is stepped over again. read loops over pieces: stretches of
 * the order that a PieceTrail supplies, or that the scan finds itself with a limit-and-offset
 * query on a piece table, or the whole rest when neither applies. The trail is filled under its
 * mutex by another party and consulted by the scan, which may also wait on it. A read stops at the
 * end, at a row limit or when its time budget is spent, and the next call resumes from m_last.
 * Query plans are inspected to decide whether pieces are used at all.
 */
#include "keysetscan.h"

#include <utility>

#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>

#include "databaseerror.h"
#include "sqlstatement.h"

namespace {

// Doubles any inner quote, so a"b becomes "a""b" and a name can never close the identifier early.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// One placeholder per order term, bound from m_last in readStatement and pieceEnd; term 2 gives
// keysetafter2.
QString placeholder(int term)
{
    return QStringLiteral("keysetafter%1").arg(term);
}

// Bound to the piece end's values, which readStatement binds only when an end is given.
QString pieceEndPlaceholder(int term)
{
    return QStringLiteral("keysetupto%1").arg(term);
}

// Maps a column to a QVariant by its storage type; SQL NULL falls to the default and gives a null
// QVariant, which the condition builders test with isNull. Text length is bytes16 / 2, the count
// of UTF-16 units.
QVariant valueOf(sqlite3_stmt *handle, int column)
{
    switch (sqlite3_column_type(handle, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(handle, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(handle, column));
    case SQLITE_TEXT: {
        const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(handle, column));
        return QVariant(QString(chars, sqlite3_column_bytes16(handle, column) / 2));
    }
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(handle, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(handle, column)));
    }
    default:
        return {};
    }
}

} // namespace

KeysetScan::KeysetScan(const Connection &db, const QString &from, const QString &where,
                       const QVariantMap &values, std::vector<Term> order,
                       const QStringList &columns)
    : m_db(db), m_from(from), m_where(where.trimmed()), m_values(values), m_order(std::move(order)),
      m_columns(columns)
{
    // condition(0) and the column layout of nextSql index the first term, so an empty order cannot
    // be scanned.
    if (m_order.empty())
        throw DatabaseError(QStringLiteral("A keyset scan needs an order."));
}

// The rows after the last one read, from the order's term on: SQLite's own order, where NULL
// comes first and a descending term reverses it.
QString KeysetScan::condition(int term) const
{
    // Recursive: term i's clause nests the clauses of the later terms for rows equal on term i.
    // Example, order (a, b) ascending with last (5, NULL): "(a > :keysetafter0 or (a =
    // :keysetafter0 and b is not null))", since ascending NULLs sort first and only non-null
    // values follow.
    const QString column = quoted(m_order[size_t(term)].column);
    const bool last = term + 1 == int(m_order.size());
    const QString rest = last ? QString() : condition(term + 1);
    const QString key = QLatin1Char(':') + placeholder(term);
    if (m_last[size_t(term)].isNull()) {
        // With a NULL last value, a descending term's last clause is "0": nothing after a NULL can
        // tie on all earlier terms and still follow it.
        if (m_order[size_t(term)].descending) // NULLs come last: only they can follow
            return last ? QStringLiteral("0")
                        : QString(QLatin1String("(") + column + QLatin1String(" is null and ") +
                                  rest + QLatin1Char(')'));
        return last ? QString(column + QLatin1String(" is not null"))
                    : QString(QLatin1String("(") + column + QLatin1String(" is not null or (") +
                              column + QLatin1String(" is null and ") + rest + QLatin1String("))"));
    }
    // Descending: smaller values follow, then the NULLs, which SQLite puts at the end of a
    // descending order.
    const QString after = m_order[size_t(term)].descending
                              ? QString(QLatin1String("(") + column + QLatin1String(" < ") + key +
                                        QLatin1String(" or ") + column + QLatin1String(" is null)"))
                              : QString(column + QLatin1String(" > ") + key);
    if (last)
        return after;
    return QLatin1String("(") + after + QLatin1String(" or (") + column + QLatin1String(" = ") +
           key + QLatin1String(" and ") + rest + QLatin1String("))");
}

// The order columns alone, as the left side of the row-value comparisons here and in pieceEndSql.
QString KeysetScan::selectedOrder() const
{
    QStringList selected;
    for (const Term &term : m_order)
        selected << quoted(term.column);
    return selected.join(QLatin1Char(','));
}

QString KeysetScan::nextSql() const
{
    return nextSql(false);
}

// Order columns are selected first, so readStatement takes m_last from columns 0 to terms-1 and
// the caller's columns follow them.
QString KeysetScan::nextSql(bool toPieceEnd) const
{
    QStringList selected;
    QStringList terms;
    bool ascending = true;
    for (const Term &term : m_order) {
        selected << quoted(term.column);
        terms << quoted(term.column) + (term.descending ? QLatin1String(" desc") : QString());
        ascending = ascending && !term.descending;
    }
    for (const QString &column : m_columns)
        selected << quoted(column);
    QStringList conditions;
    if (!m_where.isEmpty())
        conditions << QLatin1Char('(') + m_where + QLatin1Char(')');
    // The piece end is inclusive: rows equal to the end are read in this piece, and the next
    // starts strictly after it.
    if (toPieceEnd) {
        QStringList ends;
        for (int i = 0; i < int(m_order.size()); ++i)
            ends << QLatin1Char(':') + pieceEndPlaceholder(i);
        conditions << QLatin1Char('(') + selectedOrder() + QLatin1String(") <= (") +
                          ends.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // An empty m_last means nothing has been read yet, so the statement has no lower bound.
    if (!m_last.empty()) {
        bool known = true;
        for (const QVariant &value : m_last)
            known = known && !value.isNull();
        // The row-value form holds only when every term is ascending and no last value is NULL,
        // since a comparison with NULL is never true and would drop rows; otherwise the expanded
        // condition is used.
        if (ascending && known) {
            // One row value: SQLite starts the index range right there.
            QStringList keys;
            for (int i = 0; i < int(m_order.size()); ++i)
                keys << QLatin1Char(':') + placeholder(i);
            conditions << QLatin1Char('(') + selected.mid(0, keys.size()).join(QLatin1Char(',')) +
                              QLatin1String(") > (") + keys.join(QLatin1Char(',')) +
                              QLatin1Char(')');
        } else {
            conditions << condition(0);
        }
    }
    QString text = QLatin1String("select ") + selected.join(QLatin1Char(',')) +
                   QLatin1String(" from ") + m_from;
    if (!conditions.isEmpty())
        text += QLatin1String(" where ") + conditions.join(QLatin1String(" and "));
    return text + QLatin1String(" order by ") + terms.join(QLatin1Char(','));
}

// Pieces are given up for any descending term, because piece ends use the ascending row-value
// comparison; an entries count below 1 becomes 1.
void KeysetScan::boundPiecesBy(const QString &table, int entries)
{
    m_pieceTable.clear();
    m_inPiece = false;
    for (const Term &term : m_order) {
        if (term.descending)
            return;
    }
    m_pieceTable = table;
    m_pieceEntries = std::max(1, entries);
    // A table whose order no index gives would be sorted whole for every piece.
    const QByteArray plan = planOf(QLatin1String("explain query plan ") + pieceEndSql());
    // A null plan means the statement could not be prepared, which also leaves the scan without
    // pieces.
    if (plan.isNull() || plan.contains("TEMP B-TREE")) {
        m_pieceTable.clear();
        return;
    }
    // Found along the table's own rows rather than an index's entries, a piece's end steps
    // over whole rows: on a table of wide rows (the staged orders) that costs a slice's time
    // and more, so the pieces are shorter.
    if (!plan.contains("COVERING INDEX"))
        m_pieceEntries = std::max(1, m_pieceEntries / rowPieceDivisor);
}

// The offset picks the last entry of a piece: with 1000 entries it is "limit 1 offset 999", the
// 1000th row of the piece table after m_last. The scan's own where is not applied, so a piece
// counts the table's entries, not the rows the scan keeps.
QString KeysetScan::pieceEndSql() const
{
    QString text =
        QLatin1String("select ") + selectedOrder() + QLatin1String(" from ") + quoted(m_pieceTable);
    if (!m_last.empty()) {
        QStringList keys;
        for (int i = 0; i < int(m_order.size()); ++i)
            keys << QLatin1Char(':') + placeholder(i);
        text += QLatin1String(" where (") + selectedOrder() + QLatin1String(") > (") +
                keys.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QStringList terms;
    for (const Term &term : m_order)
        terms << quoted(term.column);
    return text + QLatin1String(" order by ") + terms.join(QLatin1Char(',')) +
           QStringLiteral(" limit 1 offset %1").arg(m_pieceEntries - 1);
}

// An empty result means fewer than a piece's entries remain, and the caller reads to the end
// unbounded.
std::vector<QVariant> KeysetScan::pieceEnd() const
{
    SqlStatement statement(m_db, pieceEndSql());
    QVariantMap values;
    for (int i = 0; i < int(m_last.size()); ++i)
        values.insert(placeholder(i), m_last[size_t(i)]);
    statement.bindAll(values);
    std::vector<QVariant> end;
    if (!statement.step())
        return end;
    for (int i = 0; i < int(m_order.size()); ++i)
        end.push_back(valueOf(statement.handle(), i));
    return end;
}

// done counts the pieces already followed. empty compares the cumulative row counts around that
// piece: with m_rowsAt [0, 0, 40], pieces 0 and 1 held no rows and piece 2 held 40. Once every
// recorded piece is taken, Rest follows a finish, Lost a lose, and NotYet otherwise.
PieceTrail::Next PieceTrail::next(size_t done, std::vector<QVariant> *end, bool *empty) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (done < m_ends.size()) {
        *end = m_ends[done];
        if (empty)
            *empty = m_rowsAt[done] == (done > 0 ? m_rowsAt[done - 1] : 0);
        return Next::Piece;
    }
    if (m_finished)
        return Next::Rest;
    return m_lost ? Next::Lost : Next::NotYet;
}

qint64 PieceTrail::rowsAhead() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_rows;
}

// rows is cumulative up to this end, which the emptiness test in next depends on.
void PieceTrail::add(std::vector<QVariant> end, qint64 rows)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_ends.push_back(std::move(end));
    m_rowsAt.push_back(rows);
    m_rows = rows;
}

void PieceTrail::finish(qint64 rows)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_rows = rows;
}

void PieceTrail::lose()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_lost = true;
}

// A null trail also drops the noted change counts, so no piece is later skipped as empty on stale
// evidence.
void KeysetScan::follow(std::shared_ptr<const PieceTrail> trail)
{
    m_trail = std::move(trail);
    m_piecesFollowed = 0;
    m_waitingForTrail = false;
    // The trail's pieces start at the last row read, not at a piece begun before it.
    m_inPiece = false;
    if (!m_trail)
        m_changesAtReadAhead.reset();
}

// Taken when a read ahead starts; read skips an empty piece without a statement only while these
// counts are unchanged.
void KeysetScan::noteDatabaseChanges()
{
    m_changesAtReadAhead = databaseChanges();
}

std::pair<qint64, qint64> KeysetScan::databaseChanges() const
{
    // data_version moves with other connections' commits, total_changes with this one's.
    SqlStatement version(m_db, QStringLiteral("pragma data_version"));
    // Without a row, the other connections' count is taken as 0.
    const qint64 others = version.step() ? sqlite3_column_int64(version.handle(), 0) : 0;
    return {others, sqlite3_total_changes64(m_db.handle())};
}

// True once the scan reached its end; false when it stopped on maxRows, the budget or an unfilled
// trail. A negative budget means no time limit and drops the trail, so such a read never waits on
// it. read counts rows across all pieces of this call.
bool KeysetScan::read(int maxRows, qint64 budgetMs, const std::function<void(sqlite3_stmt *)> &row)
{
    m_waitingForTrail = false;
    if (m_atEnd)
        return true;
    if (budgetMs < 0)
        m_trail.reset();
    QElapsedTimer spent;
    spent.start();
    int read = 0;
    while (true) {
        std::vector<QVariant> end;
        bool followed = false;
        bool empty = false;
        switch (m_trail ? m_trail->next(m_piecesFollowed, &end, &empty) : PieceTrail::Next::Lost) {
        case PieceTrail::Next::Piece:
            followed = true;
            // The read ahead saw this piece as it is now: a list whose rows lie far on (today's
            // orders at the end of the index) is not stepped twice before its first row.
            if (empty && m_changesAtReadAhead && sqlite3_get_autocommit(m_db.handle()) &&
                databaseChanges() == *m_changesAtReadAhead) {
                m_last = std::move(end);
                ++m_piecesFollowed;
                if (budgetMs >= 0 && spent.elapsed() >= budgetMs)
                    return false;
                continue;
            }
            break;
        case PieceTrail::Next::Rest:
            break;
        case PieceTrail::Next::NotYet:
            m_waitingForTrail = true;
            return false;
        case PieceTrail::Next::Lost:
            m_trail.reset();
            // A piece a slice stopped inside is finished by the next: its end is not looked
            // for again, which on a table of wide rows costs about a slice of its own.
            if (!m_inPiece) {
                m_pieceEnd = nextPieceEnd();
                m_inPiece = true;
            }
            end = m_pieceEnd;
            break;
        }
        // A stop inside a piece returns with m_inPiece still set, so the next call resumes that
        // same end after m_last.
        if (!readStatement(end, maxRows, budgetMs, row, spent, read))
            return false;
        m_inPiece = false;
        if (end.empty()) {
            m_atEnd = true;
            return true;
        }
        // The piece is done: every row up to its end was looked at.
        m_last = end;
        if (followed)
            ++m_piecesFollowed;
        if (budgetMs >= 0 && spent.elapsed() >= budgetMs)
            return false;
    }
}

// Reads one whole piece with no row callback, limit or budget, adding its rows to *rows; false
// once the rest has been read unbounded to the end.
bool KeysetScan::readPiece(std::vector<QVariant> *end, qint64 *rows)
{
    if (m_atEnd)
        return false;
    *end = nextPieceEnd();
    QElapsedTimer spent;
    spent.start();
    int read = 0;
    readStatement(*end, 0, -1, {}, spent, read);
    *rows += read;
    if (end->empty()) {
        m_atEnd = true;
        return false;
    }
    m_last = *end;
    return true;
}

// Empty, meaning read on unbounded, when there is no piece table or when m_last or the found end
// holds a NULL, which the inclusive row-value end could not compare.
std::vector<QVariant> KeysetScan::nextPieceEnd() const
{
    if (m_pieceTable.isEmpty())
        return {};
    // Pieces go on from a known place to a known end only: a NULL leaves the slice whole.
    for (const QVariant &value : m_last) {
        if (value.isNull())
            return {};
    }
    std::vector<QVariant> end = pieceEnd();
    for (const QVariant &value : end) {
        if (value.isNull())
            return {};
    }
    return end;
}

// Reads the rows after m_last up to end, or all of them when end is empty.
bool KeysetScan::readStatement(const std::vector<QVariant> &end, int maxRows, qint64 budgetMs,
                               const std::function<void(sqlite3_stmt *)> &row,
                               const QElapsedTimer &spent, int &read)
{
    SqlStatement statement(m_db, nextSql(!end.empty()));
    QVariantMap values = m_values;
    // NULL last values are not bound: condition writes "is null" tests for them and uses no
    // placeholder.
    for (int i = 0; i < int(m_last.size()); ++i) {
        if (!m_last[size_t(i)].isNull())
            values.insert(placeholder(i), m_last[size_t(i)]);
    }
    for (int i = 0; i < int(end.size()); ++i)
        values.insert(pieceEndPlaceholder(i), end[size_t(i)]);
    statement.bindAll(values);
    sqlite3_stmt *handle = statement.handle();
    const int terms = int(m_order.size());
    while (statement.step()) {
        // The extra row is not taken into m_last, so the next statement reads it again.
        if (maxRows > 0 && read >= maxRows)
            return false; // one row past the limit: there are more
        // m_last is empty before the first row ever read.
        m_last.resize(size_t(terms));
        for (int i = 0; i < terms; ++i)
            m_last[size_t(i)] = valueOf(handle, i);
        if (row)
            row(handle);
        ++read;
        if (budgetMs >= 0 && spent.elapsed() >= budgetMs)
            return false;
    }
    return true;
}

// Judged on the unbounded statement as it stands with the current m_last.
bool KeysetScan::sortsEachSlice() const
{
    return planSorts(QLatin1String("explain query plan ") + nextSql());
}

bool KeysetScan::planSorts(const QString &explain) const
{
    const QByteArray plan = planOf(explain);
    // A sort, or a grouping or list the statement builds anew each time it runs.
    return plan.isNull() || plan.contains("TEMP B-TREE");
}

// Returns a null array when the statement cannot be prepared, and an empty but non-null one for a
// plan without rows; each line holds the detail text of column 3.
QByteArray KeysetScan::planOf(const QString &explain) const
{
    const QByteArray text = explain.toUtf8();
    sqlite3_stmt *plan = nullptr;
    if (sqlite3_prepare_v2(m_db.handle(), text.constData(), int(text.size()), &plan, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(plan);
        return {};
    }
    QByteArray details(""); // not null: a plan was made
    while (sqlite3_step(plan) == SQLITE_ROW) {
        if (const char *detail = reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)))
            details += QByteArray(detail) + '\n';
    }
    sqlite3_finalize(plan);
    return details;
}
