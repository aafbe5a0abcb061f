/*
 * Exercises the single-order editing page through a fresh EditingWindow per test, built in init
 * and deleted in cleanup. Each test fills or reads the page's boxes, calls page actions such as
 * save, deleteShown, copyAsNew or showNext, then checks the stored columns, the list's position
 * and the messages the scripted prompter recorded. Any answer the prompter must give is scripted
 * before the action that asks. enterPage makes a row current in the list before telling the page
 * it was entered, so the page loads that row.
 */
#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "editingwindow.h"
#include "handlerguard.h"
#include "orderliststate.h"
#include "programsettings.h"
#include "singleorderpage.h"
#include "usertabwidget.h"

using namespace EditingRows;
using Iids = QList<qint64>;

namespace {
// Turns UTF-8 literals into QString, so the Chinese texts compare exactly with what the page shows
// and the table stores.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

class TestSingleOrderPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void newOrderFromTheList();
    void insertStoresFixedValuesAndShowsThem();
    void secondSaveUpdates();
    void requiredMessagesInOrder();
    void printDateRule_data();
    void printDateRule();
    void amountsAndBadBoxes_data();
    void amountsAndBadBoxes();
    void duplicateNumber();
    void deleteTakesTheShownRow();
    void buyerChangeLeavesGroup();
    void stepAndClear();
    void copyIntoThePage();
    void enteringKeepsUnsavedTyping();
    void awkwardTextStoredExactly();
    void enterChainAndPickers();
    void tabOrder();
    void tabClickLoadsThePage();

private:
    // Reaches the page through the current window each time, so it is usable only between init and
    // cleanup.
    SingleOrderPage *p() const { return m_w->editing()->singleOrderPage(); }
    void enterPage(qint64 iid);
    void fillRequired();
    EditingWindow *m_w = nullptr;
};

void TestSingleOrderPage::init()
{
    m_w = new EditingWindow;
}

void TestSingleOrderPage::cleanup()
{
    delete m_w;
    m_w = nullptr;
}

void TestSingleOrderPage::enterPage(qint64 iid)
{
    // The row is made current first; pageEntered then loads whichever row the list stands on.
    m_w->current(iid);
    p()->pageEntered();
}

void TestSingleOrderPage::fillRequired()
{
    // These are the six boxes save refuses to leave empty, filled in the order
    // requiredMessagesInOrder expects their messages; N100 is the number
    // insertStoresFixedValuesAndShowsThem looks the stored row up by.
    p()->capturedDateBox()->setText(QStringLiteral("2011-05-01"));
    p()->statusBox()->setEditText(u("交易成功"));
    p()->buyerAccountBox()->setText(QStringLiteral("zoe"));
    p()->soldByShopBox()->setText(u("店A"));
    p()->productBox()->setText(u("新款T恤"));
    p()->orderNumberBox()->setText(QStringLiteral("N100"));
}

void TestSingleOrderPage::newOrderFromTheList()
{
    // The shop typed in the list's selling-shop box becomes the new order's sold-by shop on the
    // page.
    m_w->window()->sellingShopBox()->setEditText(u("店B"));
    m_w->window()->command(Command::AddOrder)->trigger();
    QCOMPARE(m_w->window()->pages()->currentWidget(),
             m_w->window()->page(MainWindow::Page::SingleOrder));
    QCOMPARE(p()->orderNumberBox()->text(), QStringLiteral("20110528143005"));
    QCOMPARE(p()->soldByShopBox()->text(), u("店B"));
    // A rowId of 0 marks a page with no stored row behind it, so the next save inserts.
    QCOMPARE(p()->rowId(), 0);
    QVERIFY(p()->courierBox()->currentText().isEmpty());
    // The courier choices start as a copy of the default courier box's list, with nothing picked.
    QCOMPARE(p()->courierBox()->count(), p()->defaultCourierBox()->count());
    QVERIFY(p()->defaultCourierBox()->count() > 0);
}

