#pragma once

// A disk that fills up while the test runs. SQLite's files in this process are written through
// a wrapper of its default file layer; while the disk is full every write into a file fails the
// way a full disk makes it fail (SQLITE_FULL, as SQLite's own layer turns ENOSPC), deep in
// SQLite's pager and journal, so the program meets the error where a seller's would; a -shm
// that has to grow (a -wal found at open, with no -shm beside it) fails as SQLite's own layer
// fails it, an I/O error of ENOSPC. Reads and everything else pass unchanged.
namespace FullDisk {

// Wraps the default file layer once; only connections opened after it see the full disk, so
// a test calls it before it opens its databases.
void install();
void setFull(bool full);
bool isFull();

// Full for as long as it lives.
class Scope {
public:
    Scope() { setFull(true); }
    ~Scope() { setFull(false); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace FullDisk
