#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Which file a path names, from the kernel (statx on the path, no open of the file): the
// device, the inode and the file's birth time. The birth time tells a file made anew on a reused
// inode from the one before it. The status-change time would not do: every write, chmod, touch
// or hard link moves it. Where the file system keeps no birth time the identity is the device
// and the inode alone: a new file made on the inode of a damaged one is then taken for it, which
// errs on the side of writing nothing.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornNs = -1; // -1: the file system keeps no birth time

    bool operator==(const FileIdentity &) const = default;
    // The file the path names now; none when there is no file there.
    static std::optional<FileIdentity> of(const QString &path);
    // One line of text, as the damage mark beside the file holds it.
    QByteArray text() const;
    static std::optional<FileIdentity> fromText(const QByteArray &text);
};

// One database file of the process, whatever path and however many connections reach it. It
// holds the file's damage state and whether a check of its pages runs, and never opens the
// file itself: opening and closing a descriptor of it would drop the locks SQLite holds on it
// for this process.
//
// The damage mark is shared with every other process through a small file beside the database
// (markerPathFor), written whole or not at all, that names the identity of the damaged file. A
// mark that names another identity (the file was put back or made anew since) does not apply.
// The mark outlives the process: the damaged file is left alone until the seller has it
// repaired or replaced. A mark found at the first open of a name that names another file than
// the one there now (the marked one was replaced) is removed then, so that it does not linger.
class DatabaseFile {
public:
    // The file the path names now; null when there is no file there.
    static std::shared_ptr<DatabaseFile> of(const QString &path);
    // The damage mark beside a database file.
    static QString markerPathFor(const QString &databasePath);
    // Whether any file was marked damaged by this process: a cheap test for paths that only
    // read.
    static bool anyMarkedHere();

    const FileIdentity &identity() const { return m_identity; }

    // Damaged, as this process found it or as a mark beside the file says (beside each name the
    // process reached it by). Looks at the mark with a stat of its name; reads it only when it
    // is there and changed since the last look.
    bool isDamaged();
    // Damaged as this process knows it already, without looking at the mark.
    bool isKnownDamaged() const { return m_damaged.load(std::memory_order_acquire); }
    // Marks the file damaged here and for every process (the mark beside it). The mark is
    // written under the file's write lock, taken on a connection of its own, so that a commit
    // of another process under way ends first and every later one finds the mark (a commit
    // looks at it while it holds that lock). writeLockHeld: the caller's connection holds the
    // lock already, in a write transaction, and waiting for it would wait for itself.
    void markDamaged(bool writeLockHeld = false);
    // For tests: called on the marking thread when it waits for another writer's lock; none by
    // default.
    static void setWriterWaitObserver(std::function<void()> observer);

    // While a check of the pages runs, no connection of the process checkpoints the file, not
    // even the last one to close: what the -wal holds reaches the file only once it passed.
    void beginCheck() { ++m_checks; }
    void endCheck() { --m_checks; }
    bool isChecking() const { return m_checks.load() > 0; }

    explicit DatabaseFile(const FileIdentity &identity);

private:
    // A mark's place beside a name of the file, and the mark as last read there.
    struct Marker {
        QByteArray path; // encoded for the system calls
        QByteArray seen; // its inode, time and size when last read
        bool matched = false;
    };
    void reachedAs(const QString &path);
    void removeStaleMark(const QByteArray &marker) const;

    const FileIdentity m_identity;
    std::atomic<bool> m_damaged{false};
    std::atomic<int> m_checks{0};
    std::mutex m_mutex; // m_markers
    std::vector<Marker> m_markers;
};
