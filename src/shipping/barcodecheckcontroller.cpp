/*
 * Carries out the barcode check's commands, each inside the command guard. A scanned merge number
 * loads its group, and barcodes or double-clicks add that group's goods to the checked rows. A
 * waybill number then numbers those rows, loads the shipping list by that number and hands it to
 * the list controller's run. The panel supplies the boxes, and the packing station moves the
 * expected box: merge number, then barcode, then the merge number again once a shipment empties
 * the check.
 */
#include "barcodecheckcontroller.h"

#include <optional>

#include <QLineEdit>

#include "barcodecheckpanel.h"
#include "commandguard.h"
#include "dataset.h"
#include "handlerguard.h"
#include "packingstation.h"
#include "scanboxes.h"
#include "scanliststore.h"
#include "shippingdata.h"
#include "shippinglistcontroller.h"

BarcodeCheckController::BarcodeCheckController(ShippingData &data, CommandGuard &guard,
                                               ScanBoxes &scanBoxes, PackingStation &station,
                                               BarcodeCheckPanel &panel,
                                               ShippingListController &runs)
    : m_data(data), m_guard(guard), m_scanBoxes(scanBoxes), m_station(station), m_panel(panel),
      m_runs(runs)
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
        // A number with no rows leaves the group closed, so checkRow, which returns on a closed
        // group, does nothing for it.
        if (checkGroup.isEmpty()) {
            checkGroup.close();
            m_scanBoxes.refuse(edit, QStringLiteral("没有查到您需要的数据！"));
        }
        m_scanBoxes.clearRefusal(edit);
        // The group is in: its goods are scanned next.
        m_station.expect(m_panel.barcodeEdit());
    });
}

void BarcodeCheckController::checkBarcode()
{
    m_guard.run([this] {
        QLineEdit *edit = m_panel.barcodeEdit();
        const QString barcode = edit->text();
        // An empty box is ignored, not refused: Enter on nothing does nothing.
        if (barcode.isEmpty())
            return;
        ScanListStore store(m_data.database());
        const std::optional<ScanListStore::CheckRow> row = store.findBarcode(barcode);
        if (!row)
            m_scanBoxes.refuse(edit, QStringLiteral("没有找到相关记录！"));
        // The found row joins the checked goods, and reopening the checked data set shows it in
        // its grid; the box is then emptied for the next scan.
        store.addChecked(*row);
        ScanListStore::openChecked(*m_data.checkedGoods());
        m_scanBoxes.clearRefusal(edit);
        edit->clear();
    });
}

void BarcodeCheckController::numberAndShip()
{
    QString parcel;
    // run reports whether the command got to its end; the shipment below happens only then,
    // outside the guard.
    const bool ran = m_guard.run([this, &parcel] {
        QLineEdit *edit = m_panel.waybillEdit();
        QLineEdit *group = m_panel.groupEdit();
        qint64 hbxh = 0;
        try {
            // Refused in the merge-number box, which takes the focus: the parcel starts there.
            hbxh = m_scanBoxes.scannedMergeNumber(group, group);
        } catch (const SilentAbort &) {
            edit->clear();
            throw;
        }
        const QString number = edit->text();
        if (number.isEmpty())
            m_scanBoxes.refuse(edit, QStringLiteral("快递单号不能为空！"));
        ScanListStore(m_data.database()).numberChecked(hbxh, number);
        m_scanBoxes.clearRefusal(edit);
        // The shipping list is loaded by the waybill number just written, so the run is offered
        // the rows carrying this number.
        ScanListStore::loadByWaybill(*m_data.shippingList(), number, false);
        // The text of the run's question, e.g. number SF1 and merge number 42 give
        // 快递单号：SF1，智能序号：42.
        parcel = QStringLiteral("快递单号：") + number + QStringLiteral("，智能序号：") +
                 QString::number(hbxh);
    });
    if (!ran)
        return;
    m_runs.shipListed(parcel);
    // Not shipped (否, Escape, held, refused): the number stays in view, wholly selected, so
    // that the next number replaces it.
    if (!m_panel.waybillEdit()->text().isEmpty())
        m_panel.waybillEdit()->selectAll();
}

void BarcodeCheckController::checkRow()
{
    m_guard.run([this] {
        const DataSet &checkGroup = *m_data.checkGroup();
        if (!checkGroup.isOpen() || checkGroup.isEmpty())
            return;
        // The current group row becomes a checked row with its hbxh, cpmc, cpxhgg and iid, and
        // reopening the checked set shows it.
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
        // Removes the current checked row straight from its data set; a closed or empty set is
        // left alone.
        checkedGoods.deleteCurrent();
    });
}

void BarcodeCheckController::clearBoxes()
{
    m_panel.waybillEdit()->clear();
    m_panel.groupEdit()->clear();
    // The merge-number box is expected again only when the station was expecting one of this
    // panel's boxes, so a shipment does not pull the focus away from any other box.
    if (m_panel.scanBoxes().contains(m_station.expectedBox()))
        m_station.expect(m_panel.groupEdit());
}