void TestSingleOrderPage::insertStoresFixedValuesAndShowsThem()
{
    p()->otherNotesBox()->setPlainText(u("其它"));
    p()->clearForNewRecord();
    QCOMPARE(p()->otherNotesBox()->toPlainText(), u("其它")); // clearing keeps the other notes
    fillRequired();
    p()->phoneBox()->setText(QStringLiteral("0571-888"));
    p()->unitPriceBox()->setText(QStringLiteral("12.5"));
    p()->quantityBox()->setText(QStringLiteral("2"));
    // An insert stores fixed values whatever was typed: the status from fillRequired and the
    // captured date 2011-05-01 come back as the expected status and 2011-05-28.
    p()->save();
    QVERIFY(m_w->prompter()->shown.isEmpty());

    const QVariantMap row = OrderRows::orderRow(m_w->db(), QStringLiteral("N100"));
    QVERIFY(!row.isEmpty());
    // Price 12.5 and quantity 2 are stored, yet hjje stays 0, so an insert does not work the total
    // out from them.
    const QList<QPair<const char *, QVariant>> expected = {
        {"ddzt", u("买家已付款，等待卖家发货")},
        {"sjcjrq", QStringLiteral("2011-05-28 00:00:00")},
        {"sffk", u("是")},
        {"sffh", u("否")},
        {"sfthth", u("否")},
        {"sfhf", u("否")},
        {"sfck", u("否")},
        {"sfxz", 0},
        {"sfth", 0},
        {"sfdy", 0},
        {"hbxh", 0},
        {"dysj", QString()},
        {"dhhm", QStringLiteral("0571-888")},
        {"xsdj", 12.5},
        {"gmsl", 2.0},
        {"hjje", 0.0},
        {"kdfy", 0.0},
        {"cppy", QStringLiteral("XKTX")},
        {"qtsm", u("其它")},
        {"mcdp", u("店A")},
    };
    // Both sides go through toString, so 12.5 matches "12.5"; a column missing from the row reads
    // as an empty string and only matches the empty dysj entry.
    for (const auto &[field, value] : expected)
        QCOMPARE(row.value(QString::fromLatin1(field)).toString(), value.toString());
    // The page shows the stored row.
    const qint64 iid = row.value(QStringLiteral("iid")).toLongLong();
    QCOMPARE(p()->rowId(), iid);
    QCOMPARE(m_w->window()->orderListState().currentOrderId(), iid);
    QCOMPARE(p()->statusBox()->currentText(), u("买家已付款，等待卖家发货"));
    QCOMPARE(p()->capturedDateBox()->text(), QStringLiteral("2011-05-28"));
    QCOMPARE(p()->totalBox()->text(), QStringLiteral("0")); // empty amounts show what was stored
    // The list was read again and stands on the new row.
    QCOMPARE(m_w->orders()->integer(QStringLiteral("iid")), iid);
}

void TestSingleOrderPage::secondSaveUpdates()
{
    fillRequired();
    p()->save();
    const qint64 iid = p()->rowId();
    // A new row's iid is above those of the starting rows, which proves the first save inserted.
    QVERIFY(iid > 15);
    p()->postageBox()->setText(QStringLiteral("8"));
    p()->statusBox()->setEditText(u("交易成功"));
    // With rowId now set, this save updates the same row instead of tripping the duplicate-number
    // check.
    p()->save();
    QVERIFY(m_w->prompter()->shown.isEmpty()); // no "订单号重复"
    QCOMPARE(m_w->column(iid, "kdfy").toDouble(), 8.0);
    QCOMPARE(m_w->column(iid, "ddzt").toString(), u("交易成功"));
    // The table starts with 15 rows; 16 means only the first save inserted.
    QCOMPARE(OrderRows::count(m_w->db(), QStringLiteral("tb_ddb")), 16);
}

void TestSingleOrderPage::requiredMessagesInOrder()
{
    p()->clearForNewRecord();
    QWidget *boxes[] = {p()->capturedDateBox(), p()->statusBox(),  p()->buyerAccountBox(),
                        p()->soldByShopBox(),   p()->productBox(), p()->orderNumberBox()};
    const QStringList messages = {u("采集日期不能为空！"), u("订单状态不能为空！"),
                                  u("买家店铺不能为空！"), u("卖出店铺不能为空！"),
                                  u("产品名称不能为空！"), u("订单号不能为空！")};
    p()->activateWindow();
    // Each save stops at the first empty box and shows exactly one message, so filling the boxes
    // one at a time walks the messages in order.
    for (int i = 0; i < 6; ++i) {
        m_w->prompter()->forget();
        p()->save();
        QCOMPARE(m_w->prompter()->texts(), QStringList{messages.at(i)});
        QCOMPARE(m_w->prompter()->shown.first().title, QStringLiteral("nvprint"));
        // Fill this box; the next save names the next one. Blanks count as filled.
        if (auto *edit = qobject_cast<QLineEdit *>(boxes[i]))
            edit->setText(QStringLiteral(" "));
        else
            qobject_cast<QComboBox *>(boxes[i])->setEditText(QStringLiteral(" "));
    }
    // No save got past the checks, because the last box is filled only after the last save, so no
    // row was added.
    QCOMPARE(OrderRows::count(m_w->db(), QStringLiteral("tb_ddb")), 15);
}

