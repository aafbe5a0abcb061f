// What a packer does at the station while the shipping window works: clicks in the list during
// a run, scans while a question is up, scans before a box has the focus. Driven through the
// real widgets against the fixture pages.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "barcodecheckpanel.h"
#include "clock.h"
#include "datagrid.h"
#include "dataset.h"
#include "fixtureserver.h"
#include "helpers.h"
#include "intervals.h"
#include "mainwindowfixture.h"
#include "messageboxprompter.h"
#include "orderrows.h"
#include "prompter.h"
#include "scanlistpanel.h"
#include "scriptedprompter.h"
#include "shippingdata.h"
#include "shippingfixture.h"
#include "shippinglistpanel.h"
#include "shippingsite.h"
#include "shippingwindow.h"
#include "testwaits.h"
#include "webbrowser.h"

Q_DECLARE_METATYPE(ShippingSite::Scenario)

namespace {

const QString submitPath = QStringLiteral("/user/consign_submit.htm");
const QString question = QStringLiteral("您确定要进行批量发货吗？物流方式；在线下单");
const QString questionRefusal =
    QStringLiteral("请先用鼠标回答发货的询问，这次扫描没有记录，请回答后重新扫描！");
const QString busyRefusal =
    QStringLiteral("正在发货或打开网页，这次扫描没有记录，请稍后重新扫描！");
const QString strayRefusalText =
    QStringLiteral("这次扫描没有进入扫描框，没有记录，请先点一下扫描框再重新扫描！");
const QString skipPrefix = QStringLiteral("发货失败(快递单号为空或为屯货或已经发货)：订单号：");

// The reason at the end of a failure line.
QString reasonOf(const QString &line)
{
    const QString marker = QStringLiteral("，原因：");
    const qsizetype at = line.lastIndexOf(marker);
    return at < 0 ? QString() : line.mid(at + marker.size());
}

} // namespace

class TestPackingStation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void clickInTheListDuringARunShipsEveryOrder();
    void scanBurstDoesNotAnswerTheQuestion_data();
    void scanBurstDoesNotAnswerTheQuestion();
    void shippedFlagTakesOnlyYesOrNo();
    void reasonsAreChinese_data();
    void reasonsAreChinese();
    void immediateRefusalMovesOnAtOnce();
    void keyRefusedDuringTheQuestionLeavesTheNextScanWhole_data();
    void keyRefusedDuringTheQuestionLeavesTheNextScanWhole();
    void keyDuringTheQuestionIsRefusedBesideTheExpectedBox();
    void scanCutShortDuringARunLeavesTheNextScanWhole();
    void itemRowsShipWithTheirOrderAndTheLogTakesNoScan();
    void scanGoesToTheExpectedBoxWhereverTheKeyboardIs_data();
    void scanGoesToTheExpectedBoxWhereverTheKeyboardIs();
    void noButtonKeepsTheKeyboardAfterItsCommand_data();
    void noButtonKeepsTheKeyboardAfterItsCommand();
    void typingStaysWhereThePackerTypes_data();
    void typingStaysWhereThePackerTypes();
    void waybillScanReplacesWhatTheBoxHeld_data();
    void waybillScanReplacesWhatTheBoxHeld();
    void aParcelGoesThroughTheStationStepByStep();
    void scanThatNoBoxCanTakeIsRefusedWhole();

private:
    Connection db() const { return m_shipping.db(); }
    ScriptedPrompter *prompter() const { return m_shipping.prompter(); }
    DataSet &shippingList() const { return m_shipping.shippingList(); }
    void addOrder(const QString &ddh, qint64 group = 1, const QVariantMap &more = {});
    bool shipped(const QString &ddh) const
    {
        return m_shipping.field(ddh, "sffh") == QStringLiteral("是");
    }
    QStringList logLines() const
    {
        const QString text = m_window->log()->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // The red line beside a scan box: its text while shown, else empty.
    QString refusal(QLineEdit *edit) const
    {
        auto *line = m_window->findChild<QLabel *>(edit->objectName() + QStringLiteral("Refusal"));
        return !line || line->isHidden() ? QString() : line->text();
    }
    // The red line of scans that reached no scan box.
    QString strayRefusal() const
    {
        auto *line = m_window->findChild<QLabel *>(QStringLiteral("strayScanRefusal"));
        return !line || line->isHidden() ? QString() : line->text();
    }
    // The pre-scanned waybill numbers, in scan order.
    QString preScanned() const
    {
        return OrderRows::scalar(db(), QStringLiteral("select group_concat(kddh, ',') from "
                                                      "(select kddh from tb_kddhb order by iid)"))
            .toString();
    }
    // A code as a scanner types it into the box that has the keyboard.
    void scan(QLineEdit *box, const QString &code)
    {
        // The packer puts the keyboard into the box: the window is the active one then.
        if (QApplication::activeWindow() != m_window)
            QApplication::setActiveWindow(m_window);
        box->setFocus();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Loads the merge group, checks the barcodes and scans the parcel's waybill number. The
    // merge-number box beeps at every Enter by its own rule: the beeps are counted after it.
    void checkParcel(const QString &group, const QStringList &barcodes, const QString &waybill)
    {
        BarcodeCheckPanel &check = m_window->checkPanel();
        scan(check.groupEdit(), group);
        m_beeps = 0;
        for (const QString &barcode : barcodes)
            scan(check.barcodeEdit(), barcode);
        scan(check.waybillEdit(), waybill);
    }
    // The widget that has the keyboard: where a real keyboard's keys go.
    QWidget *keyboard() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : m_window;
    }
    // A code as a scanner sends it, wherever the keyboard is: its keys a few milliseconds apart
    // on the program's clock, then Enter.
    void scanKeys(const QString &code)
    {
        for (const QChar c : code) {
            Clock::advance(scannerGapMs);
            QTest::keyClick(keyboard(), c.toLatin1());
        }
        Clock::advance(scannerGapMs);
        QTest::keyClick(keyboard(), Qt::Key_Return);
    }
    // Text as a person types it, each key a good while after the last; the last key is
    // known to be typing once the clock moves on again.
    void typeKeys(const QString &text)
    {
        for (const QChar c : text) {
            Clock::advance(personGapMs);
            QTest::keyClick(keyboard(), c.toLatin1());
        }
        Clock::advance(Intervals::current().scanHold);
    }
    // Whether the scan box is drawn as the one the next scan fills.
    static bool drawnAsExpected(const QLineEdit *box)
    {
        return box->property("scanTarget").toBool();
    }
    // The search field of the marketplace's logistics list, with the keyboard in it.
    bool focusPageSearch()
    {
        m_window->listPanel().browserTabs()->setCurrentWidget(m_window->listPanel().browserTab());
        WebBrowser &page = m_window->browser();
        page.runScript(QStringLiteral("document.querySelector('input[name=q]').focus(); 1"));
        page.setFocus();
        return QTest::qWaitFor(
            [&page] {
                QWidget *focus = QApplication::focusWidget();
                return focus && (focus == &page || page.isAncestorOf(focus));
            },
            TestWaits::eventMs);
    }
    QString pageSearchText()
    {
        return m_window->browser()
            .runScript(QStringLiteral("document.querySelector('input[name=q]').value"))
            .toString();
    }
    // Everything the shipping window could change in the order rows.
    QString orderRows() const
    {
        return OrderRows::scalar(db(),
                                 QStringLiteral("select group_concat(ddh || '|' || kddh || '|' "
                                                "|| tbyhm || '|' || sffh || '|' || sfth, ';') "
                                                "from (select * from tb_ddb order by iid)"))
            .toString();
    }
    // The cell of the list's column with that title.
    QRect titledCell(int row, const char *title) const
    {
        QTableView *view = m_window->listPanel().shippingGrid()->view();
        const QAbstractItemModel *model = view->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() == QString::fromUtf8(title))
                return view->visualRect(model->index(row, column));
        }
        return {};
    }
    QRect cellRect(int row, const char *field) const
    {
        DataGrid *grid = m_window->listPanel().shippingGrid();
        const int section = shippingList().fieldIndex(QString::fromLatin1(field));
        return grid->view()->visualRect(grid->view()->model()->index(row, section));
    }

    ShippingFixture m_shipping;
    FixtureServer &m_server = m_shipping.server();
    ShippingSite *m_site = nullptr;
    ShippingWindow *m_window = nullptr;
    int m_beeps = 0;
    static constexpr int scannerGapMs = 5;
    static constexpr int personGapMs = 100;
};

