#pragma once

#include <QObject>

class QWidget;
class MainWindow;
class OrderDataModule;
class UserTabWidget;

// The central page control: the list tabs entered flag, and the work done for the
// page the user makes active. The list page numbers new merge groups, refreshes the list and
// returns to the row last clicked; the other pages are filled by their own subsystems through
// the main window's page signals. Only a change of the page control itself does this work:
// switching the inner tabs of the single-order page does not reload it, so typed input is kept.
class ListPageSwitch : public QObject {
    Q_OBJECT
public:
    ListPageSwitch(MainWindow &window, OrderDataModule &dataModule, QObject *parent = nullptr);

    // The user made another page active; nothing until the list tabs entered flag is set.
    void pageChanged();
    // The input reached the page control: sets the list tabs entered flag. Runs when the
    // focus moves onto it or a control on its pages, and on any user input on its tabs or the
    // status tabs, which an inactive window receives without a focus change.
    void inputReached();
    // Set for good when the input first reaches the page control or the status tabs; the
    // tab-change handling of both waits for it.
    bool listTabsEntered() const { return m_listTabsEntered; }
    void setListTabsEntered(bool entered) { m_listTabsEntered = entered; }

private:
    void focusChanged(QWidget *old, QWidget *now);
    void enterListPage();

    MainWindow &m_window;
    OrderDataModule &m_dataModule;
    UserTabWidget *m_pages;
    bool m_listTabsEntered = false;
};
