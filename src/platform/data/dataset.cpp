#include "dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QSet>

#include "databaseerror.h"
#include "datasetcolumns.h"
#include "displaytext.h"
#include "explainederror.h"
#include "handlerguard.h"
#include "keyedpagerows.h"
#include "memoryrows.h"
#include "rowstore.h"
#include "rowwriteback.h"
#include "schemacatalogue.h"

// The statement and its fields are shared with the row store, which holds the rows; the
// cursor, the edit buffer, the master link and the signals are the data set's own.
struct DataSet::Private final : RowStore::Owner, RowQuery, RowFields {
    explicit Private(DataSet *owner) : q(owner) {}

    DataSet *q;
    std::function<bool(const DataSet &, int)> filter;

    State state = State::Closed;
    int current = -1;
    bool bof = true;
    bool eof = true;

    QPointer<DataSet> master;
    QStringList masterFields;
    QList<QPointer<DataSet>> details;

    int suspended = 0;
    QPointer<QObject> rowsWait; // of whenRowsKnown, while it waits

    // A move to the first or last row made while rows are still to come: the row it made
    // current is kept at that end as rows arrive or are shown anew, until another move or an
    // edit, and the following ends once every row is in.
    enum class Edge { None, First, Last };
    Edge followed = Edge::None;
    int followedRow = -1;

    int edgeRow(Edge edge) const
    {
        if (noRows())
            return -1;
        return edge == Edge::First ? 0 : rows() - 1;
    }
    bool following()
    {
        if (followed != Edge::None && (current != followedRow || state != State::Browse))
            followed = Edge::None;
        return followed != Edge::None;
    }
    // Puts the current row at the followed end; quietly inside a reset, which tells the views.
    void keepAtEdge(bool quietly)
    {
        const int row = edgeRow(followed);
        bof = followed == Edge::First || row < 0;
        eof = followed == Edge::Last && !store->rowsPending();
        if (quietly)
            current = row;
        else
            moveTo(row);
        followedRow = current;
        if (!store->rowsPending())
            followed = Edge::None;
    }
    void goToEdge(Edge edge);

    // isEmpty() and the current row need no read.
    bool rowsKnown() const
    {
        return state == State::Closed || (!noRows() && current >= 0) || !store->rowsPending();
    }

    // The sort fields before the last sortBy: those the rows keep when its sort is stopped.
    QList<QPair<QString, Qt::SortOrder>> sortFieldsBefore;

    // How the rows are held (pagedrows.md): all in memory, or by page when setPagedRows asked
    // for it and the statement allows. store is the one the open rows are in.
    bool pagedWanted = false;
    MemoryRows memoryRows{*this, *this, *this};
    KeyedPageRows keyedRows{*this, *this, *this};
    RowStore *store = &memoryRows;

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

    int requireField(const QString &name) const override
    {
        const int index = field(name);
        if (index < 0)
            throw DatabaseError(QStringLiteral("The data set \"%1\" has no field \"%2\".")
                                    .arg(q->displayName(), name),
                                q->sql());
        return index;
    }