void TestPackingStation::initTestCase()
{
    QVERIFY(m_shipping.startServer());
    m_site = &m_shipping.site();
}

void TestPackingStation::cleanupTestCase()
{
    m_site = nullptr;
    m_shipping.stopServer();
}

void TestPackingStation::init()
{
    m_shipping.setUp();
    // Confirmations are waited for long enough on a loaded machine; the cases of no answer
    // shorten it.
    Intervals::current().detailPause = 500;
    m_window = m_shipping.showWindow();
    QApplication::setActiveWindow(m_window);
    // As a desktop's window manager does, the window gets the keyboard back when a box over
    // it has closed (the offscreen platform leaves no window active).
    connect(qApp, &QGuiApplication::focusWindowChanged, m_window, [this](QWindow *focus) {
        if (focus)
            return;
        QTimer::singleShot(0, m_window, [this] {
            if (m_window->isVisible() && !QApplication::activeModalWidget() &&
                !QApplication::activeWindow())
                QApplication::setActiveWindow(m_window);
        });
    });
    m_server.clearRequests();
    m_beeps = 0;
    setKeyBeep([this] { ++m_beeps; });
}

void TestPackingStation::cleanup()
{
    setKeyBeep({});
    m_window = nullptr;
    m_shipping.tearDown();
}

void TestPackingStation::addOrder(const QString &ddh, qint64 group, const QVariantMap &more)
{
    QVariantMap values = {{QStringLiteral("kddh"), QString(QStringLiteral("YD") + ddh)}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    m_shipping.addOrder(ddh, group, values);
}

void TestPackingStation::clickInTheListDuringARunShipsEveryOrder()
{
    const QStringList orders = {QStringLiteral("71000000000001"), QStringLiteral("72000000000001"),
                                QStringLiteral("73000000000001"), QStringLiteral("74000000000001")};
    for (const QString &ddh : orders)
        addOrder(ddh);
    // The first confirmation takes a while: the packer clicks the last row meanwhile.
    ShippingSite::Scenario slow;
    slow.slowMs = 400;
    m_site->setScenario(orders[0], slow);
    m_shipping.loadList();
    QTableView *view = m_window->listPanel().shippingGrid()->view();
    int rowAfterTheClick = -1;
    connect(&m_server, &FixtureServer::requestReceived, m_window, [&](const QString &path) {
        if (path != submitPath || rowAfterTheClick >= 0)
            return;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellRect(3, "tbyhm").center());
        rowAfterTheClick = shippingList().currentRow();
    });
    QStringList progress;
    connect(m_window, &ShippingWindow::progressShown, this,
            [&](const QString &text) { progress << text; });
    prompter()->answer(true);
    m_window->button(ShippingControl::ShipAll)->click();

    // The click moved the list's row; the run still walked the orders it was given.
    QCOMPARE(rowAfterTheClick, 3);
    QCOMPARE(m_site->submittedTradeIds(), orders);
    for (const QString &ddh : orders)
        QVERIFY2(shipped(ddh), qPrintable(ddh));
    QCOMPARE(progress, (QStringList{"系统正在发第1条订单", "系统正在发第2条订单",
                                    "系统正在发第3条订单", "系统正在发第4条订单"}));
    QVERIFY(logLines().isEmpty());

    // Every order of a run that is closed half-way has its line: shipped or not sent.
    OrderRows::exec(db(), QStringLiteral("update tb_ddb set sffh='否', ddzt=''"));
    const qsizetype before = m_site->submissions().size();
    m_shipping.loadList();
    bool clicked = false;
    disconnect(&m_server, nullptr, m_window, nullptr);
    connect(&m_server, &FixtureServer::requestReceived, m_window, [&](const QString &path) {
        if (path != submitPath || clicked)
            return;
        clicked = true;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellRect(2, "tbyhm").center());
        m_window->close();
    });
    prompter()->answer(true);
    m_window->button(ShippingControl::ShipAll)->click();
    QCOMPARE(m_site->submittedTradeIds().mid(before), QStringList{orders[0]});
    QVERIFY(shipped(orders[0]));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(lines[i].startsWith(QStringLiteral("发货失败：订单号：") + orders[i + 1]),
                 qPrintable(lines[i]));
        QCOMPARE(reasonOf(lines[i]), QStringLiteral("发货窗口已关闭，这条订单没有发送"));
    }
}

