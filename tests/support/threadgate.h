#pragma once

#include <atomic>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <sqlite3.h>

// threadgate(), an SQL function true for every row, on every connection opened while installed
// (sqlite3_auto_extension(ThreadGate::install)): once armed, the first row read on a thread
// other than the window's waits there until released, so that a job reading beside the window
// is caught in the middle of its read.
namespace ThreadGate {
inline std::atomic<bool> armed{false};
inline QSemaphore entered;
inline QSemaphore release;

inline void gate(sqlite3_context *context, int, sqlite3_value **)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread() &&
        armed.exchange(false)) {
        entered.release();
        release.acquire();
    }
    sqlite3_result_int(context, 1);
}

inline int install(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(db, "threadgate", 0, SQLITE_UTF8, nullptr, gate, nullptr,
                                   nullptr);
}
} // namespace ThreadGate
