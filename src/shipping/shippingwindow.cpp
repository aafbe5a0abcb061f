/*
 * Builds the auto-shipping dialog from a table that gives each control its object name, caption
 * and optional command handler. The constructor creates the three panels before the controllers
 * that take references to them, and the list controller before the two that take it. compose()
 * then lays the panels out, and wireControls() connects every row that has a handler to its button
 * or menu action, run through guarded(). The command guard gets setCommandsEnabled as its switch,
 * and closeLater as a way to close once a command returns. Show, hide and the overridden event()
 * drive the showing steps, the packing station's watching and the maximised state.
 */
#include "shippingwindow.h"

#include <iterator>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "barcodecheckcontroller.h"
#include "barcodecheckpanel.h"
#include "datagrid.h"
#include "handlerguard.h"
#include "helpers.h"
#include "intervals.h"
#include "scanlistcontroller.h"
#include "scanlistpanel.h"
#include "shippingdata.h"
#include "shippinglistpanel.h"
#include "webbrowser.h"

namespace {

using C = ShippingControl;
using W = ShippingWindow;

// The named controls of the window: object name, caption, and the handler of each command.
// The object names are the ones tests know the controls by.
const ShippingControlInfo controlTable[] = {
    {C::Window, "TFormzzfh", "自动发货", nullptr},
    {C::Pages, "PageControl1", "", nullptr},
    {C::ShippingPage, "TabSheet1", "淘宝拍拍自动发货", nullptr},
    {C::LogPage, "TabSheet2", "发货日志表", nullptr},
    {C::Log, "Memo3", "", nullptr},
    {C::ShippingList, "DBGridEh6", "", nullptr},
    {C::SaveListEdits, "spSkinButton16", "保存数据",
     [](W &w) {
         w.list().saveListEdits();
     }},
    {C::MarkHeld, "Button65", "标为屯货",
     [](W &w) {
         w.list().markHeld();
     }},
    {C::MarkUnshipped, "spSkinButton1", "标为没有发货",
     [](W &w) {
         w.list().markUnshipped();
     }},
    {C::MarkShipped, "spSkinButton2", "标为已经发货",
     [](W &w) {
         w.list().markShipped();
     }},
    {C::FindInList, "spSkinButton18", "任意查询",
     [](W &w) {
         w.list().findInList();
     }},
    {C::ResetShipped, "spSkinButton3", "全选/取消",
     [](W &w) {
         w.list().resetShipped();
     }},
    {C::OpenShippingPage, "spSkinButton4", "查询发货信息",
     [](W &w) {
         w.list().openShippingPage();
     }},
    {C::Back, "spSkinButton6", "返回",
     [](W &w) {
         // close() on a dialog reaches the reject() override through QDialog's close event, so
         // "返回" also waits for a running command instead of closing mid-run.
         w.close();
     }},
    {C::BusyText, "lp", "正在处理数据，请稍等...", nullptr},
    {C::Gauge, "ProgressBar1", "", nullptr},
    {C::ProgressText, "lsend", "", nullptr},
    {C::BrowserTabs, "pagecontrol2", "", nullptr},
    {C::BrowserTab, "tabs1", "发货内置浏览器主项", nullptr},
    {C::Browser, "EmbeddedWB1", "", nullptr},
    {C::PopupTab, "tabs3", "内置浏览器其它项", nullptr},
    {C::PopupBrowser, "EmbeddedWB2", "", nullptr},
    {C::LowerTabs, "spSkinPageControl1", "", nullptr},
    {C::ShopBox, "cbmcdp", "", nullptr},
    {C::AutoLogin, "spSkinButton7", "自动登录淘宝",
     [](W &w) {
         w.list().autoLogin();
     }},
    {C::ManualLogin, "spSkinButton8", "手动登录淘宝",
     [](W &w) {
         w.list().manualLogin();
     }},
    {C::QueryUnshipped, "spSkinButton9", "未发货订单查询",
     [](W &w) {
         w.list().queryUnshipped();
     }},
    {C::PrintedOnly, "cbb1", "只显示已打印数据", nullptr},
    {C::ModeOnline, "rbb1", "在线下单", nullptr},
    {C::ModeTimeLimited, "rbb2", "使用限时物流", nullptr},
    {C::ModeSelfArranged, "rbb3", "自已联系物流", nullptr},
    {C::ModeNoLogistics, "rbb4", "无需物流", nullptr},
    {C::ShipCurrent, "spSkinButton10", "一条记录发货",
     [](W &w) {
         w.list().shipCurrent();
     }},
    {C::ShipAll, "spSkinButton11", "批量发货",
     [](W &w) {
         w.list().shipAll();
     }},
    {C::ScanPanel, "ExPanel1", "预扫描快递单号批量发货", nullptr},
    {C::ScanEdit, "editkddh", "", nullptr},
    {C::ShipScanned, "spSkinButton5", "查询发货",
     [](W &w) {
         w.list().shipPreScanned();
     }},
    {C::ListMenuButton, "spSkinMenuButton1", "查看", nullptr},
    {C::ListMenu, "spSkinPopupMenu3", "", nullptr},
    {C::DeleteNumber, "N1", "删除一条快递单号",
     [](W &w) {
         w.scanList().deleteNumber();
     }},
    {C::ClearNumbers, "MenuItem7", "清空快递单号列表",
     [](W &w) {
         w.scanList().clearNumbers();
     }},
    {C::HoldListed, "N6", "将列表中快递单号设置为屯货",
     [](W &w) {
         w.scanList().holdListed();
     }},
    {C::NumberList, "DBGrid1", "", nullptr},
    {C::IncrementStart, "editksddh", "", nullptr},
    {C::IncrementNumbers, "spSkinButton12", "从当前单号往下递增",
     [](W &w) {
         w.scanList().incrementNumbers();
     }},
    {C::NumberedFrom, "editrq1", "", nullptr},
    {C::NumberedTo, "editrq2", "", nullptr},
    {C::UnnumberedFrom, "editrq3", "", nullptr},
    {C::UnnumberedTo, "editrq4", "", nullptr},
    {C::PickNumberedFrom, "BitBtn3", ">>>",
     [](W &w) {
         w.scanList().pickDate(ScanListPanel::NumberedFrom);
     }},
    {C::PickNumberedTo, "BitBtn4", ">>>",
     [](W &w) {
         w.scanList().pickDate(ScanListPanel::NumberedTo);
     }},
    {C::PickUnnumberedFrom, "BitBtn5", ">>>",
     [](W &w) {
         w.scanList().pickDate(ScanListPanel::UnnumberedFrom);
     }},
    {C::PickUnnumberedTo, "BitBtn6", ">>>",
     [](W &w) {
         w.scanList().pickDate(ScanListPanel::UnnumberedTo);
     }},
    {C::NumberedGroup, "edithbxh1", "", nullptr},
    {C::NumberedWaybill, "editddh1", "", nullptr},
    {C::QueryNumbered, "spSkinButton13", "查询",
     [](W &w) {
         w.scanList().queryNumbered();
     }},
    {C::ShipNumbered, "spSkinButton14", "此序号淘宝发货",
     [](W &w) {
         w.scanList().shipNumbered();
     }},
    {C::UnnumberedGroup, "edithbxh2", "", nullptr},
    {C::QueryUnnumbered, "spSkinButton17", "查询",
     [](W &w) {
         w.scanList().queryUnnumbered();
     }},
    {C::ScanAndShip, "editkddh2", "", nullptr},
    {C::ListOnly, "cbb2", "扫描时不发货(保存到左边列表再统一发货)", nullptr},
    {C::CheckTab, "tabs2", "条形码核对发货", nullptr},
    {C::CheckGroup, "edit11", "", nullptr},
    {C::CheckBarcode, "edit22", "", nullptr},
    {C::CheckWaybill, "edit33", "", nullptr},
    {C::GroupRows, "DBGrid2", "", nullptr},
    {C::CheckedRows, "DBGrid3", "", nullptr},
};

// Only the count is checked: adding a ShippingControl value without a row fails to compile, but
// rows out of enum order would not.
static_assert(std::size(controlTable) == std::size_t(C::CheckedRows) + 1,
              "every control has its row");

} // namespace

