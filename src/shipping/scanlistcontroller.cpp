/*
 * Backs the commands of the waybill-number panel. Each command reads the panel's boxes, refuses
 * bad input beside the box concerned, then works on the database through ScanListStore and reloads
 * one of ShippingData's two data sets: the scanned-numbers list or the shipping list. Most
 * commands run inside CommandGuard::run; listScan checks the guard itself. ScanBoxes::refuse ends
 * a handler by throwing SilentAbort, so the code after a refusal runs only for accepted input.
 * Shipping is handed to ShippingListController::shipListed, which runs after the guarded part has
 * returned.
 */
#include "scanlistcontroller.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "clock.h"
#include "commandguard.h"
#include "dataset.h"
#include "datepickerdialog.h"
#include "explainederror.h"
#include "groupnumberingjob.h"
#include "jobservice.h"
#include "prompter.h"
#include "scanboxes.h"
#include "scanliststore.h"
#include "shippingdata.h"
#include "shippinglistcontroller.h"
#include "shippingprompts.h"
#include "shippingstore.h"

using ShippingPrompts::askTitle;
using ShippingPrompts::messageTitle;
using ShippingPrompts::refuse;

ScanListController::ScanListController(ShippingData &data, CommandGuard &guard,
                                       ScanBoxes &scanBoxes, ScanListPanel &panel,
                                       ShippingListController &runs, QWidget *dialogOwner)
    : m_data(data), m_guard(guard), m_scanBoxes(scanBoxes), m_panel(panel), m_runs(runs),
      m_dialogOwner(dialogOwner)
{
}

// Runs on each showing. It reopens the scanned list, then sets both date ranges to run from 360
// days before today up to today, written as yyyy-MM-dd.
void ScanListController::prepareShowing()
{
    ScanListStore::openList(*m_data.scannedNumbers());
    const QDate today = Clock::today();
    const QString format = QStringLiteral("yyyy-MM-dd");
    m_panel.dateEdit(ScanListPanel::UnnumberedFrom)->setText(today.addDays(-360).toString(format));
    m_panel.dateEdit(ScanListPanel::UnnumberedTo)->setText(today.toString(format));
    m_panel.dateEdit(ScanListPanel::NumberedFrom)->setText(today.addDays(-360).toString(format));
    m_panel.dateEdit(ScanListPanel::NumberedTo)->setText(today.toString(format));
}

// A number the store already lists is skipped, so a scan repeated twice stays one row.
void ScanListController::listNumber(const QString &number)
{
    ScanListStore store(m_data.database());
    if (store.isListed(number))
        return;
    DataSet &scannedNumbers = *m_data.scannedNumbers();
    // With the list data set closed, there is no grid to keep in step, so the row goes straight
    // into the table.
    if (!scannedNumbers.isOpen()) {
        store.addToList(number);
        return;
    }
    // Appended through the list itself, so that a scan costs no reload of the list.
    scannedNumbers.append();
    scannedNumbers.setField(QStringLiteral("kddh"), number);
    ShippingStore::postOrCancel(scannedNumbers);
}

// Runs outside the guard. While a command is under way, the Enter does nothing: the number stays
// in the box and nothing is listed.
void ScanListController::listScan()
{
    if (m_guard.busy())
        return;
    QLineEdit *edit = m_panel.scanEdit();
    const QString number = edit->text();
    // The refusal throws, so listNumber never sees an empty number.
    if (number.isEmpty())
        m_scanBoxes.refuse(edit, QStringLiteral("快递单号不能为空！"));
    listNumber(number);
    // On success the red line goes, and the box is emptied and focused so that the next scan lands
    // there.
    m_scanBoxes.clearRefusal(edit);
    edit->clear();
    edit->setFocus();
}

void ScanListController::deleteNumber()
{
    // Does nothing on a closed or empty list. The current row is deleted only after the packer
    // confirms.
    m_guard.run([this] {
        DataSet &scannedNumbers = *m_data.scannedNumbers();
        if (!scannedNumbers.isOpen() || scannedNumbers.isEmpty())
            return;
        if (!Prompter::instance().ask(askTitle(), QStringLiteral("您确定要删除选中的快递单号吗？")))
            return;
        scannedNumbers.deleteCurrent();
    });
}

void ScanListController::clearNumbers()
{
    m_guard.run([this] {
        if (!Prompter::instance().ask(askTitle(), QStringLiteral("您确定要清除吗？")))
            return;
        // The table is cleared first, then the data set is reopened, so that the grid shows the
        // empty list.
        ScanListStore(m_data.database()).clearList();
        ScanListStore::openList(*m_data.scannedNumbers());
        Prompter::instance().notice(messageTitle(), QStringLiteral("数据清除成功！"));
    });
}

