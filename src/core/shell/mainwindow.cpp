#include "mainwindow.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clock.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbware.h"
#include "explainederror.h"
#include "gridsetup.h"
#include "handlerguard.h"
#include "intervals.h"
#include "jobservice.h"
#include "logpage.h"
#include "mainmenus.h"
#include "mainwindowstore.h"
#include "marketplace.h"
#include "mergenumbers.h"
#include "offthread.h"
#include "orderdatabase.h"
#include "orderdatamodule.h"
#include "orderlistpanel.h"
#include "orderliststate.h"
#include "orderstatuswindow.h"
#include "paths.h"
#include "programsettings.h"
#include "programtitles.h"
#include "prompter.h"
#include "settingspage.h"
#include "usertabwidget.h"

namespace {

const QString runningCaption = QStringLiteral("Norvane淘宝网店快递发货单打印自动发货系统");
const QString designCaption = QStringLiteral("Norvane淘宝网店快递发货单自动发货系统");
constexpr int backupReminderDays = 4;

QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

void fillTree(QTreeWidget *tree, const QStringList &entries)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    QList<QTreeWidgetItem *> items;
    for (const QString &entry : entries)
        items << new QTreeWidgetItem(QStringList{entry});
    tree->addTopLevelItems(items);
    tree->setUpdatesEnabled(true);
}

// Runs work once the widget has first been painted, from the event loop after that paint.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> work)
        : QObject(widget), m_work(std::move(work))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_work) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(m_work));
            m_work = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

// An empty page that a subsystem fills.
QWidget *emptyPage(const char *name, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

// Keeps two toolbars of the top area on one row while the window is wide enough for both,
// and puts the second on a row of its own when it is not, so that no control of either ever
// lands in a toolbar's overflow.
class ToolbarRows : public QObject {
public:
    // leadingSeparator, an action of the second bar, shows only while both share a row.
    ToolbarRows(QMainWindow *window, QToolBar *first, QToolBar *second, QAction *leadingSeparator)
        : QObject(window), m_window(window), m_first(first), m_second(second),
          m_separator(leadingSeparator)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            arrange();
        return QObject::eventFilter(watched, event);
    }

private:
    void arrange()
    {
        // The toolbar layout puts a few pixels of margin around and between the bars.
        constexpr int slack = 16;
        const int needed = m_first->sizeHint().width() + m_second->sizeHint().width() + slack;
        const bool ownRow = needed > m_window->width();
        m_separator->setVisible(!ownRow);
        if (ownRow == m_window->toolBarBreak(m_second))
            return;
        if (ownRow)
            m_window->insertToolBarBreak(m_second);
        else
            m_window->removeToolBarBreak(m_second);
    }

    QMainWindow *m_window;
    QToolBar *m_first;
    QToolBar *m_second;
    QAction *m_separator;
};

} // namespace

