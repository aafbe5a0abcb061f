// A big shop whose orders of today are its newest: their merge numbers are the highest, so they
// lie at the end of the list's index, past what the first page of a list reaches in its time.
// Through the main window and the program's own message boxes, the seller's 当天 + 查询 shows
// them with the first one current, and the commands on the current order act on it.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "clock.h"
#include "combinedquerydialog.h"
#include "commands.h"
#include "conditionfilter.h"
#include "datagrid.h"
#include "dataset.h"
#include "intervals.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "messageboxprompter.h"
#include "orderdatamodule.h"
#include "orderediting.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderrows.h"
#include "prompter.h"
#include "scriptedprompter.h"
#include "singleorderpage.h"
#include "sqlfilter.h"
#include "testwaits.h"

namespace {

const QDate today(2013, 5, 28);

struct SeenBox {
    QString text;
    QMessageBox::Icon icon;
};

// Reads every message box the program shows and answers it as a seller would: 是 to a question,
// OK to a notice or a failure.
class SellerAtTheBoxes : public QObject {
public:
    SellerAtTheBoxes()
    {
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start();
    }
    QList<SeenBox> boxes;

    QStringList texts() const
    {
        QStringList all;
        for (const SeenBox &box : boxes)
            all << box.text;
        return all;
    }

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answered)
            return;
        m_answered = box;
        boxes << SeenBox{box->text(), box->icon()};
        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->done(QMessageBox::Ok);
    }

    QTimer m_poll;
    QPointer<QMessageBox> m_answered;
};

} // namespace

class TestNewestOrders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void todaysOrdersAtTheEndOfTheIndex();
    void titleClickSortsBesideTheWindow();
    void aCommandWaitsForTheFirstRow();
    void singleOrderPageWaitsForTheFirstRow();
    void combinedQueryWaitsForItsHits();
    void conditionFilterWaitsForTheRowsReadAnew();
    void noteTypedWhileTheListArrivesIsSavedOnAClick();

private:
    template <typename T> T *child(const char *name) const
    {
        return m_fixture->window()->findChild<T *>(QString::fromLatin1(name));
    }
    DataSet *orders() const { return m_fixture->dataModule()->orderList(); }
    QVariant stored(const QString &ddh, const char *field) const
    {
        return OrderRows::scalar(m_fixture->db(),
                                 QStringLiteral("select %1 from tb_ddb where ddh = '%2'")
                                     .arg(QLatin1String(field), ddh));
    }

    MainWindowFixture *m_fixture = nullptr;
    MessageBoxPrompter m_boxes;
};

void TestNewestOrders::init()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    m_fixture = new MainWindowFixture(today);
    m_fixture->openDatabase();
    // Older orders first, more than a piece of the index, then today's three, shipped.
    OrderRows::exec(
        m_fixture->db(),
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "70000) insert into tb_ddb (ddh, tbyhm, sjcjrq, hbxh, sffk)"
                       " select 'OLD' || i, 'b' || (i % 500), '2012-01-01 00:00:00', 1 + i / 3,"
                       " '是' from n"));
    for (int i = 1; i <= 3; ++i)
        OrderRows::insertOrder(m_fixture->db(), QStringLiteral("today%1").arg(i), today, 100000 + i,
                               {{QStringLiteral("ddh"), QStringLiteral("NEW%1").arg(i)},
                                {QStringLiteral("sffk"), QStringLiteral("是")},
                                {QStringLiteral("sffh"), QStringLiteral("是")}});
    QVERIFY(m_fixture->makeWindow());
    Clock::setFixed(QDateTime(today, QTime(14, 30)));
    m_fixture->window()->resize(1366, 768);
    m_fixture->window()->show();
    // The window is active before the seller clicks: its activation gives the grid the focus,
    // which would make a row current on its own.
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->window()));
    Prompter::install(&m_boxes);
}

void TestNewestOrders::cleanup()
{
    Prompter::install(m_fixture->prompter());
    delete m_fixture;
    m_fixture = nullptr;
    Intervals::restoreDefaults();
}