void TestPackingStation::scanBurstDoesNotAnswerTheQuestion_data()
{
    QTest::addColumn<QString>("burst"); // typed into whatever has the keyboard, then Enter
    QTest::addColumn<bool>("clickYes");

    QTest::newRow("a waybill and Enter, then 是") << QStringLiteral("YD7770002") << true;
    QTest::newRow("a leading Y, then 否") << QStringLiteral("Y7770002") << false;
    QTest::newRow("a leading N, then 是") << QStringLiteral("N7770002") << true;
    QTest::newRow("spaces and a y, then 是") << QStringLiteral(" y 7") << true;
}

void TestPackingStation::scanBurstDoesNotAnswerTheQuestion()
{
    QFETCH(QString, burst);
    QFETCH(bool, clickYes);
    // The real boxes, not the script.
    MessageBoxPrompter boxes;
    Prompter::install(&boxes);
    const auto restore = qScopeGuard([this] { Prompter::install(prompter()); });

    const QString ddh = QStringLiteral("75000000000001");
    addOrder(ddh, 21, {{QStringLiteral("kddh"), QString()}, {QStringLiteral("cpxhgg"), "BC-21"}});
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    BarcodeCheckPanel &check = m_window->checkPanel();
    m_window->listPanel().browserTabs()->setCurrentWidget(&check);
    check.groupEdit()->setFocus();
    QTest::keyClicks(check.groupEdit(), QStringLiteral("21"));
    QTest::keyClick(check.groupEdit(), Qt::Key_Return);
    QTest::keyClicks(check.barcodeEdit(), QStringLiteral("BC-21"));
    QTest::keyClick(check.barcodeEdit(), Qt::Key_Return);
    QCOMPARE(refusal(check.groupEdit()), QString());
    QCOMPARE(refusal(check.barcodeEdit()), QString());
    m_beeps = 0;
    QLineEdit *waybill = check.waybillEdit();
    waybill->setFocus();
    QCOMPARE(QApplication::focusWidget(), waybill);

    // Once the question is up, the next parcel's scan arrives as a scanner sends it.
    struct Seen {
        QString text;
        bool openAfterTheBurst = false;
        bool answered = false;
        bool anyDefault = true;
        bool anyShortcut = true;
        bool anyDown = true;
        QString refusal;
        int beeps = -1;
    } seen;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen.answered)
            return;
        seen.answered = true;
        watch.stop();
        seen.text = box->text();
        QWidget *keyboard = QApplication::focusWidget();
        if (!keyboard || keyboard->window() != box)
            keyboard = box;
        QTest::keyClicks(keyboard, burst);
        QTest::keyClick(keyboard, Qt::Key_Return);
        seen.openAfterTheBurst = box->isVisible() && box->clickedButton() == nullptr;
        seen.anyDefault = box->defaultButton() != nullptr;
        seen.anyShortcut = false;
        seen.anyDown = false;
        for (QAbstractButton *button : box->buttons()) {
            seen.anyShortcut |= !button->shortcut().isEmpty();
            seen.anyDown |= button->isDown();
            if (auto *push = qobject_cast<QPushButton *>(button))
                seen.anyDefault |= push->isDefault();
        }
        seen.refusal = refusal(waybill);
        seen.beeps = m_beeps;
        // Answered by a click, whatever the checks said, so that the run goes on.
        QTest::mouseClick(box->button(clickYes ? QMessageBox::Yes : QMessageBox::No),
                          Qt::LeftButton);
    });
    watch.start();
    QTest::keyClicks(waybill, QStringLiteral("YD7770001"));
    QTest::keyClick(waybill, Qt::Key_Return);
    watch.stop();

    QVERIFY(seen.answered);
    QCOMPARE(seen.text, question + QStringLiteral("\n快递单号：YD7770001，智能序号：21"));
    QVERIFY(seen.openAfterTheBurst);
    QVERIFY(!seen.anyDefault);
    QVERIFY(!seen.anyShortcut);
    QVERIFY(!seen.anyDown);
    // The scan that came meanwhile was refused where it was aimed: red line and one beep.
    QCOMPARE(seen.refusal,
             QStringLiteral("请先用鼠标回答发货的询问，这次扫描没有记录，请回答后重新扫描！"));
    QCOMPARE(seen.beeps, 1);
    QVERIFY(!waybill->text().contains(burst.trimmed()));
    if (clickYes) {
        QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
        QCOMPARE(m_site->submissions().constFirst().fields.value(QStringLiteral("mailNo")),
                 QStringLiteral("YD7770001"));
        QVERIFY(shipped(ddh));
    } else {
        QVERIFY(m_site->submissions().isEmpty());
        QVERIFY(!shipped(ddh));
    }
    QCOMPARE(m_shipping.field(ddh, "kddh"), QStringLiteral("YD7770001"));
}

