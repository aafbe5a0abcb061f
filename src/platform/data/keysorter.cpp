/*
 * Runs a select whose column 0 is an integer key and whose next columns hold the sort terms, and
 * returns the keys in the terms' order. Each row is read into a flat array of Ordinals, with texts
 * and blobs stored as ids from a DistinctTexts table per term and column. Once every row is read,
 * the ids are replaced by ranks, so the final sort compares only numbers, with ties broken by key.
 * A stop flag is checked by SQLite's progress handler, in the read loop and in the ranking
 * threads, and each of these ends with Stopped. Ranking and sorting are split over up to eight
 * threads.
 */
#include "keysorter.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <sqlite3.h>

#include <QHashFunctions>
#include <QScopeGuard>
#include <QThread>

#include "collation.h"
#include "databaseerror.h"
#include "sqlstatement.h"

namespace {

// A value's place in SQLite's order: its storage class (NULL, number, text, blob), then within
// it a number by value, or a text's rank. A number keeps what SQLite stored, an integer or a
// real: integers beyond 2^53 have no double of their own, so they compare as integers.
struct Ordinal {
    // A Kind value. It stays Null when the column's type matched no branch in run, so such a value
    // sorts before every number.
    quint8 kind = 0;
    bool real = false; // a number stored as a real: value holds its bits
    quint64 value = 0; // an integer's bits, a real's bits, or a text's rank
};

// Comparing kinds gives SQLite's order between storage classes: NULL, then numbers, then texts,
// then blobs.
enum Kind : quint8 { Null = 0, Number = 1, Text = 2, Blob = 3 };

// An integer against a real as SQLite compares them: exactly, with no rounding of either.
int compareIntegerToReal(qint64 integer, double real)
{
    // -2^63 is exact as a double, so a real below it is smaller than every qint64, and a real at
    // or above 2^63 is larger than every one.
    if (real < -9223372036854775808.0)
        return 1;
    if (real >= 9223372036854775808.0)
        return -1;
    // Truncates toward zero. For 3 against 3.5, the truncated value is 3 and the fraction is 0.5,
    // so the result is -1. For -3 against -3.5, the fraction is -0.5, so the result is 1.
    const auto truncated = qint64(real);
    if (integer != truncated)
        return integer < truncated ? -1 : 1;
    const double fraction = real - double(truncated); // exact: both lie within 2^63
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

int compareNumbers(const Ordinal &a, const Ordinal &b)
{
    // Both values are integers: their bits are read back as signed values.
    if (!a.real && !b.real) {
        const auto x = qint64(a.value);
        const auto y = qint64(b.value);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.real && b.real) {
        const auto x = std::bit_cast<double>(a.value);
        const auto y = std::bit_cast<double>(b.value);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed values: the integer is always passed first, and the sign is flipped when the real is
    // on the left.
    if (!a.real)
        return compareIntegerToReal(qint64(a.value), std::bit_cast<double>(b.value));
    return -compareIntegerToReal(qint64(b.value), std::bit_cast<double>(a.value));
}

int compare(const Ordinal &a, const Ordinal &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == Number)
        return compareNumbers(a, b);
    // Texts and blobs hold ranks by the time this runs. Two Nulls both hold 0 and compare equal.
    return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
}

bool stopAsked(const std::atomic<bool> *stop)
{
    // A null flag means no stop can ever be asked.
    return stop && stop->load(std::memory_order_relaxed);
}

// Below this many items a sort is not worth a thread.
constexpr size_t itemsPerThread = 16384;

int threadsFor(size_t items)
{
    // One thread per 16384 items, within 1 and the ideal thread count clamped to 1..8. For 100,000
    // items that is 6 threads; fewer than 32768 items gives one thread, which is a plain sort.
    return int(std::clamp<size_t>(items / itemsPerThread, 1,
                                  size_t(std::clamp(QThread::idealThreadCount(), 1, 8))));
}

// Sorts items in parts on threads of their own, then merges the parts pairwise, also on
// threads. less must be safe to call from several threads at once.
template <typename Items, typename Less> void sortInParts(Items &items, Less less)
{
    const size_t parts = size_t(threadsFor(items.size()));
    if (parts <= 1) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    // Even part edges: 10 items in 3 parts give 0, 3, 6, 10.
    std::vector<size_t> bounds(parts + 1);
    for (size_t part = 0; part <= parts; ++part)
        bounds[part] = items.size() * part / parts;
    {
        // The jthreads join when this block ends, so every part is sorted before any merge begins.
        std::vector<std::jthread> threads;
        for (size_t part = 0; part < parts; ++part)
            threads.emplace_back([&, part] {
                std::sort(items.begin() + qsizetype(bounds[part]),
                          items.begin() + qsizetype(bounds[part + 1]), less);
            });
    }
    Items merged(items.size());
    // Each round merges neighbouring runs. With bounds 0, 3, 6, 10, the first round merges [0,3)
    // with [3,6); the odd run [6,10) has to equal to middle, so it is merged with an empty range,
    // which just moves it. next becomes 0, 6, 10, the second round gives 0, 10, and the loop
    // stops.
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        {
            std::vector<std::jthread> threads;
            for (size_t part = 0; part + 1 < bounds.size(); part += 2) {
                const size_t from = bounds[part];
                const size_t middle = bounds[part + 1];
                const size_t to = part + 2 < bounds.size() ? bounds[part + 2] : middle;
                next.push_back(to);
                threads.emplace_back([&, from, middle, to] {
                    std::merge(std::make_move_iterator(items.begin() + qsizetype(from)),
                               std::make_move_iterator(items.begin() + qsizetype(middle)),
                               std::make_move_iterator(items.begin() + qsizetype(middle)),
                               std::make_move_iterator(items.begin() + qsizetype(to)),
                               merged.begin() + qsizetype(from), less);
                });
            }
        }
        // The merged runs become items, and the moved-from elements become the next round's
        // scratch space. Each merge writes its whole range, so the old contents do not matter.
        items.swap(merged);
        bounds = std::move(next);
    }
}

// The distinct texts (or blobs) of one column as SQLite gives them, UTF-8, each given an id
// as it is met; ranked once the column is read, equal ranks for texts that sort alike. An
// open-addressed table over one buffer: a million rows cost no allocation each.
class DistinctTexts {
public:
    // Ids are dense from 0, in the order texts are first met, and an equal text gets its earlier
    // id back.
    quint32 idOf(std::string_view text)
    {
        // Keeps the table at most half full, so the probe below always reaches a free slot. The
        // slot count is a power of two, so the mask can wrap the index.
        if ((m_hashes.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t hash = qHashBits(text.data(), text.size());
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const quint32 slot = m_slots[at];
            if (slot == 0) {
                const auto id = quint32(m_hashes.size());
                m_bytes.append(text);
                m_ends.push_back(m_bytes.size());
                m_hashes.push_back(hash);
                m_slots[at] = id + 1;
                return id;
            }
            // The stored hash is checked first, so the bytes are compared only when the hashes
            // match.
            if (m_hashes[slot - 1] == hash && this->text(slot - 1) == text)
                return slot - 1;
        }
    }

    size_t size() const { return m_hashes.size(); }

    std::string_view text(quint32 id) const
    {
        // m_ends[id] is where text id ends in m_bytes; it starts where the previous id ends.
        const size_t from = id == 0 ? 0 : m_ends[id - 1];
        return std::string_view(m_bytes).substr(from, m_ends[id] - from);
    }

    enum class Order {
        Collated, // by TextCollation's key
        NoCase,   // as SQLite's NOCASE compares texts
        Bytes,    // as SQLite compares blobs
    };

    // The rank of each id.
    SystemPagesVector<quint64> ranks(Order order, const std::atomic<bool> *stop) const
    {
        if (order == Order::Collated)
            return collatedRanks(stop);
        std::vector<QString> texts;
        // NOCASE texts are decoded once to QString, so they can be compared case-insensitively.
        // The Bytes order compares the raw bytes.
        if (order == Order::NoCase) {
            texts.reserve(size());
            for (quint32 id = 0; id < size(); ++id) {
                const std::string_view bytes = text(id);
                texts.push_back(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
            }
        }
        const auto compare = [&](quint32 a, quint32 b) {
            return order == Order::NoCase ? texts[a].compare(texts[b], Qt::CaseInsensitive)
                                          : text(a).compare(text(b));
        };
        return ranksBy(compare);
    }

private:
    void grow()
    {
        // At least 1024 slots, or double the current count. Entries are placed again from their
        // stored hashes, so no text is read again.
        SystemPagesVector<quint32> slots(std::max<size_t>(1024, m_slots.size() * 2), 0);
        const size_t mask = slots.size() - 1;
        for (quint32 id = 0; id < m_hashes.size(); ++id) {
            size_t at = m_hashes[id] & mask;
            while (slots[at] != 0)
                at = (at + 1) & mask;
            slots[at] = id + 1;
        }
        m_slots = std::move(slots);
    }

    // The texts' keys are made on several threads, each with a collator of its own, and the
    // ids sorted by them there too.
    SystemPagesVector<quint64> collatedRanks(const std::atomic<bool> *stop) const
    {
        const size_t count = size();
        const size_t parts = size_t(threadsFor(count));
        // Each thread writes keys for its own contiguous range of ids into its own buffer.
        // keyEnds[id] is first an end within that part's buffer.
        std::vector<SystemPagesBytes> keys(parts);
        SystemPagesVector<size_t> keyEnds(count);
        std::atomic<bool> stopped = false;
        {
            std::vector<std::jthread> threads;
            for (size_t part = 0; part < parts; ++part)
                threads.emplace_back([&, part] {
                    const TextCollation collation(TextCollation::prototype());
                    SystemPagesBytes &made = keys[part];
                    made.reserve((count / parts + 1) * 16);
                    QString decoded;
                    for (size_t id = count * part / parts; id < count * (part + 1) / parts; ++id) {
                        // Checked every 1024 ids. The shared stopped flag makes the other threads
                        // give up too.
                        if ((id & 1023) == 0 && (stopAsked(stop) || stopped)) {
                            stopped = true;
                            return;
                        }
                        const std::string_view bytes = text(quint32(id));
                        decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
                        collation.appendKey(decoded, made);
                        keyEnds[id] = made.size();
                    }
                });
        }
        // Thrown only after every thread has joined.
        if (stopped)
            throw KeySorter::Stopped{};
        // One buffer, the parts' ends moved by where each part's keys now start.
        SystemPagesBytes all;
        // The parts are joined in id order, so the ends stay increasing from id 0, which keyOf
        // relies on. Each part's buffer is freed once it is copied.
        for (size_t part = 0; part < parts; ++part) {
            const size_t base = all.size();
            all += keys[part];
            keys[part] = SystemPagesBytes();
            for (size_t id = count * part / parts; id < count * (part + 1) / parts; ++id)
                keyEnds[id] += base;
        }
        const auto keyOf = [&](quint32 id) {
            const size_t from = id == 0 ? 0 : keyEnds[id - 1];
            return std::string_view(all).substr(from, keyEnds[id] - from);
        };
        // Collation keys compare bytewise in the collation's order.
        return ranksBy([&](quint32 a, quint32 b) { return keyOf(a).compare(keyOf(b)); });
    }

    // Sorts the ids, then walks them in order: the rank goes up only where neighbours differ. With
    // NOCASE, "A", "a" and "b" get ranks 0, 0 and 1.
    template <typename Compare> SystemPagesVector<quint64> ranksBy(Compare compare) const
    {
        const size_t count = size();
        SystemPagesVector<quint32> order(count);
        std::iota(order.begin(), order.end(), 0);
        sortInParts(order, [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
        SystemPagesVector<quint64> rank(count);
        quint64 current = 0;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0)
                ++current;
            rank[order[i]] = current;
        }
        return rank;
    }

    SystemPagesBytes m_bytes;
    SystemPagesVector<size_t> m_ends;
    SystemPagesVector<size_t> m_hashes;
    SystemPagesVector<quint32> m_slots; // id + 1; 0 is free
};

std::string_view textOf(sqlite3_stmt *handle, int column)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(handle, column));
    // SQLite's rule is that the text is fetched before its byte count, so the count matches the
    // UTF-8 form. A null pointer gives an empty view.
    return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(handle, column)))
                 : std::string_view();
}