void TestNewestOrders::todaysOrdersAtTheEndOfTheIndex()
{
    // The first page stops at once: what the list shows comes from the slices after it.
    Intervals::current().listFirstPage = 0;
    SellerAtTheBoxes seller;
    child<QRadioButton>("rrrq1")->click();
    child<QPushButton>("spSkinButton16")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!orders()->rowsPending(), TestWaits::eventMs);
    QCOMPARE(orders()->rowCount(), 3);
    QCOMPARE(orders()->currentRow(), 0);
    QVERIFY(!orders()->eof());
    QCOMPARE(orders()->text(QStringLiteral("ddh")), QStringLiteral("NEW1"));
    // The grid marks the row.
    const DataGrid *grid = m_fixture->orderList()->page()->grids().first();
    QCOMPARE(grid->view()->currentIndex().row(), 0);
    QVERIFY(m_fixture->orderList()->currentOrder());

    // 订单操作 → 删除 deletes row 1.
    child<QPushButton>("spSkinButton14")->click();
    QTRY_COMPARE_WITH_TIMEOUT(seller.boxes.size(), 1, TestWaits::eventMs);
    QCOMPARE(seller.texts(), QStringList{QStringLiteral("您确定要删除此条记录吗？")});
    QVERIFY(stored(QStringLiteral("NEW1"), "iid").isNull());
    QCOMPARE(orders()->rowCount(), 2);
    QCOMPARE(orders()->text(QStringLiteral("ddh")), QStringLiteral("NEW2"));

    // 标注为未发货 unships the order now current, and says so only when it did.
    seller.boxes.clear();
    m_fixture->window()->command(Command::MarkCurrentUnshipped)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(seller.boxes.size(), 2, TestWaits::eventMs);
    QCOMPARE(seller.boxes.at(1).text, QStringLiteral("修改成功！"));
    QCOMPARE(stored(QStringLiteral("NEW2"), "sffh").toString(), QStringLiteral("否"));
    QCOMPARE(stored(QStringLiteral("NEW3"), "sffh").toString(), QStringLiteral("是"));

    // The current order gone meanwhile (another program deleted it): no success is told.
    QCOMPARE(orders()->text(QStringLiteral("ddh")), QStringLiteral("NEW2"));
    OrderRows::exec(m_fixture->db(), QStringLiteral("delete from tb_ddb where ddh = 'NEW2'"));
    seller.boxes.clear();
    m_fixture->window()->command(Command::MarkCurrentUnshipped)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(seller.boxes.size(), 2, TestWaits::eventMs);
    QVERIFY(seller.boxes.at(1).text != QStringLiteral("修改成功！"));
    QVERIFY(seller.boxes.at(1).text.contains(QStringLiteral("没有修改")));
}

// A title click on a list of every order returns at once with the list as it was; the sorted
// list takes its place when it is in, with the same order current.
void TestNewestOrders::titleClickSortsBesideTheWindow()
{
    OrderListPage *page = m_fixture->orderList()->page();
    page->dateFromBox()->setText(QStringLiteral("2011-01-01"));
    page->dateToBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    child<QPushButton>("spSkinButton16")->click();
    orders()->fetchAll();
    QCOMPARE(orders()->rowCount(), 70003);
    orders()->setCurrentRow(10);
    const QString current = orders()->text(QStringLiteral("ddh"));
    const QString firstBefore = orders()->value(0, QStringLiteral("ddh")).toString();
    DataGrid *grid = page->grids().first();
    grid->clickTitle(grid->columnIndex(QStringLiteral("tbyhm")));
    QVERIFY(orders()->rowsPending());
    QCOMPARE(orders()->value(0, QStringLiteral("ddh")).toString(), firstBefore);
    QTRY_VERIFY_WITH_TIMEOUT(!orders()->rowsPending(), TestWaits::eventMs);
    QCOMPARE(orders()->text(QStringLiteral("ddh")), current);
    // b0 sorts first, before b1 and b10.
    QCOMPARE(orders()->value(0, QStringLiteral("tbyhm")).toString(), QStringLiteral("b0"));
    QCOMPARE(orders()->value(orders()->rowCount() - 1, QStringLiteral("tbyhm")).toString(),
             QStringLiteral("today3"));
    QCOMPARE(grid->view()->currentIndex().row(), orders()->currentRow());
}