void TestPackingStation::shippedFlagTakesOnlyYesOrNo()
{
    const QString ddh = QStringLiteral("76000000000001");
    addOrder(ddh, 1, {{QStringLiteral("sffh"), QStringLiteral("否")}});
    m_shipping.loadList();
    DataGrid *grid = m_window->listPanel().shippingGrid();
    QTableView *view = grid->view();

    // The window opens with the focus in the scan box and no cell open.
    QLineEdit *scanBox = m_window->scanPanel().scanEdit();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), scanBox, TestWaits::eventMs);
    const auto openEditors = [view] {
        int open = 0;
        for (QWidget *child : view->viewport()->findChildren<QWidget *>())
            open += child->isVisible() ? 1 : 0;
        return open;
    };
    QCOMPARE(openEditors(), 0);

    QCOMPARE(shippingList().text(QStringLiteral("sffh")), QStringLiteral("否"));
    // A scan into the list after a click on the 发货没有 cell stores nothing there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellRect(0, "sffh").center());
    QCOMPARE(shippingList().text(QStringLiteral("sffh")), QStringLiteral("否"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("YD7770001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The scan's Enter pressed no button of the window either: the list is as it was.
    QCOMPARE(shippingList().rowCount(), 1);
    QCOMPARE(shippingList().text(QStringLiteral("sffh")), QStringLiteral("否"));
    QCOMPARE(m_shipping.field(ddh, "sffh"), QStringLiteral("否"));

    // Opened on purpose, the cell offers 是 and 否 only, and a scan into it changes nothing.
    const QModelIndex cell =
        view->model()->index(0, shippingList().fieldIndex(QStringLiteral("sffh")));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    auto *list = view->viewport()->findChild<QComboBox *>();
    QVERIFY(list);
    QVERIFY(!list->isEditable());
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items, (QStringList{"是", "否"}));
    QCOMPARE(list->currentText(), QStringLiteral("否"));
    QTest::keyClicks(list, QStringLiteral("YD7770001"));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(QStringList({"是", "否"}).contains(shippingList().text(QStringLiteral("sffh"))));

    // Picking 是 and saving stores it.
    QTRY_VERIFY_WITH_TIMEOUT(!view->viewport()->findChild<QComboBox *>(), TestWaits::eventMs);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    list = view->viewport()->findChild<QComboBox *>();
    QVERIFY(list);
    QCOMPARE(list->currentText(), QStringLiteral("否"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentText(), QStringLiteral("是"));
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(shippingList().text(QStringLiteral("sffh")), QStringLiteral("是"));
    m_window->button(ShippingControl::SaveListEdits)->click();
    QCOMPARE(m_shipping.field(ddh, "sffh"), QStringLiteral("是"));
}

void TestPackingStation::reasonsAreChinese_data()
{
    QTest::addColumn<ShippingSite::Scenario>("page");
    QTest::addColumn<QString>("reason"); // empty: shipped

    ShippingSite::Scenario busyNoAnswer;
    busyNoAnswer.busyMs = 1500;
    busyNoAnswer.hang = true;
    QTest::newRow("the page keeps the script waiting, no answer")
        << busyNoAnswer << QStringLiteral("发货网页出错：网页没有回应自动发货的操作");
    // The script's answer is lost but the marketplace confirms: shipped, not a failure.
    ShippingSite::Scenario busyConfirmed;
    busyConfirmed.busyMs = 1500;
    QTest::newRow("the page keeps the script waiting, then confirms") << busyConfirmed << QString();
    ShippingSite::Scenario refused;
    refused.refuse = true;
    QTest::newRow("refused") << refused << QStringLiteral("提交发货后淘宝显示：发货失败");
    ShippingSite::Scenario silent;
    silent.hang = true;
    QTest::newRow("no answer") << silent << QStringLiteral("1秒内没有等到淘宝的发货确认");
}

void TestPackingStation::reasonsAreChinese()
{
    QFETCH(ShippingSite::Scenario, page);
    QFETCH(QString, reason);
    const QString ddh = QStringLiteral("77000000000001");
    addOrder(ddh);
    m_site->setScenario(ddh, page);
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    Intervals::current().detailPause = 20; // 39 pauses: "1秒内"
    if (page.busyMs > 0) {
        // The walk's answer is given up long before the page is free again; the confirmation
        // is waited for long enough to see what the page does afterwards.
        m_window->browser().setScriptTimeout(200);
        Intervals::current().detailPause = 100;
    }
    m_shipping.loadList();
    prompter()->answer(true);
    m_window->button(ShippingControl::ShipAll)->click();

    QCOMPARE(shipped(ddh), reason.isEmpty());
    const QStringList lines = logLines();
    if (reason.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(lines.size(), 1);
    QCOMPARE(reasonOf(lines[0]), reason);
    // No Latin letter in the whole line: technical words go to standard error.
    QVERIFY2(!lines[0].contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
             qPrintable(lines[0]));
}

void TestPackingStation::immediateRefusalMovesOnAtOnce()
{
    // A confirmation time far longer than the test's patience: only an answer read at once
    // lets the run end in time.
    Intervals::current().detailPause = 120000;
    const QStringList orders = {QStringLiteral("78000000000001"), QStringLiteral("78000000000002")};
    for (const QString &ddh : orders)
        addOrder(ddh);
    ShippingSite::Scenario refused;
    refused.refuse = true;
    m_site->setScenario(orders[0], refused);
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    m_shipping.loadList();
    prompter()->answer(true);
    QElapsedTimer run;
    run.start();
    m_window->button(ShippingControl::ShipAll)->click();
    const qint64 took = run.elapsed();

    QVERIFY2(took < Intervals::current().detailPause, qPrintable(QString::number(took)));
    QCOMPARE(m_site->submittedTradeIds(), orders);
    QVERIFY(!shipped(orders[0]));
    QVERIFY(shipped(orders[1]));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(reasonOf(lines[0]), QStringLiteral("提交发货后淘宝显示：发货失败"));
}

void TestPackingStation::keyRefusedDuringTheQuestionLeavesTheNextScanWhole_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Y") << int(Qt::Key_Y) << int(Qt::NoModifier);
    QTest::newRow("N") << int(Qt::Key_N) << int(Qt::NoModifier);
    QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier);
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
}

void TestPackingStation::keyRefusedDuringTheQuestionLeavesTheNextScanWhole()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MessageBoxPrompter boxes;
    Prompter::install(&boxes);
    const auto restore = qScopeGuard([this] { Prompter::install(prompter()); });

    const QString parcelA = QStringLiteral("79000000000001");
    const QString parcelB = QStringLiteral("79000000000002");
    addOrder(parcelA, 31,
             {{QStringLiteral("kddh"), QString()}, {QStringLiteral("cpxhgg"), "BC-A"}});
    addOrder(parcelB, 32,
             {{QStringLiteral("kddh"), QString()}, {QStringLiteral("cpxhgg"), "BC-B"}});
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    BarcodeCheckPanel &check = m_window->checkPanel();
    m_window->listPanel().browserTabs()->setCurrentWidget(&check);
    QLineEdit *waybill = check.waybillEdit();

    // Every question is answered 是 by a click; before the first, the packer presses the key.
    QStringList questions;
    QString lineAtTheKey;
    int beepsAtTheKey = -1;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        questions << box->text();
        if (questions.size() == 1) {
            QWidget *keyboard = QApplication::focusWidget();
            if (!keyboard || keyboard->window() != box)
                keyboard = box;
            QTest::keyClick(keyboard, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            lineAtTheKey = refusal(waybill);
            beepsAtTheKey = m_beeps;
        }
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    watch.start();

    checkParcel(QStringLiteral("31"), {QStringLiteral("BC-A")}, QStringLiteral("YDA00001"));
    const QString questionA = question + QStringLiteral("\n快递单号：YDA00001，智能序号：31");
    const QString questionB = question + QStringLiteral("\n快递单号：YDB00001，智能序号：32");
    QCOMPARE(questions, QStringList{questionA});
    QCOMPARE(lineAtTheKey, questionRefusal);
    QCOMPARE(beepsAtTheKey, 1);
    QVERIFY(shipped(parcelA));
    // The question is over, and so is its refusal.
    QCOMPARE(refusal(waybill), QString());

    // The next parcel's scans are each taken: the waybill brings its question.
    checkParcel(QStringLiteral("32"), {QStringLiteral("BC-B")}, QStringLiteral("YDB00001"));
    watch.stop();
    QCOMPARE(questions, (QStringList{questionA, questionB}));
    QCOMPARE(m_site->submittedTradeIds(), (QStringList{parcelA, parcelB}));
    QCOMPARE(m_site->submissions().constLast().fields.value(QStringLiteral("mailNo")),
             QStringLiteral("YDB00001"));
    QVERIFY(shipped(parcelB));
    QCOMPARE(m_beeps, 0);
    QCOMPARE(refusal(waybill), QString());
}

void TestPackingStation::keyDuringTheQuestionIsRefusedBesideTheExpectedBox()
{
    MessageBoxPrompter boxes;
    Prompter::install(&boxes);
    const auto restore = qScopeGuard([this] { Prompter::install(prompter()); });
    addOrder(QStringLiteral("79300000000001"));
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    m_shipping.loadList();
    // The packer last clicked into the log; the pre-scan box is where scans go.
    m_window->pages()->setCurrentWidget(m_window->logPage());
    m_window->log()->setFocus();

    bool asked = false;
    QString lineAtTheKeys;
    int beepsAtTheKeys = -1;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || asked)
            return;
        asked = true;
        QWidget *keyboard = QApplication::focusWidget();
        if (!keyboard || keyboard->window() != box)
            keyboard = box;
        QTest::keyClicks(keyboard, QStringLiteral("Y7"));
        lineAtTheKeys = refusal(m_window->scanPanel().scanEdit());
        beepsAtTheKeys = m_beeps;
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    watch.start();
    m_window->button(ShippingControl::ShipAll)->click();
    watch.stop();

    QVERIFY(asked);
    QCOMPARE(lineAtTheKeys, questionRefusal);
    QCOMPARE(beepsAtTheKeys, 1);
    // Answered: the line goes.
    QCOMPARE(refusal(m_window->scanPanel().scanEdit()), QString());
    QCOMPARE(strayRefusal(), QString());
    QVERIFY(m_site->submissions().isEmpty());
}

