#pragma once

#include <QObject>

class QTabWidget;
class QWidget;
class TFormmain;
class Tdbhouse;

// The central page control PageControl1: the list tabs entered flag, and the work done for the
// page the user makes active. The list page numbers new merge groups, refreshes the list and
// returns to the row last clicked; the other pages are filled by their own subsystems through
// the main window's hooks. Only a change of PageControl1 itself does this work: switching the
// inner tabs of the single-order page does not reload it, so typed input is kept.
class ListPageSwitch : public QObject {
    Q_OBJECT
public:
    ListPageSwitch(TFormmain &window, Tdbhouse &dbhouse, QObject *parent = nullptr);

    QTabWidget *PageControl1() const { return m_pages; }

    // The user made another page active; nothing until the list tabs entered flag is set.
    void PageControl1Change();

private:
    void focusChanged(QWidget *old, QWidget *now);
    void enterListPage();

    TFormmain &m_window;
    Tdbhouse &m_dbhouse;
    QTabWidget *m_pages;
};
