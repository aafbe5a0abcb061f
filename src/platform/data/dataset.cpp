#include "dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include "collation.h"
#include "databaseerror.h"
#include "datasetcolumns.h"
#include "displaytext.h"
#include "handlerguard.h"
#include "rowwriteback.h"
#include "schemacatalogue.h"
#include "sqlstatement.h"
#include "storeddate.h"
#include "transaction.h"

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

    int currentRaw() const { return current >= 0 ? visible[current] : -1; }

    int visibleIndexOf(int raw) const
    {
        const auto it = std::find(visible.begin(), visible.end(), raw);
        return it == visible.end() ? -1 : int(it - visible.begin());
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
        current = visible.empty() ? -1 : 0;
        bof = true;
        eof = visible.empty();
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
        const int raw = currentRaw();
        ResetScope scope(this);
        rebuildVisible();
        const int row = raw >= 0 ? visibleIndexOf(raw) : -1;
        current = row >= 0 ? row : (visible.empty() ? -1 : 0);
        bof = current <= 0;
        eof = visible.empty();
    }

    void sortRows()
    {
        order.clear();
        if (sortFields.isEmpty())
            return;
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

    void clearRows()
    {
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

    void load();
    void removeRaw(int raw);
    void requireWritable() const;
    QVariant idValue(int raw) const;
};

void DataSet::Private::load()
{
    const int expectedRows = rawCount; // a reopen reads about as many rows again
    clearRows();
    const Connection connection = db;
    const QString text = q->sql();
    SqlStatement statement(connection, text);
    statement.bindAll(params);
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

    if (expectedRows > 0) {
        for (DataColumn &column : columns)
            column.reserve(expectedRows + expectedRows / 8);
    }
    int rows = 0;
    for (;;) {
        const int rc = sqlite3_step(handle);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            statement.fail();
        for (int c = 0; c < count; ++c) {
            DataColumn &column = columns[c];
            // One call per cell finds the value; the value calls then read it in place.
            sqlite3_value *value = sqlite3_column_value(handle, c);
            const int type = sqlite3_value_type(value);
            switch (column.storage) {
            case DataColumn::Strings:
                if (type == SQLITE_NULL) {
                    column.texts.append(QString());
                } else {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                    column.texts.appendUtf8(text, sqlite3_value_bytes(value));
                }
                break;
            case DataColumn::Reals:
                column.reals.push_back(type == SQLITE_NULL ? 0.0 : sqlite3_value_double(value));
                column.nulls.push_back(type == SQLITE_NULL);
                break;
            case DataColumn::Ints:
                column.ints.push_back(type == SQLITE_NULL ? 0
                                      : type == SQLITE_FLOAT
                                          ? std::llround(sqlite3_value_double(value))
                                          : sqlite3_value_int64(value));
                column.nulls.push_back(type == SQLITE_NULL);
                break;
            case DataColumn::Dates: {
                qint64 packed = 0;
                bool valid = false;
                if (type == SQLITE_TEXT) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                    valid = StoredDate::parse(text, sqlite3_value_bytes(value), &packed);
                }
                column.ints.push_back(packed);
                column.nulls.push_back(!valid);
                break;
            }
            case DataColumn::Variants:
                column.variants.push_back(statement.columnValue(c));
                break;
            }
        }
        ++rows;
    }
    rawCount = rows;
    for (DataColumn &column : columns) {
        column.texts.finishLoading();
        if (column.fromExpression && column.storage == DataColumn::Variants)
            column.settleExpressionKind();
    }
}