void TestPackingStation::scanCutShortDuringARunLeavesTheNextScanWhole()
{
    addOrder(QStringLiteral("79100000000001"));
    addOrder(QStringLiteral("79100000000002"));
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    QLineEdit *scanBox = m_window->scanPanel().scanEdit();
    // What reaches the pre-scan box while the run ships its first order.
    QString duringTheRun;
    connect(m_window, &ShippingWindow::progressShown, this, [&](const QString &text) {
        if (!text.endsWith(QStringLiteral("第1条订单")))
            return;
        scanBox->setFocus();
        QTest::keyClicks(scanBox, duringTheRun);
    });
    const auto shipAll = [this] {
        m_shipping.loadList();
        OrderRows::exec(db(), QStringLiteral("update tb_ddb set sffh='否', ddzt=''"));
        prompter()->answer(true);
        m_window->button(ShippingControl::ShipAll)->click();
        QVERIFY(!m_window->busy());
    };

    // A scan under way when the run ends is dropped whole, its rest included; the red line
    // went with the run, the beep was heard.
    duringTheRun = QStringLiteral("YD55");
    shipAll();
    QCOMPARE(refusal(scanBox), QString());
    QCOMPARE(m_beeps, 1);
    QTest::keyClicks(scanBox, QStringLiteral("550001"));
    QTest::keyClick(scanBox, Qt::Key_Return);
    QCOMPARE(preScanned(), QString());
    QCOMPARE(scanBox->text(), QString());

    // Keys that never got their Enter, then the packer's next scan a moment later: taken.
    duringTheRun = QStringLiteral("YD12");
    shipAll();
    QCOMPARE(refusal(scanBox), QString());
    QCOMPARE(m_beeps, 2);
    Clock::advance(2000);
    QTest::keyClicks(scanBox, QStringLiteral("YD99990001"));
    QTest::keyClick(scanBox, Qt::Key_Return);
    QCOMPARE(preScanned(), QStringLiteral("YD99990001"));
    QCOMPARE(refusal(scanBox), QString());
    QCOMPARE(m_beeps, 2);
}

