/*
 * Turns the shipping list's commands into work on the shipping data, the panel and the browser
 * view. Most commands run their body through the CommandGuard, whose stopRequested and busy checks
 * they also consult; the showing preparation, the row memory, the find and the status list do not.
 * Row edits write one field and post through ShippingStore::postOrCancel, and a save reloads the
 * list and returns to the row that rememberPressedRow stored. The shipping runs themselves are
 * handed to the AutoShipper member, which is built over the same data and view.
 */
#include "shippinglistcontroller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QUrl>

#include "clock.h"
#include "commandguard.h"
#include "datagrid.h"
#include "dataset.h"
#include "explainederror.h"
#include "loginforms.h"
#include "loginpassword.h"
#include "marketplace.h"
#include "orderdatamodule.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "shippingdata.h"
#include "shippinglistpanel.h"
#include "shippingrunview.h"
#include "shippingstore.h"
#include "webbrowser.h"

namespace {

// The title shown on every notice in this file, taken once from ProgramTitle::mainProgram().
const QString messageTitle = ProgramTitle::mainProgram();

} // namespace

// Only references are stored, so all five objects must outlive the controller; m_shipper is built
// last, from the same data and view.
ShippingListController::ShippingListController(ShippingData &data, ProgramSettings &settings,
                                               CommandGuard &guard, ShippingListPanel &panel,
                                               ShippingRunView &view)
    : m_data(data), m_settings(settings), m_guard(guard), m_panel(panel), m_view(view),
      m_shipper(data, view)
{
}

void ShippingListController::prepareShowing()
{
    // An empty text hides the progress line, so a new showing starts without the last message.
    m_panel.showProgress(QString());
    // The courier buttons in tb_kdpmb and the barcode-check tables are emptied on each showing,
    // and the shop box is set back to the shop stored in the settings.
    ShippingStore store(m_data.database());
    store.clearCourierButtons();
    m_panel.shippingGrid()->setCurrentColumn(2);
    m_panel.shopBox()->setCurrentText(m_settings.shopName());
    store.clearBarcodeCheck();
}

void ShippingListController::openLogisticsList()
{
    m_guard.run([this] { openLogistics(); });
}

void ShippingListController::openLogistics()
{
    // openPage also returns false when the user asked to stop, so the timeout text is shown only
    // when no stop was requested.
    if (!m_view.openPage(Marketplace::taobaoLogisticsList()) && !m_guard.stopRequested())
        reportPageTimeout();
}

void ShippingListController::reportPageTimeout()
{
    m_panel.showProgress(QStringLiteral("网页打开超时，请稍后再试！"));
}

void ShippingListController::autoLogin()
{
    m_guard.run([this] {
        const QString shop = m_settings.shopName();
        // The password is read for the shop in the settings before the page opens, not for the one
        // in the shop box.
        const QString password = storedLoginPassword(m_data.database(), shop);
        if (!m_view.openPage(Marketplace::taobaoLogisticsList())) {
            if (!m_guard.stopRequested())
                reportPageTimeout();
            return;
        }
        WebBrowser &browser = *m_panel.browser();
        // J_SafeLoginCheck is clicked first, and the forms are filled only when the browser holds
        // an HTML document.
        clickByIdOrName(browser, QStringLiteral("J_SafeLoginCheck"));
        if (browser.isHtmlDocument())
            fillLoginForms(browser, shop, password, QUrl(Marketplace::taobaoLoginHost()));
    });
}

void ShippingListController::manualLogin()
{
    // Opens the logistics list exactly as openLogisticsList does, without filling any form.
    m_guard.run([this] { openLogistics(); });
}

void ShippingListController::queryUnshipped()
{
    m_guard.run([this] {
        DataSet &shippingList = *m_data.shippingList();
        // The shop comes from the panel's editable box, not from the settings, so a name typed
        // there is queried as it stands; the printed-only box adds the sfdy condition.
        ShippingStore::loadUnshipped(shippingList, m_panel.shopBox()->currentText(),
                                     m_panel.printedOnlyBox()->isChecked());
        if (shippingList.isEmpty())
            Prompter::instance().notice(messageTitle, QStringLiteral("没有查到您需要的数据！"));
    });
}

void ShippingListController::markRow(const QString &field, const QVariant &value)
{
    // Nothing happens on a closed or empty list. postOrCancel cancels the edit before a failure
    // propagates, so the success notice shows only after a post that went through.
    m_guard.run([&] {
        DataSet &shippingList = *m_data.shippingList();
        if (!shippingList.isOpen() || shippingList.isEmpty())
            return;
        shippingList.edit();
        shippingList.setField(field, value);
        ShippingStore::postOrCancel(shippingList);
        Prompter::instance().notice(messageTitle, QStringLiteral("设置成功！"));
    });
}