MainWindow::MainWindow(OrderDataModule &dataModule, ProgramSettings &settings, QWidget *parent)
    : QMainWindow(parent), m_dataModule(dataModule), m_settings(settings)
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(designCaption);
    resize(1280, 800);

    m_orderListState = new OrderListState(this);
    buildPages();
    m_mainMenus = new MainMenus(*this);
    connectGuarded(this, &MainWindow::settingsPageEntered, m_settingsPage,
                   &SettingsPage::showSettings);
    buildMenus();
    buildToolbar();
    buildNavigator();

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("sb2"));
    m_datePanel = new QLabel(statusBar);
    m_datePanel->setObjectName(QStringLiteral("sb2Panel0"));
    statusBar->addWidget(m_datePanel);
    setStatusBar(statusBar);

    m_orderIdBox = new QLineEdit(QString::number(m_orderListState->currentOrderId()), this);
    m_orderIdBox->setObjectName(QStringLiteral("editiid"));
    m_orderIdBox->setVisible(false);
    connect(m_orderListState, &OrderListState::currentOrderIdChanged, m_orderIdBox,
            [this](qint64 iid) { m_orderIdBox->setText(QString::number(iid)); });

    m_watchdogTimer = new QTimer(this);
    m_watchdogTimer->setObjectName(QStringLiteral("Timer2"));
    connect(m_watchdogTimer, &QTimer::timeout, this, &MainWindow::watchdogTick);
    m_startupReadTimer = new QTimer(this);
    m_startupReadTimer->setObjectName(QStringLiteral("Timer3"));
    m_startupReadTimer->setSingleShot(true);
    connectGuarded(m_startupReadTimer, &QTimer::timeout, this, &MainWindow::rereadListAfterStart);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildPages()
{
    m_pages = new UserTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setDocumentMode(true);

    // The order-list module fills the page.
    m_orderListHost = emptyPage("tabs1", m_pages);
    auto *listLayout = new QVBoxLayout(m_orderListHost);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(m_orderListHost, QStringLiteral("全部订单信息"));

    QWidget *singleOrderPage = emptyPage("tabs2", m_pages);
    m_pages->addTab(singleOrderPage, QStringLiteral("单个订单详细信息"));

    // The capture page keeps the browser's start page; the capture lays the page out around
    // it, with the browsers and their buttons.
    QWidget *capturePage = emptyPage("tabs3", m_pages);
    m_startPageBox = new QComboBox(capturePage);
    m_startPageBox->setObjectName(QStringLiteral("ComboBox4"));
    m_startPageBox->setEditable(true);
    m_startPageBox->setMinimumWidth(320);
    m_startPageBox->addItems(
        {Marketplace::taobaoHome(), Marketplace::paipaiHome(), Marketplace::taobaoLoginPage()});
    m_pages->addTab(capturePage, QStringLiteral("订单自动采集"));

    QWidget *logTab = emptyPage("tabs4", m_pages);
    m_logPage = new LogPage(logTab);
    auto *logLayout = new QVBoxLayout(logTab);
    logLayout->addWidget(m_logPage);
    m_pages->addTab(logTab, QStringLiteral("采集所有订单日志提示"));

    auto *settingsTab = emptyPage("tabs5", m_pages);
    m_settingsPage = new SettingsPage(m_settings, settingsTab);
    auto *settingsLayout = new QVBoxLayout(settingsTab);
    settingsLayout->addWidget(m_settingsPage);
    m_pages->addTab(settingsTab, QStringLiteral("软件常用参数设置"));

    m_pageWidgets[int(Page::OrderList)] = m_orderListHost;
    m_pageWidgets[int(Page::SingleOrder)] = singleOrderPage;
    m_pageWidgets[int(Page::Capture)] = capturePage;
    m_pageWidgets[int(Page::Log)] = logTab;
    m_pageWidgets[int(Page::Settings)] = settingsTab;
    setCentralWidget(m_pages);
}

void MainWindow::buildMenus()
{
    setMenuBar(m_mainMenus->buildMenuBar());
}

QWidget *MainWindow::page(Page page) const
{
    return m_pageWidgets[int(page)];
}

void MainWindow::showPage(Page page)
{
    m_pages->setCurrentWidget(m_pageWidgets[int(page)]);
}

void MainWindow::announcePageEntered(Page page)
{
    switch (page) {
    case Page::OrderList:
        break;
    case Page::SingleOrder:
        Q_EMIT singleOrderPageEntered();
        break;
    case Page::Capture:
        Q_EMIT capturePageEntered();
        break;
    case Page::Log:
        Q_EMIT logPageEntered();
        break;
    case Page::Settings:
        Q_EMIT settingsPageEntered();
        break;
    }
}

QAction *MainWindow::command(Command command) const
{
    return m_mainMenus->action(command);
}

void MainWindow::setCommand(Command command, std::function<void()> handler)
{
    m_mainMenus->setCommand(command, std::move(handler));
}

std::function<void()> MainWindow::replaceCommand(Command command, std::function<void()> handler)
{
    return m_mainMenus->replaceCommand(command, std::move(handler));
}

bool MainWindow::hasCommand(Command command) const
{
    return m_mainMenus->hasCommand(command);
}

void MainWindow::runOnListRows(std::function<void()> command)
{
    if (m_orderList)
        m_orderList->whenRowsKnown(this, std::move(command));
    else
        command();
}

void MainWindow::runCommand(Command command)
{
    m_mainMenus->runCommand(command);
}

