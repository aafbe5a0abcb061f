#include "scanreadahead.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <QVariant>

#include "connection.h"

ScanReadAhead::ScanReadAhead(const QString &path, const KeysetScan &scan)
    // The thread's copy holds no share of the window's connection.
    : m_thread([this, path, place = scan.on(Connection())] { run(path, place); })
{
}

ScanReadAhead::~ScanReadAhead()
{
    m_stop = true;
    m_thread.join();
}

void ScanReadAhead::run(const QString &path, KeysetScan scan)
{
    try {
        Connection db = Connection::openReadOnly(path);
        // A stop interrupts the statement that runs: a step over cold pages may take long.
        sqlite3_progress_handler(
            db.handle(), 1000,
            [](void *stop) { return static_cast<std::atomic<bool> *>(stop)->load() ? 1 : 0; },
            &m_stop);
        // Another program's lock is waited for as the connection's timeout says, but a stop
        // ends the wait at once.
        sqlite3_busy_handler(
            db.handle(),
            [](void *stop, int tries) {
                if (static_cast<std::atomic<bool> *>(stop)->load() ||
                    tries >= Connection::busyTimeoutMs())
                    return 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 1;
            },
            &m_stop);
        KeysetScan ahead = scan.on(db);
        qint64 rows = 0;
        std::vector<QVariant> end;
        while (!m_stop) {
            if (!ahead.readPiece(&end, &rows)) {
                m_trail->finish(rows);
                break;
            }
            m_trail->add(std::move(end), rows);
        }
        if (m_stop)
            m_trail->lose();
        db.close();
    } catch (const std::exception &error) {
        // Only the read ahead ends: the window's scan reads the same rows itself.
        m_trail->lose();
        if (!m_stop)
            std::fprintf(stderr, "The list's rows were not read ahead: %s\n", error.what());
    } catch (...) {
        m_trail->lose();
    }
}
