#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "connection.h"
#include "sqlvalue.h"

// A select statement with bound parameters whose rows are held in memory, with a current
// row shared by every view. Edits of the current row are written back to the row's table
// by its iid. This is the one way windows see rows.
//
// Values come in the field's kind: Text a QString (never null), Bool a bool, Currency and
// Double a double, Integer and Counter a qint64, Date a QDateTime; a NULL number or date is a
// null QVariant. A field that an expression computes takes the kind declared for it with
// setExpressionKind(), else the kind that fits all of its values.
//
// Moving the current row, sorting, filtering, reopening and closing first post a pending edit
// (or drop an appended row that was never changed), so no edit is lost on the way; when the
// table refuses it the move does not happen and the edit is taken back (see post()).
struct PagedRowsSnapshot;

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Browse, Edit, Insert };

    explicit DataSet(const QString &name = {}, QObject *parent = nullptr);
    // A data set the user knows by a name in words ("订单列表"): its failures say that name.
    DataSet(const QString &name, const QString &displayName, QObject *parent = nullptr);
    ~DataSet() override;

    QString name() const { return m_name; }
    // What its failures call it: the name in words, else the name.
    QString displayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    // The connection the statement runs on; open() throws DatabaseError without an open one.
    void setDatabase(const Connection &db);

    // Statement, built the way the handlers build it: clear, add lines, set parameters.
    void clearSql();
    void addLine(const QString &line);
    void setSql(const QString &sql);
    QString sql() const;
    void setParam(const QString &name, const QVariant &storedValue); // value from SqlValue::*
    void clearParams();

    // The table that edits are written back to; guessed from "from <table>" when not set.
    void setUpdateTable(const QString &table);
    QString updateTable() const;
    // The kind of a field that an expression computes, such as a sum of amounts, which is an
    // amount whatever its first value looks like. SQLite declares no type for expressions.
    // Holds for every open of the statement; a new statement (clearSql, setSql) drops it.
    void setExpressionKind(const QString &field, FieldKind kind);

    // Reads the rows of the statement by page rather than all at once, for a list that may
    // hold millions of rows (see pagedrows.md); every call below keeps its meaning. Holds from
    // the next open. A detail, or a data set with a predicate filter, reads all of its rows.
    void setPagedRows(bool paged);
    bool isPaged() const; // the open rows are read by page
    // A title-click sort of a paged data set runs on a thread of its own: the rows stay as
    // they are, rowsPending() true, until the sorted keys take their place (a reset keeping the
    // current row), with the wait window after a moment. fetchAll() and the moves that need
    // every row sort at once instead. For the order list; others sort before sortBy returns.
    void setSortInBackground(bool background);
    // What a paged data set shows, for reading its rows again on another thread
    // (PagedRowReader). False, leaving the snapshot as it was, when the rows are not paged, a
    // row is being edited or appended, or the connection holds changes not yet committed,
    // which another connection would not see.
    bool pagedSnapshot(PagedRowsSnapshot *snapshot) const;
    // Every row a paged data set shows, for work that reads them all again off the window's
    // thread: a pending edit is posted first, as leaving the row would (the same failure).
    // Keys still coming in slices are left to the snapshot's reader (restOfKeys); other rows
    // still to come are read here. False for a data set held in memory, whose cells are at
    // hand. Throws DatabaseError when the edit cannot be posted or the rows cannot be given;
    // it never leaves the caller to copy every cell of a paged list.
    bool snapshotOfEveryRow(PagedRowsSnapshot *snapshot);

    void open(); // runs the statement; throws DatabaseError; current row is the first
                 // and the local sort is dropped (the statement's order holds)
    // A paged data set opens with the keys of its first page only, so the first screen
    // shows at once; the rest are read from the event loop after, a slice of a few
    // milliseconds at each turn, and the views hear of them as appended rows. rowCount() and
    // the other const readers count only the rows read so far and never wait: a caller that
    // needs every row calls fetchAll() first. Moves that need the end of the list (last(),
    // locate, next() or setCurrentRow() past the rows read) and append() read the rest
    // themselves. A failure of a read from the event loop is shown; the rows then stay
    // pending and the next call that needs them reads them again (and throws to its caller).
    bool rowsPending() const;
    void fetchAll();      // reads every pending row now; throws DatabaseError
    int rowsRead() const; // the same as rowCount()
    void close();
    // Same statement and parameters, keeping the current row by iid (or its position when the
    // row is gone), the local sort and the filter.
    void reopen();
    bool isOpen() const;
    State state() const;

    // Fields.
    int fieldCount() const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when missing (case-insensitive)
    FieldKind fieldKind(int field) const;      // from the schema catalogue of the table
    QString fieldName(int field) const;
    // True when edits of the field can be written back: a column of the update table other
    // than its counter.
    bool isFieldWritable(int field) const;

    // Visible rows: after the filter, in the local sort order.
    int rowCount() const;
    // No rows and none to come: while rows are pending and none is read yet, it reads until
    // the first one comes or none are left (a first page cut short by its time may be empty).
    bool isEmpty() const;
    // Calls then() once isEmpty() and the current row hold without a read: at once when they
    // do, else from the event loop when the first row comes or none are left, the window
    // answering meanwhile. One call waits at a time: while one waits another is refused
    // (false) and its then() dropped. then() is dropped with context.
    bool whenRowsKnown(QObject *context, std::function<void()> then);
    bool waitingForRows() const;
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    int rawRowCount() const;   // all rows in memory, before the filter and master
    int rawRow(int row) const; // the raw row shown at a visible row

    // Cursor.
    int currentRow() const; // -1 when empty
    void setCurrentRow(int row);
    void first();
    void next();
    void prior();
    void last();
    // first() and last() for a key of the window: they read no rows still to come. While rows
    // are pending the current row goes to the first or last row read and stays at that end as
    // the rest arrives or is shown anew (a sort beside the window), so it ends on the list's
    // true last row once every row is in. Another move or an edit ends the following. Throws
    // DatabaseError when a pending edit cannot be posted.
    void firstWithoutWaiting();
    void lastWithoutWaiting();
    bool eof() const;
    bool bof() const;
    bool locate(const QString &field, const QVariant &value); // true and current when found

    // Current row by name; an empty set gives 0 or the empty text of the field's kind. A name
    // the data set lacks throws DatabaseError. text() writes dates "yyyy-MM-dd" (with
    // " H:mm:ss" when not midnight), numbers in their shortest form, bools "True"/"False".
    QVariant field(const QString &name) const;
    QString text(const QString &name) const;
    double number(const QString &name) const;
    qint64 integer(const QString &name) const;
    bool boolean(const QString &name) const;
    QDate date(const QString &name) const;

    // Editing the current row.
    void edit();
    // Enters Edit when browsing. The value is converted to the field's kind (SqlValue::forKind);
    // a field that cannot be written back, or a value that does not fit, throws DatabaseError.
    void setField(const QString &name, const QVariant &value);
    // Writes the changed fields back by iid (an UPDATE of those columns only), or inserts the
    // appended row and reads back its iid and column defaults. Rows keep their places. On
    // failure throws DatabaseError: a refused update is taken back first (the row shows what
    // the table holds, in Browse), a refused insert stays in Insert.
    void post();
    void cancel();
    bool isModified() const; // a field was set since edit() or append()
    // Posts a changed row and drops an appended row that was never changed, as moving off the
    // row does; throws DatabaseError when the post fails, as post() does. Work that takes every
    // row calls it first, so it takes what the grid shows.
    void postPendingEdit();
    // What the failure box says when a row's edit could not be saved.
    static QString editNotSavedText();
    // A new row at the end, with the column defaults, made current, in Insert state. In a
    // detail, the link fields take the master's values.
    void append();
    void deleteCurrent(); // deletes the current row from its table by iid

    // Local sort (several fields, stable; text without regard to case and Chinese in pinyin
    // order) and filter predicate over the rows in memory. Both keep the current row when it
    // stays visible.
    void sortBy(const QList<QPair<QString, Qt::SortOrder>> &fields);
    QList<QPair<QString, Qt::SortOrder>> sortFields() const;
    void setFilter(std::function<bool(const DataSet &, int rawRow)> predicate);
    void clearFilter(); // the predicate and the SQL filter, with one reset
    bool isFiltered() const;
    QVariant rawValue(int rawRow, int field) const; // for filter predicates
    // A filter that SQLite applies: a where-fragment over the statement's fields with
    // placeholders (":name") for values, which are bound. Keeps the current row when it stays
    // visible. Needs the update table's iid among the fields. An empty fragment clears it.
    void setSqlFilter(const QString &fragment, const QVariantMap &storedValues);
    bool hasSqlFilter() const;

    // Sum of a number field over the visible rows of a paged data set: Units in
    // ten-thousandths of a unit (amounts), Whole each value rounded, Real as is. A lookup
    // only: null when the set is not paged, the field unknown, or the sum not read yet; a
    // caller that shows it asks for it (requestTotals) and hears of it with totalsRead().
    enum class Total { Units, Whole, Real };
    QVariant total(int field, Total kind) const;
    // Sums cost a pass over the rows, so they are read in slices from the event loop after
    // the keys. Asking runs no SQL. A field once asked for is summed with the keys at every
    // later read of them. A failed read is shown and the sums stay blank until rows change.
    void requestTotals(const QStringList &fields) const;
    bool totalsReady() const; // every sum asked for is in
    // The number fields named (every one when none is) at once, for callers that need them
    // now (printing); throws DatabaseError.
    void readTotals(const QStringList &fields = {});

    // Detail of a master: visible rows are those whose fields equal the master's current row
    // (fields of the same names in both). The detail follows even while views are suspended.
    void setMaster(DataSet *master, const QStringList &fields);
    DataSet *master() const;

    // Views stop following while suspended; resume resets them once. Calls nest.
    void suspendViews();
    void resumeViews();
    bool viewsSuspended() const;

Q_SIGNALS:
    // Rows read beside the window are about to take the place of those shown: a view hands in
    // what its open cell editor holds now, as leaving the cell would, or it is lost.
    void aboutToReplaceRows();
    void aboutToReset();
    void reset(); // rows replaced, sorted or filtered
    void currentRowChanged(int row);
    void rowChanged(int row); // values of one visible row changed
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    // The pending rows were read: rows first..last came after the first page.
    void aboutToAppendRows(int first, int last);
    void rowsAppended();
    void allRowsRead(); // no rows are pending any more: counts are final
    void totalsRead();  // sums asked for have come in
    void stateChanged(DataSet::State state);

private:
    struct Private;
    friend struct Private;
    Private *d;
    QString m_name;
    QString m_displayName;
};
