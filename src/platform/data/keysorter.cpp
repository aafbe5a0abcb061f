#include "keysorter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QScopeGuard>

#include "collation.h"
#include "databaseerror.h"
#include "sqlstatement.h"

namespace {

// A value's place in SQLite's order: its storage class (NULL, number, text, blob), then within
// it a number's bits in an order that compares as unsigned, or a text's rank.
struct Ordinal {
    quint8 kind = 0;
    quint64 value = 0;

    friend bool operator<(const Ordinal &a, const Ordinal &b)
    {
        return a.kind != b.kind ? a.kind < b.kind : a.value < b.value;
    }
    friend bool operator==(const Ordinal &a, const Ordinal &b)
    {
        return a.kind == b.kind && a.value == b.value;
    }
};

enum Kind : quint8 { Null = 0, Number = 1, Text = 2, Blob = 3 };

quint64 orderedBits(double number)
{
    const auto bits = std::bit_cast<quint64>(number == 0.0 ? 0.0 : number); // -0 is 0
    return (bits >> 63) ? ~bits : (bits | (quint64(1) << 63));
}

// The distinct texts (or blobs) of one column, each given an id as it is met; ranked once the
// column is read, equal ranks for texts that sort alike.
class DistinctTexts {
public:
    quint32 idOf(const QString &text)
    {
        const auto found = m_ids.constFind(text);
        if (found != m_ids.constEnd())
            return found.value();
        const auto id = quint32(m_texts.size());
        m_ids.insert(text, id);
        m_texts.push_back(text);
        return id;
    }

    // The rank of each id: by TextCollation's key for a text term, else as SQLite's NOCASE
    // compares them.
    std::vector<quint64> ranks(bool collated, const std::atomic<bool> *stop) const
    {
        const size_t count = m_texts.size();
        std::vector<quint32> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::vector<QByteArray> keys;
        if (collated) {
            const TextCollation collation;
            keys.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                if ((i & 1023) == 0 && stop && stop->load(std::memory_order_relaxed))
                    throw KeySorter::Stopped{};
                keys.push_back(collation.key(m_texts[i]));
            }
        }
        const auto compare = [&](quint32 a, quint32 b) {
            return collated ? TextCollation::compareKeys(keys[a], keys[b])
                            : m_texts[a].compare(m_texts[b], Qt::CaseInsensitive);
        };
        std::sort(order.begin(), order.end(),
                  [&](quint32 a, quint32 b) { return compare(a, b) < 0; });
        std::vector<quint64> rank(count);
        quint64 current = 0;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0)
                ++current;
            rank[order[i]] = current;
        }
        return rank;
    }

private:
    QHash<QString, quint32> m_ids;
    std::vector<QString> m_texts;
};

QString textOf(sqlite3_stmt *handle, int column)
{
    const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(handle, column));
    return QString(chars, sqlite3_column_bytes16(handle, column) / 2);
}

} // namespace

KeySorter::KeySorter(QString sql, QVariantMap values, std::vector<Term> terms)
    : m_sql(std::move(sql)), m_values(std::move(values)), m_terms(std::move(terms))
{
}

std::vector<qint64> KeySorter::run(const Connection &db, const std::atomic<bool> *stop) const
{
    const auto stopped = [stop] {
        return stop && stop->load(std::memory_order_relaxed);
    };
    // SQLite breaks off the read once a stop is asked for.
    if (stop)
        sqlite3_progress_handler(
            db.handle(), 1000,
            [](void *flag) -> int {
                return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
            },
            const_cast<std::atomic<bool> *>(stop));
    const auto noHandler = qScopeGuard([&db, stop] {
        if (stop)
            sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    });

    const size_t terms = m_terms.size();
    std::vector<qint64> keys;
    std::vector<Ordinal> values; // row-major, a value a term; texts by id until ranked
    std::vector<DistinctTexts> distinct(terms);
    try {
        SqlStatement statement(db, m_sql);
        statement.bindAll(m_values);
        sqlite3_stmt *handle = statement.handle();
        while (statement.step()) {
            if ((keys.size() & 4095) == 0 && stopped())
                throw Stopped{};
            keys.push_back(sqlite3_column_int64(handle, 0));
            for (size_t t = 0; t < terms; ++t) {
                const int column = int(t) + 1;
                const int type = sqlite3_column_type(handle, column);
                Ordinal value;
                if (m_terms[t].text) {
                    // NULL shows, and sorts, as the empty text.
                    value.kind = Text;
                    value.value =
                        distinct[t].idOf(type == SQLITE_NULL ? QString() : textOf(handle, column));
                } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                    value.kind = Number;
                    value.value = orderedBits(sqlite3_column_double(handle, column));
                } else if (type == SQLITE_TEXT) {
                    value.kind = Text;
                    value.value = distinct[t].idOf(textOf(handle, column));
                } else if (type == SQLITE_BLOB) {
                    value.kind = Blob;
                    const auto *bytes =
                        static_cast<const char *>(sqlite3_column_blob(handle, column));
                    value.value = distinct[t].idOf(QString::fromLatin1(
                        QByteArray(bytes, sqlite3_column_bytes(handle, column)).toHex()));
                }
                values.push_back(value);
            }
        }
    } catch (const DatabaseError &) {
        if (stopped())
            throw Stopped{};
        throw;
    }

    // Ids become ranks, so every comparison below is one of integers.
    for (size_t t = 0; t < terms; ++t) {
        const std::vector<quint64> rank = distinct[t].ranks(m_terms[t].text, stop);
        distinct[t] = DistinctTexts();
        for (size_t row = 0; row < keys.size(); ++row) {
            Ordinal &value = values[row * terms + t];
            if (value.kind == Text || value.kind == Blob)
                value.value = rank[value.value];
        }
    }
    if (stopped())
        throw Stopped{};

    std::vector<quint32> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        for (size_t t = 0; t < terms; ++t) {
            const Ordinal &x = values[a * terms + t];
            const Ordinal &y = values[b * terms + t];
            if (x == y)
                continue;
            return m_terms[t].descending ? y < x : x < y;
        }
        return keys[a] < keys[b];
    });
    std::vector<qint64> sorted;
    sorted.reserve(keys.size());
    for (quint32 row : order)
        sorted.push_back(keys[row]);
    return sorted;
}