void TestSingleOrderPage::printDateRule_data()
{
    QTest::addColumn<QString>("printDate");
    QTest::addColumn<QString>("dysj");
    QTest::addColumn<QVariant>("ddysj");
    // dysj keeps the typed text as it is, while ddysj is the parsed date with a two-digit hour:
    // "9:05:00" becomes "09:05:00", and an empty box stores a null ddysj.
    QTest::newRow("empty") << QString() << QString() << QVariant();
    QTest::newRow("day") << QStringLiteral("2011-05-27") << QStringLiteral("2011-05-27")
                         << QVariant(QStringLiteral("2011-05-27 00:00:00"));
    QTest::newRow("with time") << QStringLiteral("2011-05-27 9:05:00")
                               << QStringLiteral("2011-05-27 9:05:00")
                               << QVariant(QStringLiteral("2011-05-27 09:05:00"));
}

void TestSingleOrderPage::printDateRule()
{
    QFETCH(QString, printDate);
    QFETCH(QString, dysj);
    QFETCH(QVariant, ddysj);
    // Both columns are preset so each case proves save overwrote them, the empty case included.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set dysj='x', ddysj='2011-01-01 "
                                              "00:00:00' where iid= 2"));
    // The list and page are read again so they see the preset values.
    m_w->requery();
    enterPage(2);
    QCOMPARE(p()->rowId(), 2);
    p()->printDateBox()->setText(printDate);
    p()->save();
    QCOMPARE(m_w->column(2, "dysj").toString(), dysj);
    QCOMPARE(m_w->column(2, "ddysj"), ddysj);
}

void TestSingleOrderPage::amountsAndBadBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    // Each row gives a box's object name, the bad text put in it, and the label the notice must
    // name along with that text.
    QTest::newRow("letters in the price") << "seditxsdj"
                                          << "abc" << u("单价：");
    QTest::newRow("a lone minus") << "seditkdfy"
                                  << "-" << u("快递费用：");
    QTest::newRow("impossible date") << "sdate1"
                                     << "2011-13-45" << u("采集日期：");
    QTest::newRow("bad print date") << "sdate2"
                                    << "2011-02-30" << u("打印日期：");
}

void TestSingleOrderPage::amountsAndBadBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, named);
    enterPage(3);
    // An empty amount is stored as 0 and shown so.
    p()->postageBox()->clear();
    p()->save();
    QCOMPARE(p()->postageBox()->text(), QStringLiteral("0"));
    QCOMPARE(m_w->column(3, "kdfy").toDouble(), 0.0);

    // Good changes go along with the bad box; sfrxm still empty and kdfy still 0 afterwards show
    // the failed save wrote none of them.
    p()->postageBox()->setText(QStringLiteral("5"));
    p()->receiverNameBox()->setText(QStringLiteral("changed"));
    p()->findChild<QLineEdit *>(box)->setText(text);
    // The save runs inside guarded, whose result must be false here.
    QVERIFY(!guarded([this] { p()->save(); }));
    // What the seller typed is told in a notice, not in the failure box.
    QVERIFY(m_w->prompter()->texts(ScriptedPrompter::Shown::Failure).isEmpty());
    const QStringList notices = m_w->prompter()->texts(ScriptedPrompter::Shown::Notice);
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(named) && notices.first().contains(text),
             qPrintable(notices.first()));
    QCOMPARE(m_w->prompter()->shown.last().title, QStringLiteral("提示"));
    QCOMPARE(m_w->column(3, "sfrxm").toString(), QString());
    QCOMPARE(m_w->column(3, "kdfy").toDouble(), 0.0);
}

void TestSingleOrderPage::duplicateNumber()
{
    // An existing order may take another's number; a new one may not.
    enterPage(3);
    p()->orderNumberBox()->setText(QStringLiteral("D01"));
    // Saving an existing row to a new number goes through.
    p()->save();
    QCOMPARE(m_w->column(3, "ddh").toString(), QStringLiteral("D01"));
    p()->clearForNewRecord();
    fillRequired();
    p()->orderNumberBox()->setText(QStringLiteral("D02"));
    p()->save();
    // D02 is refused only because a new row is being inserted; the count of 15 shows nothing was
    // added.
    QCOMPARE(m_w->prompter()->texts(), QStringList{u("订单号重复，不能保存！")});
    QCOMPARE(OrderRows::count(m_w->db(), QStringLiteral("tb_ddb")), 15);
}