QString objectNameOf(ShippingControl control)
{
    // The lookup goes through the same table, so a control's object name and caption always agree
    // with what wireControls and the tests use.
    return controlName(controlTable, control);
}

QString captionOf(ShippingControl control)
{
    return controlCaption(controlTable, control);
}

ShippingWindow::ShippingWindow(ShippingData &data, ProgramSettings &settings, QWidget *parent)
    : QDialog(parent), m_data(data)
{
    named(C::Window, this);
    setWindowTitle(captionOf(C::Window));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The guard calls back through this, so switching the window's commands off and on stays in
    // setCommandsEnabled.
    m_guard.setCommandsEnabled = [this](bool on) {
        setCommandsEnabled(on);
    };
    // Once the running command has returned, the window closes as asked.
    m_guard.closeLater = [this] {
        // The zero timer queues reject() on the event loop, so it runs after the guarded handler's
        // stack has unwound, when deferClose() no longer holds it back.
        QTimer::singleShot(0, this, [this] { reject(); });
    };

    // The check panel comes first because the scan panel, the list panel and the barcode
    // controller are all handed it or its boxes.
    m_checkPanel = new BarcodeCheckPanel(data, m_scanBoxes, this);
    m_scanPanel = new ScanListPanel(data, m_buttons, m_scanBoxes, this);
    m_pages = named(C::Pages, new QTabWidget(this));
    // The list panel is parented to m_pages, which must exist first; compose() later adds it as
    // the first tab.
    m_listPanel = new ShippingListPanel(data, m_buttons, m_checkPanel, m_pages);
    // The list controller is built before the other two controllers because both take *m_list.
    m_list = std::make_unique<ShippingListController>(data, settings, m_guard, *m_listPanel, *this);
    m_scanList = std::make_unique<ScanListController>(data, m_guard, m_scanBoxes, *m_scanPanel,
                                                      *m_list, this);
    m_barcodeCheck = std::make_unique<BarcodeCheckController>(data, m_guard, m_scanBoxes, m_station,
                                                              *m_checkPanel, *m_list);
    // These six line edits are the boxes a scanner may be aimed at; the station moves the focus
    // among them.
    m_station.addBoxes({m_scanPanel->scanEdit(), m_scanPanel->scanAndShipEdit(),
                        m_scanPanel->numberedWaybill(), m_checkPanel->groupEdit(),
                        m_checkPanel->barcodeEdit(), m_checkPanel->waybillEdit()});
    // The panels' signals are connected only now, once both controllers exist.
    m_scanPanel->connectTo(*m_scanList);
    m_checkPanel->connectTo(*m_barcodeCheck);
    compose();
    wireControls();
}