void DataSet::Private::removeRaw(int raw)
{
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
        d->load();
    } catch (...) {
        d->clearRows();
        d->setState(State::Closed);
        throw;
    }
    d->rebuildVisible();
    d->current = d->visible.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->visible.empty();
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
    const int position = d->current;
    const QVariant id = d->idField >= 0 && d->current >= 0
                            ? d->columns[d->idField].stored(d->currentRaw())
                            : QVariant();
    const auto sortFields = d->sortFields;
    Private::ResetScope scope(d);
    try {
        d->load();
        d->sortFields = sortFields;
        d->sortRows();
    } catch (...) {
        d->clearRows();
        d->sortFields.clear();
        d->setState(State::Closed);
        throw;
    }
    d->rebuildVisible();
    int row = -1;
    if (!id.isNull() && d->idField >= 0) {
        const DataColumn &column = d->columns[d->idField];
        for (int i = 0; i < int(d->visible.size()); ++i) {
            if (column.matches(d->visible[i], id)) {
                row = i;
                break;
            }
        }
    }
    if (row < 0 && !d->visible.empty())
        row = std::clamp(position, 0, int(d->visible.size()) - 1);
    d->current = row;
    d->bof = row <= 0;
    d->eof = d->visible.empty();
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
    return int(d->visible.size());
}

QVariant DataSet::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return d->columns[field].get(d->visible[row]);
}

QVariant DataSet::value(int row, const QString &field) const
{
    return value(row, d->requireField(field));
}

int DataSet::rawRowCount() const
{
    return d->rawCount;
}

int DataSet::rawRow(int row) const
{
    return row >= 0 && row < rowCount() ? d->visible[row] : -1;
}

int DataSet::currentRow() const
{
    return d->current;
}

void DataSet::setCurrentRow(int row)
{
    if (row != d->current)
        d->checkBrowseMode();
    if (d->visible.empty())
        return;
    row = std::clamp(row, 0, rowCount() - 1);
    d->bof = d->eof = false;
    d->moveTo(row);
}

void DataSet::first()
{
    d->checkBrowseMode();
    d->bof = true;
    d->eof = d->visible.empty();
    d->moveTo(d->visible.empty() ? -1 : 0);
}

void DataSet::next()
{
    d->checkBrowseMode();
    if (d->current + 1 < rowCount()) {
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
    d->eof = true;
    d->bof = d->visible.empty();
    d->moveTo(rowCount() - 1);
}

bool DataSet::eof() const
{
    return d->eof || d->visible.empty();
}

bool DataSet::bof() const
{
    return d->bof || d->visible.empty();
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int index = d->requireField(field);
    d->checkBrowseMode();
    const DataColumn &column = d->columns[index];
    QVariant wanted;
    try {
        wanted = column.fromExpression ? value : SqlValue::forKind(column.kind, value);
    } catch (const DatabaseError &) {
        return false; // a value that does not fit the field matches no row
    }
    for (int row = 0; row < rowCount(); ++row) {
        if (column.matches(d->visible[row], wanted)) {
            d->bof = d->eof = false;
            d->moveTo(row);
            return true;
        }
    }
    return false;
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
        const int back =
            d->visible.empty() ? -1 : std::clamp(d->rowBeforeAppend, 0, int(d->visible.size()) - 1);
        d->current = -2; // forces the signal: the row under the cursor is another one now
        d->bof = d->eof = d->visible.empty();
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
    const int row = int(d->visible.size());
    if (!d->quiet())
        Q_EMIT aboutToInsertRow(row);
    d->visible.push_back(raw);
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
    RowWriteBack::remove(d->db, d->table, d->columns[d->idField].origin,
                         d->idValue(d->currentRaw()));

    const int row = d->current;
    const int raw = d->currentRaw();
    if (!d->quiet())
        Q_EMIT aboutToRemoveRow(row);
    d->removeRaw(raw);
    if (!d->quiet())
        Q_EMIT rowRemoved(row);
    const int next = d->visible.empty() ? -1 : std::min(row, int(d->visible.size()) - 1);
    d->current = -2; // forces the signal: the row under the cursor is another one now
    d->bof = d->visible.empty();
    d->eof = d->visible.empty();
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
    d->filter = std::move(predicate);
    d->refresh();
}

void DataSet::clearFilter()
{
    setFilter({});
}

bool DataSet::isFiltered() const
{
    return bool(d->filter);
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
