/*
 * Runs work on a new thread while a local event loop keeps turning, and hands back any exception
 * the work threw.
 */
#include "offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

std::exception_ptr runOffThread(const std::function<void()> &work)
{
    std::exception_ptr error;
    const auto guardedWork = [&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    };
    if (!QCoreApplication::instance()) {
        guardedWork();
        return error;
    }
    QThread *worker = QThread::create(guardedWork);
    QEventLoop loop;
    // Connected before start(), so the loop cannot miss a finish that comes early.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // A quit ends the loop early; the work still runs to its end.
    worker->wait();
    delete worker;
    return error;
}
