#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "jobservice.h"
#include "keysetscan.h"
#include "keysorter.h"
#include "pagecache.h"
#include "rowstore.h"
#include "runningsums.h"
#include "scanreadahead.h"

class QObject;
class QTimer;

// The rows of a list that may hold millions, read by page (pagedrows.md): the iids of the
// visible rows in order, and a cache of rows found by iid, read a page at a time (PageCache).
// open reads the keys of the first page; the rest come in keyset slices from a timer, and the
// sums asked for with them (RunningSums). Sort and filter run in SQL.
class KeyedPageRows : public RowStore {
public:
    KeyedPageRows(Owner &owner, const RowQuery &query, RowFields &fields);
    ~KeyedPageRows() override;

    bool isPaged() const override { return true; }
    void clear() override;
    // False without an iid to find rows by.
    bool load(int expectedRows) override;
    // The rows are read by page from here on in load.
    bool hasPageStatement() const { return m_cache.isPrepared(); }

    int rowCount() const override { return int(m_keys.size()); }
    int rawRowCount() const override { return rowCount(); }
    int rawRow(int row) const override { return slotOf(row); }
    int rowOfRaw(int raw) const override;
    QVariant idAt(int row) const override;
    int findId(const QVariant &id) override;
    RowMark mark(int row) const override { return {idAt(row), -1}; }
    int find(const RowMark &mark) override { return findId(mark.id); }
    int locate(int field, const QVariant &wanted) const override;

    void sort() override; // the next rebuild changes the order only
    void rebuild() override;
    void sqlFilterChanged() override {} // the next read of the keys applies it

    bool rowsPending() const override { return keysPending(); }
    void fetchAll() override;
    void awaitFirstRow() override;
    void awaitOrder() override;
    void awaitCurrentRow() override;

    void rowsChanged() override;
    void insertAppended(int raw) override;
    void appendedRowPosted(int raw) override;
    void removeRaw(int raw) override;

    QVariant total(int field, DataSet::Total kind) const override;
    void requestTotals(const QStringList &fields) const override;
    bool totalsReady() const override;
    void readTotals(const QStringList &fields) override;

    bool pagedSnapshot(PagedRowsSnapshot *snapshot, bool withRest) const override;

private:
    class KeysTaken;
    // A sort of the keys as a job of the program (startSort).
    struct SortWork {
        QPointer<Job> job;
        std::vector<qint64> removed; // deleted on the window's thread while it sorts
    };
    // SQL text with the values of its placeholders, made together so they cannot disagree.
    struct BoundSql {
        QString text;
        QVariantMap values;
    };

    int slotOf(int row) const; // the cache slot of a row, its page read in when not cached
    int rowOfId(const QVariant &id) const;
    bool keysPending() const
    {
        return m_rest == Rest::Slices || m_rest == Rest::OneGo || m_rest == Rest::Sorting;
    }
    void scheduleRest() const;
    void readSliceFromTimer();
    // Reads what is still to come: a slice, the rest in one go, or the sort here.
    void readMore(qint64 budgetMs, bool announce);
    KeySorter sorter() const;
    // false when it cannot run beside the window; rows: those it will read, 0 for not known
    bool startSort(qint64 rows);
    void stopSort();
    void sortEnded(const std::shared_ptr<SortWork> &work, JobResult<KeySorter::Keys> &result);
    void takeSortedKeys(KeySorter::Keys sorted, const std::vector<qint64> &removed);
    void sortHere();
    QObject *context() const;
    void readRest();
    void readRestInOneGo();
    void parseListOrder();
    bool beginKeys();
    // fromTimer: a slice of the timer, which may wait for the read ahead; other callers need
    // the keys now and read them themselves.
    void readSlice(qint64 budgetMs, bool announce, bool fromTimer = false);
    // A read ahead of the scan's pieces, which the scan then follows; null where it has no
    // pieces or the database is no file.
    std::unique_ptr<ScanReadAhead> readAhead(KeysetScan &scan) const;
    void appendKeys(std::vector<qint64> &read, bool announce);
    void finishKeys();
    void cutIntoPieces(KeysetScan &scan, const std::vector<KeysetScan::Term> &order,
                       int entries) const;
    void startSums();
    void readSumSlice();
    // Reads slices until the key is among the keys read or there are no more; its row or -1.
    int readUntilKey(qint64 key);
    bool listsWholeTable() const;
    // With a limit, at most that many keys; keysPending when there are more.
    void loadKeys(int limit = 0);
    void loadPage(int row);
    BoundSql sumSource() const;

    static constexpr int pageRows = PageCache::pageRows;

    // The iids of the visible rows in order; the cache holds rows ("slots") found by key.
    std::vector<qint64> m_keys;
    PageCache m_cache;
    // Number fields a view has asked to sum are read with the keys from then on, in the same
    // pass over the rows; those asked for after the keys by a scan of their own.
    RunningSums m_sums;
    // open reads the keys of the first page only, so the first screen paints at once; the
    // rest are read by a zero timer, which runs after the paint the open posted, or by the
    // first call that needs them: along the list's order in slices, or in one go. A title
    // click leaves the keys shown while a thread sorts them. Once the keys are in, the timer
    // reads sums asked for that did not come with them. The state alone tells which of these
    // runs (pagedrows.md); enter() makes every change of it.
    enum class Rest {
        None,    // the keys are in and no sum is being read
        Slices,  // keys along the list's order (m_restScan, m_keysRead)
        OneGo,   // keys whole, at the next read
        Sorting, // a title-click sort on a thread (m_sort)
        Sums,    // the keys are in; the sums' scan of their own
    };
    void enter(Rest next);
    Rest m_rest = Rest::None;
    bool m_orderOnly = false; // the next rebuild is a sort: the same rows in another order
    std::shared_ptr<SortWork> m_sort;
    mutable std::unique_ptr<QObject> m_context; // receives the sort's end
    mutable std::unique_ptr<QTimer> m_restTimer;
    // The statement's own order (its closing "order by" over its fields, the iid last): the
    // keys after the first page are read along it in slices of a few milliseconds, each its
    // own statement that goes on after the last key read. Empty when the statement has no
    // order that can be read so; its keys are then read in one go.
    std::vector<KeysetScan::Term> m_listOrder;
    std::unique_ptr<KeysetScan> m_restScan; // the keys after those read, in slices
    // Every key the continuation has taken: a row renumbered by a commit between two of its
    // statements comes again under its new order, and is passed over.
    std::unique_ptr<KeysTaken> m_keysRead;
    // Reads the slices' rows ahead on a thread of its own, so that the file's pages are in
    // memory when a slice reads them (m_restScan follows its trail).
    std::unique_ptr<ScanReadAhead> m_readAhead;
    std::unique_ptr<ScanReadAhead> m_sumsReadAhead; // of the sums' scan of their own
};