std::string_view blobOf(sqlite3_stmt *handle, int column)
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(handle, column));
    return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(handle, column)))
                 : std::string_view();
}

} // namespace

KeySorter::KeySorter(QString sql, QVariantMap values, std::vector<Term> terms)
    : m_sql(std::move(sql)), m_values(std::move(values)), m_terms(std::move(terms))
{
}

KeySorter::Keys KeySorter::run(const Connection &db, const std::atomic<bool> *stop,
                               const Progress &progress) const
{
    // SQLite breaks off the read once a stop is asked for.
    if (stop)
        sqlite3_progress_handler(
            db.handle(), 1000,
            [](void *flag) -> int {
                return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
            },
            const_cast<std::atomic<bool> *>(stop));
    // Removes the handler on every way out, throws included, so it never outlives this call's
    // flag.
    const auto noHandler = qScopeGuard([&db, stop] {
        if (stop)
            sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    });

    const size_t terms = m_terms.size();
    // A negative expectation counts as none, and reserves nothing.
    const auto expected = size_t(std::max<qint64>(progress.expectedRows, 0));
    Keys keys;
    keys.reserve(expected);
    SystemPagesVector<Ordinal> values; // row-major, a value a term; texts by id until ranked
    values.reserve(expected * terms);
    // The tables are per term, so each column's texts are ranked on their own.
    std::vector<DistinctTexts> texts(terms);
    std::vector<DistinctTexts> blobs(terms);
    try {
        SqlStatement statement(db, m_sql);
        statement.bindAll(m_values);
        sqlite3_stmt *handle = statement.handle();
        while (statement.step()) {
            // Every 4096 rows. The total reported is never below the rows read so far, and it is 0
            // when no count was expected.
            if ((keys.size() & 4095) == 0) {
                if (stopAsked(stop))
                    throw Stopped{};
                if (progress.rowsRead && !keys.empty())
                    progress.rowsRead(qint64(keys.size()),
                                      expected > 0 ? qint64(std::max(expected, keys.size())) : 0);
            }
            keys.push_back(sqlite3_column_int64(handle, 0));
            for (size_t t = 0; t < terms; ++t) {
                const int column = int(t) + 1;
                const int type = sqlite3_column_type(handle, column);
                Ordinal value;
                // A text term reads every value as text. Text stored in any other term is ranked
                // below with NOCASE.
                if (m_terms[t].text) {
                    // NULL shows, and sorts, as the empty text.
                    value.kind = Text;
                    value.value = texts[t].idOf(type == SQLITE_NULL ? std::string_view()
                                                                    : textOf(handle, column));
                } else if (type == SQLITE_INTEGER) {
                    value.kind = Number;
                    value.value = quint64(sqlite3_column_int64(handle, column));
                } else if (type == SQLITE_FLOAT) {
                    value.kind = Number;
                    value.real = true;
                    value.value = std::bit_cast<quint64>(sqlite3_column_double(handle, column));
                } else if (type == SQLITE_TEXT) {
                    value.kind = Text;
                    value.value = texts[t].idOf(textOf(handle, column));
                } else if (type == SQLITE_BLOB) {
                    value.kind = Blob;
                    value.value = blobs[t].idOf(blobOf(handle, column));
                }
                values.push_back(value);
            }
        }
    } catch (const DatabaseError &) {
        // An error that came with a stop request is the handler's interruption, so it is turned
        // into Stopped.
        if (stopAsked(stop))
            throw Stopped{};
        throw;
    }
    if (progress.rowsRead)
        progress.rowsRead(qint64(keys.size()), qint64(keys.size()));

    // Ids become ranks, so every comparison below is one of numbers.
    for (size_t t = 0; t < terms; ++t) {
        // Text terms use collated ranks, other terms NOCASE. Each table is freed as soon as its
        // ranks have been applied.
        const SystemPagesVector<quint64> textRank = texts[t].ranks(
            m_terms[t].text ? DistinctTexts::Order::Collated : DistinctTexts::Order::NoCase, stop);
        const SystemPagesVector<quint64> blobRank =
            blobs[t].ranks(DistinctTexts::Order::Bytes, stop);
        texts[t] = DistinctTexts();
        blobs[t] = DistinctTexts();
        for (size_t row = 0; row < keys.size(); ++row) {
            Ordinal &value = values[row * terms + t];
            if (value.kind == Text)
                value.value = textRank[value.value];
            else if (value.kind == Blob)
                value.value = blobRank[value.value];
        }
    }
    // The ranking threads check the flag only every 1024 ids, so the flag is checked once more
    // before the final sort.
    if (stopAsked(stop))
        throw Stopped{};

    SystemPagesVector<quint32> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    sortInParts(order, [&](quint32 a, quint32 b) {
        for (size_t t = 0; t < terms; ++t) {
            // Terms are compared in turn, and the first difference decides; a descending term
            // flips it. Rows equal on every term go by ascending key.
            const int order = compare(values[a * terms + t], values[b * terms + t]);
            if (order != 0)
                return m_terms[t].descending ? order > 0 : order < 0;
        }
        return keys[a] < keys[b];
    });
    Keys sorted;
    sorted.reserve(keys.size());
    for (quint32 row : order)
        sorted.push_back(keys[row]);
    return sorted;
}