ShippingWindow::~ShippingWindow() = default;

void ShippingWindow::compose()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The waybill-number list box sits left of the pages; the right column holds the pages plus
    // the stray-scan line below them.
    layout->addWidget(m_scanPanel->listBox());

    m_pages->addTab(m_listPanel, captionOf(C::ShippingPage));
    m_logPage = named(C::LogPage, new QWidget(m_pages));
    auto *logLayout = new QVBoxLayout(m_logPage);
    m_log = named(C::Log, new QPlainTextEdit(m_logPage));
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The log is read and copied, never typed into: a scan that lands there goes on to the
    // window, which refuses it aloud.
    m_log->setReadOnly(true);
    logLayout->addWidget(m_log);
    m_pages->addTab(m_logPage, captionOf(C::LogPage));
    auto *right = new QVBoxLayout;
    right->addWidget(m_pages, 1);
    right->addWidget(m_scanBoxes.strayLine(this));
    layout->addLayout(right, 1);

    QTabWidget *lower = m_listPanel->lowerTabs();
    lower->addTab(m_scanPanel->incrementTab(), QStringLiteral("快递单号递增"));
    lower->addTab(m_scanPanel->numberedTab(), QStringLiteral("已生成快递单号查询发货"));
    lower->addTab(m_scanPanel->unnumberedTab(), QStringLiteral("查询未生成快递单号并发货"));
    // The lower tabs open on the search for orders without waybill numbers.
    lower->setCurrentWidget(m_scanPanel->unnumberedTab());
    // Caps the lower tab strip at its natural height, so it does not stretch when the window
    // grows.
    lower->setMaximumHeight(lower->sizeHint().height());
}

