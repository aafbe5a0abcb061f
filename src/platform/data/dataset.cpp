#include "dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include "collation.h"
#include "databaseerror.h"
#include "datasetcolumns.h"
#include "displaytext.h"
#include "handlerguard.h"
#include "intervals.h"
#include "keysetscan.h"
#include "pagedrowreader.h"
#include "rowwriteback.h"
#include "schemacatalogue.h"
#include "sqlstatement.h"
#include "storeddate.h"
#include "transaction.h"

namespace {

// Sums of number fields added up row by row as a scan reads them, as readTotals() sums in
// SQL: amounts in ten-thousandths, whole numbers rounded.
struct RunningSums {
    std::vector<int> fields;
    std::vector<qint64> units, whole;
    std::vector<double> reals;
    bool valid = false;

    void start(std::vector<int> summed)
    {
        fields = std::move(summed);
        units.assign(fields.size(), 0);
        whole.assign(fields.size(), 0);
        reals.assign(fields.size(), 0);
        valid = true;
    }

    void add(sqlite3_stmt *handle, int firstColumn)
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            const int column = firstColumn + int(i);
            if (sqlite3_column_type(handle, column) == SQLITE_NULL)
                continue;
            const double value = sqlite3_column_double(handle, column);
            units[i] += std::llround(value * 10000.0);
            whole[i] += std::llround(value);
            reals[i] += value;
        }
    }
};

// Keys taken once: a bit a key up to 64 million (a million take 125 kB), a set beyond.
class KeysTaken {
public:
    // False when the key was taken before.
    bool take(qint64 key)
    {
        if (key >= 0 && key < bitLimit) {
            if (size_t(key) >= m_bits.size())
                m_bits.resize(std::max(size_t(key) + 1, m_bits.size() * 2));
            if (m_bits[size_t(key)])
                return false;
            m_bits[size_t(key)] = true;
            return true;
        }
        if (m_others.contains(key))
            return false;
        m_others.insert(key);
        return true;
    }

private:
    static constexpr qint64 bitLimit = qint64(1) << 26; // 8 MB of bits at most
    std::vector<bool> m_bits;
    QSet<qint64> m_others;
};

} // namespace

struct DataSet::Private {
    explicit Private(DataSet *owner) : q(owner) {}

    DataSet *q;
    Connection db;
    QStringList lines;
    QVariantMap params; // by parameterKey()
    QString explicitUpdateTable;
    QHash<QString, FieldKind> expressionKinds; // by lower-case field name

    State state = State::Closed;
    QString table; // the update table of the open statement, as the schema spells it
    TableInfo tableInfo;
    int idField = -1; // the field holding the update table's counter
    std::vector<DataColumn> columns;
    QHash<QString, int> fieldIndex; // by lower-case name
    int rawCount = 0;
    std::vector<int> order;   // raw rows in local sort order; empty when not sorted
    std::vector<int> visible; // raw rows shown, in order
    int current = -1;
    bool bof = true;
    bool eof = true;

    QList<QPair<QString, Qt::SortOrder>> sortFields;
    std::function<bool(const DataSet &, int)> filter;

    QPointer<DataSet> master;
    QStringList masterFields;
    QList<QPointer<DataSet>> details;

    int suspended = 0;

    // Rows by page (pagedrows.md). keys holds the iids of the visible rows in order; the
    // columns hold a cache of rows ("slots") found by key.
    bool pagedWanted = false;
    bool paged = false;
    std::vector<qint64> keys;
    QHash<qint64, int> slotOfKey;
    std::vector<qint64> keyOfSlot;
    qint64 nextTemporaryKey = -1; // an appended row's key until its iid is read back
    std::unique_ptr<SqlStatement> pageStatement;
    bool pageNeedsParams = false; // the page statement narrows the statement itself
    bool kindsSettled = false;    // computed fields take their kind from the first page
    QString sqlFilter;
    QVariantMap sqlFilterValues;
    QSet<qint64> sqlFilterIds; // in memory: the iids the SQL filter lets through
    mutable QHash<QPair<int, int>, QVariant> totals;
    mutable bool allTotalsRead = false;
    // Number fields a view has asked to sum, by lower-case name: their sums are read with the
    // keys from then on, in the same pass over the rows.
    mutable QSet<QString> summedFields;
    static constexpr int pageRows = 200;
    static constexpr int cachedRows = 4000;
    // open() reads the keys of the first page only, so the first screen paints at once; the
    // rest are read by a zero timer, which runs after the paint the open posted, or by the
    // first call that needs them.
    bool keysPending = false;
    QTimer *restTimer = nullptr;
    // The statement's own order (its closing "order by" over its fields, the iid last): the
    // keys after the first page are read along it in slices of a few milliseconds, each its
    // own statement that goes on after the last key read. Empty when the statement has no
    // order that can be read so; its keys are then read in one go.
    std::vector<KeysetScan::Term> listOrder;
    std::unique_ptr<KeysetScan> restScan; // the keys after those read; null: in one go
    RunningSums restSums;                 // summed fields, added up with the keys
    // Sums of fields asked for after the keys were read: a scan of their own, in slices.
    mutable bool sumsWanted = false;
    mutable bool sumsFailed = false; // shown once; asked again after the rows change
    std::unique_ptr<KeysetScan> sumScan;
    RunningSums scanSums;
    qint64 sumBudget = 0; // milliseconds of a sum slice; -1 when the scan reads in one go
    int rowEdits = 0;     // rows changed, for scans that began before
    int editsAtScanStart = 0;
    int editsAtSumStart = 0;
    // The database's changes when the last slice ended: rows changed in between may come
    // again under their new order, so from then on the keys read are kept in a set.
    std::pair<qint64, qint64> changesSeen{-1, -1};
    std::unique_ptr<KeysTaken> keysRead;

    // Editing: the values before the edit, to restore on cancel.
    int editRaw = -1;
    QHash<int, QVariant> originals; // field -> stored value
    QSet<int> changed;
    bool modified = false;
    int rowBeforeAppend = -1;

    // UPDATEs kept for the column sets posted lately, the latest first: marking thousands of
    // rows prepares its statement once.
    std::vector<std::unique_ptr<RowWriteBack::RowUpdate>> updates;
    static constexpr size_t keptUpdates = 8;

    RowWriteBack::RowUpdate &rowUpdate(const QString &idColumn, const QStringList &names)
    {
        const auto found = std::find_if(updates.begin(), updates.end(), [&](const auto &update) {
            return update->writes(db, table, idColumn, names);
        });
        if (found != updates.end()) {
            std::rotate(updates.begin(), found, found + 1);
        } else {
            updates.insert(updates.begin(),
                           std::make_unique<RowWriteBack::RowUpdate>(db, table, idColumn, names));
            if (updates.size() > keptUpdates)
                updates.pop_back();
        }
        return *updates.front();
    }

    bool quiet() const { return suspended > 0; }

    void clearTotals() const
    {
        totals.clear();
        allTotalsRead = false;
    }

    // The summed fields that have no total yet.
    std::vector<int> missingSums() const
    {
        std::vector<int> missing;
        for (int field = 0; field < int(columns.size()); ++field) {
            const DataColumn &column = columns[field];
            if (summedFields.contains(column.name.toLower()) && column.kind != FieldKind::Text &&
                column.kind != FieldKind::Date &&
                !totals.contains(qMakePair(field, int(Total::Units))))
                missing.push_back(field);
        }
        return missing;
    }

    int field(const QString &name) const
    {
        const auto it = fieldIndex.constFind(name.toLower());
        return it == fieldIndex.constEnd() ? -1 : it.value();
    }

    int requireField(const QString &name) const
    {
        const int index = field(name);
        if (index < 0)
            throw DatabaseError(
                QStringLiteral("The data set \"%1\" has no field \"%2\".").arg(q->m_name, name),
                q->sql());
        return index;
    }

    int rows() const { return paged ? int(keys.size()) : int(visible.size()); }
    bool noRows() const { return rows() == 0; }
    // The raw row (the cache slot when paged) of a visible row, read in when paged.
    int rawAt(int row) const { return paged ? slotOf(row) : visible[row]; }
    int currentRaw() const { return current >= 0 ? rawAt(current) : -1; }

    int visibleIndexOf(int raw) const
    {
        if (paged) {
            if (raw < 0 || raw >= int(keyOfSlot.size()))
                return -1;
            const auto it = std::find(keys.begin(), keys.end(), keyOfSlot[raw]);
            return it == keys.end() ? -1 : int(it - keys.begin());
        }
        const auto it = std::find(visible.begin(), visible.end(), raw);
        return it == visible.end() ? -1 : int(it - visible.begin());
    }

    int slotOf(int row) const
    {
        const auto it = slotOfKey.constFind(keys[row]);
        if (it != slotOfKey.constEnd())
            return it.value();
        // Reading a page changes only the cache, which value() and the other const calls
        // fill as they go.
        auto *self = const_cast<Private *>(this);
        self->loadPage(row);
        return slotOfKey.value(keys[row]);
    }

    static QString quoted(const QString &name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    }

    void beginReset()
    {
        if (!quiet())
            Q_EMIT q->aboutToReset();
    }

