#pragma once

#include <QObject>

class DataGrid;
class DataSet;
class QTimer;
class QWidget;

// For the start-up benchmark: with the environment variable KESTROW_REPORT_LIST_SHOWN set,
// the first time the order list has been painted the program writes one line to standard
// output, "list shown after <ms> ms, resident <kB> kB, peak <kB> kB": the time the paint ended,
// counted from the start of the process, and, once the events queued behind the paint are done,
// the memory the process holds and has held at most; with the value "quit" it then ends.
// With KESTROW_REPORT_STALLS=<ms> as well, it goes on watching until <ms> after the start:
// a timer every 5 ms records how late it fires, and the program writes "longest stall <ms> ms
// after the list was shown, list, count and footers last in after <ms> ms, resident <kB> kB
// at <ms> ms" before it ends (with "quit"), and before that "stall <ms> ms ending at <ms> ms"
// for each stall of 50 ms or more. With KESTROW_REPORT_EDITS=<ms> as well, that long after the
// first paint it ticks 选中 of the first row and types into 卖方备注 of the second, ended by
// Enter, with mouse and key events as a seller does, each saved when the current row moves on,
// and writes "tick and edit saved after <ms> ms: order <iid> sfxz <0|1>, order <iid> mfbz
// <text>" (or "tick and edit not saved: <why>"). Without the variables nothing is watched.
class StartupReport : public QObject {
public:
    // Watches the grid's viewport, and the list's rows and sums, when the environment asks.
    static void watchIfAsked(DataGrid *grid, DataSet *orders);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StartupReport(DataGrid *grid, DataSet *orders, bool quit, int watchUntilMs);
    void report();
    void tick();
    void editStep(int step);
    void clickCell(int row, const char *field);

    DataGrid *m_grid;
    DataSet *m_orders;
    bool m_quit;
    int m_editAfterMs = -1;
    bool m_tickWanted = false;
    QString m_noteTyped;
    int m_watchUntilMs;
    bool m_seen = false;
    double m_paintedMs = 0;
    QTimer *m_ticks = nullptr;
    double m_lastTickMs = 0;
    double m_longestStallMs = 0;
    double m_listInMs = 0;
};