void ShippingWindow::wireControls()
{
    for (const ShippingControlInfo &info : controlTable) {
        // Rows without a handler are plain controls (edits, grids, tabs) and get no connection.
        if (!info.handler)
            continue;
        // No button keeps the keyboard after its command: a scan's Enter would press it.
        const auto run = [this, handler = info.handler] {
            // handler is captured by value in run, so the inner [&] lambda refers to run's own
            // copy, which lives as long as the connection.
            guarded([&] { handler(*this); });
            // Runs after the guarded call, even when the command refused to start or failed inside
            // guarded().
            m_station.returnFocus();
        };
        // A command's control is either a push button or a menu action. If it has neither, qFatal
        // aborts at construction, so a table row can never silently do nothing.
        if (QPushButton *b = m_buttons.button(info.id))
            connect(b, &QPushButton::clicked, this, run);
        else if (QAction *action = m_buttons.action(info.id))
            connect(action, &QAction::triggered, this, run);
        else
            qFatal("the command %s has no control", info.objectName);
    }
    DataGrid *grid = m_listPanel->shippingGrid();
    // The edit button of a grid cell is a command too, so it goes through the guard. A plain press
    // only records the row and is not guarded.
    connectGuarded(grid, &DataGrid::editButtonClicked, this,
                   [this](const QString &field) { m_list->pickStatus(field); });
    connect(grid->view(), &QTableView::pressed, this, [this] { m_list->rememberPressedRow(); });

    // Choosing the barcode tab starts a parcel: its merge number comes first.
    connect(m_listPanel->browserTabs(), &QTabWidget::currentChanged, this, [this] {
        // currentChanged fires for every browser tab; only switching to the barcode check panel
        // starts a parcel.
        if (m_listPanel->browserTabs()->currentWidget() != m_checkPanel)
            return;
        m_station.expect(m_checkPanel->groupEdit());
        m_checkPanel->groupEdit()->setFocus(Qt::TabFocusReason);
    });

    WebBrowser *browser = m_listPanel->browser();
    // lastAddress() reads this value and forgetAddress() clears it, so a run can tell whether the
    // browser has arrived anywhere since.
    connect(browser, &WebBrowser::navigateComplete, this,
            [this](const QUrl &url) { m_lastAddress = url.toString(); });
    // A page that opens a new window has it shown in the popup tab, whose browser reports its own
    // progress.
    connect(browser, &WebBrowser::newWindowRequested, this,
            [this] { m_listPanel->browserTabs()->setCurrentWidget(m_listPanel->popupTab()); });
    WebBrowser *popup = m_listPanel->popupBrowser();
    connect(popup, &WebBrowser::progressChanged, this,
            [this](int percent) { m_listPanel->showPopupProgress(percent, 100); });
    connect(popup, &WebBrowser::documentComplete, this,
            [this] { m_listPanel->showPopupProgress(0, 0); });
}

void ShippingWindow::setCommandsEnabled(bool on)
{
    for (auto it = m_buttons.buttons().cbegin(); it != m_buttons.buttons().cend(); ++it) {
        // "返回" stays enabled, so closing can be asked for during a run; reject() then defers it.
        if (it.key() != C::Back)
            it.value()->setEnabled(on);
    }
    for (ShippingMode mode : {ShippingMode::Online, ShippingMode::TimeLimited,
                              ShippingMode::SelfArranged, ShippingMode::NoLogistics})
        m_listPanel->modeButton(mode)->setEnabled(on);
    m_scanPanel->listMenuButton()->setEnabled(on);
    // The scan boxes are made read-only rather than disabled while a command runs.
    for (QLineEdit *edit : m_scanPanel->scanBoxes() + m_checkPanel->scanBoxes())
        edit->setReadOnly(!on);
    m_listPanel->setListEditable(on);
    // Only at the end of a command are the scan boxes told it ended and the focus handed back to
    // the expected box.
    if (on) {
        m_scanBoxes.commandEnded();
        m_station.returnFocus();
    }
}

void ShippingWindow::reject()
{
    // During a command the run ends before its next order; a page still loading is dropped.
    if (m_guard.deferClose())
        return;
    QDialog::reject();
}

