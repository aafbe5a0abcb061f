#pragma once

#include <QObject>

class QWidget;

// For the start-up benchmark: with the environment variable KESTROW_REPORT_LIST_SHOWN set,
// the first time the order list has been painted the program writes one line to standard
// output, "list shown after <ms> ms, resident <kB> kB, peak <kB> kB": the time the paint ended,
// counted from the start of the process, and, once the events queued behind the paint are done,
// the memory the process holds and has held at most; with the value "quit" it then ends.
// Without the variable nothing is watched.
class StartupReport : public QObject {
public:
    // Watches the list's viewport when the environment asks for it.
    static void watchIfAsked(QWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StartupReport(QWidget *list, bool quit);
    void report();

    bool m_quit;
    bool m_seen = false;
    double m_paintedMs = 0;
};
