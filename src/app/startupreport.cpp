/*
 * Times the first paint of the order grid from the start of the process and prints it, along with
 * the memory figures, once the events queued behind that paint are done. If asked, it then wakes
 * every 5 ms on a precise timer until a deadline counted from process start, and records how late
 * each wake is. It can also drive a chain of mouse and key events, a turn of the event loop apart,
 * to check that a tick and a typed note end up saved in the list. The object is parented to the
 * grid's viewport, so it lives as long as the viewport. Everything starts from the first paint
 * event: eventFilter queues report(), starts the tick timer and schedules editStep(0).
 */
#include "startupreport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include "datagrid.h"
#include "dataset.h"
#include "processfigures.h"

namespace {

const char *const variable = "KESTROW_REPORT_LIST_SHOWN";
const char *const stallsVariable = "KESTROW_REPORT_STALLS";
const char *const editsVariable = "KESTROW_REPORT_EDITS";
// Delay between the steps of the scripted edit.
constexpr int editStepMs = 50;
// Stalls of at least this many ms also get a line of their own.
constexpr double noteStallMs = 50;
// Tick interval. A stall is the lateness of a tick beyond this.
constexpr int tickMs = 5;

} // namespace

void StartupReport::watchIfAsked(DataGrid *grid, DataSet *orders)
{
    // Without a grid or without the variable, no object is made and nothing is watched.
    if (!grid || !qEnvironmentVariableIsSet(variable))
        return;
    // The object is not deleted explicitly; its parent, the viewport, owns it.
    // qEnvironmentVariableIntValue gives 0 when the stalls variable is unset or not a number, and
    // 0 turns stall watching off.
    new StartupReport(grid, orders, qgetenv(variable) == "quit",
                      qEnvironmentVariableIntValue(stallsVariable));
}

StartupReport::StartupReport(DataGrid *grid, DataSet *orders, bool quit, int watchUntilMs)
    : QObject(grid->view()->viewport()), m_grid(grid), m_orders(orders), m_quit(quit),
      m_watchUntilMs(watchUntilMs)
{
    grid->view()->viewport()->installEventFilter(this);
    // The scripted edit needs both the list and stall watching. Otherwise m_editAfterMs stays -1
    // and no edit is scheduled.
    if (orders && m_watchUntilMs > 0 && qEnvironmentVariableIsSet(editsVariable))
        m_editAfterMs = qEnvironmentVariableIntValue(editsVariable);
    if (m_watchUntilMs > 0 && orders) {
        // Both signals write the same field, so it keeps the time of whichever came last. That is
        // the "last in" figure of the final line.
        const auto listIn = [this] {
            m_listInMs = ProcessFigures::msecsSinceStart();
        };
        connect(orders, &DataSet::allRowsRead, this, listIn);
        connect(orders, &DataSet::totalsRead, this, listIn);
    }
}

bool StartupReport::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first paint is handled. Every later paint passes through untouched.
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // Counted when this first paint is done, before the work the program queues behind it
        // (the rest of a long list's keys); the line itself is written after that round.
        watched->event(event);
        m_paintedMs = ProcessFigures::msecsSinceStart();
        // Queued so the line, with its memory figures, is written after the events already waiting
        // behind the paint.
        QMetaObject::invokeMethod(this, &StartupReport::report, Qt::QueuedConnection);
        if (m_watchUntilMs > 0) {
            m_ticks = new QTimer(this);
            m_ticks->setTimerType(Qt::PreciseTimer);
            m_ticks->setInterval(tickMs);
            connect(m_ticks, &QTimer::timeout, this, &StartupReport::tick);
            // The first tick's lateness is measured from the end of the paint.
            m_lastTickMs = m_paintedMs;
            m_ticks->start();
        }
        if (m_editAfterMs >= 0)
            QTimer::singleShot(m_editAfterMs, this, [this] { editStep(0); });
        // The paint was already delivered by hand above. Returning true keeps the viewport from
        // painting it a second time.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void StartupReport::report()
{
    std::printf("list shown after %.0f ms, resident %ld kB, peak %ld kB\n", m_paintedMs,
                ProcessFigures::residentKilobytes(), ProcessFigures::peakKilobytes());
    std::fflush(stdout);
    // With stall watching on, tick() ends the program at the deadline instead.
    if (m_quit && m_watchUntilMs <= 0)
        QCoreApplication::exit(0);
}