// 删除 pressed while the list of today is still arriving, none of its rows read yet: the window
// does not read the list there and then; the command runs once the first row is in, on it, and
// a second press meanwhile starts nothing.
void TestNewestOrders::aCommandWaitsForTheFirstRow()
{
    Intervals::current().listFirstPage = 0;
    SellerAtTheBoxes seller;
    child<QRadioButton>("rrrq1")->click();
    child<QPushButton>("spSkinButton16")->click();
    QVERIFY(orders()->rowsPending());
    QCOMPARE(orders()->rowsRead(), 0);

    // The seller opens 订单操作 and presses 删除 there, twice.
    QTabBar *panelTabs = child<QTabWidget>("PageControl3")->tabBar();
    QTest::mouseClick(panelTabs, Qt::LeftButton, {}, panelTabs->tabRect(0).center());
    auto *remove = child<QPushButton>("spSkinButton14");
    QVERIFY(remove->isVisible());
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(orders()->rowsRead(), 0);
    QVERIFY(seller.boxes.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(seller.boxes.size(), 1, TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(!orders()->rowsPending(), TestWaits::eventMs);
    QCOMPARE(seller.texts(), QStringList{QStringLiteral("您确定要删除此条记录吗？")});
    QVERIFY(stored(QStringLiteral("NEW1"), "iid").isNull());
    QVERIFY(!stored(QStringLiteral("NEW2"), "iid").isNull());
    QCOMPARE(orders()->rowCount(), 2);
}

// The seller runs 当天 + 查询 and at once clicks the tab 单个订单详细信息: the page does not
// read the list there and then; it shows the first order of today once it is in. Left and
// entered again meanwhile, it shows it once.
void TestNewestOrders::singleOrderPageWaitsForTheFirstRow()
{
    Intervals::current().listFirstPage = 0;
    child<QRadioButton>("rrrq1")->click();
    child<QPushButton>("spSkinButton16")->click();
    QVERIFY(orders()->rowsPending());
    QCOMPARE(orders()->rowsRead(), 0);

    SingleOrderPage *single = m_fixture->orderEditing()->singleOrderPage();
    auto *pages = child<QTabWidget>("PageControl1");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    QCOMPARE(pages->currentWidget(), m_fixture->window()->page(MainWindow::Page::SingleOrder));
    QCOMPARE(orders()->rowsRead(), 0);
    QVERIFY(single->orderNumberBox()->text().isEmpty());

    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    QTRY_COMPARE_WITH_TIMEOUT(single->orderNumberBox()->text(), QStringLiteral("NEW1"),
                              TestWaits::eventMs);
    QCOMPARE(single->rowId(), orders()->integer(QStringLiteral("iid")));
    QVERIFY(!single->hasUnsavedInput());
}

// 综合查询 on today's orders, the hits at the end of the index: 查询 returns at once; no hit is
// told once the list is read to its end, the window staying open, and a hit closes it once the
// first is in. A second 查询 while the answer is to come starts nothing.
void TestNewestOrders::combinedQueryWaitsForItsHits()
{
    Intervals::current().listFirstPage = 0;
    SellerAtTheBoxes seller;
    struct AtClick {
        int rowsRead = -1;
        bool open = false;
        int boxes = -1;
    } noHit, hit;
    bool queried = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<CombinedQueryDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A failed check returns here: the window closes all the same.
        auto close = qScopeGuard([dialog = QPointer<QDialog>(dialog)] {
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        auto *query = dialog->findChild<QPushButton *>(QStringLiteral("spSkinButton1"));
        QVERIFY(query);
        // Any capture date: the list goes along the index of merge numbers.
        for (QLineEdit *date : {dialog->dateFromBox(), dialog->dateToBox()}) {
            date->setFocus();
            QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(date, Qt::Key_Delete);
        }
        dialog->orderNumberBox()->setFocus();
        QTest::keyClicks(dialog->orderNumberBox(), QStringLiteral("NOPE"));
        QTest::mouseClick(query, Qt::LeftButton);
        QTest::mouseClick(query, Qt::LeftButton);
        noHit = {orders()->rowsRead(), dialog->isVisible(), int(seller.boxes.size())};
        QTRY_VERIFY_WITH_TIMEOUT(!seller.boxes.isEmpty(), TestWaits::eventMs);
        QVERIFY(dialog->isVisible());
        QVERIFY(!orders()->rowsPending());

        dialog->orderNumberBox()->clear();
        QTest::keyClicks(dialog->orderNumberBox(), QStringLiteral("NEW"));
        QTest::mouseClick(query, Qt::LeftButton);
        hit = {orders()->rowsRead(), dialog->isVisible(), int(seller.boxes.size())};
        queried = true;
        close.dismiss(); // the hit closes it
    });
    m_fixture->window()->command(Command::OpenCombinedQuery)->trigger();
    QVERIFY(queried);
    QCOMPARE(noHit.rowsRead, 0);
    QVERIFY(noHit.open);
    QCOMPARE(noHit.boxes, 0);
    QCOMPARE(seller.texts(),
             QStringList{QStringLiteral("没有找到您需要的数据，请重新输入查询条件！")});
    QCOMPARE(hit.rowsRead, 0);
    QVERIFY(hit.open);
    QCOMPARE(orders()->currentRow(), 0);
    QCOMPARE(orders()->text(QStringLiteral("ddh")), QStringLiteral("NEW1"));
    QTRY_VERIFY_WITH_TIMEOUT(!orders()->rowsPending(), TestWaits::eventMs);
    QCOMPARE(orders()->rowCount(), 3);
}

// 高级筛选 on a list of today filtered to no row: the list read anew without the filter is still
// arriving, none of it read; the filter window opens once its first row is in, its samples taken
// from the rows.
void TestNewestOrders::conditionFilterWaitsForTheRowsReadAnew()
{
    Intervals::current().listFirstPage = 0;
    child<QRadioButton>("rrrq1")->click();
    child<QPushButton>("spSkinButton16")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!orders()->rowsPending(), TestWaits::eventMs);
    SqlFilter::apply(*orders(),
                     ConditionFilter::parse(*orders(), {QStringLiteral("ddh = 'NONE'")}));
    QTRY_VERIFY_WITH_TIMEOUT(!orders()->rowsPending(), TestWaits::eventMs);
    QCOMPARE(orders()->rowCount(), 0);

    // Reads the window when it opens: picks 订单号 with the keyboard and takes its samples.
    const DataGrid *grid = m_fixture->orderList()->page()->grids().first();
    QString numberTitle;
    for (const DataGrid::Column &column : grid->columns()) {
        if (column.field == QLatin1String("ddh"))
            numberTitle = column.title;
    }
    QVERIFY(!numberTitle.isEmpty());
    QStringList samples;
    bool seen = false;
    QTimer look;
    look.setInterval(5);
    connect(&look, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<ConditionFilterDialog *>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        QComboBox *columns = dialog->columnBox();
        columns->setFocus();
        QTest::keyClick(columns, Qt::Key_Home);
        for (int i = 0; i < columns->count() && columns->currentText() != numberTitle; ++i)
            QTest::keyClick(columns, Qt::Key_Down);
        for (int i = 0; i < dialog->valueBox()->count(); ++i)
            samples << dialog->valueBox()->itemText(i);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    look.start();

    QPushButton *filter = m_fixture->orderList()->page()->filterButton();
    QVERIFY(filter->isVisible());
    QTest::mouseClick(filter, Qt::LeftButton);
    QVERIFY(!seen);
    QVERIFY(!orders()->hasSqlFilter());
    QCOMPARE(orders()->rowsRead(), 0);
    QTest::mouseClick(filter, Qt::LeftButton); // waits already: nothing more

    QTRY_VERIFY_WITH_TIMEOUT(seen, TestWaits::eventMs);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), TestWaits::eventMs);
    QCOMPARE(samples.size(), 10);
    QCOMPARE(samples.mid(0, 3),
             (QStringList{QStringLiteral("NEW1"), QStringLiteral("NEW2"), QStringLiteral("NEW3")}));
    QCOMPARE(samples.last(), QStringLiteral("NEW3"));
    QVERIFY(!orders()->hasSqlFilter());
}