void MainWindow::buildToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("工具栏"), this);
    m_toolbar->setObjectName(QStringLiteral("Gongjutool"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_modeButtonSlot = m_mainMenus->buildToolbar(m_toolbar);

    addToolBar(Qt::TopToolBarArea, m_toolbar);

    // The shop whose sender record prints when the order's own shop does not choose it. A
    // toolbar of its own, so that on a narrow screen it takes a row below the buttons rather
    // than hiding in the toolbar's overflow.
    auto *shopBar = new QToolBar(QStringLiteral("卖家店铺"), this);
    shopBar->setObjectName(QStringLiteral("shopBar"));
    shopBar->setMovable(false);
    auto *shopBox = new QWidget(shopBar);
    auto *shopLayout = new QHBoxLayout(shopBox);
    shopLayout->setContentsMargins(6, 0, 6, 0);
    shopLayout->addWidget(new QLabel(QStringLiteral("卖家店铺："), shopBox));
    m_sellingShopBox = new QComboBox(shopBox);
    m_sellingShopBox->setObjectName(QStringLiteral("cbmcdp"));
    m_sellingShopBox->setEditable(true);
    m_sellingShopBox->setMinimumWidth(140);
    // A long shop name must not push the group out of its row.
    m_sellingShopBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sellingShopBox->setMinimumContentsLength(12);
    shopLayout->addWidget(m_sellingShopBox);
    auto *shopRecord = new QPushButton(QStringLiteral("卖家店铺信息"), shopBox);
    shopRecord->setObjectName(QStringLiteral("spSkinButton23"));
    m_mainMenus->bind(shopRecord, Command::ShowShops);
    shopLayout->addWidget(shopRecord);
    m_senderByOrderShopBox = new QCheckBox(QStringLiteral("自动选店铺"), shopBox);
    m_senderByOrderShopBox->setObjectName(QStringLiteral("cbdpxz"));
    shopLayout->addWidget(m_senderByOrderShopBox);
    QAction *separator = shopBar->addSeparator();
    shopBar->addWidget(shopBox);
    addToolBar(Qt::TopToolBarArea, shopBar);
    new ToolbarRows(this, m_toolbar, shopBar, separator);

    connect(m_sellingShopBox, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // An emptied box keeps the last shop chosen.
        if (!text.isEmpty())
            m_settings.setShopName(text);
    });
    connectGuarded(m_senderByOrderShopBox, &QCheckBox::clicked, this,
                   &MainWindow::storeSenderByOrderShop);
}

void MainWindow::storeSenderByOrderShop(bool on)
{
    // Stored in the file too, so a crash later in the run loses nothing.
    m_settings.setSenderByOrderShop(on);
    m_settings.save();
}

void MainWindow::setOrderListPanel(OrderListPanel *panel)
{
    m_orderList = panel;
    if (panel && panel->modeButton())
        m_toolbar->insertWidget(m_modeButtonSlot, panel->modeButton());
}

void MainWindow::buildNavigator()
{
    auto *dock = new QDockWidget(QStringLiteral("导航向导"), this);
    dock->setObjectName(QStringLiteral("Panel1"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);

    auto *panel = new QWidget(dock);
    panel->setObjectName(QStringLiteral("Panel11"));
    m_navigator = new QToolBox(panel);
    m_navigator->setObjectName(QStringLiteral("DxOutLookBar"));
    static const char *const pages[] = {"按快递查询订单", "按省份查询订单", "按打印时间查询订单",
                                        "按卖家店铺查询订单"};
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        auto *tree = new QTreeWidget(m_navigator);
        tree->setObjectName(QStringLiteral("TreeView%1").arg(i + 1));
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        m_trees[i] = tree;
        captions << QString::fromUtf8(pages[i]);
        m_navigator->addItem(tree, captions.last());
    }
    // Wide enough for every caption in the bold face of the open page: the style draws a
    // caption inside insets of about 42 pixels, the skin adds a border and a left padding.
    m_navigator->ensurePolished();
    QFont bold = m_navigator->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QString &caption : captions)
        widest = std::max(widest, metrics.horizontalAdvance(caption));
    constexpr int captionInsets = 60;
    m_navigator->setFixedWidth(std::max(160, widest + captionInsets));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_navigator);
    layout->addStretch();
    dock->setWidget(panel);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

bool MainWindow::openDatabaseAndList()
{
    try {
        m_dataModule.open(Paths::programFolder(),
                          [this](const LeftFileCheck &check) { runLeftFileCheck(check); });
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Names the file and what is wrong with it.
        Prompter::instance().notice(ProgramTitle::mainProgram(), error.userText());
        return false;
    }
    // The first list; the common query replaces it three seconds after the first showing.
    return guarded([this] {
        DataSet *orders = m_dataModule.orderList();
        orders->close();
        orders->setSql(QStringLiteral("select * from tb_ddb order by  tbyhm,iid"));
        orders->open();
    });
}

