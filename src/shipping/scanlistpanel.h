#pragma once

#include <QObject>

class ControlButtons;
class DataGrid;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class ScanBoxes;
class ScanListController;
class ShippingData;

// The waybill-number lists: the pre-scanned list beside the page ("预扫描快递单号批量发货")
// and three tabs under the shipping list: the increment from a start number, the query by
// waybill number, and the query of unnumbered rows with scan-and-ship.
class ScanListPanel : public QObject {
    Q_OBJECT
public:
    // The four date boxes with their ">>>" picker buttons.
    enum DateField { NumberedFrom, NumberedTo, UnnumberedFrom, UnnumberedTo };

    ScanListPanel(ShippingData &data, ControlButtons &buttons, ScanBoxes &scanBoxes,
                  QWidget *parent);
    // Sends the keys and clicks of the panel's boxes and grid to the controller.
    void connectTo(ScanListController &controller);

    QGroupBox *listBox() const { return m_listBox; }
    QWidget *incrementTab() const { return m_incrementTab; }
    QWidget *numberedTab() const { return m_numberedTab; }
    QWidget *unnumberedTab() const { return m_unnumberedTab; }

    QLineEdit *scanEdit() const { return m_scanEdit; }
    QToolButton *listMenuButton() const { return m_listMenuButton; }
    QMenu *listMenu() const { return m_listMenu; }
    DataGrid *numberList() const { return m_numberList; }
    QLineEdit *incrementStart() const { return m_incrementStart; }
    QLineEdit *dateEdit(DateField box) const { return m_dates[box]; }
    QPushButton *datePicker(DateField box) const { return m_datePickers[box]; }
    QLineEdit *numberedGroup() const { return m_numberedGroup; }
    QLineEdit *numberedWaybill() const { return m_numberedWaybill; }
    QLineEdit *unnumberedGroup() const { return m_unnumberedGroup; }
    QLineEdit *scanAndShipEdit() const { return m_scanAndShip; }
    QCheckBox *listOnlyBox() const { return m_listOnly; }
    // The boxes a scanner types into; they take no keys during a command.
    QList<QLineEdit *> scanBoxes() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildListBox(ShippingData &data, ControlButtons &buttons, QWidget *parent);
    void buildTabs(ControlButtons &buttons, QWidget *parent);

    ScanBoxes &m_scanBoxes;
    ScanListController *m_controller = nullptr;
    QGroupBox *m_listBox = nullptr;
    QWidget *m_incrementTab = nullptr;
    QWidget *m_numberedTab = nullptr;
    QWidget *m_unnumberedTab = nullptr;
    QLineEdit *m_scanEdit = nullptr;
    QToolButton *m_listMenuButton = nullptr;
    QMenu *m_listMenu = nullptr;
    DataGrid *m_numberList = nullptr;
    QLineEdit *m_incrementStart = nullptr;
    QLineEdit *m_dates[4] = {};
    QPushButton *m_datePickers[4] = {};
    QLineEdit *m_numberedGroup = nullptr;
    QLineEdit *m_numberedWaybill = nullptr;
    QLineEdit *m_unnumberedGroup = nullptr;
    QLineEdit *m_scanAndShip = nullptr;
    QCheckBox *m_listOnly = nullptr;
};