void ShippingWindow::keyPressEvent(QKeyEvent *event)
{
    // A scan that no box took (the focus in the log, the list or a tab) is refused aloud, and
    // its Enter presses no button of the window.
    if (ShippingKeys::isScannerKey(event)) {
        event->accept();
        m_scanBoxes.dropStrayKey(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the view of the runs ----

ShippingMode ShippingWindow::mode() const
{
    return m_listPanel->mode();
}

QString ShippingWindow::shop() const
{
    return m_listPanel->shopBox()->currentText();
}

WebBrowser &ShippingWindow::browser()
{
    return *m_listPanel->browser();
}

bool ShippingWindow::openPage(const QString &address)
{
    // The page wait goes through the guard, so the window counts as busy and its commands stay off
    // until the page loads.
    return m_guard.openPage(browser(), address);
}

void ShippingWindow::showBrowser()
{
    m_listPanel->browserTabs()->setCurrentWidget(m_listPanel->browserTab());
}

void ShippingWindow::showProgress(const QString &text)
{
    m_listPanel->showProgress(text);
    // Empty text only clears the panel; the signal is raised only for real progress texts.
    if (!text.isEmpty())
        Q_EMIT progressShown(text);
}

void ShippingWindow::showBusy(bool busy)
{
    m_listPanel->showBusy(busy);
}

void ShippingWindow::clearLog()
{
    m_log->clear();
}

void ShippingWindow::logLine(const QString &line)
{
    m_log->appendPlainText(line);
}

bool ShippingWindow::logEmpty() const
{
    return m_log->toPlainText().isEmpty();
}

void ShippingWindow::showLogTab()
{
    m_pages->setCurrentWidget(m_logPage);
}

void ShippingWindow::clearBarcodeCheck()
{
    m_barcodeCheck->clearBoxes();
}

void ShippingWindow::refuseKeyDuringQuestion(const QKeyEvent *key)
{
    // The question holds the keyboard; the scan was aimed at the box that had the focus.
    m_scanBoxes.refuseDuringQuestion(m_station.expectedBox(), key);
}

void ShippingWindow::questionEnded()
{
    m_scanBoxes.questionEnded();
}

// ---- showing and closing ----

void ShippingWindow::setVisible(bool visible)
{
    // Only the step from hidden to shown resets the state; setVisible(true) on a window already
    // shown changes nothing.
    if (visible && !isVisible()) {
        // Without a window manager a maximised window keeps its own size: fill the screen first.
        if (const QScreen *screen = this->screen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        // Two requests: one for the first mapping a window manager may ignore, one spare.
        m_maximiseRequests = 2;
    }
    QDialog::setVisible(visible);
}

bool ShippingWindow::event(QEvent *event)
{
    // A window manager may map the window at the size it asked for, under its title bar, and
    // drop the maximised state; asked again of the mapped window, the state is honoured. Asked
    // twice at most per showing, and never once the packer works in the window.
    if (m_maximiseRequests > 0 && isVisible()) {
        // Example: a showing sets 2. A Paint while not maximised leaves 1 and queues a request,
        // and a second such Paint leaves 0. Any mouse press or key press first sets 0, so the
        // packer's own resizing is never undone.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            m_maximiseRequests = 0;
            break;
        case QEvent::WindowStateChange:
        case QEvent::Paint:
            // A Paint while already maximised keeps the count, since a later state change may
            // still drop it; a WindowStateChange showing the maximised state ends the asking.
            if (windowState() & Qt::WindowMaximized) {
                if (event->type() == QEvent::WindowStateChange)
                    m_maximiseRequests = 0; // the window manager said so
                break;
            }
            --m_maximiseRequests;
            // Queued so the state is set after this event is handled, and dropped if the window
            // was hidden in the meantime.
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    setWindowState(windowState() | Qt::WindowMaximized);
            });
            break;
        default:
            break;
        }
    }
    return QDialog::event(event);
}

void ShippingWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_station.setWatching(true);
    // Spontaneous show events come from the window system, such as restoring from minimised, and
    // must not rerun the showing steps.
    if (!event->spontaneous())
        guarded([this] { prepareShowing(); });
}

void ShippingWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A minimised window still counts as visible, so only a real hide stops the station watching.
    if (!isVisible())
        m_station.setWatching(false);
    if (!event->spontaneous())
        guarded([this] { closing(); });
}

void ShippingWindow::prepareShowing()
{
    // Each showing starts on the shipping list page, whatever tab was left open last time.
    m_pages->setCurrentWidget(m_listPanel);
    m_list->prepareShowing();
    m_scanList->prepareShowing();
    // The focus starts where the packer scans, never in the list's cells.
    m_station.expect(m_scanPanel->scanEdit());
    m_scanPanel->scanEdit()->setFocus();
    // The logistics list loads once the window is up; the window is busy meanwhile.
    QTimer::singleShot(0, this, [this] {
        guarded([this] {
            // The window may have been closed before the timer fired; the load then does not run.
            if (isVisible())
                m_list->openLogisticsList();
        });
    });
}

void ShippingWindow::closing()
{
    // Both data sets are closed on each hide that is not spontaneous.
    m_data.scannedNumbers()->close();
    m_data.shippingList()->close();
}
