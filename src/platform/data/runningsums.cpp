/*
 * Keeps the totals of a paged data set's number fields, one value for each field and total kind,
 * and decides when sums gathered over time can be stored. Sums come three ways: added row by row
 * alongside the key slices (keysBegin, sliceBegins, sliceEnded, keysEnded), read by a KeysetScan
 * of their own in slices (readScan), or computed in one SQL aggregate (readNow). Each way produces
 * the same three forms, ten-thousandths, rounded whole numbers and reals. Whether a sum survives
 * depends on m_rowEdits, which counts row edits, and on the database's change counters taken
 * around each slice.
 */
#include "runningsums.h"

#include <cmath>
#include <optional>

#include <sqlite3.h>

#include "intervals.h"
#include "sortondisk.h"
#include "sqlstatement.h"

void RunningSums::Adder::start(std::vector<int> summed)
{
    // Resets all three sums to zero, with one slot for each field in the given order.
    fields = std::move(summed);
    units.assign(fields.size(), 0);
    whole.assign(fields.size(), 0);
    reals.assign(fields.size(), 0);
}

void RunningSums::Adder::add(sqlite3_stmt *handle, int firstColumn)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const int column = firstColumn + int(i);
        // NULL values are skipped, as SQL's sum ignores them.
        if (sqlite3_column_type(handle, column) == SQLITE_NULL)
            continue;
        const double value = sqlite3_column_double(handle, column);
        // Each value is rounded before it is added, as readNow's per-row round does. For example,
        // 1.23456 adds 12346 units, 1 whole and 1.23456 to reals.
        units[i] += std::llround(value * 10000.0);
        whole[i] += std::llround(value);
        reals[i] += value;
    }
}

RunningSums::RunningSums(const RowQuery &query, const RowFields &fields)
    : m_query(query), m_fields(fields)
{
}

RunningSums::~RunningSums() = default;

void RunningSums::ask(const QStringList &names)
{
    // Names are kept lower-case. A name that matches no field is kept as well and is simply never
    // summed.
    for (const QString &name : names)
        m_summed.insert(name.toLower());
}

bool RunningSums::isSummed(int field) const
{
    const DataColumn &column = m_fields.columns[field];
    // Text and Date fields are never summed, even when asked for.
    return m_summed.contains(column.name.toLower()) && column.kind != FieldKind::Text &&
           column.kind != FieldKind::Date;
}

std::vector<int> RunningSums::summedFields() const
{
    std::vector<int> summed;
    for (int field = 0; field < int(m_fields.columns.size()); ++field) {
        if (isSummed(field))
            summed.push_back(field);
    }
    return summed;
}

std::vector<int> RunningSums::missing() const
{
    std::vector<int> missing;
    for (int field : summedFields()) {
        // Units serves as the marker for a known sum. store() and readNow() set all three kinds of
        // a field together, so Units present means the others are too.
        if (!m_totals.contains(qMakePair(field, int(DataSet::Total::Units))))
            missing.push_back(field);
    }
    return missing;
}

QVariant RunningSums::total(int field, DataSet::Total kind) const
{
    // Returns a null QVariant when that sum is not known.
    return m_totals.value(qMakePair(field, int(kind)));
}

void RunningSums::clear()
{
    // m_summed is kept, so fields that were asked for stay asked for.
    m_totals.clear();
    m_allRead = false;
}

// Sums read before a row changed are no sums of the rows now.
void RunningSums::rowsChanged()
{
    // Bumping the counter makes a key sum or scan already under way drop its result when it ends.
    ++m_rowEdits;
    m_failed = false;
    clear();
}

void RunningSums::closed()
{
    m_failed = false;
    clear();
}

void RunningSums::fail()
{
    // The failure holds until rowsChanged() or closed() clears it.
    stopScan();
    m_failed = true;
}

std::pair<qint64, qint64> RunningSums::databaseChanges() const
{
    // data_version moves with other connections' commits, total_changes with this one's.
    SqlStatement version(m_query.db, QStringLiteral("pragma data_version"));
    const qint64 others = version.step() ? sqlite3_column_int64(version.handle(), 0) : 0;
    return {others, sqlite3_total_changes64(m_query.db.handle())};
}

void RunningSums::keysBegin(std::vector<int> summed)
{
    m_withKeys.start(std::move(summed));
    // Starts out trusted. m_changesSeen is set to the same counters, so the first sliceBegins()
    // compares against this moment.
    m_trusted = true;
    m_editsAtKeys = m_rowEdits;
    m_sliceStart = databaseChanges();
    m_changesSeen = m_sliceStart;
}

// A slice runs several statements, each in a read snapshot of its own: a commit between two
// of them (or since the last slice) may renumber rows already read, which the scan then meets
// again. The keys passed over are not added; the sums hold only while nothing changed.
void RunningSums::sliceBegins()
{
    m_sliceStart = databaseChanges();
    // A difference means something committed between the end of the last slice and now.
    if (m_sliceStart != m_changesSeen)
        m_trusted = false;
}

void RunningSums::sliceEnded()
{
    // A difference means something committed while this slice ran.
    m_changesSeen = databaseChanges();
    if (m_changesSeen != m_sliceStart)
        m_trusted = false;
}

void RunningSums::keysEnded()
{
    // The sums are stored only when no slice saw a change and no row was edited since keysBegin().
    // Otherwise they are dropped, and missing() goes on reporting those fields to the scan.
    if (m_trusted && m_editsAtKeys == m_rowEdits)
        store(m_withKeys);
}