void ScanListController::holdListed()
{
    // Marks every listed number as held in the database, after confirmation, and moves the list
    // back to its first row.
    m_guard.run([this] {
        DataSet &scannedNumbers = *m_data.scannedNumbers();
        if (!scannedNumbers.isOpen() || scannedNumbers.isEmpty())
            return;
        if (!Prompter::instance().ask(askTitle(),
                                      QStringLiteral("您确定要把列表中的数据设置为屯货吗？")))
            return;
        ScanListStore(m_data.database()).markListedHeld();
        scannedNumbers.first();
        DataSet &shippingList = *m_data.shippingList();
        // The shipping list is reopened only when it already has a query, so that its rows show
        // the new state; a list never loaded stays closed.
        if (!shippingList.sql().isEmpty()) {
            shippingList.close();
            shippingList.open();
        }
    });
}

void ScanListController::loadNumberRows(int row)
{
    // The clicked row becomes current before the guard runs, and only when it lies within the
    // list's row count. The load then takes the number from that current row.
    DataSet &scannedNumbers = *m_data.scannedNumbers();
    if (scannedNumbers.isOpen() && row >= 0 && row < scannedNumbers.rowCount())
        scannedNumbers.setCurrentRow(row);
    m_guard.run([this] {
        const DataSet &list = *m_data.scannedNumbers();
        if (!list.isOpen() || list.isEmpty())
            return;
        ScanListStore::loadByWaybill(*m_data.shippingList(), list.text(QStringLiteral("kddh")),
                                     true);
    });
}

void ScanListController::incrementNumbers()
{
    // The guard's lambda sets started only when a job was created, so a refused or failed start
    // leaves the commands enabled.
    bool started = false;
    m_guard.run([this, &started] {
        // Checks run in order: the start number must be given, the store must be able to count up
        // from its tail, and no other numbering job may be running. Each failed check throws.
        QLineEdit *startEdit = m_panel.incrementStart();
        const QString start = startEdit->text();
        if (start.isEmpty())
            refuse(startEdit, QStringLiteral("开始快递单号不能为空！"));
        DataSet &shippingList = *m_data.shippingList();
        const ScanListStore::Increment increment =
            ScanListStore::incrementFromCurrentRow(shippingList, start);
        if (increment.badTail)
            refuse(startEdit, QStringLiteral("开始快递单号的后四位“") + *increment.badTail +
                                  QStringLiteral("”不是数字，无法递增！"));
        // Many groups take a while: written off the window's thread, which goes on painting;
        // the list is read again once they are in.
        if (GroupNumberingJob::running())
            refuse(startEdit, JobService::refusal(GroupNumberingJob::type()));
        // The callback may run after the window or the box is gone; the QPointers turn those cases
        // into a quiet return.
        const QPointer<QLineEdit> edit(startEdit);
        const QPointer<QWidget> owner(m_dialogOwner);
        Job *job =
            GroupNumberingJob::start(m_data.database().path(), increment.numbers, m_dialogOwner,
                                     [this, edit, owner](JobResult<void> &result) {
                                         if (!owner)
                                             return; // the window is gone, and so is this
                                         // Commands are re-enabled before the result is checked,
                                         // so a failed job does not leave the window locked.
                                         if (m_guard.setCommandsEnabled)
                                             m_guard.setCommandsEnabled(true);
                                         if (!result.succeeded())
                                             return; // told by the job's end
                                         if (edit)
                                             edit->clear();
                                         DataSet &shippingList = *m_data.shippingList();
                                         // On success the start box empties, and an open shipping
                                         // list is reopened at its first row to show the new
                                         // numbers.
                                         if (shippingList.isOpen()) {
                                             shippingList.close();
                                             shippingList.open();
                                             shippingList.first();
                                         }
                                     });
        started = job != nullptr;
    });
    // The window's commands wait for the numbers, as they wait for a command.
    if (started && m_guard.setCommandsEnabled)
        m_guard.setCommandsEnabled(false);
}

void ScanListController::pickDate(ScanListPanel::DateField box)
{
    // The date box's picker button is hidden on every way out: a cancelled pick, a completed one,
    // or a throw.
    struct Hide {
        QPushButton *button;
        ~Hide() { button->hide(); }
    } hide{m_panel.datePicker(box)};
    if (!DatePickerDialog::pickInto(m_panel.dateEdit(box), m_dialogOwner))
        return;
    // This relies on each To field coming right after its From in DateField; for example,
    // NumberedFrom + 1 must be NumberedTo.
    if (box == ScanListPanel::NumberedFrom || box == ScanListPanel::UnnumberedFrom)
        m_panel.dateEdit(ScanListPanel::DateField(box + 1))->setFocus();
}