void TestPackingStation::itemRowsShipWithTheirOrderAndTheLogTakesNoScan()
{
    const QString ddh = QStringLiteral("79200000000001");
    const QString held = QStringLiteral("79200000000002");
    addOrder(ddh, 41, {{QStringLiteral("kddh"), QString()}, {QStringLiteral("cpxhgg"), "BC-1"}});
    for (const char *item : {"_2", "_3"})
        addOrder(ddh + QLatin1String(item), 41,
                 {{QStringLiteral("kddh"), QString()},
                  {QStringLiteral("cpxhgg"), QString(QStringLiteral("BC") + QLatin1String(item))}});
    addOrder(held, 41,
             {{QStringLiteral("kddh"), QString()},
              {QStringLiteral("cpxhgg"), "BC-H"},
              {QStringLiteral("sfth"), true}});
    addOrder(QStringLiteral("79200000000003"), 42, {{QStringLiteral("cpxhgg"), "BC-N"}});
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    BarcodeCheckPanel &check = m_window->checkPanel();
    m_window->listPanel().browserTabs()->setCurrentWidget(&check);
    prompter()->answer(true);
    checkParcel(QStringLiteral("41"), {"BC-1", "BC_2", "BC_3", "BC-H"}, QStringLiteral("PARCEL41"));

    // One submission ships the order and its item rows; only the held row has its line.
    QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
    for (const QString &row :
         QStringList{ddh, ddh + QStringLiteral("_2"), ddh + QStringLiteral("_3")})
        QVERIFY2(shipped(row), qPrintable(row));
    QVERIFY(!shipped(held));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(skipPrefix + held), qPrintable(lines[0]));
    QCOMPARE(m_window->pages()->currentWidget(), m_window->logPage());
    QCOMPARE(m_beeps, 0);

    // The next parcel's merge number, scanned while the log has the keyboard: refused aloud.
    QWidget *keyboard = QApplication::focusWidget();
    QCOMPARE(keyboard, m_window->log());
    QTest::keyClicks(keyboard, QStringLiteral("42"));
    QTest::keyClick(keyboard, Qt::Key_Return);
    QCOMPARE(logLines(), lines);
    QCOMPARE(strayRefusal(), strayRefusalText);
    QCOMPARE(m_beeps, 1);
    QVERIFY(!m_shipping.data().checkGroup()->isOpen() || m_shipping.data().checkGroup()->isEmpty());
    // Each scan that misses the boxes is refused again.
    QTest::keyClicks(keyboard, QStringLiteral("42"));
    QTest::keyClick(keyboard, Qt::Key_Return);
    QCOMPARE(logLines(), lines);
    QCOMPARE(m_beeps, 2);

    // Back in its box, the scan is taken and the red line goes.
    m_window->pages()->setCurrentIndex(0);
    scan(check.groupEdit(), QStringLiteral("42"));
    QCOMPARE(strayRefusal(), QString());
    QCOMPARE(m_shipping.data().checkGroup()->rowCount(), 1);
}

// Where the keyboard was when the scan came.
enum class Keyboard { CellEditor, ClickedCurrentRow, Button, MarketplacePage, TabBar, Log };
Q_DECLARE_METATYPE(Keyboard)

void TestPackingStation::scanGoesToTheExpectedBoxWhereverTheKeyboardIs_data()
{
    QTest::addColumn<Keyboard>("keyboard");
    QTest::newRow("a list cell's open editor") << Keyboard::CellEditor;
    QTest::newRow("the current row after one click") << Keyboard::ClickedCurrentRow;
    QTest::newRow("返回") << Keyboard::Button;
    QTest::newRow("the marketplace page's search field") << Keyboard::MarketplacePage;
    QTest::newRow("a tab bar") << Keyboard::TabBar;
    QTest::newRow("the log") << Keyboard::Log;
}

void TestPackingStation::scanGoesToTheExpectedBoxWhereverTheKeyboardIs()
{
    QFETCH(Keyboard, keyboard);
    const QString ddh = QStringLiteral("26120000000001");
    addOrder(ddh);
    m_shipping.loadList();
    m_window->logLine(QStringLiteral("上一次的日志"));
    QLineEdit *scanBox = m_window->scanPanel().scanEdit();
    QTableView *view = m_window->listPanel().shippingGrid()->view();
    QTabWidget *lower = m_window->listPanel().lowerTabs();
    switch (keyboard) {
    case Keyboard::CellEditor:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          titledCell(0, "买家店铺名称").center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                           titledCell(0, "买家店铺名称").center());
        QVERIFY(view->viewport()->isAncestorOf(QApplication::focusWidget()));
        break;
    case Keyboard::ClickedCurrentRow:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          titledCell(0, "买家店铺名称").center());
        break;
    case Keyboard::Button:
        m_window->button(ShippingControl::Back)->setFocus(Qt::TabFocusReason);
        break;
    case Keyboard::MarketplacePage:
        QVERIFY(focusPageSearch());
        break;
    case Keyboard::TabBar:
        lower->tabBar()->setFocus(Qt::TabFocusReason);
        break;
    case Keyboard::Log:
        m_window->pages()->setCurrentWidget(m_window->logPage());
        m_window->log()->setFocus();
        break;
    }
    QVERIFY(QApplication::focusWidget() != scanBox);
    const QString rowsBefore = orderRows();
    const int lowerTab = lower->currentIndex();
    const int page = m_window->pages()->currentIndex();
    m_server.clearRequests();

    const QString code = QStringLiteral("YD2612000000062");
    scanKeys(code);

    // The pre-scan box, chosen when the window opened, took it: nothing else changed.
    QCOMPARE(preScanned(), code);
    QVERIFY(m_window->isVisible());
    QCOMPARE(orderRows(), rowsBefore);
    QCOMPARE(shippingList().text(QStringLiteral("tbyhm")), m_shipping.field(ddh, "tbyhm"));
    QCOMPARE(m_window->log()->toPlainText(), QStringLiteral("上一次的日志"));
    QCOMPARE(lower->currentIndex(), lowerTab);
    QCOMPARE(m_window->pages()->currentIndex(), page);
    QCOMPARE(m_site->listSearches(), 0);
    for (const FixtureServer::Request &request : m_server.requests())
        QVERIFY2(!request.query.contains(code) && !request.body.contains(code.toLatin1()),
                 qPrintable(request.path + QLatin1Char('?') + request.query));
    if (keyboard == Keyboard::MarketplacePage)
        QCOMPARE(pageSearchText(), QString());
    QCOMPARE(m_beeps, 0);
    QCOMPARE(strayRefusal(), QString());
    // The keyboard is back where the next scan goes.
    QCOMPARE(QApplication::focusWidget(), scanBox);
    QVERIFY(drawnAsExpected(scanBox));
}

void TestPackingStation::noButtonKeepsTheKeyboardAfterItsCommand_data()
{
    QTest::addColumn<ShippingControl>("command");
    QTest::addColumn<QString>("told"); // the notice it gives, if any

    const QString done = QStringLiteral("设置成功！");
    QTest::newRow("标为屯货") << ShippingControl::MarkHeld << done;
    QTest::newRow("标为没有发货") << ShippingControl::MarkUnshipped << done;
    QTest::newRow("标为已经发货") << ShippingControl::MarkShipped << done;
    QTest::newRow("全选/取消") << ShippingControl::ResetShipped << done;
    QTest::newRow("保存数据") << ShippingControl::SaveListEdits << QString();
}