    int rows() const { return store->rowCount(); }
    bool noRows() const { return rows() == 0; }
    // The raw row of a visible row, read in when it is not held.
    int rawAt(int row) const { return store->rawRow(row); }
    int currentRaw() const { return current >= 0 ? rawAt(current) : -1; }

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
        store->rowsChanged();
        const int row = raw == currentRaw() ? current : store->rowOfRaw(raw);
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
        store->rebuild();
        current = noRows() ? -1 : 0;
        bof = true;
        eof = noRows();
    }

    // Values of the master's current row for the link fields, in stored form; false when the
    // master has no current row.
    bool masterValues(std::vector<std::pair<int, QVariant>> *values) const override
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

    // Rebuilds the visible rows keeping the current row when it stays visible.
    void refresh()
    {
        const RowStore::RowMark mark = store->mark(current);
        ResetScope scope(this);
        store->rebuild();
        const int row = store->find(mark);
        current = row >= 0 ? row : (noRows() ? -1 : 0);
        bof = current <= 0;
        eof = noRows();
    }

    // The iid of the current row in stored form; null without one.
    QVariant currentId() const { return store->idAt(current); }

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
        memoryRows.clear();
        keyedRows.clear();
        store = &memoryRows;
        RowFields::clear();
        current = -1;
        bof = eof = true;
        editRaw = -1;
        originals.clear();
        changed.clear();
        modified = false;
        followed = Edge::None;
    }

    // After the rows were read anew: the row with the iid, or the nearest to its old position.
    void keepCurrentRow(const QVariant &id, int position)
    {
        int row = store->findId(id);
        if (row < 0 && !noRows())
            row = std::clamp(position, 0, rows() - 1);
        current = row;
        bof = row <= 0;
        eof = noRows();
    }

    void reloadKeepingRow();
    // Reads the rows: by page when wanted and possible, else all; then sorts and filters.
    // A paged data set reads the keys of its first page, and the rest after.
    void loadRows();
    void requireWritable() const;
    QVariant idValue(int raw) const;

    // RowStore::Owner
    QString dataSetName() const override { return q->displayName(); }
    bool viewsQuiet() const override { return quiet(); }
    bool browsing() const override { return state == State::Browse; }
    int currentRow() const override { return current; }
    void setCurrentRowSilently(int row) override { current = row; }
    bool passesFilter(int raw) const override { return !filter || filter(*q, raw); }
    bool hasMaster() const override { return master != nullptr; }
    void rowsReplaced(const QVariant &id, const std::function<void()> &replace) override
    {
        // An edit is saved before the rows it was made in are shown anew, as leaving its row
        // saves it: first what a view's open editor holds, then the row.
        if (!quiet())
            Q_EMIT q->aboutToReplaceRows();
        if (state == State::Edit) {
            try {
                explainFailure(DataSet::editNotSavedText(), [this] { checkBrowseMode(); });
            } catch (...) {
                reportFailure(std::current_exception());
                cancelQuietly();
            }
        }
        const int position = current;
        const bool atEdge = following();
        ResetScope scope(this);
        replace();
        keepCurrentRow(id, position);
        if (atEdge)
            keepAtEdge(true);
    }
    void sortStopped() override
    {
        sortFields = sortFieldsBefore;
        rowsReplaced(current >= 0 && current < rows() ? store->idAt(current) : QVariant(), [] {});
    }
    void emitAboutToAppendRows(int first, int last) override
    {
        Q_EMIT q->aboutToAppendRows(first, last);
    }
    void emitRowsAppended() override { Q_EMIT q->rowsAppended(); }
    void rowsArrived() override
    {
        if (following()) {
            keepAtEdge(false);
            return;
        }
        if (current >= 0 || noRows() || state == State::Closed)
            return;
        bof = true;
        eof = false;
        moveTo(0);
    }
    void emitAllRowsRead() override
    {
        if (following())
            keepAtEdge(false);
        Q_EMIT q->allRowsRead();
    }
    void emitTotalsRead() override { Q_EMIT q->totalsRead(); }
};

void DataSet::Private::loadRows()
{
    int expectedRows = rawCount; // a reopen reads about as many rows again
    if (pagedWanted && !filter && !master) {
        clearRows();
        store = &keyedRows;
        try {
            if (keyedRows.load(0))
                return;
        } catch (...) {
            // A statement that failed before its page statement was made is held by no page.
            if (!keyedRows.hasPageStatement())
                store = &memoryRows;
            throw;
        }
        expectedRows = 0;
    }
    clearRows();
    memoryRows.load(expectedRows);
}

void DataSet::Private::goToEdge(Edge edge)
{
    checkBrowseMode();
    followed = Edge::None;
    if (!store->rowsPending()) {
        edge == Edge::First ? q->first() : q->last();
        return;
    }
    followed = edge;
    followedRow = current; // an empty first page: the first row to come is followed
    keepAtEdge(false);
}

