#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QString>

#include "keysetscan.h"

// Reads a keyset scan's rows ahead of the window's thread, on a thread and a read-only
// connection of its own, piece by piece, and leaves the end of each piece read in a trail
// that the scan on the window's thread follows (KeysetScan::follow). What it reads first is
// what the window reads next, so the file's pages are in memory by then: a file just out of
// the system's cache is read here, and the window never waits on the disk for a slice.
// It reads nothing the window uses; a failure only ends it, and the follower finds its own
// piece ends from there.
class ScanReadAhead {
public:
    // Starts reading from the scan's place in the database file at path.
    ScanReadAhead(const QString &path, const KeysetScan &scan);
    // Stops the read (within a few of SQLite's steps) and waits for its thread.
    ~ScanReadAhead();
    ScanReadAhead(const ScanReadAhead &) = delete;
    ScanReadAhead &operator=(const ScanReadAhead &) = delete;

    std::shared_ptr<const PieceTrail> trail() const { return m_trail; }

private:
    void run(const QString &path, KeysetScan scan);

    std::shared_ptr<PieceTrail> m_trail = std::make_shared<PieceTrail>();
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
