#pragma once

#include "scanlistpanel.h"

class CommandGuard;
class QLineEdit;
class QString;
class QWidget;
class ScanBoxes;
class ShippingListController;
class ShippingData;

// The commands of the waybill-number lists: scanning into the pre-scanned list and its menu,
// the increment over merge groups, the query by waybill number and the query of unnumbered
// rows with scan-and-ship. The runs it starts are the shipping list's.
class ScanListController {
public:
    ScanListController(ShippingData &data, CommandGuard &guard, ScanBoxes &scanBoxes,
                       ScanListPanel &panel, ShippingListController &runs, QWidget *dialogOwner);

    // The panel's part of each showing: the list and the date boxes.
    void prepareShowing();

    void listScan();     // Enter in the list's scan box
    void deleteNumber(); // "删除一条快递单号"
    void clearNumbers(); // "清空快递单号列表"
    void holdListed();   // "将列表中快递单号设置为屯货"
    // Loads the rows of the number in that row of the list.
    void loadNumberRows(int row);
    void incrementNumbers(); // "从当前单号往下递增"
    void pickDate(ScanListPanel::DateField box);
    // The query by waybill number; with a scan box its refusals show beside the box.
    void queryNumbered(QLineEdit *scanBox = nullptr);
    void shipNumbered(); // "此序号淘宝发货"
    void queryUnnumbered();
    void scanAndShip(); // Enter in the scan-and-ship box

private:
    // Adds a scanned number to the pre-scanned list unless it is there; shown last.
    void listNumber(const QString &number);

    ShippingData &m_data;
    CommandGuard &m_guard;
    ScanBoxes &m_scanBoxes;
    ScanListPanel &m_panel;
    ShippingListController &m_runs;
    QWidget *m_dialogOwner;
};