void StartupReport::clickCell(int row, const char *field)
{
    QTableView *view = m_grid->view();
    // The field name is turned into the grid's column and then into the view's section, so the
    // click lands on that field even when columns are reordered.
    const QModelIndex index = view->model()->index(
        row, m_grid->sectionOfColumn(m_grid->columnIndex(QString::fromLatin1(field))));
    view->scrollTo(index);
    const QPointF at = view->visualRect(index).center();
    const QPointF global = view->viewport()->mapToGlobal(at);
    // The press carries LeftButton in its held buttons and the release carries none, as the button
    // state is after each real event.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

// One step of the seller's first edits, each a turn of the event loop apart: tick row 0, click
// 卖方备注 of row 1 (the tick is saved as the current row moves), type a note and Enter, click
// row 2 (the note is saved), then say what the list holds.
void StartupReport::editStep(int step)
{
    const auto next = [this, step] {
        QTimer::singleShot(editStepMs, this, [this, step] { editStep(step + 1); });
    };
    const auto notSaved = [](const char *why) {
        std::printf("tick and edit not saved: %s\n", why);
        std::fflush(stdout);
    };
    QTableView *view = m_grid->view();
    switch (step) {
    case 0:
        if (m_orders->rowCount() < 3)
            return notSaved("fewer than 3 rows listed");
        // Stores the opposite of row 0's current value, which the click on the cell is expected to
        // produce.
        m_tickWanted = !m_orders->value(0, QStringLiteral("sfxz")).toBool();
        clickCell(0, "sfxz");
        return next();
    case 1:
        clickCell(1, "mfbz");
        return next();
    case 2: {
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(view, &letter); // opens the editor with its letter
        // The editor is the widget on the current cell. If there is none, the letter did not open
        // an editor.
        QWidget *editor = view->indexWidget(view->currentIndex());
        if (!editor)
            return notSaved("no editor opened on 卖方备注");
        // Adding the current milliseconds makes each run type a different note, so the final check
        // cannot match a note left by an earlier run.
        const QString rest =
            QStringLiteral("加急") + QString::number(qint64(ProcessFigures::msecsSinceStart()));
        // A key event with Qt::Key_unknown and text delivers the whole rest of the note at once.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, rest);
        QApplication::sendEvent(editor, &typed);
        m_noteTyped = QStringLiteral("a") + rest;
        return next();
    }
    case 3: {
        QWidget *editor = view->indexWidget(view->currentIndex());
        if (!editor)
            return notSaved("the editor of 卖方备注 closed before Enter");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        return next();
    }
    case 4:
        clickCell(2, "mfbz");
        return next();
    default:
        break;
    }
    // Reached at step 5, after the click on row 2 has moved the current row away from the note.
    const bool ticked = m_orders->value(0, QStringLiteral("sfxz")).toBool() == m_tickWanted;
    const QString note = m_orders->value(1, QStringLiteral("mfbz")).toString();
    // The state is checked first. A list that is not back in Browse still holds the edit unposted.
    if (m_orders->state() != DataSet::State::Browse)
        return notSaved("the list is still being edited");
    if (!ticked || note != m_noteTyped)
        return notSaved(ticked ? "the note is not in the list" : "the tick is not in the list");
    std::printf("tick and edit saved after %.0f ms: order %lld sfxz %d, order %lld mfbz %s\n",
                ProcessFigures::msecsSinceStart(),
                static_cast<long long>(m_orders->value(0, QStringLiteral("iid")).toLongLong()),
                m_tickWanted ? 1 : 0,
                static_cast<long long>(m_orders->value(1, QStringLiteral("iid")).toLongLong()),
                note.toUtf8().constData());
    std::fflush(stdout);
}

void StartupReport::tick()
{
    const double now = ProcessFigures::msecsSinceStart();
    // Example: the previous tick at 1000 ms and this one at 1062 ms give a stall of 57 ms, which
    // is noted since it is at least 50. An early tick gives a negative value, which max() ignores.
    const double stall = now - m_lastTickMs - tickMs;
    m_longestStallMs = std::max(m_longestStallMs, stall);
    // Each long one on a line of its own, for finding what held the window there.
    if (stall >= noteStallMs) {
        // The system's monotonic clock as well, which profilers stamp their samples with.
        timespec monotonic{};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        std::printf("stall %.0f ms ending at %.0f ms (monotonic %.3f s)\n", stall, now,
                    double(monotonic.tv_sec) + double(monotonic.tv_nsec) / 1e9);
        std::fflush(stdout);
    }
    m_lastTickMs = now;
    // m_watchUntilMs counts from process start, like now. If the deadline has already passed by
    // the first tick, that tick stops the watch.
    if (now < m_watchUntilMs)
        return;
    m_ticks->stop();
    std::printf("longest stall %.0f ms after the list was shown, list, count and footers last "
                "in after %.0f ms, resident %ld kB at %.0f ms\n",
                m_longestStallMs, m_listInMs, ProcessFigures::residentKilobytes(), now);
    std::fflush(stdout);
    if (m_quit)
        QCoreApplication::exit(0);
}