void TestSingleOrderPage::deleteTakesTheShownRow()
{
    // On "其它状态" the row leaves the list when its status changes.
    m_w->page()->setActiveTab(StatusTab::Closed);
    m_w->requery();
    QCOMPARE(m_w->listed(), Iids({5, 15}));
    enterPage(15);
    p()->statusBox()->setEditText(u("交易成功"));
    // After the save, row 15 no longer fits the tab, so the list drops it and moves to row 5,
    // while the page still shows 15.
    p()->save();
    QCOMPARE(m_w->listed(), Iids({5}));
    QCOMPARE(m_w->orders()->integer(QStringLiteral("iid")), 5);

    // The question is answered Yes before it is asked; deleteShown then removes row 15, the page's
    // row, not row 5 where the list stands, and clears the page.
    m_w->prompter()->answer(true);
    p()->deleteShown();
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Question),
             QStringList{u("您确定要删除此条记录吗？")});
    QVERIFY(!m_w->stored().contains(15));
    QVERIFY(m_w->stored().contains(5));
    QCOMPARE(m_w->listed(), Iids({5}));
    QCOMPARE(p()->rowId(), 0);
    QVERIFY(p()->orderNumberBox()->text().isEmpty());

    // Nothing to delete on a cleared page; No keeps the row.
    m_w->prompter()->forget();
    // With rowId 0 nothing is asked and nothing is deleted.
    p()->deleteShown();
    QVERIFY(m_w->prompter()->shown.isEmpty());
    enterPage(5);
    // Answering No leaves row 5 stored.
    m_w->prompter()->answer(false);
    p()->deleteShown();
    QVERIFY(m_w->stored().contains(5));
}

void TestSingleOrderPage::buyerChangeLeavesGroup()
{
    // Rows 1 and 2 share hbxh 1; a changed buyer on row 1 takes it out of the group (0) and leaves
    // row 2 at 1.
    enterPage(1);
    p()->buyerAccountBox()->setText(QStringLiteral("amy2"));
    p()->save();
    QCOMPARE(m_w->column(1, "hbxh").toInt(), 0);
    QCOMPARE(m_w->column(2, "hbxh").toInt(), 1);
    // Other changes keep the group.
    enterPage(2);
    p()->receiverNameBox()->setText(QStringLiteral("Amy Li"));
    p()->save();
    QCOMPARE(m_w->column(2, "hbxh").toInt(), 1);
}

void TestSingleOrderPage::stepAndClear()
{
    m_w->orders()->first(); // row 12, then 1
    // At the first row, showPrevious stays put and loads that row again.
    p()->showPrevious();
    QCOMPARE(p()->rowId(), 12); // the first row reloads itself
    p()->showNext();
    QCOMPARE(p()->rowId(), 1);
    QCOMPARE(p()->buyerAccountBox()->text(), QStringLiteral("amy"));
    QCOMPARE(p()->capturedDateBox()->text(), QStringLiteral("2011-05-28"));
    QCOMPARE(m_w->window()->orderListState().currentOrderId(), 1);
    // At the last row, showNext likewise stays on 15.
    m_w->orders()->last();
    p()->showNext();
    QCOMPARE(p()->rowId(), 15);
    // This button clears the page the way clearForNewRecord does: rowId 0 and empty boxes.
    p()->findChild<QPushButton *>(QStringLiteral("spSkinButton8"))->click();
    QCOMPARE(p()->rowId(), 0);
    QVERIFY(p()->buyerAccountBox()->text().isEmpty());
}

void TestSingleOrderPage::copyIntoThePage()
{
    enterPage(13);
    // Copying row 13 gives a new number and rowId 0, carries the buyer and address, and leaves the
    // product box empty.
    p()->copyAsNew();
    QCOMPARE(p()->rowId(), 0);
    QCOMPARE(p()->orderNumberBox()->text(), QStringLiteral("20110528143005"));
    QCOMPARE(p()->buyerAccountBox()->text(), u("王小明"));
    QCOMPARE(p()->addressBox()->toPlainText(), u("北京市海淀区"));
    QVERIFY(p()->productBox()->text().isEmpty()); // no product
    p()->productBox()->setText(u("围巾"));
    // The save inserts a row found by the new number, holding the copied buyer.
    p()->save();
    QCOMPARE(OrderRows::orderRow(m_w->db(), QStringLiteral("20110528143005"))
                 .value(QStringLiteral("tbyhm"))
                 .toString(),
             u("王小明"));

    // An empty list: nothing to copy.
    m_w->page()->shopFilterBox()->setText(QStringLiteral("nobody"));
    m_w->requery();
    m_w->prompter()->forget();
    p()->copyAsNew();
    QCOMPARE(m_w->prompter()->texts(), QStringList{u("请您先选择一条要复制的记录！")});
}