void ShippingListController::markHeld()
{
    markRow(QStringLiteral("sfth"), true);
}

void ShippingListController::markUnshipped()
{
    markRow(QStringLiteral("sffh"), QStringLiteral("否"));
}

void ShippingListController::markShipped()
{
    markRow(QStringLiteral("sffh"), QStringLiteral("是"));
}

void ShippingListController::resetShipped()
{
    markRow(QStringLiteral("sffh"), QStringLiteral("否"));
}

void ShippingListController::rememberPressedRow()
{
    try {
        const DataSet &shippingList = *m_data.shippingList();
        // A closed or empty list leaves the previous iid in place, and a failed read is only
        // logged, so a press is never interrupted.
        if (shippingList.isOpen() && !shippingList.isEmpty())
            m_rememberedIid = shippingList.integer(QStringLiteral("iid"));
    } catch (const std::exception &error) {
        // Only the row the save returns to: the remembered row stays.
        qWarning("The row pressed in the shipping list was not remembered: %s", error.what());
    }
}

void ShippingListController::saveListEdits()
{
    m_guard.run([this] {
        DataSet &shippingList = *m_data.shippingList();
        if (!shippingList.isOpen() || shippingList.isEmpty())
            return;
        explainFailure(QStringLiteral("发货列表的修改没有保存。"), [&] {
            // A list still in Browse state is put into edit first, so postOrCancel always has an
            // edit to post.
            if (shippingList.state() == DataSet::State::Browse)
                shippingList.edit();
            ShippingStore::postOrCancel(shippingList);
        });
        // Closing and reopening reloads the rows from the database, and locate then returns the
        // cursor to the row whose iid was last remembered.
        shippingList.close();
        shippingList.open();
        shippingList.locate(QStringLiteral("iid"), m_rememberedIid);
    });
}

void ShippingListController::findInList()
{
    // Skipped while a guarded command is busy or when no find hook is set; the dialog itself does
    // not run under the guard.
    if (m_guard.busy() || !m_hooks.findInGrid)
        return;
    m_hooks.findInGrid(m_panel.shippingGrid());
}

void ShippingListController::pickStatus(const QString &field)
{
    // Only the ddzt column, in any letter case, gets the picker, matching the edit button the
    // panel puts on that column.
    if (field.toUpper() != QLatin1String("DDZT") || !m_hooks.pickValue)
        return;
    m_guard.run([this] {
        // The shared pick-list data set is refilled with the statuses from tb_ddztb before the
        // picker reads it.
        DataSet &statuses = *m_data.dataModule().pickLists();
        statuses.close();
        statuses.setSql(QStringLiteral("select ddzt as 订单状态 from tb_ddztb "));
        statuses.open();
        const std::optional<QStringList> picked = m_hooks.pickValue(
            m_panel.shippingGrid()->currentCellRect(), statuses, {QStringLiteral("订单状态")});
        // A cancel or an empty result leaves the list untouched; otherwise the first picked value
        // is posted into ddzt.
        if (!picked || picked->isEmpty())
            return;
        DataSet &shippingList = *m_data.shippingList();
        shippingList.edit();
        shippingList.setField(QStringLiteral("ddzt"), picked->first());
        ShippingStore::postOrCancel(shippingList);
    });
}

void ShippingListController::showStatusList()
{
    if (m_hooks.showStatusList)
        m_hooks.showStatusList();
}

void ShippingListController::openShippingPage()
{
    m_guard.run([this] {
        m_view.showBrowser();
        const QString ddh = m_data.shippingList()->text(QStringLiteral("ddh"));
        // The current row's ddh is percent-encoded into trade_id; for example, a ddh of "12 3"
        // becomes trade_id=12%203.
        const QString address = Marketplace::taobaoLogisticsHost() +
                                QStringLiteral("/user/consign.htm?trade_id=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(ddh));
        if (!m_view.openPage(address) && !m_guard.stopRequested())
            reportPageTimeout();
    });
}

void ShippingListController::shipAll()
{
    // shipAll passes true to generalRun and shipListed passes false with its parcel text; both run
    // under the guard.
    m_guard.run([this] { m_shipper.generalRun(true); });
}

void ShippingListController::shipListed(const QString &parcel)
{
    m_guard.run([this, &parcel] { m_shipper.generalRun(false, parcel); });
}

void ShippingListController::shipCurrent()
{
    m_guard.run([this] { m_shipper.oneRecordRun(); });
}

void ShippingListController::shipPreScanned()
{
    m_guard.run([this] { m_shipper.preScannedRun(); });
}

void ShippingListController::rankCouriers(RankingLayout layout)
{
    m_guard.run([this, layout] { m_shipper.rankCourierButtons(layout); });
}
