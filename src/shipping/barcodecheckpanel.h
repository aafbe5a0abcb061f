#pragma once

#include <QWidget>

class BarcodeCheckController;
class DataGrid;
class QLineEdit;
class ScanBoxes;
class ShippingData;

// The tab "条形码核对发货": the merge group's rows, the goods checked by barcode, and the
// waybill number that ships the checked rows.
class BarcodeCheckPanel : public QWidget {
    Q_OBJECT
public:
    BarcodeCheckPanel(ShippingData &data, ScanBoxes &scanBoxes, QWidget *parent);
    // Sends the keys and double-clicks of the panel to the controller.
    void connectTo(BarcodeCheckController &controller);

    QLineEdit *groupEdit() const { return m_group; }
    QLineEdit *barcodeEdit() const { return m_barcode; }
    QLineEdit *waybillEdit() const { return m_waybill; }
    DataGrid *groupRows() const { return m_groupRows; }
    DataGrid *checkedRows() const { return m_checkedRows; }
    QList<QLineEdit *> scanBoxes() const { return {m_group, m_barcode, m_waybill}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScanBoxes &m_scanBoxes;
    BarcodeCheckController *m_controller = nullptr;
    QLineEdit *m_group = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_waybill = nullptr;
    DataGrid *m_groupRows = nullptr;
    DataGrid *m_checkedRows = nullptr;
};
