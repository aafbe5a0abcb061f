/*
 * Wires each waybill template's print, batch and edit commands to one WaybillPrinting object made
 * at start-up. A print job loads the template, refills the staging table tb_fhzb from the current
 * group or from every ticked group, and opens the preview with a write-back hook. It then runs the
 * delivery-note command that follows a waybill. WaybillJobScope marks the shared print state as a
 * waybill job only until the preview returns. Each early stop throws SilentAbort, so neither a
 * preview nor a follow-up command runs.
 */
#include "waybillprinting.h"

#include <QComboBox>
#include <QFile>
#include <QHash>

#include "clock.h"
#include "dataset.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderlistpanel.h"
#include "paths.h"
#include "printwriteback.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "report.h"
#include "reportdataregistry.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "transaction.h"
#include "waybillnumberdialogs.h"
#include "waybillreportholder.h"
#include "waybillstore.h"
#include "waybilltemplates.h"

namespace {

const QString templateMissing = QStringLiteral("报表模板没有找到！");

void tell(const QString &text)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), text);
}

} // namespace

// The staging data set covers all of tb_fhzb and is attached to the data module; the report reads
// its data through the registry.
WaybillPrinting::WaybillPrinting(MainWindow &frame)
    : QObject(&frame), m_frame(frame),
      m_stagedWaybills(frame.dataModule().makeAttached(QStringLiteral("qkdst"),
                                                       QStringLiteral("快递单列表"), this,
                                                       QStringLiteral("select * from tb_fhzb"))),
      m_registry(std::make_unique<ReportDataRegistry>()),
      m_report(std::make_unique<Report>(m_registry.get()))
{
    setObjectName(QStringLiteral("WaybillPrinting"));
    OrderDataModule &dataModule = frame.dataModule();
    // The report finds the staging rows under the name qkdst_s.
    m_registry->add(QStringLiteral("qkdst_s"), m_stagedWaybills);
    // Made at start-up and kept for the whole run.
    m_singleNumberDialog = new SingleWaybillNumberDialog(&frame);
    m_numberRunDialog = new WaybillNumberRunDialog(&frame);
    m_reportHolder = new WaybillReportHolder(&frame);
    // The write-back holds these same two dialogs, so every job asks through the same windows.
    m_writeBack = std::make_unique<PrintWriteBack>(dataModule, frame.settings(),
                                                   m_singleNumberDialog, m_numberRunDialog);
}

WaybillPrinting::~WaybillPrinting() = default;

WaybillPrinting *WaybillPrinting::install(MainWindow &frame)
{
    // The object is parented to the frame; each lambda keeps a pointer into the list returned by
    // WaybillTemplates::all().
    auto *printing = new WaybillPrinting(frame);
    for (const WaybillTemplate &waybill : WaybillTemplates::all()) {
        const WaybillTemplate *t = &waybill;
        frame.setCommand(waybill.print, [&frame, printing, t] {
            // Print and batch run through runOnListRows; edit reads no order rows and is bound
            // directly.
            frame.runOnListRows([printing, t] { printing->printSingle(*t); });
        });
        frame.setCommand(waybill.batch, [&frame, printing, t] {
            frame.runOnListRows([printing, t] { printing->printBatch(*t); });
        });
        frame.setCommand(waybill.edit, [printing, t] { printing->editTemplate(*t); });
        // The batch menu's edit item presses the single menu's (set by the menus).
    }
    // The delivery notes own the hand-over commands that a finished job presses.
    return printing;
}

QString WaybillPrinting::templatePath(const WaybillTemplate &waybill)
{
    // The path under the program's report folder goes through Report::findFile, both for loading
    // and for the existence check in editTemplate.
    return Report::findFile(Paths::programFile(QStringLiteral("report/") + waybill.fileName));
}

void WaybillPrinting::rememberDefaultCourier(ProgramSettings &settings, const QString &text)
{
    // An empty text leaves the saved default courier unchanged.
    if (!text.isEmpty())
        settings.setDefaultCourier(text);
}

bool WaybillPrinting::loadTemplate(const WaybillTemplate &waybill)
{
    // A missing or foreign file never lets another courier's layout print under this name.
    if (m_report->load(templatePath(waybill)))
        return true;
    const TemplateError error = m_report->lastError();
    // A missing file gets the fixed message; any other load error shows the report's own text.
    tell(error.code == TemplateError::Code::Missing ? templateMissing : error.text());
    return false;
}

QString WaybillPrinting::senderShop(const QString &orderShop) const
{
    // With senderByOrderShop set, the order's own shop chooses the sender; otherwise every waybill
    // uses the shop selected in the frame's selling-shop box.
    return m_frame.settings().senderByOrderShop() ? orderShop
                                                  : m_frame.sellingShopBox()->currentText();
}

void WaybillPrinting::showPreview(const WaybillTemplate &waybill)
{
    DataSet *staging = m_stagedWaybills;
    // The view is set on the same data set the hook reads, so the numbers written back are those
    // of the rows the preview shows.
    WaybillStore::setStagingView(staging);
    if (!ReportPreview::showReport(m_report.get(),
                                   m_writeBack->waybillHook(staging, waybill.courier), &m_frame))
        throw SilentAbort(); // the preview said why
}

