#include "keyedpagerows.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include <malloc.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include "collation.h"
#include "databaseerror.h"
#include "handlerguard.h"
#include "intervals.h"
#include "jobservice.h"
#include "pagedrowreader.h"
#include "sortondisk.h"
#include "sqlstatement.h"

// Keys taken once: a bit a key up to 64 million (a million take 125 kB), a set beyond.
class KeyedPageRows::KeysTaken {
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

namespace {

// Index entries a piece of a slice steps at most: about ten milliseconds.
constexpr int entriesPerPiece = 65536;
// The first page's pieces are smaller: it is read on the window's thread whatever the file's
// pages, and a piece is stepped whole before its time is looked at, so one out of the
// system's cache stays a few dozen pages.
constexpr int firstPageEntriesPerPiece = 2048;

// Keys a list read in slices has room for from its first page on.
constexpr size_t slicedKeysRoom = size_t(1) << 20;

// How often a slice waiting for the read ahead looks again.
constexpr int readAheadPollMs = 5;

// A list so long that the memory its reading leaves free is worth giving back.
constexpr size_t longList = 100000;

// collationkey(text): the sort key of TextCollation as a blob, so that SQLite sorts texts
// exactly as the rows in memory are sorted. Most list columns repeat a few texts: their keys
// are kept.
thread_local QHash<QString, QByteArray> collationKeysMade;

void collationKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    thread_local TextCollation collation;
    QHash<QString, QByteArray> &made = collationKeysMade;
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

bool isDamage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &failure) {
        return failure.isDamage();
    } catch (...) {
        return false;
    }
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

KeyedPageRows::KeyedPageRows(Owner &owner, const RowQuery &query, RowFields &fields)
    : RowStore(owner, query, fields), m_cache(query, fields), m_sums(query, fields)
{
}

KeyedPageRows::~KeyedPageRows()
{
    stopSort();
}

void KeyedPageRows::clear()
{
    enter(Rest::None);
    m_listOrder.clear();
    m_sums.closed();
    m_keys.clear();
    m_cache.clear();
}

bool KeyedPageRows::load(int)
{
    const QString text = m_query.sql();
    {
        // Prepared only, for the fields: nothing is read yet.
        SqlStatement statement(m_query.db, text);
        m_fields.describe(m_query, statement, text);
    }
    if (m_fields.idField < 0 || m_fields.columns[m_fields.idField].storage != DataColumn::Ints) {
        // Without an iid there is nothing to find rows by: they are all read into memory.
        return false;
    }
    m_cache.prepare();
    parseListOrder();
    rebuild();
    if (!m_keys.empty())
        loadPage(0);
    return true;
}

int KeyedPageRows::slotOf(int row) const
{
    const int slot = m_cache.slotOf(m_keys[row]);
    if (slot >= 0)
        return slot;
    // Reading a page changes only the cache, which value() and the other const calls fill as
    // they go.
    auto *self = const_cast<KeyedPageRows *>(this);
    self->loadPage(row);
    return m_cache.slotOf(m_keys[row]);
}

int KeyedPageRows::rowOfRaw(int raw) const
{
    if (raw < 0 || raw >= m_cache.slots())
        return -1;
    const auto it = std::find(m_keys.begin(), m_keys.end(), m_cache.keyOf(raw));
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

QVariant KeyedPageRows::idAt(int row) const
{
    if (row < 0 || m_fields.idField < 0)
        return {};
    return m_keys[row] >= 0 ? QVariant(m_keys[row]) : QVariant();
}

int KeyedPageRows::rowOfId(const QVariant &id) const
{
    if (id.isNull() || m_fields.idField < 0)
        return -1;
    const qint64 key = id.toLongLong();
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

int KeyedPageRows::findId(const QVariant &id)
{
    int row = rowOfId(id);
    if (row < 0 && keysPending() && !id.isNull())
        row = readUntilKey(id.toLongLong());
    return row;
}

void KeyedPageRows::sort()
{
    m_orderOnly = true;
}

void KeyedPageRows::rebuild()
{
    const bool orderOnly = std::exchange(m_orderOnly, false);
    // A title click changes the order of the rows shown, not which: they stay as they are
    // while a thread of its own sorts them, where the list allows, and so do their sums.
    // Another connection sees only what is committed.
    if (orderOnly && m_query.sortInBackground && !m_query.sortFields.isEmpty() &&
        !m_cache.narrowsStatement() && QCoreApplication::instance() &&
        sqlite3_get_autocommit(m_query.db.handle()) != 0) {
        // The rows shown are the rows it reads, unless they were still arriving.
        const bool allShown = m_rest != Rest::Slices && m_rest != Rest::OneGo;
        const auto rows = qint64(allShown ? m_keys.size() : 0);
        enter(Rest::None);
        if (startSort(rows))
            return;
    }
    m_sums.clear();
    if (beginKeys())
        return;
    // A title-click sort reads its keys whole: it is a sort of every row anyway.
    loadKeys(m_query.sortFields.isEmpty() ? pageRows : 0);
}

void KeyedPageRows::readMore(qint64 budgetMs, bool announce)
{
    switch (m_rest) {
    case Rest::None:
        return;
    case Rest::Slices:
        readSlice(budgetMs, announce);
        return;
    case Rest::OneGo:
        readRest();
        return;
    case Rest::Sorting:
        awaitOrder();
        return;
    case Rest::Sums:
        return; // the keys are in
    }
}

// The keys in the order of the sort fields, read on a read-only connection of the sort's own
// and sorted there, so the window goes on meanwhile (keysorter.h).
KeySorter KeyedPageRows::sorter() const
{
    const QString id = quoted(m_fields.columns[m_fields.idField].name);
    QStringList selected{id};
    std::vector<KeySorter::Term> terms;
    for (const auto &[name, direction] : m_query.sortFields) {
        const DataColumn &column = m_fields.columns[m_owner.requireField(name)];
        selected << quoted(column.name);
        terms.push_back(
            {column.storage == DataColumn::Strings ||
                 (column.storage == DataColumn::Variants && column.kind == FieldKind::Text),
             direction == Qt::DescendingOrder});
    }
    // The statement's own closing order is of no use to a sort of its rows: without it SQLite
    // may read them from an index that holds the sort fields.
    static const QRegularExpression closingOrder(
        QStringLiteral("\\border\\s+by\\s+[\\w\\s,\"]+?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString statement = m_query.sql();
    statement.remove(closingOrder);
    QString text = QLatin1String("select ") + selected.join(QLatin1Char(',')) +
                   QLatin1String(" from (\n") + statement + QLatin1String("\n)");
    if (!m_query.sqlFilter.isEmpty())
        text += QLatin1String(" where (") + m_query.sqlFilter + QLatin1Char(')');
    return KeySorter(text, m_query.keySourceValues(), std::move(terms));
}

namespace {

// A title-click sort beside the window: its wait window shows once it has run for a moment,
// and its 停止 leaves the rows in the order they had.
const JobType &sortJobType()
{
    static const JobType type{QStringLiteral("sort"),
                              QStringLiteral("排序"),
                              {JobLook::Window::Wait, QStringLiteral("请稍候"),
                               QStringLiteral("正在排序…"),
                               JobLook::CanStop | JobLook::ShowsRows | JobLook::Delayed}};
    return type;
}

} // namespace

bool KeyedPageRows::startSort(qint64 rows)
{
    JobService &jobs = JobService::instance();
    // One sort beside the window at a time: another list's sort runs here meanwhile.
    if (jobs.running(sortJobType().id))
        return false;
    Connection db;
    try {
        // Made here and used there alone, as the readers of the exports are.
        db = Connection::openReadOnly(m_query.db.path());
    } catch (const DatabaseError &) {
        return false; // the sort runs here, as before
    }
    auto work = std::make_shared<SortWork>();
    enter(Rest::Sorting);
    m_sort = work;
    work->job = jobs.run<KeySorter::Keys>(
        sortJobType(), nullptr,
        [db, sorter = sorter(), rows](const JobContext &job) mutable {
            const auto close = qScopeGuard([&db] { db.close(); }); // on the thread that read
            KeySorter::Progress progress;
            progress.expectedRows = rows;
            progress.rowsRead = [&job](qint64 read, qint64 of) {
                constexpr qint64 most = std::numeric_limits<int>::max();
                job.progress()(int(std::min(read, most)), int(std::min(of, most)));
            };
            try {
                return sorter.run(db, job.stop().flag(), progress);
            } catch (const KeySorter::Stopped &) {
                throw JobStopped();
            }
        },
        [this, work](JobResult<KeySorter::Keys> &result) { sortEnded(work, result); });
    if (!work->job) {
        m_sort.reset();
        enter(Rest::None);
        return false;
    }
    return true;
}

void KeyedPageRows::stopSort()
{
    if (!m_sort)
        return;
    const std::shared_ptr<SortWork> work = std::exchange(m_sort, nullptr);
    // The read is broken off at once and the sort checks the stop as it goes: a short wait.
    if (work->job) {
        work->job->stop();
        JobService::instance().await(work->job);
    }
}

void KeyedPageRows::sortEnded(const std::shared_ptr<SortWork> &work,
                              JobResult<KeySorter::Keys> &result)
{
    if (m_sort != work) {
        result.told(); // stopped, or a newer read took its place: nothing to tell
        return;
    }
    m_sort.reset();
    enter(Rest::None);
    if (result.stopped()) {
        m_owner.sortStopped(); // the user's 停止: the rows stay in the order they had
        return;
    }
    if (result.failed()) {
        // A damaged file is told (by the job's end) with the rows left in their order: read
        // here instead, it would be sorted as if nothing were wrong.
        if (isDamage(result.error())) {
            m_owner.sortStopped();
            return;
        }
        // A file another connection cannot read so: the sort runs here, as before.
        result.told();
        try {
            sortHere();
        } catch (...) {
            reportFailure(std::current_exception());
        }
        return;
    }
    takeSortedKeys(std::move(*result), work->removed);
}

// The sorted keys take the place of those shown, the current row kept by its iid. A row that
// came in the meantime (appended, or posted) stays, at the end.
void KeyedPageRows::takeSortedKeys(KeySorter::Keys sorted, const std::vector<qint64> &removed)
{
    KeysTaken taken;
    // Rows deleted while it sorted were read by the sort all the same.
    for (qint64 key : removed)
        taken.take(key);
    std::erase_if(sorted, [&taken](qint64 key) { return !taken.take(key); });
    bool sameRows = sorted.size() == m_keys.size();
    std::vector<qint64> cameMeanwhile;
    for (qint64 key : m_keys) {
        if (taken.take(key)) {
            cameMeanwhile.push_back(key);
            sameRows = false;
        }
    }
    // Rows another program added or deleted meanwhile came with the sort: the sums are read
    // again. Otherwise they are the sums of the same rows.
    if (!sameRows)
        m_sums.clear();
    const QVariant id = idAt(m_owner.currentRow());
    // Into the room the keys shown have: the sort's pages go back to the system as they are.
    m_owner.rowsReplaced(id, [&] {
        m_keys.assign(sorted.begin(), sorted.end());
        m_keys.insert(m_keys.end(), cameMeanwhile.begin(), cameMeanwhile.end());
    });
    malloc_trim(0);
    if (!m_owner.viewsQuiet())
        m_owner.emitAllRowsRead();
    startSums();
}

// When the sort's thread could not read the file: the sort runs here instead.
void KeyedPageRows::sortHere()
{
    stopSort();
    m_sums.clear(); // the rows are read anew
    const QVariant id = idAt(m_owner.currentRow());
    m_owner.rowsReplaced(id, [&] { loadKeys(0); });
    if (!m_owner.viewsQuiet())
        m_owner.emitAllRowsRead();
}

QObject *KeyedPageRows::context() const
{
    if (!m_context)
        m_context = std::make_unique<QObject>();
    return m_context.get();
}

void KeyedPageRows::rowsChanged()
{
    m_sums.rowsChanged();
}

// Every change of the continuation's state: what the state left owned is dropped, and the
// timer runs while there is something for it to read.
void KeyedPageRows::enter(Rest next)
{
    if (m_rest == Rest::Sorting)
        stopSort(); // left, or another sort takes its place
    if (next != Rest::Slices) {
        m_readAhead.reset();
        m_restScan.reset();
        m_keysRead.reset();
    }
    if (next != Rest::Sums) {
        m_sumsReadAhead.reset();
        m_sums.stopScan();
    }
    m_rest = next;
    if (next == Rest::Slices || next == Rest::OneGo || next == Rest::Sums)
        scheduleRest();
    else if (m_restTimer)
        m_restTimer->stop();
}

// Starts the timer that reads the rest of the keys, then the sums asked for, a slice at each
// turn of the event loop. Starting it runs no SQL, so const readers may.
void KeyedPageRows::scheduleRest() const
{
    if (!m_restTimer) {
        auto *self = const_cast<KeyedPageRows *>(this);
        m_restTimer = std::make_unique<QTimer>();
        m_restTimer->setSingleShot(true);
        m_restTimer->setInterval(0);
        QObject::connect(m_restTimer.get(), &QTimer::timeout, m_restTimer.get(),
                         [self] { self->readSliceFromTimer(); });
    }
    if (!m_restTimer->isActive())
        m_restTimer->start(0);
}

void KeyedPageRows::readSliceFromTimer()
{
    switch (m_rest) {
    case Rest::Slices:
    case Rest::OneGo:
        try {
            if (m_rest == Rest::Slices)
                readSlice(Intervals::current().listSlice, true, true);
            else
                readRest();
        } catch (...) {
            // The keys stay pending: the next call that needs them reads them again.
            reportFailure(std::current_exception());
            return;
        }
        break;
    case Rest::Sums:
        try {
            readSumSlice();
        } catch (...) {
            // Sums are shown blank; an edit or a read of the rows asks again.
            enter(Rest::None);
            m_sums.fail();
            reportFailure(std::current_exception());
            return;
        }
        break;
    case Rest::None:
    case Rest::Sorting:
        break;
    }
    // A slice that stopped where the read ahead has not been yet looks again shortly.
    const bool waiting = (m_rest == Rest::Slices && m_restScan->waitingForTrail()) ||
                         (m_rest == Rest::Sums && m_sums.scanWaiting());
    if (m_rest == Rest::Slices || m_rest == Rest::OneGo || m_rest == Rest::Sums)
        m_restTimer->start(waiting ? readAheadPollMs : 0);
}

// Reads the rest of the keys now; the views hear of them as appended rows.
void KeyedPageRows::fetchAll()
{
    while (keysPending())
        readMore(-1, true);
}

// The sort's thread has done part of the work already: it is waited for, not started again.
void KeyedPageRows::awaitOrder()
{
    if (m_rest != Rest::Sorting)
        return;
    if (const std::shared_ptr<SortWork> work = m_sort; work->job)
        JobService::instance().await(work->job);
}

void KeyedPageRows::awaitFirstRow()
{
    while (keysPending() && m_keys.empty())
        readMore(Intervals::current().listSlice, true);
}

// For an edit or delete of the current row while the rest is read in one go: that read may
// show the list anew, and a row gone meanwhile must not pass its place to another.
void KeyedPageRows::awaitCurrentRow()
{
    if (m_rest != Rest::OneGo)
        return;
    const QVariant id = idAt(m_owner.currentRow());
    readRest();
    if (idAt(m_owner.currentRow()) != id)
        throw DatabaseError(QStringLiteral("The row is no longer in the data set \"%1\".")
                                .arg(m_owner.dataSetName()),
                            m_query.sql());
}

// The rows that sums add up, for readTotals(). Rows of the update table are summed by key,
// so the statement's own order is not sorted again with every column.
KeyedPageRows::BoundSql KeyedPageRows::sumSource() const
{
    if (!m_cache.narrowsStatement() && !keysPending() && listsWholeTable()) {
        // Every row of the table: its sums come from an index that holds the fields, if any.
        return {quoted(m_fields.table), {}};
    }
    if (!m_cache.narrowsStatement()) {
        const QString id = quoted(m_fields.columns[m_fields.idField].name);
        return {quoted(m_fields.table) + QLatin1String(" where ") +
                    quoted(m_fields.columns[m_fields.idField].origin) +
                    QLatin1String(" in (select ") + id + QLatin1String(" from ") +
                    m_query.keySource() + QLatin1Char(')'),
                m_query.keySourceValues()};
    }
    return {m_query.keySource(), m_query.keySourceValues()};
}

void KeyedPageRows::loadKeys(int limit)
{
    // The fields summed with the keys; a view asks for the same sums after every read.
    const bool byTableKey = !m_query.sortFields.isEmpty() && !m_cache.narrowsStatement();
    std::vector<int> summed;
    QString summedColumns;
    for (int field : m_sums.summedFields()) {
        const DataColumn &column = m_fields.columns[field];
        if (byTableKey && column.origin.isEmpty())
            continue;
        summed.push_back(field);
        summedColumns += QLatin1Char(',') + quoted(byTableKey ? column.origin : column.name);
    }
    QString text = QLatin1String("select ") + quoted(m_fields.columns[m_fields.idField].name) +
                   (byTableKey ? QString() : summedColumns) + QLatin1String(" from ") +
                   m_query.keySource();
    if (byTableKey) {
        // SQLite would sort the statement's whole rows under a second order by: the update
        // table's rows are found by key instead, and only the sort fields and keys sorted.
        text = QLatin1String("select ") + quoted(m_fields.columns[m_fields.idField].origin) +
               QLatin1String(" as ") + quoted(m_fields.columns[m_fields.idField].name) +
               summedColumns + QLatin1String(" from ") + quoted(m_fields.table) +
               QLatin1String(" where ") + quoted(m_fields.columns[m_fields.idField].origin) +
               QLatin1String(" in (") + text + QLatin1Char(')');
    }
    if (!m_query.sortFields.isEmpty()) {
        QStringList terms;
        for (const auto &[name, direction] : m_query.sortFields) {
            const DataColumn &column = m_fields.columns[m_owner.requireField(name)];
            const bool isText =
                column.storage == DataColumn::Strings ||
                (column.storage == DataColumn::Variants && column.kind == FieldKind::Text);
            const QString named = quoted(m_cache.narrowsStatement() ? column.name : column.origin);
            QString term =
                isText ? QString(QLatin1String("collationkey(") + named + QLatin1Char(')')) : named;
            if (direction == Qt::DescendingOrder)
                term += QLatin1String(" desc");
            terms << term;
        }
        terms << quoted(m_cache.narrowsStatement() ? m_fields.columns[m_fields.idField].name
                                                   : m_fields.columns[m_fields.idField].origin);
        registerCollationKey(m_query.db);
        text += QLatin1String(" order by ") + terms.join(QLatin1Char(','));
    }
    if (limit > 0)
        text += QLatin1String(" limit ") + QString::number(limit + 1);
    std::optional<SortOnDisk> onDisk;
    if (limit <= 0)
        onDisk.emplace(m_query.db);
    SqlStatement statement(m_query.db, text);
    statement.bindAll(m_query.keySourceValues());
    // The sort keys kept for the texts met serve this sort only: a list of a million buyers
    // would hold tens of megabytes of them for good. What a read of every row allocated for a
    // while (the keys it replaces, the texts the sort keys were made of) goes back to the
    // system instead of staying with the process.
    const auto giveBack = qScopeGuard([limit] {
        collationKeysMade = {};
        if (limit <= 0)
            malloc_trim(0);
    });
    std::vector<qint64> read;
    read.reserve(m_keys.size());
    RunningSums::Adder sums;
    sums.start(std::move(summed));
    sqlite3_stmt *handle = statement.handle();
    while (statement.step()) {
        read.push_back(sqlite3_column_int64(handle, 0));
        sums.add(handle, 1);
    }
    // Sums over a first page are no sums of the list.
    const bool more = limit > 0 && int(read.size()) > limit;
    if (more)
        read.resize(size_t(limit));
    m_keys = std::move(read);
    m_sums.clear();
    if (!more)
        m_sums.store(sums);
    // An appended row not yet posted stays at the end.
    for (qint64 key : m_cache.temporaryKeys())
        m_keys.push_back(key);
    enter(more ? Rest::OneGo : Rest::None);
}

void KeyedPageRows::readRest()
{
    if (m_rest != Rest::OneGo)
        return;
    readRestInOneGo();
    if (keysPending())
        return;
    if (!m_owner.viewsQuiet())
        m_owner.emitAllRowsRead();
    startSums();
}

// Without an order to go on along: the keys whole, then those after the first page appended,
// or the list shown anew when the rows changed in between.
void KeyedPageRows::readRestInOneGo()
{
    if (m_restTimer)
        m_restTimer->stop();
    const QVariant id = idAt(m_owner.currentRow());
    std::vector<qint64> shown = m_keys;
    loadKeys(); // throws with the first page kept and still pending
    std::vector<qint64> all = std::move(m_keys);
    m_keys = std::move(shown);
    if (all.size() >= m_keys.size() && std::equal(m_keys.begin(), m_keys.end(), all.begin())) {
        const int first = int(m_keys.size());
        const int last = int(all.size()) - 1;
        if (last < first) {
            m_keys = std::move(all);
            return;
        }
        if (!m_owner.viewsQuiet())
            m_owner.emitAboutToAppendRows(first, last);
        m_keys = std::move(all);
        if (!m_owner.viewsQuiet())
            m_owner.emitRowsAppended();
        m_owner.rowsArrived();
        return;
    }
    // The rows changed since the first page was read: the list is shown anew, keeping the
    // current row by iid.
    m_owner.rowsReplaced(id, [&] { m_keys = std::move(all); });
}

// The statement's closing "order by" when it names fields of the data set, the iid last.
void KeyedPageRows::parseListOrder()
{
    m_listOrder.clear();
    static const QRegularExpression closing(
        QStringLiteral("\\border\\s+by\\s+([\\w\\s,\"]+?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termPattern(QStringLiteral("^\"?(\\w+)\"?(?:\\s+(asc|desc))?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = closing.match(m_query.sql());
    if (!match.hasMatch() || m_fields.idField < 0)
        return;
    std::vector<KeysetScan::Term> terms;
    bool endsWithKey = false;
    for (const QString &part : match.captured(1).split(QLatin1Char(','))) {
        const QRegularExpressionMatch term = termPattern.match(part.trimmed());
        const int index = term.hasMatch() ? m_fields.field(term.captured(1)) : -1;
        if (index < 0 ||
            m_fields.columns[index].name.compare(term.captured(1), Qt::CaseInsensitive) != 0)
            return; // an expression, or a column the statement does not list
        const bool descending =
            term.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        terms.push_back({m_fields.columns[index].name, descending});
        endsWithKey = index == m_fields.idField && !descending;
    }
    if (!endsWithKey)
        terms.push_back({m_fields.columns[m_fields.idField].name, false});
    m_listOrder = std::move(terms);
}

// Reads the first page along the list's order and leaves the rest to slices; false when the
// list is sorted by a title click or has no order to go on along.
bool KeyedPageRows::beginKeys()
{
    enter(Rest::None);
    if (m_listOrder.empty() || !m_query.sortFields.isEmpty())
        return false;
    std::vector<int> summed = m_sums.summedFields();
    QStringList summedNames;
    for (int field : summed)
        summedNames << m_fields.columns[field].name;
    auto scan = std::make_unique<KeysetScan>(
        m_query.db, QLatin1String("(\n") + m_query.sql() + QLatin1String("\n)"), m_query.sqlFilter,
        m_query.keySourceValues(), m_listOrder, summedNames);
    if (scan->sortsEachSlice())
        return false;
    cutIntoPieces(*scan, m_listOrder, firstPageEntriesPerPiece);
    m_sums.clear();
    const int keyColumn = scan->orderColumns() - 1;
    const int sumColumn = scan->orderColumns();
    std::vector<qint64> read;
    read.reserve(pageRows);
    auto keysRead = std::make_unique<KeysTaken>();
    m_sums.keysBegin(std::move(summed));
    // A tab whose rows lie far apart in the order shows what it found in time; slices bring
    // the rest. Its pieces are statements of their own, so a commit between them may bring a
    // row again.
    scan->read(pageRows, Intervals::current().listFirstPage, [&](sqlite3_stmt *handle) {
        const qint64 key = sqlite3_column_int64(handle, keyColumn);
        if (!keysRead->take(key))
            return;
        read.push_back(key);
        m_sums.addWithKeys(handle, sumColumn);
    });
    m_keys = std::move(read);
    // An appended row not yet posted stays at the end.
    for (qint64 key : m_cache.temporaryKeys())
        m_keys.push_back(key);
    m_sums.sliceEnded();
    scan->setPieceEntries(entriesPerPiece);
    // Room for a long list's keys while there are few to move: the memory is the system's
    // until keys come into it, and growing into it later copies nothing.
    if (!scan->atEnd())
        m_keys.reserve(slicedKeysRoom);
    enter(Rest::Slices);
    m_restScan = std::move(scan);
    m_keysRead = std::move(keysRead);
    if (m_restScan->atEnd())
        finishKeys();
    else
        m_readAhead = readAhead(*m_restScan);
    return true;
}

// Where the slices go in pieces, a thread reads each piece first: the slices then read pages
// already in memory. A list without pieces could not tell how far it got, and a database that
// is no file has no pages to bring in.
std::unique_ptr<ScanReadAhead> KeyedPageRows::readAhead(KeysetScan &scan) const
{
    const QString path = m_query.db.path();
    if (!scan.goesInPieces() || path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    scan.noteDatabaseChanges();
    auto ahead = std::make_unique<ScanReadAhead>(path, scan);
    scan.follow(ahead->trail());
    return ahead;
}

// A list of the update table's own rows, ordered by its own columns, is read in pieces of
// the table's index, so that a slice never steps far without a row to show for it.
void KeyedPageRows::cutIntoPieces(KeysetScan &scan, const std::vector<KeysetScan::Term> &order,
                                  int entries) const
{
    if (m_cache.narrowsStatement() || m_fields.table.isEmpty())
        return;
    for (const KeysetScan::Term &term : order) {
        const int field = m_fields.field(term.column);
        if (field < 0 ||
            m_fields.columns[field].origin.compare(term.column, Qt::CaseInsensitive) != 0)
            return;
    }
    scan.boundPiecesBy(m_fields.table, entries);
}

void KeyedPageRows::readSlice(qint64 budgetMs, bool announce, bool fromTimer)
{
    if (m_rest != Rest::Slices)
        return;
    // A caller that waits for keys reads them itself, not in the read ahead's steps.
    if (!fromTimer && m_readAhead) {
        m_readAhead.reset();
        m_restScan->follow(nullptr);
    }
    // A slice runs several statements, each in a read snapshot of its own: a commit between
    // two of them (or since the last slice) may renumber rows already read, which the scan
    // then meets again. The keys read are always kept, so none is taken twice; the running
    // sums hold only while nothing changed.
    m_sums.sliceBegins();
    const int keyColumn = m_restScan->orderColumns() - 1;
    const int sumColumn = m_restScan->orderColumns();
    std::vector<qint64> read;
    try {
        m_restScan->read(0, budgetMs, [&](sqlite3_stmt *handle) {
            const qint64 key = sqlite3_column_int64(handle, keyColumn);
            if (!m_keysRead->take(key))
                return;
            read.push_back(key);
            m_sums.addWithKeys(handle, sumColumn);
        });
    } catch (...) {
        // The scan goes on after the last key it read: keep those.
        m_sums.distrust();
        appendKeys(read, announce);
        throw;
    }
    m_sums.sliceEnded();
    appendKeys(read, announce);
    if (m_rest == Rest::Slices && m_restScan->atEnd())
        finishKeys();
}

void KeyedPageRows::appendKeys(std::vector<qint64> &read, bool announce)
{
    if (read.empty())
        return;
    // A million keys grown a slice at a time would be copied again and again into new memory:
    // room for as many as the read ahead has met is made at once.
    if (const size_t wanted = m_keys.size() + read.size(); wanted > m_keys.capacity()) {
        const size_t ahead =
            m_readAhead ? size_t(m_readAhead->trail()->rowsAhead()) + size_t(pageRows) : 0;
        m_keys.reserve(std::max({wanted * 2, ahead}));
    }
    // Before an appended row not yet posted, which stays at the end.
    auto at = m_keys.end();
    while (at != m_keys.begin() && *(at - 1) < 0)
        --at;
    const int first = int(at - m_keys.begin());
    const int last = first + int(read.size()) - 1;
    const bool tell = announce && !m_owner.viewsQuiet();
    if (tell)
        m_owner.emitAboutToAppendRows(first, last);
    m_keys.insert(at, read.begin(), read.end());
    const int current = m_owner.currentRow();
    if (current >= first && first < int(m_keys.size()) - int(read.size()))
        m_owner.setCurrentRowSilently(current + int(read.size()));
    if (tell)
        m_owner.emitRowsAppended();
    // Unannounced keys are read for a caller that places the current row itself.
    if (announce)
        m_owner.rowsArrived();
}

void KeyedPageRows::finishKeys()
{
    m_sums.keysEnded();
    enter(Rest::None);
    // The slices of a long list leave freed room behind (the keys outgrown, each slice's
    // rows): it goes back to the system once the list is in.
    if (m_keys.size() >= longList)
        malloc_trim(0);
    if (!m_owner.viewsQuiet())
        m_owner.emitAllRowsRead();
    startSums();
}

int KeyedPageRows::readUntilKey(qint64 key)
{
    while (keysPending()) {
        const int from = int(m_keys.size());
        readMore(Intervals::current().listSlice, false);
        const auto found =
            std::find(m_keys.begin() + std::min<qint64>(from, m_keys.size()), m_keys.end(), key);
        if (found != m_keys.end())
            return int(found - m_keys.begin());
    }
    return rowOfId(QVariant(key));
}

// Once the keys are in: asks for the missing sums, which the timer reads. No SQL here.
void KeyedPageRows::startSums()
{
    if (m_sums.failed() || m_sums.missing().empty())
        return;
    enter(Rest::Sums);
}

void KeyedPageRows::readSumSlice()
{
    // Along the list's order where an index gives it, else by iid.
    std::vector<KeysetScan::Term> order = m_listOrder;
    if (order.empty())
        order.push_back({m_fields.columns[m_fields.idField].name, false});
    const RunningSums::ScanRead read = m_sums.readScan(order, [&](KeysetScan &scan) {
        cutIntoPieces(scan, order, entriesPerPiece);
        m_sumsReadAhead = readAhead(scan);
    });
    if (read == RunningSums::ScanRead::More)
        return;
    enter(Rest::None);
    if (read == RunningSums::ScanRead::Nothing)
        return;
    if (read == RunningSums::ScanRead::Read && !m_owner.viewsQuiet())
        m_owner.emitTotalsRead();
    startSums(); // fields asked for meanwhile, or the scan again for the rows changed
}

// True when the keys name every row of the update table.
bool KeyedPageRows::listsWholeTable() const
{
    SqlStatement count(m_query.db, QLatin1String("select count(*) from ") + quoted(m_fields.table));
    if (!count.step())
        return false;
    const qint64 tableRows = sqlite3_column_int64(count.handle(), 0);
    qint64 stored = 0;
    qint64 largest = 0;
    for (qint64 key : m_keys) {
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
        for (qint64 key : m_keys) {
            if (key >= 0 && !seen[size_t(key)]) {
                seen[size_t(key)] = true;
                ++different;
            }
        }
    } else {
        std::vector<qint64> sorted;
        sorted.reserve(size_t(stored));
        std::copy_if(m_keys.begin(), m_keys.end(), std::back_inserter(sorted),
                     [](qint64 key) { return key >= 0; });
        std::sort(sorted.begin(), sorted.end());
        different = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    }
    return different == tableRows;
}

void KeyedPageRows::loadPage(int row)
{
    // A row being edited keeps its slot: the cache is dropped only while browsing.
    m_cache.readPage(m_keys, row, m_owner.browsing());
}

// The first visible row whose field holds the value, compared as DataColumn::matches does.
int KeyedPageRows::locate(int field, const QVariant &wanted) const
{
    if (field == m_fields.idField)
        return wanted.isNull() ? -1 : rowOfId(wanted);
    const DataColumn &column = m_fields.columns[field];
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
    SqlStatement statement(
        m_query.db, QLatin1String("select ") + quoted(m_fields.columns[m_fields.idField].name) +
                        QLatin1String(" from (select * from ") + m_query.keySource() +
                        QLatin1String(") where ") + condition);
    QVariantMap values = m_query.keySourceValues();
    if (!wanted.isNull())
        values.insert(QStringLiteral("locatevalue"), wanted);
    statement.bindAll(values);
    QSet<qint64> found;
    while (statement.step())
        found.insert(sqlite3_column_int64(statement.handle(), 0));
    if (found.isEmpty())
        return -1;
    for (int row = 0; row < int(m_keys.size()); ++row) {
        if (found.contains(m_keys[row]))
            return row;
    }
    return -1;
}

void KeyedPageRows::insertAppended(int raw)
{
    m_keys.push_back(m_cache.takeAppended(raw));
}

void KeyedPageRows::appendedRowPosted(int raw)
{
    // The row is found by its iid from now on.
    const qint64 id = m_fields.columns[m_fields.idField].ints[raw];
    const qint64 temporary = m_cache.appendedPosted(raw, id);
    std::replace(m_keys.begin(), m_keys.end(), temporary, id);
}

void KeyedPageRows::removeRaw(int raw)
{
    const int row = rowOfRaw(raw);
    if (m_rest == Rest::Sorting && row >= 0)
        m_sort->removed.push_back(m_keys[row]);
    if (row >= 0)
        m_keys.erase(m_keys.begin() + row);
    m_cache.forget(raw);
    m_sums.clear();
}

QVariant KeyedPageRows::total(int field, DataSet::Total kind) const
{
    if (field < 0 || field >= int(m_fields.columns.size()))
        return {};
    return m_sums.total(field, kind);
}

void KeyedPageRows::requestTotals(const QStringList &fields) const
{
    // Asking changes only what the timer reads next: no SQL, so const readers may ask.
    auto *self = const_cast<KeyedPageRows *>(this);
    self->m_sums.ask(fields);
    if (!keysPending())
        self->startSums();
}

bool KeyedPageRows::totalsReady() const
{
    return m_sums.allRead() || (!keysPending() && m_sums.missing().empty());
}

void KeyedPageRows::readTotals(const QStringList &fields)
{
    const bool read = m_sums.readNow(fields, [this] {
        const BoundSql from = sumSource();
        return std::make_pair(from.text, from.values);
    });
    if (read && !m_owner.viewsQuiet())
        m_owner.emitTotalsRead();
}

bool KeyedPageRows::pagedSnapshot(PagedRowsSnapshot *snapshot, bool withRest) const
{
    const bool restBySlices = withRest && m_rest == Rest::Slices && m_restScan && m_keysRead;
    if (!m_owner.browsing() || !m_cache.isPrepared() || !m_query.db.isOpen() ||
        sqlite3_get_autocommit(m_query.db.handle()) == 0 || (keysPending() && !restBySlices) ||
        std::any_of(m_keys.begin(), m_keys.end(), [](qint64 key) { return key < 0; }))
        return false;
    snapshot->restOfKeys = nullptr;
    if (keysPending()) {
        // The reader goes on where the slices are, on its own connection, taking no key the
        // list has taken: the keys it appends are those the slices would append.
        snapshot->restOfKeys = [scan = *m_restScan, taken = *m_keysRead](
                                   const Connection &db, std::vector<qint64> &keys) mutable {
            KeysetScan rest = scan.on(db);
            const int keyColumn = rest.orderColumns() - 1;
            rest.read(0, -1, [&](sqlite3_stmt *handle) {
                const qint64 key = sqlite3_column_int64(handle, keyColumn);
                if (taken.take(key))
                    keys.push_back(key);
            });
        };
    }
    snapshot->databaseFile = m_query.db.path();
    snapshot->pageSql = m_cache.sql();
    snapshot->pageKeys = pageRows;
    snapshot->params = m_cache.narrowsStatement() ? m_query.params : QVariantMap();
    snapshot->columns.clear();
    for (const DataColumn &column : m_fields.columns)
        snapshot->columns.push_back(column.withoutValues());
    snapshot->keyField = m_fields.idField;
    snapshot->keys = m_keys;
    return true;
}