QString MainWindow::leftFileCheckText()
{
    return QStringLiteral("上次没有正常结束，正在检查数据文件…");
}

// The check reads the whole file as a job: its wait window says what runs and why, offers 停止
// and goes on painting. The main window is not shown yet, so nothing is edited meanwhile, and
// the start cannot go on without the check's end: it waits for it here.
void MainWindow::runLeftFileCheck(const LeftFileCheck &check)
{
    static const JobType leftFileCheckJob{
        QStringLiteral("leftfilecheck"),
        QStringLiteral("数据文件检查"),
        {JobLook::Window::Wait, QStringLiteral("请稍候"), leftFileCheckText(), JobLook::CanStop}};
    QEventLoop waiting;
    bool ended = false;
    Job *job = JobService::instance().run<void>(
        leftFileCheckJob, this, [&check](const JobContext &) { check.run(); },
        [&ended, &waiting](JobResult<void> &) {
            ended = true;
            waiting.quit();
        });
    if (!job) {
        // Only one start runs per process; should another check run, this one waits for none.
        check.run();
        return;
    }
    connect(job, &Job::stopping, &waiting, [&check] { check.stop(); });
    if (!ended)
        waiting.exec();
}

// Indexes that an older file lacks are built by a job once the list is on screen: the window
// answers meanwhile. The job has a connection of its own; one that cannot run now (the other
// program writes) leaves them for a later start.
void MainWindow::upgradeIndexesBeside()
{
    bool upgrades = false;
    if (!m_dataModule.isOpen() ||
        !guarded([this, &upgrades] { upgrades = hasIndexUpgrades(m_dataModule.database()); }) ||
        !upgrades)
        return;
    const QString path = orderDatabasePath(m_dataModule.programFolder());
    JobService::instance().run<void>(
        JobType{QStringLiteral("indexupgrade"), QStringLiteral("数据文件升级")}, this,
        [path](const JobContext &) {
            Connection db = Connection::open(path);
            const auto close = qScopeGuard([&db] { db.close(); });
            upgradeOrderIndexes(db);
        },
        [](JobResult<void> &) {}, {QStringLiteral("数据文件的索引没有建成，下次启动时再建。")});
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    prepareOnFirstShow();
}

void MainWindow::prepareOnFirstShow()
{
    // 1. The capture program's copy of the settings file must name this folder.
    guarded([this] {
        m_settings.setMainProgramFolder(Paths::programFolder() + QLatin1Char('/'));
        m_settings.save();
    });
    // 2.
    m_startPageBox->setCurrentText(m_settings.browserStartPage());
    // 3. The capture installation is best effort.
    refreshCaptureInstall();
    // 4. An unreadable setting is the default version.
    bool ok = false;
    double version = 0.0;
    if (m_hooks.readBrowserVersion) {
        try {
            version = m_hooks.readBrowserVersion().trimmed().toDouble(&ok);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "The browser version was not read: %s\n", error.what());
            ok = false;
        } catch (...) {
            ok = false;
        }
    }
    dbware().ieVersion = ok ? version : 8.0;
    // 5.
    m_offersBackupAtClose = true;
    // 6.
    m_pages->setCurrentIndex(0);
    // 7., 8., 10., 11.
    const QDate today = Clock::today();
    if (m_orderList)
        guarded([this, &today] { m_orderList->prepareFirstShowing(today); });

    // 9.
    SettingsPage *settings = m_settingsPage;
    settings->defaultWaybillBox()->setCurrentText(m_settings.defaultWaybillStyle());
    settings->defaultNoteBox()->setCurrentText(m_settings.defaultNoteStyle());
    settings->noteAfterWaybillBox()->setChecked(m_settings.noteAfterWaybill());
    // 12. The trees read distinct values of the whole order table: after the first screen.
    new AfterFirstPaint(statusBar(), [this] { fillTreesWhenOpen(); });
    // 13., 14.
    guarded([this] { fillCombos(); });
    // 15.
    m_senderByOrderShopBox->setChecked(m_settings.senderByOrderShop());
    settings->stableCaptureBox()->setChecked(m_settings.stableCapture());
    // 16., 17.
    m_watchdogTimer->start(Intervals::current().watchdog);
    m_startupReadTimer->start(Intervals::current().startupOneShot);
    // 18., 19.
    m_datePanel->setText(QStringLiteral("当前日期：") + dateText(today));
    setWindowTitle(runningCaption);
}