// Every order listed, the rest still arriving: 卖方备注 typed into the first row and left by a
// click on another row, without Enter, is in the file, and the row clicked is current.
void TestNewestOrders::noteTypedWhileTheListArrivesIsSavedOnAClick()
{
    Intervals::current().listSlice = 1;
    OrderListPage *page = m_fixture->orderList()->page();
    page->dateFromBox()->setText(QStringLiteral("2011-01-01"));
    page->dateToBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    QTest::mouseClick(child<QPushButton>("spSkinButton16"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(orders()->rowsRead() > 5, TestWaits::eventMs);
    QVERIFY(orders()->rowsPending());

    DataGrid *grid = page->grids().first();
    QTableView *view = grid->view();
    const int noteColumn = grid->sectionOfColumn(grid->columnIndex(QStringLiteral("mfbz")));
    const QModelIndex note = view->model()->index(0, noteColumn);
    view->scrollTo(note);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(note).center());
    QCOMPARE(view->currentIndex(), note);
    const QString ddh = orders()->text(QStringLiteral("ddh"));
    QTest::keyClick(view, Qt::Key_C);
    QWidget *editor = view->indexWidget(note);
    QVERIFY(editor);
    for (const QString &letter : {QStringLiteral("加"), QStringLiteral("急")})
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, letter, {});

    const QModelIndex other = view->model()->index(3, noteColumn);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
    QVERIFY(!view->indexWidget(note));
    QCOMPARE(view->currentIndex(), other);
    QCOMPARE(orders()->currentRow(), 3);
    QCOMPARE(stored(ddh, "mfbz").toString(), QStringLiteral("c加急"));
    QCOMPARE(note.data().toString(), QStringLiteral("c加急"));
    QVERIFY(orders()->rowsPending()); // still arriving all along
}

QTEST_MAIN(TestNewestOrders)
#include "test_newestorders.moc"
