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
        DataSet &checkGroup = *m_data.checkGroup();
        ScanListStore::openCheckGroup(checkGroup);
        if (checkGroup.isEmpty()) {
            checkGroup.close();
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
        ScanListStore::openChecked(*m_data.checkedGoods());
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
        ScanListStore::loadByWaybill(*m_data.shippingList(), number, false);
    });
    if (ran)
        m_runs.shipListed();
}

void BarcodeCheckController::checkRow()
{
    m_guard.run([this] {
        const DataSet &checkGroup = *m_data.checkGroup();
        if (!checkGroup.isOpen() || checkGroup.isEmpty())
            return;
        ScanListStore(m_data.database())
            .addChecked({checkGroup.integer(QStringLiteral("hbxh")),
                         checkGroup.text(QStringLiteral("cpmc")),
                         checkGroup.text(QStringLiteral("cpxhgg")),
                         checkGroup.integer(QStringLiteral("iid"))});
        ScanListStore::openChecked(*m_data.checkedGoods());
    });
}

void BarcodeCheckController::uncheckRow()
{
    m_guard.run([this] {
        DataSet &checkedGoods = *m_data.checkedGoods();
        if (!checkedGoods.isOpen() || checkedGoods.isEmpty())
            return;
        checkedGoods.deleteCurrent();
    });
}

void BarcodeCheckController::clearBoxes()
{
    m_panel.waybillEdit()->clear();
    m_panel.groupEdit()->clear();
}