    void endReset()
    {
        if (!quiet()) {
            Q_EMIT q->reset();
            Q_EMIT q->currentRowChanged(current);
        }
        notifyDetails();
    }

    // Keeps reset signals paired when the work in between throws.
    struct ResetScope {
        explicit ResetScope(Private *owner) : d(owner) { d->beginReset(); }
        ~ResetScope() { d->endReset(); }
        Private *d;
    };

    void setState(State value)
    {
        if (state == value)
            return;
        state = value;
        Q_EMIT q->stateChanged(value);
    }

    void moveTo(int row)
    {
        if (row == current)
            return;
        current = row;
        if (!quiet())
            Q_EMIT q->currentRowChanged(row);
        notifyDetails();
    }

    void rowValuesChanged(int raw)
    {
        rowsEdited();
        const int row = raw == currentRaw() ? current : visibleIndexOf(raw);
        if (row >= 0 && !quiet())
            Q_EMIT q->rowChanged(row);
        if (row == current)
            notifyDetails();
    }

    void notifyDetails()
    {
        details.removeAll(QPointer<DataSet>());
        const auto list = details;
        for (const QPointer<DataSet> &detail : list) {
            if (detail)
                detail->d->followMaster();
        }
    }

    void followMaster()
    {
        // Callers post the details before the master moves (checkBrowseMode); what is left
        // here comes from a master whose row changed in place. A failure is shown, since the
        // master has already moved.
        try {
            checkBrowseMode();
        } catch (...) {
            reportFailure(std::current_exception());
            cancelQuietly();
        }
        ResetScope scope(this);
        rebuildVisible();
        current = noRows() ? -1 : 0;
        bof = true;
        eof = noRows();
    }

    // Values of the master's current row for the link fields, in stored form; false when the
    // master has no current row.
    bool masterValues(std::vector<std::pair<int, QVariant>> *values) const
    {
        if (!master || master->d->current < 0)
            return false;
        const Private *m = master->d;
        for (const QString &name : masterFields) {
            const int mine = field(name);
            const int theirs = m->field(name);
            if (mine < 0 || theirs < 0)
                return false;
            values->emplace_back(mine, m->columns[theirs].stored(m->currentRaw()));
        }
        return true;
    }

    void rebuildVisible()
    {
        clearTotals();
        if (paged) {
            // A title-click sort reads its keys whole: it is a sort of every row anyway.
            if (!beginKeys())
                loadKeys(sortFields.isEmpty() ? pageRows : 0);
            return;
        }
        visible.clear();
        std::vector<std::pair<int, QVariant>> link;
        const bool linked = master != nullptr;
        if (linked && !masterValues(&link))
            return;
        visible.reserve(rawCount);
        const auto consider = [&](int raw) {
            for (const auto &[fieldIndex, value] : link) {
                if (!columns[fieldIndex].matches(raw, value))
                    return;
            }
            if (filter && !filter(*q, raw))
                return;
            if (!sqlFilter.isEmpty() &&
                !sqlFilterIds.contains(columns[idField].ints.empty()
                                           ? columns[idField].stored(raw).toLongLong()
                                           : columns[idField].ints[raw]))
                return;
            visible.push_back(raw);
        };
        if (order.empty()) {
            for (int raw = 0; raw < rawCount; ++raw)
                consider(raw);
        } else {
            for (int raw : order)
                consider(raw);
        }
    }

    // Rebuilds the visible rows keeping the current row when it stays visible.
    void refresh()
    {
        const QVariant id = currentId();
        const int raw = paged ? -1 : currentRaw();
        ResetScope scope(this);
        rebuildVisible();
        int row = -1;
        if (paged) {
            row = rowOfId(id);
            if (row < 0 && keysPending && !id.isNull())
                row = readUntilKey(id.toLongLong());
        } else if (raw >= 0)
            row = visibleIndexOf(raw);
        current = row >= 0 ? row : (noRows() ? -1 : 0);
        bof = current <= 0;
        eof = noRows();
    }

    // The iid of the current row in stored form; null without one.
    QVariant currentId() const
    {
        if (current < 0 || idField < 0)
            return {};
        if (paged)
            return keys[current] >= 0 ? QVariant(keys[current]) : QVariant();
        return columns[idField].stored(currentRaw());
    }

    int rowOfId(const QVariant &id) const
    {
        if (id.isNull() || idField < 0)
            return -1;
        if (paged) {
            const qint64 key = id.toLongLong();
            const auto it = std::find(keys.begin(), keys.end(), key);
            return it == keys.end() ? -1 : int(it - keys.begin());
        }
        const DataColumn &column = columns[idField];
        for (int i = 0; i < int(visible.size()); ++i) {
            if (column.matches(visible[i], id))
                return i;
        }
        return -1;
    }

