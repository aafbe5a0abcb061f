#include "barcodecheckcontroller.h"

#include <optional>

#include <QLineEdit>

#include "barcodecheckpanel.h"
#include "commandguard.h"
#include "dataset.h"
#include "scanboxes.h"
#include "scanliststore.h"
#include "shippingdata.h"
#include "shippinglistcontroller.h"

BarcodeCheckController::BarcodeCheckController(ShippingData &data, CommandGuard &guard,
                                               ScanBoxes &scanBoxes, BarcodeCheckPanel &panel,
                                               ShippingListController &runs)
    : m_data(data), m_guard(guard), m_scanBoxes(scanBoxes), m_panel(panel), m_runs(runs)
{
}

void BarcodeCheckController::loadGroup()
{
    m_guard.run([this] {
        QLineEdit *edit = m_panel.groupEdit();
        const qint64 hbxh = m_scanBoxes.scannedMergeNumber(edit, edit);
        ScanListStore(m_data.database()).loadCheckGroup(hbxh);
        DataSet &qhdcx = *m_data.qhdcx();
        ScanListStore::openCheckGroup(qhdcx);
        if (qhdcx.isEmpty()) {
            qhdcx.close();
            m_scanBoxes.refuse(edit, QStringLiteral("没有查到您需要的数据！"));
        }
        m_scanBoxes.clearRefusal(edit);
    });
}

void BarcodeCheckController::checkBarcode()
{
    m_guard.run([this] {
        QLineEdit *edit = m_panel.barcodeEdit();
        const QString barcode = edit->text();
        if (barcode.isEmpty())
            return;
        ScanListStore store(m_data.database());
        const std::optional<ScanListStore::CheckRow> row = store.findBarcode(barcode);
        if (!row)
            m_scanBoxes.refuse(edit, QStringLiteral("没有找到相关记录！"));
        store.addChecked(*row);
        ScanListStore::openChecked(*m_data.qhdh());
        m_scanBoxes.clearRefusal(edit);
        edit->clear();
    });
}

void BarcodeCheckController::numberAndShip()
{
    const bool ran = m_guard.run([this] {
        QLineEdit *edit = m_panel.waybillEdit();
        const qint64 hbxh = m_scanBoxes.scannedMergeNumber(m_panel.groupEdit(), edit);
        const QString number = edit->text();
        if (number.isEmpty())
            m_scanBoxes.refuse(edit, QStringLiteral("快递单号不能为空！"));
        ScanListStore(m_data.database()).numberChecked(hbxh, number);
        m_scanBoxes.clearRefusal(edit);
        ScanListStore::loadByWaybill(*m_data.qzzfh(), number, false);
    });
    if (ran)
        m_runs.shipListed();
}

void BarcodeCheckController::checkRow()
{
    m_guard.run([this] {
        const DataSet &qhdcx = *m_data.qhdcx();
        if (!qhdcx.isOpen() || qhdcx.isEmpty())
            return;
        ScanListStore(m_data.database())
            .addChecked({qhdcx.integer(QStringLiteral("hbxh")), qhdcx.text(QStringLiteral("cpmc")),
                         qhdcx.text(QStringLiteral("cpxhgg")),
                         qhdcx.integer(QStringLiteral("iid"))});
        ScanListStore::openChecked(*m_data.qhdh());
    });
}

void BarcodeCheckController::uncheckRow()
{
    m_guard.run([this] {
        DataSet &qhdh = *m_data.qhdh();
        if (!qhdh.isOpen() || qhdh.isEmpty())
            return;
        qhdh.deleteCurrent();
    });
}

void BarcodeCheckController::clearBoxes()
{
    m_panel.waybillEdit()->clear();
    m_panel.groupEdit()->clear();
}