void WaybillPrinting::printSingle(const WaybillTemplate &waybill)
{
    {
        // The inner braces end the scope before the note command runs, so m_state no longer
        // reports a waybill job by then.
        WaybillJobScope scope(m_state, waybill.courier);
        if (!loadTemplate(waybill))
            throw SilentAbort();
        stageSingle(waybill);
        showPreview(waybill);
    }
    // Reached only when the preview opened; any SilentAbort above also skips the note that follows
    // the waybill.
    m_frame.runCommand(Command::NoteAfterWaybill);
}

void WaybillPrinting::stageSingle(const WaybillTemplate &waybill)
{
    // Without a current row, or on a row not yet numbered, there is no group to print: merge
    // number 0 would reach every unnumbered row.
    OrderListPanel *list = m_frame.orderListPanel();
    const DataSet *current = list ? list->currentOrder() : nullptr;
    if (!current)
        throw SilentAbort();
    const WaybillReceiver order = WaybillStore::receiverOf(*current);
    if (order.hbxh == 0)
        throw SilentAbort();

    WaybillStore store(m_frame.dataModule().database());
    // Staging is emptied before the guards, so a refused job leaves no rows from an earlier job
    // behind.
    store.clearStaging();
    // 0 printable rows means every row of the group is held or shipped, so nothing may print. 0
    // unprinted rows means all are already printed, so the user is asked first.
    if (store.printableRows(order.hbxh) == 0) {
        tell(QStringLiteral("当前订单已标注为屯货或已经发货了，不能打印和发货！"));
        throw SilentAbort();
    }
    if (store.unprintedRows(order.hbxh) == 0 &&
        !Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("当前订单已标注为打印，您确定还要打印吗？")))
        throw SilentAbort();

    // The refill lands whole or not at all; no box waits while it holds the write lock.
    Transaction transaction(store.database());
    WaybillStore::StagingWriter writer(store.database(), waybill.extraColumns());
    // The row is dated from Clock::today(), and its sender is chosen by senderShop from the
    // order's mcdp.
    writer.insert(order, store.sender(senderShop(order.mcdp)), Clock::today());
    const WaybillContent content = WaybillText::build(
        store.goodsByOrderNumber(order.hbxh, waybill.singleReadsRemark), waybill.singleReadsRemark);
    writer.update(order.hbxh, content, store.totalQuantity(order.hbxh));
    transaction.commit();
}

void WaybillPrinting::printBatch(const WaybillTemplate &waybill)
{
    {
        // As in printSingle, the scope closes before the follow-up command.
        WaybillJobScope scope(m_state, waybill.courier);
        if (!loadTemplate(waybill))
            throw SilentAbort();
        stageBatch(waybill);
        showPreview(waybill);
    }
    m_frame.runCommand(Command::NotesAfterBatchWaybills);
}

void WaybillPrinting::stageBatch(const WaybillTemplate &waybill)
{
    WaybillStore store(m_frame.dataModule().database());
    // A job that ends early leaves both tables empty too.
    const auto endEmpty = [&store] {
        store.clearStaging();
        store.clearBatch();
        throw SilentAbort();
    };
    OrderListPanel *list = m_frame.orderListPanel();
    if (!list || !list->currentOrder())
        endEmpty();

    // The groups of the ticked rows, taken with the list on its first row.
    list->moveToFirst();
    const QList<qint64> numbers = list->listedGroups(true);
    if (numbers.isEmpty()) {
        tell(QStringLiteral("请您先选择记录！"));
        endEmpty();
    }

    // Emptying and refilling land whole or not at all.
    Transaction transaction(store.database());
    store.clearStaging();
    store.clearBatch();
    // Numbers go into tb_hbxhb in list order; batchGroups then reads the groups back through the
    // store.
    store.addBatchNumbers(numbers);
    WaybillStore::StagingWriter writer(store.database(), waybill.extraColumns());
    // Senders are cached per shop for this job only: five groups from two shops make two sender
    // queries.
    QHash<QString, WaybillSender> senders;
    const QDate today = Clock::today();
    for (const WaybillGroup &g : store.batchGroups()) {
        const QString shop = senderShop(g.order.mcdp);
        auto found = senders.constFind(shop);
        if (found == senders.constEnd())
            found = senders.insert(shop, store.sender(shop));
        writer.insert(g.order, *found, today);
        // Batch text is always built with remarks, whatever singleReadsRemark says.
        writer.update(g.order.hbxh, WaybillText::build(g.goods, true), g.total);
    }
    // Groups with nothing left to ship drop out.
    store.dropEmptyStaging();
    transaction.commit();
}

void WaybillPrinting::editTemplate(const WaybillTemplate &waybill)
{
    // Checked before loading, so a missing file gives the fixed message without a load attempt.
    if (!QFile::exists(templatePath(waybill))) {
        tell(templateMissing);
        throw SilentAbort();
    }
    if (!loadTemplate(waybill))
        throw SilentAbort();
    // The designer edits the loaded report and runs modally over the frame.
    ReportDesigner designer(m_report.get(), &m_frame);
    designer.exec();
}