void TestSingleOrderPage::enteringKeepsUnsavedTyping()
{
    enterPage(3);
    p()->receiverNameBox()->setText(QStringLiteral("typed"));
    QVERIFY(p()->hasUnsavedInput());
    // The inner tabs never reload the page.
    p()->tabs()->setCurrentIndex(1);
    p()->tabs()->setCurrentIndex(0);
    QCOMPARE(p()->receiverNameBox()->text(), QStringLiteral("typed"));

    // Answering No to the unsaved-input question keeps row 3 and the typing; Yes on the next try
    // loads row 4 and drops it.
    m_w->prompter()->answer(false);
    enterPage(4);
    QCOMPARE(m_w->prompter()->texts(ScriptedPrompter::Shown::Question).size(), 1);
    QCOMPARE(p()->receiverNameBox()->text(), QStringLiteral("typed"));
    QCOMPARE(p()->rowId(), 3);
    m_w->prompter()->answer(true);
    enterPage(4);
    QCOMPARE(p()->rowId(), 4);
    QCOMPARE(p()->buyerAccountBox()->text(), QStringLiteral("cat"));
}

void TestSingleOrderPage::awkwardTextStoredExactly()
{
    // Quotes, a percent sign, an underscore, backslashes and 1950 copies of one CJK character must
    // come back char for char.
    const QString address =
        QStringLiteral("O'Brien \"quoted\" 100% a_b \\path\\ 中文") + QString(1950, QChar(0x5730));
    enterPage(14);
    p()->addressBox()->setPlainText(address);
    p()->buyerAccountBox()->setText(QStringLiteral("x'; drop table tb_ddb; --"));
    p()->save();
    QCOMPARE(m_w->column(14, "sfrdz").toString(), address);
    QCOMPARE(m_w->column(14, "tbyhm").toString(), QStringLiteral("x'; drop table tb_ddb; --"));
    // The count of 15 shows the buyer text ran as data, removing and adding no rows.
    QCOMPARE(OrderRows::count(m_w->db(), QStringLiteral("tb_ddb")), 15);
}

void TestSingleOrderPage::enterChainAndPickers()
{
    m_w->window()->showPage(MainWindow::Page::SingleOrder);
    m_w->window()->activateWindow();
    // Key clicks and focusWidget need the window truly active.
    QVERIFY(QTest::qWaitForWindowActive(m_w->window()));
    p()->capturedDateBox()->setFocus();
    // The picker button shows only while its date box has the focus; Return moves on to the print
    // date box and hides it.
    QVERIFY(p()->findChild<QPushButton *>(QStringLiteral("BitBtn5"))->isVisible());
    QTest::keyClick(p()->capturedDateBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), p()->printDateBox());
    QVERIFY(!p()->findChild<QPushButton *>(QStringLiteral("BitBtn5"))->isVisible());
    QTest::keyClick(p()->printDateBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), p()->buyerNoteBox());

    // A date picked for "打印日期：" moves on to the address.
    p()->setDatePicker([](QWidget *) { return std::optional<QDate>(QDate(2011, 5, 20)); });
    p()->pickPrintDate();
    QCOMPARE(p()->printDateBox()->text(), QStringLiteral("2011-05-20"));
    QCOMPARE(QApplication::focusWidget(), p()->addressBox());
    p()->setDatePicker([](QWidget *) { return std::optional<QDate>(); });
    p()->pickCapturedDate();
    QCOMPARE(p()->capturedDateBox()->text(), QString());

    // The product picker returns a name and a model, which fill two boxes.
    p()->setProductPicker([] { return std::optional<PickedProduct>({u("围巾"), u("XL")}); });
    p()->pickProduct();
    QCOMPARE(p()->productBox()->text(), u("围巾"));
    QCOMPARE(p()->modelBox()->text(), QStringLiteral("XL"));
}