void DataSet::Private::requireWritable() const
{
    if (!tableInfo.exists() || idField < 0)
        throw DatabaseError(
            QStringLiteral("The rows of the data set \"%1\" cannot be written back.")
                .arg(q->displayName()),
            q->sql());
}

QVariant DataSet::Private::idValue(int raw) const
{
    if (idField < 0)
        throw DatabaseError(QStringLiteral("The data set \"%1\" has no iid to write back by.")
                                .arg(q->displayName()),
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

DataSet::DataSet(const QString &name, const QString &displayName, QObject *parent)
    : DataSet(name, parent)
{
    m_displayName = displayName;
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
    return d->sql();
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
    return d->explicitUpdateTable.isEmpty() ? RowQuery::guessUpdateTable(sql())
                                            : d->explicitUpdateTable;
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
    // A first page cut short by its time may be empty with rows still to come.
    if (d->noRows() && d->store->rowsPending())
        d->store->awaitFirstRow();
    return d->noRows();
}

bool DataSet::whenRowsKnown(QObject *context, std::function<void()> then)
{
    if (d->rowsWait)
        return false;
    if (d->rowsKnown()) {
        then();
        return true;
    }
    auto *wait = new QObject(context);
    d->rowsWait = wait;
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    const auto check = [this, wait, pending] {
        if (!*pending || !d->rowsKnown())
            return;
        const std::function<void()> run = std::exchange(*pending, nullptr);
        d->rowsWait = nullptr;
        wait->deleteLater();
        run();
    };
    // Each way the first row comes or the list ends tells the views: the first row made
    // current, the rest read, the rows shown anew (views resumed, a sort's keys), a close.
    connect(this, &DataSet::currentRowChanged, wait, check);
    connect(this, &DataSet::allRowsRead, wait, check);
    connect(this, &DataSet::reset, wait, check);
    connect(this, &DataSet::stateChanged, wait, check);
    return true;
}

bool DataSet::waitingForRows() const
{
    return !d->rowsWait.isNull();
}

bool DataSet::rowsPending() const
{
    return d->store->rowsPending();
}

void DataSet::fetchAll()
{
    d->store->fetchAll();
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
    return d->store->rawRowCount();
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
        d->store->fetchAll();
    row = std::clamp(row, 0, d->rows() - 1);
    d->bof = d->eof = false;
    d->moveTo(row);
}

void DataSet::first()
{
    d->checkBrowseMode();
    // The first row of the list as it is being sorted, not as it was.
    d->store->awaitOrder();
    d->bof = true;
    d->eof = d->noRows();
    d->moveTo(d->noRows() ? -1 : 0);
}

void DataSet::next()
{
    d->checkBrowseMode();
    if (d->current + 1 >= d->rows())
        d->store->fetchAll();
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
    d->store->fetchAll();
    d->eof = true;
    d->bof = d->noRows();
    d->moveTo(rowCount() - 1);
}

void DataSet::firstWithoutWaiting()
{
    d->goToEdge(Private::Edge::First);
}

void DataSet::lastWithoutWaiting()
{
    d->goToEdge(Private::Edge::Last);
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
    d->store->fetchAll();
    const DataColumn &column = d->columns[index];
    QVariant wanted;
    try {
        wanted = column.fromExpression ? value : SqlValue::forKind(column.kind, value);
    } catch (const DatabaseError &) {
        return false; // a value that does not fit the field matches no row
    }
    const int row = d->store->locate(index, wanted);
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
        throw DatabaseError(QStringLiteral("The data set \"%1\" is closed.").arg(displayName()));
    if (d->current < 0)
        throw DatabaseError(
            QStringLiteral("The data set \"%1\" has no row to edit.").arg(displayName()));
    // A posted row may leave or move in the list: its keys are all read before.
    d->store->awaitCurrentRow();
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
        try {
            if (!names.isEmpty())
                d->rowUpdate(d->columns[d->idField].origin, names).run(d->idValue(raw), values);
        } catch (...) {
            // A refused edit is taken back: the row shows again what the table holds.
            cancel();
            throw;
        }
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
        d->store->appendedRowPosted(raw);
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
        const int row = d->store->rowOfRaw(raw);
        d->originals.clear();
        d->changed.clear();
        d->modified = false;
        d->editRaw = -1;
        d->setState(State::Browse);
        if (row >= 0 && !d->quiet())
            Q_EMIT aboutToRemoveRow(row);
        d->store->removeRaw(raw);
        if (row >= 0 && !d->quiet())
            Q_EMIT rowRemoved(row);
        const int back = d->noRows() ? -1 : std::clamp(d->rowBeforeAppend, 0, d->rows() - 1);
        d->current = -2; // forces the signal: the row under the cursor is another one now
        d->bof = d->eof = d->noRows();
        d->moveTo(back);
    }
}

QString DataSet::editNotSavedText()
{
    return QStringLiteral("这一行的修改没有保存，表里仍是原来的值。");
}

void DataSet::postPendingEdit()
{
    d->checkBrowseMode();
}

bool DataSet::snapshotOfEveryRow(PagedRowsSnapshot *snapshot)
{
    explainFailure(editNotSavedText(), [this] { postPendingEdit(); });
    if (!isPaged()) {
        fetchAll();
        return false;
    }
    // Keys still coming in slices are left to the job's reader: a million of them would hold
    // the window for half a second here.
    if (d->store->pagedSnapshot(snapshot, true))
        return true;
    fetchAll();
    if (!d->store->pagedSnapshot(snapshot, false))
        throw DatabaseError(
            QStringLiteral("The rows of the data set \"%1\" cannot be read again while its "
                           "connection holds changes not yet committed.")
                .arg(displayName()),
            sql());
    return true;
}

bool DataSet::isModified() const
{
    return d->modified;
}

void DataSet::append()
{
    if (d->state == State::Closed)
        throw DatabaseError(QStringLiteral("The data set \"%1\" is closed.").arg(displayName()));
    d->checkBrowseMode();
    d->requireWritable();
    d->store->fetchAll();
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

    const int row = d->rows();
    if (!d->quiet())
        Q_EMIT aboutToInsertRow(row);
    d->store->insertAppended(raw);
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
            QStringLiteral("The data set \"%1\" has no row to delete.").arg(displayName()));
    d->requireWritable();
    d->store->awaitCurrentRow();
    RowWriteBack::remove(d->db, d->table, d->columns[d->idField].origin,
                         d->idValue(d->currentRaw()));

    const int row = d->current;
    const int raw = d->currentRaw();
    if (!d->quiet())
        Q_EMIT aboutToRemoveRow(row);
    d->store->removeRaw(raw);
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
    d->sortFieldsBefore = d->sortFields;
    d->sortFields = fields;
    d->store->sort();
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
    d->store->sqlFilterChanged();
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

void DataSet::setSortInBackground(bool background)
{
    d->sortInBackground = background;
}

bool DataSet::isPaged() const
{
    return d->store->isPaged();
}

bool DataSet::pagedSnapshot(PagedRowsSnapshot *snapshot) const
{
    return d->store->pagedSnapshot(snapshot, false);
}

QVariant DataSet::total(int field, Total kind) const
{
    return d->store->total(field, kind);
}

void DataSet::requestTotals(const QStringList &fields) const
{
    d->store->requestTotals(fields);
}

bool DataSet::totalsReady() const
{
    return d->store->totalsReady();
}

void DataSet::readTotals(const QStringList &fields)
{
    d->store->readTotals(fields);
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
        d->store->sqlFilterChanged();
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
    if (d->state != State::Closed && d->pagedWanted && d->store->isPaged() != !master)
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