void TestPackingStation::noButtonKeepsTheKeyboardAfterItsCommand()
{
    QFETCH(ShippingControl, command);
    QFETCH(QString, told);
    addOrder(QStringLiteral("26130000000001"));
    m_shipping.loadList();
    QLineEdit *scanBox = m_window->scanPanel().scanEdit();
    QPushButton *button = m_window->button(command);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Notice),
             told.isEmpty() ? QStringList() : QStringList{told});

    // The keyboard went back to the scan box, drawn so; no button holds it.
    QCOMPARE(QApplication::focusWidget(), scanBox);
    QVERIFY(drawnAsExpected(scanBox));
    const QString rows = orderRows();
    scanKeys(QStringLiteral("YD8880003"));
    QVERIFY(m_window->isVisible());
    QCOMPARE(preScanned(), QStringLiteral("YD8880003"));
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Notice),
             told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(orderRows(), rows);
    QCOMPARE(m_beeps, 0);
}

enum class TypedInto { MarketplacePage, IncrementStart };
Q_DECLARE_METATYPE(TypedInto)

void TestPackingStation::typingStaysWhereThePackerTypes_data()
{
    QTest::addColumn<TypedInto>("box");
    QTest::newRow("the marketplace page's search field") << TypedInto::MarketplacePage;
    QTest::newRow("the increment's start number") << TypedInto::IncrementStart;
}

void TestPackingStation::typingStaysWhereThePackerTypes()
{
    QFETCH(TypedInto, box);
    QLineEdit *start = m_window->scanPanel().incrementStart();
    std::function<QString()> typed;
    if (box == TypedInto::MarketplacePage) {
        QVERIFY(focusPageSearch());
        typed = [this] {
            return pageSearchText();
        };
    } else {
        m_window->listPanel().lowerTabs()->setCurrentWidget(m_window->scanPanel().incrementTab());
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), start);
        typed = [start] {
            return start->text();
        };
    }
    m_server.clearRequests();

    // A person's keys reach the box, the last one too once it is plainly not a scanner's.
    typeKeys(QStringLiteral("ab7"));
    QTRY_COMPARE_WITH_TIMEOUT(typed(), QStringLiteral("ab7"), TestWaits::eventMs);
    // A scan meanwhile goes to the scan box; the typing stays as it was.
    scanKeys(QStringLiteral("YD5550001"));
    QCOMPARE(preScanned(), QStringLiteral("YD5550001"));
    QCOMPARE(typed(), QStringLiteral("ab7"));
    QCOMPARE(m_site->listSearches(), 0);
    QCOMPARE(m_beeps, 0);
}

enum class NotShipped { No, Escape, Refused, Held, NothingChecked };
Q_DECLARE_METATYPE(NotShipped)

void TestPackingStation::waybillScanReplacesWhatTheBoxHeld_data()
{
    QTest::addColumn<NotShipped>("first");
    QTest::addColumn<bool>("clickIntoTheBox"); // before the second scan, in its middle

    QTest::newRow("否") << NotShipped::No << false;
    QTest::newRow("否, then a click into the box") << NotShipped::No << true;
    QTest::newRow("Escape") << NotShipped::Escape << false;
    QTest::newRow("Escape, then a click into the box") << NotShipped::Escape << true;
    QTest::newRow("refused by the marketplace") << NotShipped::Refused << true;
    QTest::newRow("held") << NotShipped::Held << false;
    QTest::newRow("nothing checked") << NotShipped::NothingChecked << true;
}

