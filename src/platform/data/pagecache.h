#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QString>

#include "rowstore.h"

class SqlStatement;

// The rows of a paged list found by key (pagedrows.md): the fields' values hold them, one
// slot a row, read a page of keys at a time with one statement prepared at open.
class PageCache {
public:
    static constexpr int pageRows = 200;

    PageCache(const RowQuery &query, RowFields &fields);
    ~PageCache();
    PageCache(const PageCache &) = delete;
    PageCache &operator=(const PageCache &) = delete;

    // The page statement for the described fields, which need an iid.
    void prepare();
    void clear(); // the slots and the statement
    bool isPrepared() const { return m_statement != nullptr; }
    QString sql() const;
    // The page statement narrows the list's statement (computed columns): it binds its values.
    bool narrowsStatement() const { return m_narrowsStatement; }

    int slotOf(qint64 key) const { return m_slotOfKey.value(key, -1); }
    bool holds(qint64 key) const { return m_slotOfKey.contains(key); }
    int slots() const { return int(m_keyOfSlot.size()); }
    qint64 keyOf(int slot) const { return m_keyOfSlot[size_t(slot)]; }
    // The keys of the page of the row, those not held read in; a full cache is dropped first
    // when it may be.
    void readPage(const std::vector<qint64> &keys, int row, bool mayDrop);
    // Appended rows not posted yet, under temporary keys.
    std::vector<qint64> temporaryKeys() const;
    qint64 takeAppended(int slot);              // its temporary key
    qint64 appendedPosted(int slot, qint64 id); // the temporary key it had
    void forget(int slot);

private:
    void drop();

    static constexpr int cachedRows = 4000;

    const RowQuery &m_query;
    RowFields &m_fields;
    QHash<qint64, int> m_slotOfKey;
    std::vector<qint64> m_keyOfSlot;
    qint64 m_nextTemporaryKey = -1; // an appended row's key until its iid is read back
    std::unique_ptr<SqlStatement> m_statement;
    bool m_narrowsStatement = false;
    bool m_kindsSettled = false; // computed fields take their kind from the first page
};