namespace {

// The control a seller sees holding the focus: the focus widget or the named control it is
// part of (the edit of a combo box, the bar of a tab widget).
QString focusName()
{
    // Climbs from the focus widget to the first ancestor with a name not starting with qt_,
    // skipping unnamed inner parts such as a combo box's edit.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return QString();
}

// The focus names met by `presses` real key presses, from the control holding the focus.
QStringList walk(int presses, Qt::KeyboardModifiers modifiers = {})
{
    // The starting control is included, so the list holds presses + 1 names.
    QStringList names{focusName()};
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        names << focusName();
    }
    return names;
}

} // namespace

void TestSingleOrderPage::tabOrder()
{
    // Tab follows the page as it reads: the button bar, the page's tabs, the receiver boxes
    // down the left, the goods down the right; a picker is a stop while its box has the focus.
    m_w->current(4);
    m_w->window()->showPage(MainWindow::Page::SingleOrder);
    m_w->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w->window()));
    QStringList expected;
    for (const char *button : {"CmdButton19", "spSkinButton2", "spSkinButton3", "spSkinButton5",
                               "spSkinButton6", "spSkinButton7", "spSkinButton8"}) {
        // Disabled buttons take no Tab focus, so only enabled ones are expected.
        if (p()->button(button)->isEnabled())
            expected << QString::fromLatin1(button);
    }
    // cbkd, the default courier box, is where the walk starts.
    expected.prepend(QStringLiteral("cbkd"));
    expected << QStringList{"pagecontrol2", "editdd",    "eedit2",    "BitBtn3",   "ComboBox1",
                            "eedit3",       "sedit1",    "sedit2",    "sedit3",    "sedit4",
                            "smemo1",       "sedit5",    "sedit6",    "sedit7",    "sdate1",
                            "BitBtn5",      "sdate2",    "BitBtn6",   "smemo2",    "smemo3",
                            "sedit8",       "BitBtn4",   "seditzzk",  "sedithjje", "ComboBox2",
                            "ComboBox3",    "seditxsdj", "seditgmsl", "sedit9",    "seditkdcb",
                            "seditkdfy",    "ComboBox5", "ComboBox6", "ComboBox7", "sedit10",
                            "seditcpcb",    "sEdit11"};
    p()->defaultCourierBox()->setFocus(Qt::TabFocusReason);
    // size - 1 presses yield exactly size names, from cbkd to sEdit11.
    QCOMPARE(walk(int(expected.size()) - 1), expected);
    // Shift+Tab walks it back, pickers again only beside their focused box.
    QStringList back = walk(int(expected.size()) - 1, Qt::ShiftModifier);
    std::reverse(back.begin(), back.end());
    QStringList withoutPickers = expected;
    withoutPickers.removeIf([](const QString &name) { return name.startsWith(u"BitBtn"); });
    back.removeIf([](const QString &name) { return name.startsWith(u"BitBtn"); });
    QCOMPARE(back.mid(back.size() - withoutPickers.size()), withoutPickers);
}

void TestSingleOrderPage::tabClickLoadsThePage()
{
    // Row 4 is changed in the table and the list read again, so the page can only show these
    // values by reading them fresh.
    OrderRows::exec(m_w->db(), QStringLiteral("update tb_ddb set yzbm='310000', zzk= 0.85, "
                                              "hjje= 99.5 where iid= 4"));
    m_w->requery();
    m_w->current(4);
    UserTabWidget *pages = m_w->window()->pages();
    QTabBar *bar = pages->tabBar();
    // A real click on the second tab's centre goes through the tab bar, as a seller's click would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(pages->currentWidget(), m_w->window()->page(MainWindow::Page::SingleOrder));
    // Read fresh from the table.
    QCOMPARE(p()->rowId(), 4);
    QCOMPARE(p()->buyerAccountBox()->text(), QStringLiteral("cat"));
    QCOMPARE(p()->postcodeBox()->text(), QStringLiteral("310000"));
    QCOMPARE(p()->discountBox()->text(), QStringLiteral("0.85"));
    QCOMPARE(p()->totalBox()->text(), QStringLiteral("99.5"));
    QCOMPARE(p()->capturedDateBox()->text(), QStringLiteral("2011-05-27"));
    QVERIFY(p()->courierBox()->count() > 5);
    // The default courier comes from the program settings.
    QCOMPARE(p()->defaultCourierBox()->currentText(), m_w->fixture.settings()->defaultCourier());
    // Back on the list, the list stands on the page's row.
    m_w->orders()->first();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(m_w->orders()->integer(QStringLiteral("iid")), 4);
}

QTEST_MAIN(TestSingleOrderPage)
#include "test_singleorderpage.moc"