void ScanListController::queryNumbered(QLineEdit *scanBox)
{
    // A scanned number is refused beside its box, so that the next scan is not eaten.
    const auto refuseQuery = [this, scanBox](QLineEdit *edit, const QString &text) {
        if (scanBox)
            m_scanBoxes.refuse(scanBox, text);
        refuse(edit, text);
    };
    m_guard.run([&] {
        QLineEdit *from = m_panel.dateEdit(ScanListPanel::NumberedFrom);
        QLineEdit *to = m_panel.dateEdit(ScanListPanel::NumberedTo);
        QLineEdit *waybill = m_panel.numberedWaybill();
        // Both dates and the waybill are required; the group number is read but not required here.
        if (from->text().isEmpty())
            refuseQuery(from, QStringLiteral("成交开始日期不能为空！"));
        if (to->text().isEmpty())
            refuseQuery(to, QStringLiteral("成交结束日期不能为空！"));
        if (waybill->text().isEmpty())
            refuseQuery(waybill, QStringLiteral("快递单号不能为空！"));
        const QDate fromDate = ShippingPrompts::dateOf(from);
        const QDate toDate = ShippingPrompts::dateOf(to);
        const qint64 hbxh = ShippingPrompts::mergeNumber(m_panel.numberedGroup());
        DataSet &shippingList = *m_data.shippingList();
        ScanListStore::loadNumbered(shippingList, fromDate, toDate, hbxh, waybill->text());
        const QString none = QStringLiteral("没有查询到您需要的数据！");
        // For a scanned query, the throw comes before the notice, so only a query started from the
        // button shows the message box.
        if (shippingList.isEmpty() && scanBox)
            m_scanBoxes.refuse(scanBox, none);
        if (shippingList.isEmpty())
            Prompter::instance().notice(messageTitle(), none);
        else
            m_scanBoxes.clearRefusal(waybill);
    });
}

void ScanListController::shipNumbered()
{
    // Ships with no parcel text, unlike scanAndShip.
    m_runs.shipListed();
}

void ScanListController::queryUnnumbered()
{
    m_guard.run([this] {
        QLineEdit *from = m_panel.dateEdit(ScanListPanel::UnnumberedFrom);
        QLineEdit *to = m_panel.dateEdit(ScanListPanel::UnnumberedTo);
        if (from->text().isEmpty())
            refuse(from, QStringLiteral("成交开始日期不能为空！"));
        if (to->text().isEmpty())
            refuse(to, QStringLiteral("成交结束日期不能为空！"));
        // Unlike the query by waybill, this query refuses a group number of 0.
        const qint64 hbxh = ShippingPrompts::mergeNumber(m_panel.unnumberedGroup());
        if (hbxh == 0)
            refuse(m_panel.unnumberedGroup(), QStringLiteral("智能序号不能为空！"));
        DataSet &shippingList = *m_data.shippingList();
        ScanListStore::loadUnnumbered(shippingList, ShippingPrompts::dateOf(from),
                                      ShippingPrompts::dateOf(to), hbxh);
        if (shippingList.isEmpty())
            Prompter::instance().notice(messageTitle(), QStringLiteral("没有您需要查询的数据"));
    });
}

void ScanListController::scanAndShip()
{
    // ship and parcel are filled inside the guard; the run starts only after the guard has
    // returned.
    QLineEdit *edit = m_panel.scanAndShipEdit();
    bool ship = false;
    QString parcel;
    const bool ran = m_guard.run([this, edit, &ship, &parcel] {
        // The group number is checked first. An empty, 0, unreadable or above-qint32 value refuses
        // beside this box, before the scanned number is used.
        const qint64 hbxh = m_scanBoxes.scannedMergeNumber(m_panel.unnumberedGroup(), edit);
        const QString number = edit->text();
        // An empty scan ends quietly, without a refusal.
        if (number.isEmpty())
            return;
        // With the checkbox set, the number is only listed and numbered; the box clears and
        // nothing ships.
        const bool listOnly = m_panel.listOnlyBox()->isChecked();
        if (listOnly)
            listNumber(number);
        // The unnumbered rows of hbxh get the number, then the shipping list is loaded by it. For
        // example, number SF1 and hbxh 42 give the parcel text 快递单号：SF1，智能序号：42.
        ScanListStore(m_data.database()).numberUnnumbered(hbxh, number);
        m_scanBoxes.clearRefusal(edit);
        ScanListStore::loadByWaybill(*m_data.shippingList(), number, false);
        ship = !listOnly;
        if (!ship)
            edit->clear();
        parcel = QStringLiteral("快递单号：") + number + QStringLiteral("，智能序号：") +
                 QString::number(hbxh);
    });
    if (!ran || !ship)
        return;
    // The run is a command of its own; the box empties once it returns.
    struct Clear {
        QLineEdit *edit;
        ~Clear() { edit->clear(); }
    } clear{edit};
    m_runs.shipListed(parcel);
}