void TestPackingStation::waybillScanReplacesWhatTheBoxHeld()
{
    QFETCH(NotShipped, first);
    QFETCH(bool, clickIntoTheBox);
    MessageBoxPrompter boxes;
    Prompter::install(&boxes);
    const auto restore = qScopeGuard([this] { Prompter::install(prompter()); });

    const QString ddh = QStringLiteral("80000000000001");
    addOrder(ddh, 51,
             {{QStringLiteral("kddh"), QString()},
              {QStringLiteral("cpxhgg"), "BC-51"},
              {QStringLiteral("sfth"), first == NotShipped::Held}});
    if (first == NotShipped::Refused) {
        ShippingSite::Scenario refused;
        refused.refuse = true;
        m_site->setScenario(ddh, refused);
    }
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    BarcodeCheckPanel &check = m_window->checkPanel();
    m_window->listPanel().browserTabs()->setCurrentWidget(&check);
    QLineEdit *waybill = check.waybillEdit();

    // Each question is answered as the packer does: the first as the case says, later ones 是.
    QStringList questions;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        questions << box->text();
        if (!box->button(QMessageBox::Yes)) { // not a question: it fails the test below
            box->buttons().constFirst()->click();
            return;
        }
        if (questions.size() == 1 && first == NotShipped::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else if (questions.size() == 1 && first == NotShipped::No)
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        else
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    watch.start();

    const QString number = QStringLiteral("YDV01A");
    scanKeys(QStringLiteral("51"));
    if (first != NotShipped::NothingChecked)
        scanKeys(QStringLiteral("BC-51"));
    QTest::mouseClick(waybill, Qt::LeftButton);
    scanKeys(number);
    QVERIFY(!shipped(ddh));
    // Not shipped: the number is out of the way of the next scan.
    QVERIFY2(waybill->text().isEmpty() || waybill->selectedText() == waybill->text(),
             qPrintable(waybill->text() + QLatin1Char('/') + waybill->selectedText()));

    // A run with a line in the log ends on the log: the packer brings the station back.
    m_window->pages()->setCurrentIndex(0);
    switch (first) {
    case NotShipped::Refused:
        m_site->setScenario(ddh, {});
        break;
    case NotShipped::Held:
        OrderRows::exec(db(), QStringLiteral("update tb_ddb set sfth=0"));
        break;
    case NotShipped::NothingChecked:
        QTest::mouseClick(check.barcodeEdit(), Qt::LeftButton);
        scanKeys(QStringLiteral("BC-51"));
        break;
    default:
        break;
    }
    if (clickIntoTheBox)
        QTest::mouseClick(waybill, Qt::LeftButton, {}, waybill->rect().center());
    else
        QTest::mouseClick(waybill, Qt::LeftButton);
    scanKeys(number);
    watch.stop();

    // Shipped once under the number as scanned, never a doubled one.
    QVERIFY(shipped(ddh));
    QCOMPARE(m_shipping.field(ddh, "kddh"), number);
    QVERIFY(!m_site->submissions().isEmpty());
    for (const ShippingSite::Submission &sent : m_site->submissions())
        QCOMPARE(sent.fields.value(QStringLiteral("mailNo")), number);
    QCOMPARE(m_site->submittedTradeIds().size(), first == NotShipped::Refused ? 2 : 1);
    // Each question named what it ships.
    QVERIFY(!questions.isEmpty());
    for (const QString &asked : std::as_const(questions))
        QCOMPARE(asked, question + QStringLiteral("\n快递单号：YDV01A，智能序号：51"));
    // Shipped: the next parcel starts with its merge number.
    QCOMPARE(m_window->focusWidget(), check.groupEdit());
    QVERIFY(drawnAsExpected(check.groupEdit()));
}

void TestPackingStation::aParcelGoesThroughTheStationStepByStep()
{
    const QString ddh = QStringLiteral("81000000000001");
    addOrder(ddh, 61, {{QStringLiteral("kddh"), QString()}, {QStringLiteral("cpxhgg"), "BC-61"}});
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    m_shipping.loadList();
    BarcodeCheckPanel &check = m_window->checkPanel();
    QTabWidget *tabs = m_window->listPanel().browserTabs();
    QTableView *view = m_window->listPanel().shippingGrid()->view();

    // Choosing the barcode tab puts the keyboard into the merge-number box.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(tabs->indexOf(&check)).center());
    QCOMPARE(tabs->currentWidget(), &check);
    QCOMPARE(QApplication::focusWidget(), check.groupEdit());
    QVERIFY(drawnAsExpected(check.groupEdit()));

    // The merge number, scanned after a click into the list: the group is loaded, and its
    // goods are expected next.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellRect(0, "tbyhm").center());
    scanKeys(QStringLiteral("61"));
    QCOMPARE(m_shipping.data().checkGroup()->rowCount(), 1);
    QCOMPARE(QApplication::focusWidget(), check.barcodeEdit());
    QVERIFY(drawnAsExpected(check.barcodeEdit()));
    QVERIFY(!drawnAsExpected(check.groupEdit()));

    // The product, scanned while 返回 has the keyboard.
    m_window->button(ShippingControl::Back)->setFocus(Qt::TabFocusReason);
    scanKeys(QStringLiteral("BC-61"));
    QCOMPARE(m_shipping.data().checkedGoods()->rowCount(), 1);
    QVERIFY(m_window->isVisible());

    // The waybill box chosen, the parcel ships; the station is ready for the next parcel.
    prompter()->answer(true);
    QTest::mouseClick(check.waybillEdit(), Qt::LeftButton);
    scanKeys(QStringLiteral("YD61"));
    QCOMPARE(m_site->submittedTradeIds(), QStringList{ddh});
    QCOMPARE(m_site->submissions().constFirst().fields.value(QStringLiteral("mailNo")),
             QStringLiteral("YD61"));
    QCOMPARE(prompter()->texts(ScriptedPrompter::Shown::Question),
             QStringList{question + QStringLiteral("\n快递单号：YD61，智能序号：61")});
    QCOMPARE(check.groupEdit()->text(), QString());
    QCOMPARE(check.waybillEdit()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), check.groupEdit());

    // A waybill scanned before any merge number: refused in the merge-number box, which takes
    // the keyboard; the waybill box keeps nothing of it.
    m_beeps = 0;
    QTest::mouseClick(check.waybillEdit(), Qt::LeftButton);
    scanKeys(QStringLiteral("YD62"));
    QCOMPARE(refusal(check.groupEdit()), QStringLiteral("智能序号不能为空！"));
    QCOMPARE(QApplication::focusWidget(), check.groupEdit());
    QCOMPARE(check.waybillEdit()->text(), QString());
    QCOMPARE(m_beeps, 1);
    QCOMPARE(m_site->submissions().size(), 1);
}

void TestPackingStation::scanThatNoBoxCanTakeIsRefusedWhole()
{
    addOrder(QStringLiteral("82000000000001"), 71, {{QStringLiteral("cpxhgg"), "BC-71"}});
    addOrder(QStringLiteral("82000000000002"), 72);
    m_window->listPanel().modeButton(ShippingMode::Online)->setChecked(true);
    BarcodeCheckPanel &check = m_window->checkPanel();
    m_window->listPanel().browserTabs()->setCurrentWidget(&check);
    QCOMPARE(QApplication::focusWidget(), check.groupEdit());

    // The merge-number box is expected, but the page is in front of it: the scan is refused
    // aloud and reaches neither the box nor the page.
    QVERIFY(focusPageSearch());
    m_server.clearRequests();
    scanKeys(QStringLiteral("71"));
    QCOMPARE(strayRefusal(), strayRefusalText);
    QCOMPARE(m_beeps, 1);
    QCOMPARE(check.groupEdit()->text(), QString());
    QVERIFY(!m_shipping.data().checkGroup()->isOpen() || m_shipping.data().checkGroup()->isEmpty());
    QCOMPARE(pageSearchText(), QString());
    QCOMPARE(m_site->listSearches(), 0);

    // A scan during a run is refused beside the box it was meant for, and the red line goes
    // with the run.
    QLineEdit *scanBox = m_window->scanPanel().scanEdit();
    QTest::mouseClick(scanBox, Qt::LeftButton);
    QString lineDuringTheRun;
    connect(m_window, &ShippingWindow::progressShown, this, [&](const QString &text) {
        if (!text.endsWith(QStringLiteral("第1条订单")))
            return;
        scanKeys(QStringLiteral("YD71"));
        lineDuringTheRun = refusal(scanBox);
    });
    m_shipping.loadList();
    prompter()->answer(true);
    QTest::mouseClick(m_window->button(ShippingControl::ShipAll), Qt::LeftButton);
    QVERIFY(!m_window->busy());
    QCOMPARE(lineDuringTheRun, busyRefusal);
    QCOMPARE(refusal(scanBox), QString());
    QCOMPARE(m_beeps, 2);
    QCOMPARE(preScanned(), QString());
    QCOMPARE(m_site->submissions().size(), 2);
    QCOMPARE(QApplication::focusWidget(), scanBox);
}

QTEST_MAIN(TestPackingStation)
#include "test_packingstation.moc"