    void sortRows()
    {
        order.clear();
        if (sortFields.isEmpty() || paged)
            return; // a paged data set sorts its keys in SQL
        struct Key {
            const DataColumn *column;
            bool descending;
            std::vector<QByteArray> textKeys;
        };
        const TextCollation collation;
        std::vector<Key> keys;
        for (const auto &[name, direction] : sortFields) {
            const DataColumn &column = columns[requireField(name)];
            Key key{&column, direction == Qt::DescendingOrder, {}};
            if (column.storage == DataColumn::Strings ||
                (column.storage == DataColumn::Variants && column.kind == FieldKind::Text)) {
                // Equal texts mostly share one QString (TextColumn): one key for each.
                QHash<const void *, QByteArray> made;
                key.textKeys.reserve(rawCount);
                for (int raw = 0; raw < rawCount; ++raw) {
                    if (column.storage == DataColumn::Variants) {
                        key.textKeys.push_back(collation.key(column.variants[raw].toString()));
                        continue;
                    }
                    const QString &text = column.texts.at(raw);
                    auto it = made.constFind(text.constData());
                    if (it == made.constEnd())
                        it = made.insert(text.constData(), collation.key(text));
                    key.textKeys.push_back(it.value());
                }
            }
            keys.push_back(std::move(key));
        }
        const auto compare = [](const Key &key, int a, int b) -> int {
            const DataColumn &c = *key.column;
            if (!key.textKeys.empty())
                return TextCollation::compareKeys(key.textKeys[a], key.textKeys[b]);
            const bool nullA = c.isNull(a), nullB = c.isNull(b);
            if (nullA || nullB)
                return nullA == nullB ? 0 : (nullA ? -1 : 1);
            switch (c.storage) {
            case DataColumn::Reals:
                return c.reals[a] < c.reals[b] ? -1 : (c.reals[b] < c.reals[a] ? 1 : 0);
            case DataColumn::Ints:
            case DataColumn::Dates:
                return c.ints[a] < c.ints[b] ? -1 : (c.ints[b] < c.ints[a] ? 1 : 0);
            default: {
                const double x = c.variants[a].toDouble(), y = c.variants[b].toDouble();
                return x < y ? -1 : (y < x ? 1 : 0);
            }
            }
        };
        order.resize(rawCount);
        for (int raw = 0; raw < rawCount; ++raw)
            order[raw] = raw;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const Key &key : keys) {
                const int result = compare(key, a, b);
                if (result != 0)
                    return key.descending ? result > 0 : result < 0;
            }
            return false;
        });
    }

    // Posts a changed row and drops an appended row that was never changed; details first,
    // since the master's move makes them follow.
    void checkBrowseMode()
    {
        details.removeAll(QPointer<DataSet>());
        for (const QPointer<DataSet> &detail : std::as_const(details))
            detail->d->checkBrowseMode();
        if (state == State::Edit || state == State::Insert) {
            if (modified)
                q->post();
            else
                q->cancel();
        }
    }

    void cancelQuietly()
    {
        try {
            q->cancel();
        } catch (const std::exception &error) {
            // The failure that led here was reported; this one only goes to the log.
            std::fprintf(stderr, "The edit could not be cancelled: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "The edit could not be cancelled.\n");
        }
    }

    // Sums read before a row changed are no sums of the rows now.
    void rowsEdited()
    {
        ++rowEdits;
        sumsFailed = false;
        clearTotals();
    }

    void clearRows()
    {
        paged = false;
        stopRest();
        listOrder.clear();
        sumsWanted = false;
        sumsFailed = false;
        keys.clear();
        slotOfKey.clear();
        keyOfSlot.clear();
        pageStatement.reset();
        sqlFilterIds.clear();
        clearTotals();
        columns.clear();
        fieldIndex.clear();
        rawCount = 0;
        order.clear();
        visible.clear();
        current = -1;
        bof = eof = true;
        table.clear();
        tableInfo = TableInfo();
        idField = -1;
        editRaw = -1;
        originals.clear();
        changed.clear();
        modified = false;
    }

    QString guessUpdateTable(const QString &sql) const
    {
        static const QRegularExpression from(
            QStringLiteral("\\bfrom\\s+[\"`\\[]?([A-Za-z_][A-Za-z0-9_]*)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = from.match(sql);
        return match.hasMatch() ? match.captured(1) : QString();
    }

    void stopRest()
    {
        keysPending = false;
        restScan.reset();
        sumScan.reset();
        keysRead.reset();
        if (restTimer)
            restTimer->stop();
    }

    // Starts the timer that reads the rest of the keys, then the sums asked for, a slice at
    // each turn of the event loop. Starting it runs no SQL, so const readers may.
    void scheduleRest() const
    {
        if (!restTimer) {
            auto *self = const_cast<Private *>(this);
            self->restTimer = new QTimer(q);
            restTimer->setSingleShot(true);
            restTimer->setInterval(0);
            QObject::connect(restTimer, &QTimer::timeout, q,
                             [self] { self->readSliceFromTimer(); });
        }
        if (!restTimer->isActive())
            restTimer->start();
    }

    void readSliceFromTimer()
    {
        if (keysPending) {
            try {
                if (restScan)
                    readSlice(Intervals::current().listSlice, true);
                else
                    readRest();
            } catch (...) {
                // The keys stay pending: the next call that needs them reads them again.
                reportFailure(std::current_exception());
                return;
            }
        } else if (sumsWanted && !sumsFailed) {
            try {
                readSumSlice();
            } catch (...) {
                // Sums are shown blank; an edit or a read of the rows asks again.
                sumScan.reset();
                sumsWanted = false;
                sumsFailed = true;
                reportFailure(std::current_exception());
                return;
            }
        }
        if (keysPending || (sumsWanted && !sumsFailed))
            restTimer->start();
    }

    // Reads the rest of the keys now; the views hear of them as appended rows.
    void fetchAll()
    {
        while (keysPending) {
            if (restScan)
                readSlice(-1, true);
            else
                readRest();
        }
    }

    // For an edit or delete of the current row while the rest is read in one go: that read
    // may show the list anew, and a row gone meanwhile must not pass its place to another.
    void awaitKeysForCurrentRow()
    {
        if (!keysPending || restScan)
            return;
        const QVariant id = currentId();
        readRest();
        if (currentId() != id)
            throw DatabaseError(
                QStringLiteral("The row is no longer in the data set \"%1\".").arg(q->m_name),
                q->sql());
    }

    void load();
    void reloadKeepingRow();
    void readRest();
    void readRestInOneGo();
    void parseListOrder();
    bool beginKeys();
    void readSlice(qint64 budgetMs, bool announce);
    void appendKeys(std::vector<qint64> &read, bool announce);
    void finishKeys();
    std::pair<qint64, qint64> databaseChanges() const;
    void startSums() const;
    void readSumSlice();
    // Reads slices until the key is among the keys read or there are no more; its row or -1.
    int readUntilKey(qint64 key);
    bool listsWholeTable() const;
    // After the rows were read anew: the row with the iid, or the nearest to its old position.
    void keepCurrentRow(const QVariant &id, int position)
    {
        int row = rowOfId(id);
        if (row < 0 && paged && keysPending && !id.isNull())
            row = readUntilKey(id.toLongLong());
        if (row < 0 && !noRows())
            row = std::clamp(position, 0, rows() - 1);
        current = row;
        bof = row <= 0;
        eof = noRows();
    }
    int locateInMemory(int field, const QVariant &wanted) const;
    int locateRow(int field, const QVariant &wanted) const;
    void describe(SqlStatement &statement, const QString &text);
    void readRow(SqlStatement &statement);
    // Reads the rows: by page when wanted and possible, else all; then sorts and filters.
    // A paged data set reads the keys of its first page, and the rest after.
    void loadRows();
    // With a limit, at most that many keys; keysPending when there are more.
    void loadKeys(int limit = 0);
    void loadPage(int row);
    void dropCache();
    QString keySource() const; // the statement narrowed by the SQL filter
    // SQL text with the values of its placeholders, made together so they cannot disagree.
    struct BoundSql {
        QString text;
        QVariantMap values;
    };
    BoundSql sumSource() const;
    QVariantMap keySourceValues() const;
    void readSqlFilterIds();
    void removeRaw(int raw);
    void requireWritable() const;
    QVariant idValue(int raw) const;
};

void DataSet::Private::load()
{
    const int expectedRows = rawCount; // a reopen reads about as many rows again
    clearRows();
    const QString text = q->sql();
    SqlStatement statement(db, text);
    statement.bindAll(params);
    describe(statement, text);

    if (expectedRows > 0) {
        for (DataColumn &column : columns)
            column.reserve(expectedRows + expectedRows / 8);
    }
    while (statement.step())
        readRow(statement);
    for (DataColumn &column : columns) {
        column.texts.finishLoading();
        if (column.fromExpression && column.storage == DataColumn::Variants)
            column.settleExpressionKind();
    }
    if (!sqlFilter.isEmpty())
        readSqlFilterIds();
}

void DataSet::Private::describe(SqlStatement &statement, const QString &text)
{
    const Connection connection = db;
    const int count = statement.columnCount();
    if (count == 0)
        throw DatabaseError(QStringLiteral("The statement returns no rows."), text);

    const QString tableName =
        explicitUpdateTable.isEmpty() ? guessUpdateTable(text) : explicitUpdateTable;
    if (!tableName.isEmpty()) {
        tableInfo = SchemaCatalogue::table(connection, tableName);
        table = tableInfo.name;
    }
    QHash<QString, TableInfo> tables;
    if (tableInfo.exists())
        tables.insert(table.toLower(), tableInfo);

    sqlite3_stmt *handle = statement.handle();
    columns.resize(count);
    for (int c = 0; c < count; ++c) {
        DataColumn &column = columns[c];
        column.name = statement.columnName(c);
        const char *originTable = sqlite3_column_table_name(handle, c);
        const char *originColumn = sqlite3_column_origin_name(handle, c);
        if (originTable && originColumn) {
            const QString tableOf = QString::fromUtf8(originTable);
            const QString columnOf = QString::fromUtf8(originColumn);
            auto it = tables.constFind(tableOf.toLower());
            if (it == tables.constEnd())
                it = tables.insert(tableOf.toLower(), SchemaCatalogue::table(connection, tableOf));
            const int index = it->indexOf(columnOf);
            if (index >= 0) {
                const ColumnInfo &info = it->columns.at(index);
                column.kind = info.kind;
                if (tableOf.compare(table, Qt::CaseInsensitive) == 0) {
                    column.origin = info.name;
                    column.writable = info.kind != FieldKind::Counter;
                    if (info.kind == FieldKind::Counter && idField < 0)
                        idField = c;
                }
            } else {
                // A table the catalogue does not list (a temporary one), or the rowid itself.
                const char *declared = sqlite3_column_decltype(handle, c);
                column.kind =
                    declared ? kindOfDeclaredType(QString::fromUtf8(declared)) : FieldKind::Integer;
            }
            column.storage = DataColumn::storageOf(column.kind);
        } else {
            column.fromExpression = true;
            const auto declared = expressionKinds.constFind(column.name.toLower());
            if (declared != expressionKinds.constEnd()) {
                column.kind = declared.value();
                column.storage = DataColumn::storageOf(column.kind);
            } else {
                column.storage = DataColumn::Variants;
            }
        }
        if (!fieldIndex.contains(column.name.toLower()))
            fieldIndex.insert(column.name.toLower(), c);
    }
    // Rows are written back by iid: without it nothing can be.
    if (idField < 0) {
        for (DataColumn &column : columns)
            column.writable = false;
    }
}

void DataSet::Private::readRow(SqlStatement &statement)
{
    const int count = int(columns.size());
    for (int c = 0; c < count; ++c)
        columns[c].appendFrom(statement, c);
    ++rawCount;
}

void DataSet::Private::loadRows()
{
    if (!pagedWanted || filter || master) {
        load();
        sortRows();
        rebuildVisible();
        return;
    }
    clearRows();
    const QString text = q->sql();
    {
        // Prepared only, for the fields: nothing is read yet.
        SqlStatement statement(db, text);
        describe(statement, text);
    }
    if (idField < 0 || columns[idField].storage != DataColumn::Ints) {
        // Without an iid there is nothing to find rows by: read them all.
        load();
        sortRows();
        rebuildVisible();
        return;
    }
    bool fromTable = true;
    for (const DataColumn &column : columns)
        fromTable = fromTable && !column.fromExpression && !column.origin.isEmpty();
    QStringList slots;
    for (int i = 0; i < pageRows; ++i)
        slots << QStringLiteral(":pagekey%1").arg(i);
    const QString keyList =
        QLatin1String(" in (") + slots.join(QLatin1Char(',')) + QLatin1Char(')');
    QString pageSql;
    if (fromTable) {
        QStringList names;
        for (const DataColumn &column : columns)
            names << quoted(column.origin);
        pageSql = QLatin1String("select ") + names.join(QLatin1Char(',')) +
                  QLatin1String(" from ") + quoted(table) + QLatin1String(" where ") +
                  quoted(columns[idField].origin) + keyList;
    } else {
        pageSql = QLatin1String("select * from (\n") + text + QLatin1String("\n) where ") +
                  quoted(columns[idField].name) + keyList;
    }
    pageStatement = std::make_unique<SqlStatement>(db, pageSql, SqlStatement::Use::Reused);
    pageNeedsParams = !fromTable;
    kindsSettled = false;
    paged = true;
    parseListOrder();
    sortRows();
    rebuildVisible();
    if (!keys.empty())
        loadPage(0);
}

namespace {

// collationkey(text): the sort key of TextCollation as a blob, so that SQLite sorts texts
// exactly as the rows in memory are sorted. Most list columns repeat a few texts: their keys
// are kept.
void collationKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    thread_local TextCollation collation;
    thread_local QHash<QString, QByteArray> made;
    QString text;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        const auto *chars = static_cast<const QChar *>(sqlite3_value_text16(argv[0]));
        text = QString(chars, sqlite3_value_bytes16(argv[0]) / 2);
    }
    auto it = made.constFind(text);
    if (it == made.constEnd()) {
        if (made.size() > 200000)
            made.clear();
        it = made.insert(text, collation.key(text));
    }
    sqlite3_result_blob(context, it->constData(), int(it->size()), SQLITE_TRANSIENT);
}

void registerCollationKey(const Connection &db)
{
    static QSet<quint64> registered;
    if (registered.contains(db.id()))
        return;
    const int rc = sqlite3_create_function_v2(db.handle(), "collationkey", 1,
                                              SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                              &collationKeyFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError::fromResultCode(rc, QString::fromUtf8(sqlite3_errmsg(db.handle())));
    registered.insert(db.id());
}

} // namespace

QString DataSet::Private::keySource() const
{
    QString source = QLatin1String("(\n") + q->sql() + QLatin1String("\n)");
    if (!sqlFilter.isEmpty())
        source += QLatin1String(" where (") + sqlFilter + QLatin1Char(')');
    return source;
}

// The rows that sums add up, for readTotals(). Rows of the update table are summed by key,
// so the statement's own order is not sorted again with every column.
DataSet::Private::BoundSql DataSet::Private::sumSource() const
{
    if (!pageNeedsParams && !keysPending && listsWholeTable()) {
        // Every row of the table: its sums come from an index that holds the fields, if any.
        return {quoted(table), {}};
    }
    if (!pageNeedsParams) {
        const QString id = quoted(columns[idField].name);
        return {quoted(table) + QLatin1String(" where ") + quoted(columns[idField].origin) +
                    QLatin1String(" in (select ") + id + QLatin1String(" from ") + keySource() +
                    QLatin1Char(')'),
                keySourceValues()};
    }
    return {keySource(), keySourceValues()};
}

QVariantMap DataSet::Private::keySourceValues() const
{
    QVariantMap values = params;
    for (auto it = sqlFilterValues.constBegin(); it != sqlFilterValues.constEnd(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

void DataSet::Private::loadKeys(int limit)
{
    // The fields summed with the keys; a view asks for the same sums after every read.
    const bool byTableKey = !sortFields.isEmpty() && !pageNeedsParams;
    std::vector<int> summed;
    QString summedColumns;
    for (int field = 0; field < int(columns.size()); ++field) {
        const DataColumn &column = columns[field];
        if (!summedFields.contains(column.name.toLower()) || column.kind == FieldKind::Text ||
            column.kind == FieldKind::Date || (byTableKey && column.origin.isEmpty()))
            continue;
        summed.push_back(field);
        summedColumns += QLatin1Char(',') + quoted(byTableKey ? column.origin : column.name);
    }
    QString text = QLatin1String("select ") + quoted(columns[idField].name) +
                   (byTableKey ? QString() : summedColumns) + QLatin1String(" from ") + keySource();
    if (byTableKey) {
        // SQLite would sort the statement's whole rows under a second order by: the update
        // table's rows are found by key instead, and only the sort fields and keys sorted.
        text = QLatin1String("select ") + quoted(columns[idField].origin) + QLatin1String(" as ") +
               quoted(columns[idField].name) + summedColumns + QLatin1String(" from ") +
               quoted(table) + QLatin1String(" where ") + quoted(columns[idField].origin) +
               QLatin1String(" in (") + text + QLatin1Char(')');
    }
    if (!sortFields.isEmpty()) {
        QStringList terms;
        for (const auto &[name, direction] : sortFields) {
            const DataColumn &column = columns[requireField(name)];
            const bool isText =
                column.storage == DataColumn::Strings ||
                (column.storage == DataColumn::Variants && column.kind == FieldKind::Text);
            const QString named = quoted(pageNeedsParams ? column.name : column.origin);
            QString term =
                isText ? QString(QLatin1String("collationkey(") + named + QLatin1Char(')')) : named;
            if (direction == Qt::DescendingOrder)
                term += QLatin1String(" desc");
            terms << term;
        }
        terms << quoted(pageNeedsParams ? columns[idField].name : columns[idField].origin);
        registerCollationKey(db);
        text += QLatin1String(" order by ") + terms.join(QLatin1Char(','));
    }
    if (limit > 0)
        text += QLatin1String(" limit ") + QString::number(limit + 1);
    SqlStatement statement(db, text);
    statement.bindAll(keySourceValues());
    std::vector<qint64> read;
    read.reserve(keys.size());
    // Summed as readTotals() sums in SQL: amounts in ten-thousandths, whole numbers rounded.
    std::vector<qint64> units(summed.size()), whole(summed.size());
    std::vector<double> reals(summed.size());
    sqlite3_stmt *handle = statement.handle();
    while (statement.step()) {
        read.push_back(sqlite3_column_int64(handle, 0));
        for (size_t i = 0; i < summed.size(); ++i) {
            if (sqlite3_column_type(handle, int(i) + 1) == SQLITE_NULL)
                continue;
            const double value = sqlite3_column_double(handle, int(i) + 1);
            units[i] += std::llround(value * 10000.0);
            whole[i] += std::llround(value);
            reals[i] += value;
        }
    }
    // Sums over a first page are no sums of the list.
    const bool more = limit > 0 && int(read.size()) > limit;
    if (more)
        read.resize(size_t(limit));
    keys = std::move(read);
    clearTotals();
    for (size_t i = 0; i < summed.size() && !more; ++i) {
        totals.insert(qMakePair(summed[i], int(Total::Units)), QVariant(units[i]));
        totals.insert(qMakePair(summed[i], int(Total::Whole)), QVariant(whole[i]));
        totals.insert(qMakePair(summed[i], int(Total::Real)), QVariant(reals[i]));
    }
    // An appended row not yet posted stays at the end.
    for (const auto &[key, slot] : slotOfKey.asKeyValueRange()) {
        Q_UNUSED(slot)
        if (key < 0)
            keys.push_back(key);
    }
    if (more) {
        keysPending = true;
        scheduleRest();
    } else {
        stopRest();
    }
}

void DataSet::Private::readRest()
{
    if (!keysPending)
        return;
    readRestInOneGo();
    if (keysPending)
        return;
    if (!quiet())
        Q_EMIT q->allRowsRead();
    if (!missingSums().empty())
        startSums();
}

// Without an order to go on along: the keys whole, then those after the first page appended,
// or the list shown anew when the rows changed in between.
void DataSet::Private::readRestInOneGo()
{
    if (restTimer)
        restTimer->stop();
    const QVariant id = currentId();
    std::vector<qint64> shown = keys;
    loadKeys(); // throws with the first page kept and still pending
    std::vector<qint64> all = std::move(keys);
    keys = std::move(shown);
    if (all.size() >= keys.size() && std::equal(keys.begin(), keys.end(), all.begin())) {
        const int first = int(keys.size());
        const int last = int(all.size()) - 1;
        if (last < first) {
            keys = std::move(all);
            return;
        }
        if (!quiet())
            Q_EMIT q->aboutToAppendRows(first, last);
        keys = std::move(all);
        if (!quiet())
            Q_EMIT q->rowsAppended();
        return;
    }
    // The rows changed since the first page was read: the list is shown anew, keeping the
    // current row by iid.
    const int position = current;
    ResetScope scope(this);
    keys = std::move(all);
    keepCurrentRow(id, position);
}

// The statement's closing "order by" when it names fields of the data set, the iid last.
void DataSet::Private::parseListOrder()
{
    listOrder.clear();
    static const QRegularExpression closing(
        QStringLiteral("\\border\\s+by\\s+([\\w\\s,\"]+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termPattern(QStringLiteral("^\"?(\\w+)\"?(?:\\s+(asc|desc))?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = closing.match(q->sql());
    if (!match.hasMatch() || idField < 0)
        return;
    std::vector<KeysetScan::Term> terms;
    bool endsWithKey = false;
    for (const QString &part : match.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch term = termPattern.match(part.trimmed());
        const int index = term.hasMatch() ? field(term.captured(1)) : -1;
        if (index < 0 || columns[index].name.compare(term.captured(1), Qt::CaseInsensitive) != 0)
            return; // an expression, or a column the statement does not list
        const bool descending =
            term.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        terms.push_back({columns[index].name, descending});
        endsWithKey = index == idField && !descending;
    }
    if (!endsWithKey)
        terms.push_back({columns[idField].name, false});
    listOrder = std::move(terms);
}

// Reads the first page along the list's order and leaves the rest to slices; false when the
// list is sorted by a title click or has no order to go on along.
bool DataSet::Private::beginKeys()
{
    stopRest();
    if (listOrder.empty() || !sortFields.isEmpty())
        return false;
    std::vector<int> summed;
    QStringList summedNames;
    for (int field = 0; field < int(columns.size()); ++field) {
        const DataColumn &column = columns[field];
        if (summedFields.contains(column.name.toLower()) && column.kind != FieldKind::Text &&
            column.kind != FieldKind::Date) {
            summed.push_back(field);
            summedNames << column.name;
        }
    }
    auto scan =
        std::make_unique<KeysetScan>(db, QLatin1String("(\n") + q->sql() + QLatin1String("\n)"),
                                     sqlFilter, keySourceValues(), listOrder, summedNames);
    if (scan->sortsEachSlice())
        return false;
    clearTotals();
    restSums.start(summed);
    editsAtScanStart = rowEdits;
    const int keyColumn = scan->orderColumns() - 1;
    const int sumColumn = scan->orderColumns();
    std::vector<qint64> read;
    read.reserve(pageRows);
    scan->read(pageRows, -1, [&](sqlite3_stmt *handle) {
        read.push_back(sqlite3_column_int64(handle, keyColumn));
        restSums.add(handle, sumColumn);
    });
    keys = std::move(read);
    // An appended row not yet posted stays at the end.
    for (const auto &[key, slot] : slotOfKey.asKeyValueRange()) {
        Q_UNUSED(slot)
        if (key < 0)
            keys.push_back(key);
    }
    restScan = std::move(scan);
    changesSeen = databaseChanges();
    keysPending = true;
    if (restScan->atEnd())
        finishKeys();
    else
        scheduleRest();
    return true;
}

std::pair<qint64, qint64> DataSet::Private::databaseChanges() const
{
    // data_version moves with other connections' commits, total_changes with this one's.
    SqlStatement version(db, QStringLiteral("pragma data_version"));
    const qint64 others = version.step() ? sqlite3_column_int64(version.handle(), 0) : 0;
    return {others, sqlite3_total_changes64(db.handle())};
}

void DataSet::Private::readSlice(qint64 budgetMs, bool announce)
{
    if (!keysPending || !restScan)
        return;
    const std::pair<qint64, qint64> changes = databaseChanges();
    if (changes != changesSeen) {
        // A row whose order changed may come again: from now on each key is taken once.
        restSums.valid = false;
        if (!keysRead) {
            keysRead = std::make_unique<KeysTaken>();
            for (qint64 key : keys)
                keysRead->take(key);
        }
    }
    const int keyColumn = restScan->orderColumns() - 1;
    const int sumColumn = restScan->orderColumns();
    std::vector<qint64> read;
    try {
        restScan->read(0, budgetMs, [&](sqlite3_stmt *handle) {
            const qint64 key = sqlite3_column_int64(handle, keyColumn);
            if (keysRead && !keysRead->take(key))
                return;
            read.push_back(key);
            restSums.add(handle, sumColumn);
        });
    } catch (...) {
        // The scan goes on after the last key it read: keep those.
        restSums.valid = false;
        appendKeys(read, announce);
        throw;
    }
    changesSeen = databaseChanges();
    appendKeys(read, announce);
    if (restScan && restScan->atEnd())
        finishKeys();
}

void DataSet::Private::appendKeys(std::vector<qint64> &read, bool announce)
{
    if (read.empty())
        return;
    // Before an appended row not yet posted, which stays at the end.
    auto at = keys.end();
    while (at != keys.begin() && *(at - 1) < 0)
        --at;
    const int first = int(at - keys.begin());
    const int last = first + int(read.size()) - 1;
    const bool tell = announce && !quiet();
    if (tell)
        Q_EMIT q->aboutToAppendRows(first, last);
    keys.insert(at, read.begin(), read.end());
    if (current >= first && first < int(keys.size()) - int(read.size()))
        current += int(read.size());
    if (tell)
        Q_EMIT q->rowsAppended();
}

void DataSet::Private::finishKeys()
{
    if (restSums.valid && editsAtScanStart == rowEdits) {
        for (size_t i = 0; i < restSums.fields.size(); ++i) {
            const int field = restSums.fields[i];
            totals.insert(qMakePair(field, int(Total::Units)), QVariant(restSums.units[i]));
            totals.insert(qMakePair(field, int(Total::Whole)), QVariant(restSums.whole[i]));
            totals.insert(qMakePair(field, int(Total::Real)), QVariant(restSums.reals[i]));
        }
    }
    keysPending = false;
    restScan.reset();
    keysRead.reset();
    if (!quiet())
        Q_EMIT q->allRowsRead();
    if (!missingSums().empty())
        startSums();
}

int DataSet::Private::readUntilKey(qint64 key)
{
    while (keysPending) {
        const int from = int(keys.size());
        if (restScan)
            readSlice(Intervals::current().listSlice, false);
        else
            readRest();
        const auto found =
            std::find(keys.begin() + std::min<qint64>(from, keys.size()), keys.end(), key);
        if (found != keys.end())
            return int(found - keys.begin());
    }
    return rowOfId(QVariant(key));
}

// Asks for the missing sums; the timer reads them. No SQL here, so const readers may call it.
void DataSet::Private::startSums() const
{
    if (!paged || sumsFailed || missingSums().empty())
        return;
    sumsWanted = true;
    scheduleRest();
}

void DataSet::Private::readSumSlice()
{
    const std::vector<int> missing = missingSums();
    if (missing.empty()) {
        sumScan.reset();
        sumsWanted = false;
        return;
    }
    if (sumScan && (scanSums.fields != missing || editsAtSumStart != rowEdits))
        sumScan.reset(); // other fields are wanted now, or the rows changed
    if (!sumScan) {
        QStringList names;
        for (int field : missing)
            names << columns[field].name;
        const QString from = QLatin1String("(\n") + q->sql() + QLatin1String("\n)");
        // Along the list's order where an index gives it, else by iid; a scan that would
        // sort or group for every slice reads in one go.
        std::vector<KeysetScan::Term> order = listOrder;
        if (order.empty())
            order.push_back({columns[idField].name, false});
        sumScan =
            std::make_unique<KeysetScan>(db, from, sqlFilter, keySourceValues(), order, names);
        sumBudget = sumScan->sortsEachSlice() ? -1 : Intervals::current().listSlice;
        scanSums.start(missing);
        editsAtSumStart = rowEdits;
    }
    const int sumColumn = sumScan->orderColumns();
    sumScan->read(0, sumBudget, [&](sqlite3_stmt *handle) { scanSums.add(handle, sumColumn); });
    if (!sumScan->atEnd())
        return;
    sumScan.reset();
    sumsWanted = false;
    if (editsAtSumStart != rowEdits) {
        startSums();
        return;
    }
    for (size_t i = 0; i < scanSums.fields.size(); ++i) {
        const int field = scanSums.fields[i];
        totals.insert(qMakePair(field, int(Total::Units)), QVariant(scanSums.units[i]));
        totals.insert(qMakePair(field, int(Total::Whole)), QVariant(scanSums.whole[i]));
        totals.insert(qMakePair(field, int(Total::Real)), QVariant(scanSums.reals[i]));
    }
    if (!quiet())
        Q_EMIT q->totalsRead();
    startSums(); // fields asked for meanwhile
}

// True when the keys name every row of the update table.
bool DataSet::Private::listsWholeTable() const
{
    SqlStatement count(db, QLatin1String("select count(*) from ") + quoted(table));
    if (!count.step())
        return false;
    const qint64 tableRows = sqlite3_column_int64(count.handle(), 0);
    qint64 stored = 0;
    qint64 largest = 0;
    for (qint64 key : keys) {
        if (key >= 0) {
            ++stored;
            largest = std::max(largest, key);
        }
    }
    if (stored < tableRows)
        return false; // fewer keys than rows: most lists stop here
    // As many different keys as rows; a bit per key where the keys are dense, else a sort.
    qint64 different = 0;
    if (largest <= 8 * stored + 1024) {
        std::vector<bool> seen(size_t(largest) + 1);
        for (qint64 key : keys) {
            if (key >= 0 && !seen[size_t(key)]) {
                seen[size_t(key)] = true;
                ++different;
            }
        }
    } else {
        std::vector<qint64> sorted;
        sorted.reserve(size_t(stored));
        std::copy_if(keys.begin(), keys.end(), std::back_inserter(sorted),
                     [](qint64 key) { return key >= 0; });
        std::sort(sorted.begin(), sorted.end());
        different = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    }
    return different == tableRows;
}

void DataSet::Private::dropCache()
{
    for (DataColumn &column : columns)
        column.clearValues();
    rawCount = 0;
    slotOfKey.clear();
    keyOfSlot.clear();
}

void DataSet::Private::loadPage(int row)
{
    // A row being edited keeps its slot: the cache is dropped only while browsing.
    if (rawCount + pageRows > cachedRows && state == State::Browse)
        dropCache();
    const int start = row / pageRows * pageRows;
    const int end = std::min(start + pageRows, int(keys.size()));
    std::vector<qint64> wanted;
    for (int i = start; i < end; ++i) {
        if (!slotOfKey.contains(keys[i]))
            wanted.push_back(keys[i]);
    }
    if (wanted.empty())
        return;
    SqlStatement &statement = *pageStatement;
    statement.reset();
    if (pageNeedsParams) {
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            statement.bind(it.key(), it.value());
    }
    for (int i = 0; i < pageRows; ++i) {
        const qint64 key = wanted[size_t(std::min(i, int(wanted.size()) - 1))];
        statement.bind(QStringLiteral("pagekey%1").arg(i), QVariant(key));
    }
    sqlite3_stmt *handle = statement.handle();
    while (statement.step()) {
        const qint64 key = sqlite3_column_int64(handle, idField);
        if (slotOfKey.contains(key))
            continue;
        slotOfKey.insert(key, rawCount);
        keyOfSlot.push_back(key);
        readRow(statement);
    }
    statement.reset();
    if (!kindsSettled) {
        for (DataColumn &column : columns) {
            if (column.fromExpression && column.storage == DataColumn::Variants)
                column.settleExpressionKind();
        }
        kindsSettled = true;
    }
    // A row deleted since the keys were read shows empty.
    for (qint64 key : wanted) {
        if (slotOfKey.contains(key))
            continue;
        for (DataColumn &column : columns)
            column.appendEmpty();
        slotOfKey.insert(key, rawCount);
        keyOfSlot.push_back(key);
        ++rawCount;
    }
}

void DataSet::Private::readSqlFilterIds()
{
    sqlFilterIds.clear();
    if (idField < 0)
        throw DatabaseError(
            QStringLiteral("The data set \"%1\" has no iid to filter by.").arg(q->m_name),
            q->sql());
    SqlStatement statement(db, QLatin1String("select ") + quoted(columns[idField].name) +
                                   QLatin1String(" from ") + keySource());
    statement.bindAll(keySourceValues());
    while (statement.step())
        sqlFilterIds.insert(sqlite3_column_int64(statement.handle(), 0));
}

int DataSet::Private::locateInMemory(int field, const QVariant &wanted) const
{
    const DataColumn &column = columns[field];
    for (int row = 0; row < int(visible.size()); ++row) {
        if (column.matches(visible[row], wanted))
            return row;
    }
    return -1;
}

// The first visible row whose field holds the value, compared as DataColumn::matches does.
int DataSet::Private::locateRow(int field, const QVariant &wanted) const
{
    if (field == idField)
        return wanted.isNull() ? -1 : rowOfId(wanted);
    const DataColumn &column = columns[field];
    const QString name = quoted(column.name);
    QString condition;
    if (wanted.isNull())
        condition =
            column.storage == DataColumn::Strings
                ? QString(name + QLatin1String(" is null or ") + name + QLatin1String("=''"))
                : QString(name + QLatin1String(" is null"));
    else if (column.storage == DataColumn::Strings)
        condition = name + QLatin1String("= :locatevalue collate nocase");
    else
        condition = name + QLatin1String("= :locatevalue");
    SqlStatement statement(db, QLatin1String("select ") + quoted(columns[idField].name) +
                                   QLatin1String(" from (select * from ") + keySource() +
                                   QLatin1String(") where ") + condition);
    QVariantMap values = keySourceValues();
    if (!wanted.isNull())
        values.insert(QStringLiteral("locatevalue"), wanted);
    statement.bindAll(values);
    QSet<qint64> found;
    while (statement.step())
        found.insert(sqlite3_column_int64(statement.handle(), 0));
    if (found.isEmpty())
        return -1;
    for (int row = 0; row < int(keys.size()); ++row) {
        if (found.contains(keys[row]))
            return row;
    }
    return -1;
}

void DataSet::Private::removeRaw(int raw)
{
    if (paged) {
        const int row = visibleIndexOf(raw);
        if (row >= 0)
            keys.erase(keys.begin() + row);
        if (raw >= 0 && raw < int(keyOfSlot.size()))
            slotOfKey.remove(keyOfSlot[raw]);
        clearTotals();
        return;
    }
    for (DataColumn &column : columns)
        column.remove(raw);
    --rawCount;
    const auto drop = [raw](std::vector<int> &rows) {
        rows.erase(std::remove(rows.begin(), rows.end(), raw), rows.end());
        for (int &r : rows) {
            if (r > raw)
                --r;
        }
    };
    drop(order);
    drop(visible);
}

void DataSet::Private::requireWritable() const
{
    if (!tableInfo.exists() || idField < 0)
        throw DatabaseError(
            QStringLiteral("The rows of the data set \"%1\" cannot be written back.")
                .arg(q->m_name),
            q->sql());
}

QVariant DataSet::Private::idValue(int raw) const
{
    if (idField < 0)
        throw DatabaseError(
            QStringLiteral("The data set \"%1\" has no iid to write back by.").arg(q->m_name),
            q->sql());
    const QVariant id = columns[idField].stored(raw);
    if (id.isNull())
        throw DatabaseError(QStringLiteral("The row has no iid."), q->sql());
    return id;
}

DataSet::DataSet(const QString &name, QObject *parent)
    : QObject(parent), d(new Private(this)), m_name(name)
{
}

DataSet::~DataSet()
{
    if (d->master)
        d->master->d->details.removeAll(QPointer<DataSet>(this));
    for (const QPointer<DataSet> &detail : std::as_const(d->details)) {
        if (detail)
            detail->d->master = nullptr;
    }
    delete d;
}

void DataSet::setDatabase(const Connection &db)
{
    d->updates.clear();
    d->db = db;
}

void DataSet::clearSql()
{
    d->lines.clear();
    d->params.clear();
    d->expressionKinds.clear();
}

void DataSet::addLine(const QString &line)
{
    d->lines.append(line);
}

void DataSet::setSql(const QString &sql)
{
    clearSql();
    d->lines.append(sql);
}

QString DataSet::sql() const
{
    return d->lines.join(QLatin1Char('\n'));
}

void DataSet::setParam(const QString &name, const QVariant &storedValue)
{
    d->params.insert(parameterKey(name), storedValue);
}

void DataSet::clearParams()
{
    d->params.clear();
}

void DataSet::setUpdateTable(const QString &table)
{
    d->explicitUpdateTable = table;
}

void DataSet::setExpressionKind(const QString &field, FieldKind kind)
{
    d->expressionKinds.insert(field.toLower(), kind);
}

QString DataSet::updateTable() const
{
    if (!d->table.isEmpty())
        return d->table;
    return d->explicitUpdateTable.isEmpty() ? d->guessUpdateTable(sql()) : d->explicitUpdateTable;
}

void DataSet::open()
{
    d->checkBrowseMode();
    d->sortFields.clear();
    Private::ResetScope scope(d);
    try {
        d->loadRows();
    } catch (...) {
        d->clearRows();
        d->setState(State::Closed);
        throw;
    }
    d->current = d->noRows() ? -1 : 0;
    d->bof = true;
    d->eof = d->noRows();
    d->setState(State::Browse);
}

void DataSet::close()
{
    d->checkBrowseMode();
    if (d->state == State::Closed)
        return;
    Private::ResetScope scope(d);
    d->clearRows();
    d->sortFields.clear();
    d->updates.clear();
    d->setState(State::Closed);
}

void DataSet::reopen()
{
    if (d->state == State::Closed) {
        open();
        return;
    }
    d->checkBrowseMode();
    d->reloadKeepingRow();
}

void DataSet::Private::reloadKeepingRow()
{
    const int position = current;
    const QVariant id = currentId();
    ResetScope scope(this);
    try {
        loadRows();
    } catch (...) {
        clearRows();
        sortFields.clear();
        setState(State::Closed);
        throw;
    }
    keepCurrentRow(id, position);
}

bool DataSet::isOpen() const
{
    return d->state != State::Closed;
}

DataSet::State DataSet::state() const
{
    return d->state;
}

int DataSet::fieldCount() const
{
    return int(d->columns.size());
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const DataColumn &column : d->columns)
        names.append(column.name);
    return names;
}

int DataSet::fieldIndex(const QString &name) const
{
    return d->field(name);
}

FieldKind DataSet::fieldKind(int field) const
{
    return field >= 0 && field < fieldCount() ? d->columns[field].kind : FieldKind::Text;
}

QString DataSet::fieldName(int field) const
{
    return field >= 0 && field < fieldCount() ? d->columns[field].name : QString();
}

bool DataSet::isFieldWritable(int field) const
{
    return field >= 0 && field < fieldCount() && d->columns[field].writable;
}

int DataSet::rowCount() const
{
    return d->rows();
}

bool DataSet::isEmpty() const
{
    return d->noRows(); // pending rows come after a full first page
}

bool DataSet::rowsPending() const
{
    return d->keysPending;
}

void DataSet::fetchAll()
{
    d->fetchAll();
}

int DataSet::rowsRead() const
{
    return d->rows();
}

QVariant DataSet::value(int row, int field) const
{
    if (row < 0 || row >= d->rows() || field < 0 || field >= fieldCount())
        return {};
    return d->columns[field].get(d->rawAt(row));
}

QVariant DataSet::value(int row, const QString &field) const
{
    return value(row, d->requireField(field));
}

int DataSet::rawRowCount() const
{
    return d->paged ? d->rows() : d->rawCount;
}

int DataSet::rawRow(int row) const
{
    return row >= 0 && row < d->rows() ? d->rawAt(row) : -1;
}

int DataSet::currentRow() const
{
    return d->current;
}

void DataSet::setCurrentRow(int row)
{
    if (row != d->current)
        d->checkBrowseMode();
    if (d->noRows())
        return;
    if (row >= d->rows())
        d->fetchAll();
    row = std::clamp(row, 0, d->rows() - 1);
    d->bof = d->eof = false;
    d->moveTo(row);
}

void DataSet::first()
{
    d->checkBrowseMode();
    d->bof = true;
    d->eof = d->noRows();
    d->moveTo(d->noRows() ? -1 : 0);
}

void DataSet::next()
{
    d->checkBrowseMode();
    if (d->current + 1 >= d->rows())
        d->fetchAll();
    if (d->current + 1 < d->rows()) {
        d->bof = d->eof = false;
        d->moveTo(d->current + 1);
    } else {
        d->eof = true;
    }
}

void DataSet::prior()
{
    d->checkBrowseMode();
    if (d->current > 0) {
        d->bof = d->eof = false;
        d->moveTo(d->current - 1);
    } else {
        d->bof = true;
    }
}

void DataSet::last()
{
    d->checkBrowseMode();
    d->fetchAll();
    d->eof = true;
    d->bof = d->noRows();
    d->moveTo(rowCount() - 1);
}

bool DataSet::eof() const
{
    return d->eof || d->noRows();
}

bool DataSet::bof() const
{
    return d->bof || d->noRows();
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int index = d->requireField(field);
    d->checkBrowseMode();
    d->fetchAll();
    const DataColumn &column = d->columns[index];
    QVariant wanted;
    try {
        wanted = column.fromExpression ? value : SqlValue::forKind(column.kind, value);
    } catch (const DatabaseError &) {
        return false; // a value that does not fit the field matches no row
    }
    const int row = d->paged ? d->locateRow(index, wanted) : d->locateInMemory(index, wanted);
    if (row < 0)
        return false;
    d->bof = d->eof = false;
    d->moveTo(row);
    return true;
}

QVariant DataSet::field(const QString &name) const
{
    const int index = d->requireField(name);
    if (d->current >= 0)
        return d->columns[index].get(d->currentRaw());
    switch (d->columns[index].kind) {
    case FieldKind::Text:
        return QVariant(QString(QLatin1String("")));
    case FieldKind::Bool:
        return QVariant(false);
    case FieldKind::Currency:
    case FieldKind::Double:
        return QVariant(0.0);
    case FieldKind::Integer:
    case FieldKind::Counter:
        return QVariant(qint64(0));
    case FieldKind::Date:
        return QVariant();
    }
    return {};
}

QString DataSet::text(const QString &name) const
{
    const QVariant value = field(name);
    if (value.isNull())
        return QString(QLatin1String(""));
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return DisplayText::number(value.toDouble());
    case QMetaType::QDateTime:
        return DisplayText::dateTime(value.toDateTime());
    default:
        return value.toString();
    }
}

double DataSet::number(const QString &name) const
{
    const QVariant value = field(name);
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().trimmed().toDouble();
    if (value.metaType().id() == QMetaType::QDateTime)
        return 0;
    return value.toDouble();
}

qint64 DataSet::integer(const QString &name) const
{
    const QVariant value = field(name);
    if (value.metaType().id() == QMetaType::LongLong)
        return value.toLongLong();
    return std::llround(number(name));
}

bool DataSet::boolean(const QString &name) const
{
    const QVariant value = field(name);
    if (value.metaType().id() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        return t == QStringLiteral("是") ||
               t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.toDouble() != 0;
    }
    if (value.metaType().id() == QMetaType::QDateTime)
        return false;
    return value.toDouble() != 0;
}

QDate DataSet::date(const QString &name) const
{
    return SqlValue::toDate(field(name));
}

void DataSet::edit()
{
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (d->state == State::Closed)
        throw DatabaseError(QStringLiteral("The data set \"%1\" is closed.").arg(m_name));
    if (d->current < 0)
        throw DatabaseError(QStringLiteral("The data set \"%1\" has no row to edit.").arg(m_name));
    // A posted row may leave or move in the list: its keys are all read before.
    d->awaitKeysForCurrentRow();
    d->editRaw = d->currentRaw();
    d->originals.clear();
    d->changed.clear();
    d->modified = false;
    d->setState(State::Edit);
}

void DataSet::setField(const QString &name, const QVariant &value)
{
    const int index = d->requireField(name);
    DataColumn &column = d->columns[index];
    if (!column.writable)
        throw DatabaseError(QStringLiteral("The field \"%1\" cannot be changed.").arg(name), sql());
    const QVariant stored = SqlValue::forKind(column.kind, value);
    edit();
    const int raw = d->editRaw;
    if (!d->originals.contains(index))
        d->originals.insert(index, column.stored(raw));
    column.set(raw, stored);
    d->changed.insert(index);
    d->modified = true;
    d->rowValuesChanged(raw);
}

void DataSet::post()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    d->requireWritable();
    const int raw = d->editRaw;
    const Connection connection = d->db;

    // One value per table column; the last field wins when two fields read the same column.
    QStringList names;
    QVariantList values;
    for (int index : std::as_const(d->changed)) {
        const DataColumn &column = d->columns[index];
        const int at = names.indexOf(column.origin);
        if (at >= 0)
            values[at] = column.stored(raw);
        else {
            names.append(column.origin);
            values.append(column.stored(raw));
        }
    }

    if (d->state == State::Edit) {
        if (!names.isEmpty())
            d->rowUpdate(d->columns[d->idField].origin, names).run(d->idValue(raw), values);
    } else {
        QList<int> fields;
        QStringList readBack;
        for (int i = 0; i < int(d->columns.size()); ++i) {
            if (!d->columns[i].origin.isEmpty()) {
                fields.append(i);
                readBack.append(d->columns[i].origin);
            }
        }
        const QVariantList row =
            RowWriteBack::insert(connection, d->tableInfo, names, values, readBack);
        for (int i = 0; i < fields.size(); ++i) {
            DataColumn &column = d->columns[fields.at(i)];
            QVariant value = row.at(i);
            if (column.storage == DataColumn::Strings && value.isNull())
                value = SqlValue::text(QString());
            column.set(raw, value);
        }
        if (d->paged) {
            // The row is found by its iid from now on.
            const qint64 temporary = d->keyOfSlot[raw];
            const qint64 id = d->columns[d->idField].ints[raw];
            std::replace(d->keys.begin(), d->keys.end(), temporary, id);
            d->slotOfKey.remove(temporary);
            d->slotOfKey.insert(id, raw);
            d->keyOfSlot[raw] = id;
        }
    }
    d->originals.clear();
    d->changed.clear();
    d->modified = false;
    d->editRaw = -1;
    d->setState(State::Browse);
    d->rowValuesChanged(raw);
}

void DataSet::cancel()
{
    if (d->state == State::Edit) {
        const int raw = d->editRaw;
        for (auto it = d->originals.constBegin(); it != d->originals.constEnd(); ++it)
            d->columns[it.key()].set(raw, it.value());
        d->originals.clear();
        d->changed.clear();
        d->modified = false;
        d->editRaw = -1;
        d->setState(State::Browse);
        d->rowValuesChanged(raw);
    } else if (d->state == State::Insert) {
        const int raw = d->editRaw;
        const int row = d->visibleIndexOf(raw);
        d->originals.clear();
        d->changed.clear();
        d->modified = false;
        d->editRaw = -1;
        d->setState(State::Browse);
        if (row >= 0 && !d->quiet())
            Q_EMIT aboutToRemoveRow(row);
        d->removeRaw(raw);
        if (row >= 0 && !d->quiet())
            Q_EMIT rowRemoved(row);
        const int back = d->noRows() ? -1 : std::clamp(d->rowBeforeAppend, 0, d->rows() - 1);
        d->current = -2; // forces the signal: the row under the cursor is another one now
        d->bof = d->eof = d->noRows();
        d->moveTo(back);
    }
}

bool DataSet::isModified() const
{
    return d->modified;
}

void DataSet::append()
{
    if (d->state == State::Closed)
        throw DatabaseError(QStringLiteral("The data set \"%1\" is closed.").arg(m_name));
    d->checkBrowseMode();
    d->requireWritable();
    d->fetchAll();
    const int raw = d->rawCount;
    for (DataColumn &column : d->columns) {
        column.appendEmpty();
        if (column.storage == DataColumn::Strings)
            column.set(raw, SqlValue::text(QString()));
        if (!column.origin.isEmpty()) {
            const int index = d->tableInfo.indexOf(column.origin);
            if (index >= 0 && d->tableInfo.columns.at(index).hasDefault)
                column.set(raw, d->tableInfo.columns.at(index).defaultValue);
        }
    }
    ++d->rawCount;
    d->rowBeforeAppend = d->current;
    d->editRaw = raw;
    d->originals.clear();
    d->changed.clear();
    d->modified = false;

    std::vector<std::pair<int, QVariant>> link;
    if (d->masterValues(&link)) {
        for (const auto &[index, value] : link) {
            DataColumn &column = d->columns[index];
            if (column.writable) {
                column.set(raw, value);
                d->changed.insert(index);
            }
        }
    }

    if (!d->order.empty())
        d->order.push_back(raw);
    const int row = d->rows();
    if (!d->quiet())
        Q_EMIT aboutToInsertRow(row);
    if (d->paged) {
        const qint64 key = d->nextTemporaryKey--;
        d->keys.push_back(key);
        d->slotOfKey.insert(key, raw);
        d->keyOfSlot.push_back(key);
    } else {
        d->visible.push_back(raw);
    }
    if (!d->quiet())
        Q_EMIT rowInserted(row);
    d->setState(State::Insert);
    d->bof = d->eof = false;
    d->moveTo(row);
}

void DataSet::deleteCurrent()
{
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    if (d->state == State::Edit)
        cancel();
    if (d->state == State::Closed || d->current < 0)
        throw DatabaseError(
            QStringLiteral("The data set \"%1\" has no row to delete.").arg(m_name));
    d->requireWritable();
    d->awaitKeysForCurrentRow();
    RowWriteBack::remove(d->db, d->table, d->columns[d->idField].origin,
                         d->idValue(d->currentRaw()));

    const int row = d->current;
    const int raw = d->currentRaw();
    if (!d->quiet())
        Q_EMIT aboutToRemoveRow(row);
    d->removeRaw(raw);
    if (!d->quiet())
        Q_EMIT rowRemoved(row);
    const int next = d->noRows() ? -1 : std::min(row, d->rows() - 1);
    d->current = -2; // forces the signal: the row under the cursor is another one now
    d->bof = d->noRows();
    d->eof = d->noRows();
    d->moveTo(next);
}

void DataSet::sortBy(const QList<QPair<QString, Qt::SortOrder>> &fields)
{
    for (const auto &entry : fields)
        d->requireField(entry.first);
    d->checkBrowseMode();
    d->sortFields = fields;
    d->sortRows();
    d->refresh();
}

QList<QPair<QString, Qt::SortOrder>> DataSet::sortFields() const
{
    return d->sortFields;
}

void DataSet::setFilter(std::function<bool(const DataSet &, int)> predicate)
{
    d->checkBrowseMode();
    const bool hadFilter = bool(d->filter);
    d->filter = std::move(predicate);
    // A predicate runs over rows in memory: a paged data set reads them all while it holds
    // one, and goes back to pages when it is cleared.
    if (d->state != State::Closed && d->pagedWanted && !d->master && hadFilter != bool(d->filter)) {
        d->reloadKeepingRow();
        return;
    }
    d->refresh();
}

void DataSet::setSqlFilter(const QString &fragment, const QVariantMap &storedValues)
{
    d->checkBrowseMode();
    d->sqlFilter = fragment.trimmed();
    d->sqlFilterValues.clear();
    for (auto it = storedValues.constBegin(); it != storedValues.constEnd(); ++it)
        d->sqlFilterValues.insert(parameterKey(it.key()), it.value());
    if (d->state == State::Closed)
        return;
    if (!d->paged) {
        d->sqlFilterIds.clear();
        if (!d->sqlFilter.isEmpty())
            d->readSqlFilterIds();
    }
    d->refresh();
}

bool DataSet::hasSqlFilter() const
{
    return !d->sqlFilter.isEmpty();
}

void DataSet::setPagedRows(bool paged)
{
    d->pagedWanted = paged;
}

bool DataSet::isPaged() const
{
    return d->paged;
}

bool DataSet::pagedSnapshot(PagedRowsSnapshot *snapshot) const
{
    if (!d->paged || d->state != State::Browse || !d->pageStatement || !d->db.isOpen() ||
        sqlite3_get_autocommit(d->db.handle()) == 0 || d->keysPending ||
        std::any_of(d->keys.begin(), d->keys.end(), [](qint64 key) { return key < 0; }))
        return false;
    snapshot->databaseFile = d->db.path();
    snapshot->pageSql = d->pageStatement->sql();
    snapshot->pageKeys = Private::pageRows;
    snapshot->params = d->pageNeedsParams ? d->params : QVariantMap();
    snapshot->columns.clear();
    for (const DataColumn &column : d->columns)
        snapshot->columns.push_back(column.withoutValues());
    snapshot->keyField = d->idField;
    snapshot->keys = d->keys;
    return true;
}

QVariant DataSet::total(int field, Total kind) const
{
    if (!d->paged || field < 0 || field >= fieldCount())
        return {};
    const auto key = qMakePair(field, int(kind));
    if (!d->totals.contains(key))
        requestTotals({d->columns[field].name});
    return d->totals.value(key);
}

void DataSet::requestTotals(const QStringList &fields) const
{
    if (!d->paged)
        return;
    for (const QString &name : fields)
        d->summedFields.insert(name.toLower());
    if (!d->keysPending)
        d->startSums();
}

bool DataSet::totalsReady() const
{
    return !d->paged || d->allTotalsRead || (!d->keysPending && d->missingSums().empty());
}

void DataSet::readTotals(const QStringList &fields)
{
    if (!d->paged || d->allTotalsRead)
        return;
    QSet<QString> wanted;
    for (const QString &name : fields)
        wanted.insert(name.toLower());
    // Each number field in each form, in one pass over the rows.
    QStringList sums;
    QList<QPair<int, int>> slots;
    for (int field = 0; field < fieldCount(); ++field) {
        const FieldKind kind = d->columns[field].kind;
        const QString name = d->columns[field].name.toLower();
        if (kind == FieldKind::Text || kind == FieldKind::Date ||
            (!wanted.isEmpty() && !wanted.contains(name)) ||
            d->totals.contains(qMakePair(field, int(Total::Units))))
            continue;
        d->summedFields.insert(name);
        const QString value = QLatin1String("cast(") + Private::quoted(d->columns[field].name) +
                              QLatin1String(" as real)");
        sums << QLatin1String("coalesce(sum(cast(round(") + value +
                    QLatin1String("*10000) as integer)),0)")
             << QLatin1String("coalesce(sum(cast(round(") + value +
                    QLatin1String(") as integer)),0)")
             << QLatin1String("total(") + value + QLatin1Char(')');
        slots << qMakePair(field, int(Total::Units)) << qMakePair(field, int(Total::Whole))
              << qMakePair(field, int(Total::Real));
    }
    if (sums.isEmpty()) {
        d->allTotalsRead = wanted.isEmpty();
        return;
    }
    // Rows of the update table are summed by key, so the statement's own order is not sorted
    // again with every column.
    const Private::BoundSql from = d->sumSource();
    SqlStatement statement(d->db, QLatin1String("select ") + sums.join(QLatin1Char(',')) +
                                      QLatin1String(" from ") + from.text);
    statement.bindAll(from.values);
    statement.step();
    for (int i = 0; i < slots.size(); ++i) {
        const bool real = slots.at(i).second == int(Total::Real);
        d->totals.insert(slots.at(i), real ? QVariant(sqlite3_column_double(statement.handle(), i))
                                           : QVariant(sqlite3_column_int64(statement.handle(), i)));
    }
    d->allTotalsRead = wanted.isEmpty();
    if (!d->quiet())
        Q_EMIT totalsRead();
}

void DataSet::clearFilter()
{
    if (!d->sqlFilter.isEmpty() && !d->filter) {
        setSqlFilter({}, {});
        return;
    }
    if (!d->sqlFilter.isEmpty()) {
        d->checkBrowseMode();
        d->sqlFilter.clear();
        d->sqlFilterValues.clear();
        d->sqlFilterIds.clear();
    }
    setFilter({});
}

bool DataSet::isFiltered() const
{
    return bool(d->filter) || !d->sqlFilter.isEmpty();
}

QVariant DataSet::rawValue(int rawRow, int field) const
{
    if (rawRow < 0 || rawRow >= d->rawCount || field < 0 || field >= fieldCount())
        return {};
    return d->columns[field].get(rawRow);
}

void DataSet::setMaster(DataSet *master, const QStringList &fields)
{
    if (master == this)
        throw DatabaseError(QStringLiteral("A data set cannot be its own master."));
    d->checkBrowseMode();
    if (d->master)
        d->master->d->details.removeAll(QPointer<DataSet>(this));
    d->master = master;
    d->masterFields = master ? fields : QStringList();
    if (master)
        master->d->details.append(QPointer<DataSet>(this));
    // A detail holds its rows in memory; a paged data set that stops being one pages again.
    if (d->state != State::Closed && d->pagedWanted && d->paged != !master)
        d->loadRows();
    d->followMaster();
}

DataSet *DataSet::master() const
{
    return d->master;
}

void DataSet::suspendViews()
{
    if (d->suspended++ == 0)
        Q_EMIT aboutToReset();
}

void DataSet::resumeViews()
{
    if (d->suspended == 0)
        return;
    if (--d->suspended == 0) {
        Q_EMIT reset();
        Q_EMIT currentRowChanged(d->current);
    }
}

bool DataSet::viewsSuspended() const
{
    return d->suspended > 0;
}