void RunningSums::store(const Adder &sums)
{
    for (size_t i = 0; i < sums.fields.size(); ++i) {
        const int field = sums.fields[i];
        m_totals.insert(qMakePair(field, int(DataSet::Total::Units)), QVariant(sums.units[i]));
        m_totals.insert(qMakePair(field, int(DataSet::Total::Whole)), QVariant(sums.whole[i]));
        m_totals.insert(qMakePair(field, int(DataSet::Total::Real)), QVariant(sums.reals[i]));
    }
}

RunningSums::ScanRead RunningSums::readScan(const std::vector<KeysetScan::Term> &order,
                                            const std::function<void(KeysetScan &)> &cut)
{
    // Only fields with no known sum are scanned, and if there are none, any running scan is
    // stopped.
    const std::vector<int> wanted = missing();
    if (wanted.empty()) {
        stopScan();
        return ScanRead::Nothing;
    }
    // An existing scan is dropped, with its partial sums, when the missing fields differ from the
    // ones it adds or rows were edited since it began.
    if (m_scan && (m_scanned.fields != wanted || m_editsAtScan != m_rowEdits))
        m_scan.reset(); // other fields are wanted now, or the rows changed
    if (!m_scan) {
        QStringList names;
        for (int field : wanted)
            names << m_fields.columns[field].name;
        // The scan reads the unfiltered statement as a subquery and applies sqlFilter itself, with
        // both sets of values bound.
        const QString from = QLatin1String("(\n") + m_query.sql() + QLatin1String("\n)");
        m_scan = std::make_unique<KeysetScan>(m_query.db, from, m_query.sqlFilter,
                                              m_query.keySourceValues(), order, names);
        // A scan that would sort or group for every slice reads in one go.
        m_scanInOneGo = m_scan->sortsEachSlice();
        if (!m_scanInOneGo)
            cut(*m_scan);
        m_scanned.start(wanted);
        m_editsAtScan = m_rowEdits;
    }
    // Each scanned row carries the order columns first, so the sums are read from the column after
    // them.
    const int sumColumn = m_scan->orderColumns();
    std::optional<SortOnDisk> onDisk;
    // The SortOnDisk is held only for a one-go read and is released when readScan returns.
    if (m_scanInOneGo)
        onDisk.emplace(m_query.db);
    m_scan->read(0, m_scanInOneGo ? -1 : Intervals::current().listSlice,
                 [&](sqlite3_stmt *handle) { m_scanned.add(handle, sumColumn); });
    // With More, the scan and its partial sums are kept for the caller's next call.
    if (!m_scan->atEnd())
        return ScanRead::More;
    m_scan.reset();
    // An edit during the scan discards the sums. Because m_scan is already reset, the next call
    // starts a fresh scan.
    if (m_editsAtScan != m_rowEdits)
        return ScanRead::Stale;
    store(m_scanned);
    return ScanRead::Read;
}

void RunningSums::stopScan()
{
    m_scan.reset();
}

bool RunningSums::readNow(const QStringList &fields,
                          const std::function<std::pair<QString, QVariantMap>()> &from)
{
    // Once every field has been read this way, nothing is left to read.
    if (m_allRead)
        return false;
    QSet<QString> wanted;
    for (const QString &name : fields)
        wanted.insert(name.toLower());
    // Each number field in each form, in one pass over the rows.
    QStringList sums;
    QList<QPair<int, int>> slots;
    // Skips fields that are not numbers, that were not named when names were given, or whose sums
    // are already known.
    for (int field = 0; field < int(m_fields.columns.size()); ++field) {
        const FieldKind kind = m_fields.columns[field].kind;
        const QString name = m_fields.columns[field].name.toLower();
        if (kind == FieldKind::Text || kind == FieldKind::Date ||
            (!wanted.isEmpty() && !wanted.contains(name)) ||
            m_totals.contains(qMakePair(field, int(DataSet::Total::Units))))
            continue;
        // A field read here counts as summed from now on, so summedFields() and missing() include
        // it.
        m_summed.insert(name);
        // Each value is cast to real and gives three aggregates: ten-thousandths rounded for each
        // row, whole numbers rounded for each row, and total() for the reals. coalesce turns the
        // sum of no rows into 0.
        const QString value = QLatin1String("cast(") +
                              RowStore::quoted(m_fields.columns[field].name) +
                              QLatin1String(" as real)");
        sums << QLatin1String("coalesce(sum(cast(round(") + value +
                    QLatin1String("*10000) as integer)),0)")
             << QLatin1String("coalesce(sum(cast(round(") + value +
                    QLatin1String(") as integer)),0)")
             << QLatin1String("total(") + value + QLatin1Char(')');
        // The slots run parallel to sums, so result column i fills slot i.
        slots << qMakePair(field, int(DataSet::Total::Units))
              << qMakePair(field, int(DataSet::Total::Whole))
              << qMakePair(field, int(DataSet::Total::Real));
    }
    if (sums.isEmpty()) {
        // allRead is set only when no names were given, that is, when every field was covered.
        m_allRead = wanted.isEmpty();
        return false;
    }
    // from() is called only when there is something to sum.
    const auto [source, values] = from();
    SqlStatement statement(m_query.db, QLatin1String("select ") + sums.join(QLatin1Char(',')) +
                                           QLatin1String(" from ") + source);
    statement.bindAll(values);
    // An aggregate without group by returns exactly one row, so the result is not checked.
    statement.step();
    for (int i = 0; i < slots.size(); ++i) {
        const bool real = slots.at(i).second == int(DataSet::Total::Real);
        m_totals.insert(slots.at(i), real ? QVariant(sqlite3_column_double(statement.handle(), i))
                                          : QVariant(sqlite3_column_int64(statement.handle(), i)));
    }
    m_allRead = wanted.isEmpty();
    return true;
}