void MainWindow::refreshCaptureInstall()
{
    if (!m_hooks.refreshCaptureInstall)
        return;
    try {
        m_hooks.refreshCaptureInstall();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The capture installation was not refreshed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "The capture installation was not refreshed.\n");
    }
}

void MainWindow::loadNavigatorLists()
{
    fillTrees();
    fillCombos();
}

void MainWindow::fillTrees()
{
    showTrees(MergeNumbers(m_dataModule.database()).loadTrees());
}

// A backup that has closed the database holds the trees back until it has ended.
void MainWindow::fillTreesWhenOpen()
{
    if (DatabaseHold::active()) {
        QTimer::singleShot(Intervals::current().treesRetry, this, [this] { fillTreesWhenOpen(); });
        return;
    }
    // Distinct values of every order, from a file maybe out of the system's cache: read on a
    // connection of their own beside the window, shown when in.
    const QString path = orderDatabasePath(m_dataModule.programFolder());
    JobService::instance().run<NavigatorTrees>(
        JobType{QStringLiteral("navigatortrees"), QStringLiteral("导航栏读取")}, this,
        [path](const JobContext &) {
            Connection db = Connection::openReadOnly(path);
            const auto close = qScopeGuard([&db] { db.close(); });
            return MergeNumbers(db).loadTrees();
        },
        [window = QPointer<MainWindow>(this)](JobResult<NavigatorTrees> &result) {
            if (!window)
                return;
            if (result.succeeded())
                window->showTrees(*result);
            // The indexes an older file lacks are built then too.
            window->upgradeIndexesBeside();
        },
        {QStringLiteral("导航栏的分类没有读出。")});
}

void MainWindow::showTrees(const NavigatorTrees &trees)
{
    fillTree(m_trees[0], trees.couriers);
    fillTree(m_trees[1], trees.provinces);
    fillTree(m_trees[2], trees.printing);
    fillTree(m_trees[3], trees.shops);
}

void MainWindow::fillCombos()
{
    const MainWindowStore store(m_dataModule.database());
    {
        const QStringList shops = store.sellerShops();
        const QSignalBlocker blocker(m_sellingShopBox);
        m_sellingShopBox->clear();
        m_sellingShopBox->addItems(shops);
        m_sellingShopBox->setCurrentText(m_settings.shopName());
    }
    {
        const QStringList couriers = store.courierNames();
        if (m_orderList)
            m_orderList->loadCouriers(couriers, m_settings.defaultCourier());
    }
}

void MainWindow::rereadListAfterStart()
{
    m_startupReadTimer->stop();
    // A backup has closed the database: the re-read waits for it.
    if (DatabaseHold::active()) {
        m_startupReadTimer->start();
        return;
    }
    // Each run starts with the sender record taken from the shop box.
    m_senderByOrderShopBox->setChecked(false);
    m_settings.setSenderByOrderShop(false);
    refreshOrders();
}

void MainWindow::refreshOrders()
{
    if (m_orderList)
        m_orderList->requery();
}

void MainWindow::AssignMergeNumbers()
{
    explainFailure(QStringLiteral("新订单的智能序号没有编排，订单没有改动。"),
                   [this] { MergeNumbers(m_dataModule.database()).assign(); });
    fillTrees();
}

void MainWindow::MyAdd()
{
    if (!m_orderStatusWindow)
        return;
    m_orderStatusWindow->show();
    m_orderStatusWindow->raise();
    m_orderStatusWindow->activateWindow();
}

void MainWindow::restoreWindow()
{
    // Like the restore command: a window that was maximised comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    offerBackupBeforeClose();
    m_watchdogTimer->stop();
    m_startupReadTimer->stop();
    m_dataModule.close();
    event->accept();
}

void MainWindow::offerBackupBeforeClose()
{
    if (!m_offersBackupAtClose)
        return;
    // The close goes ahead whatever happens here.
    guarded([this] {
        const QDate lastBackup = MainWindowStore(m_dataModule.database()).lastBackupDay();
        const bool due =
            !lastBackup.isValid() || lastBackup.daysTo(Clock::today()) >= backupReminderDays;
        if (!due)
            return;
        if (m_hooks.showBackupWindow)
            m_hooks.showBackupWindow();
    });
}
