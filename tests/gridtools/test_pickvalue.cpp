/*
 * Tests the popup that lets a user pick field values from a query's current row. The tests cover
 * where the popup goes beside an editor, its fixed look, the ways to confirm or leave it, and a
 * field the query lacks. The test case builds a SQLite file once and opens one Connection to it.
 * init() then rebuilds and reopens the shared DataSet before every test, so each test starts with
 * a fresh query at row 0.
 */
#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "connection.h"
#include "datagrid.h"
#include "dataset.h"
#include "scriptedprompter.h"
#include "valuepickwindow.h"

class TestPickValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void placement_data();
    void placement();
    void windowDesign();
    void waysToConfirm_data();
    void waysToConfirm();
    void waysOut_data();
    void waysOut();
    void unknownFieldKeepsTheWindow();
    void emptyQueryGivesEmptyTexts();
    void pickValueWaitsForTheChoice();

private:
    // Holds the database file for the whole run; the directory and its file are removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    DataSet *m_query = nullptr;
    Connection m_db;
};

void TestPickValue::initTestCase()
{
    const QString path = m_dir.filePath(QStringLiteral("pick.db"));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Row 3's note is long enough that its column would outgrow the list, which windowDesign needs
    // to check the width cap.
    const char *sql =
        "create table tb_kdmcb (iid INTEGER PRIMARY KEY AUTOINCREMENT, kdmc TEXT, note TEXT);"
        "insert into tb_kdmcb (kdmc, note) values ('申通E物流', 'a');"
        "insert into tb_kdmcb (kdmc, note) values ('圆通速递', 'b');"
        "insert into tb_kdmcb (kdmc, note) values ('中通速递', "
        "'a very long note that makes this column far wider than the list may show it, so "
        "that it has to be cut to the widest width');";
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The table is built with raw sqlite3 and that handle is closed before the program's own
    // Connection opens the file.
    m_db = Connection::open(path);
}

void TestPickValue::cleanupTestCase()
{
    delete m_query;
    m_query = nullptr;
    m_db.close();
}

void TestPickValue::init()
{
    delete m_query;
    // kdmc is aliased to 快递名称, so the field kdmc is not in this result set;
    // unknownFieldKeepsTheWindow depends on that.
    m_query = new DataSet(QStringLiteral("ADOQuery2"));
    m_query->setDatabase(m_db);
    m_query->setSql(
        QStringLiteral("select kdmc as 快递名称, note, iid from tb_kdmcb order by iid"));
    m_query->open();
}

void TestPickValue::placement_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("editor");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1366, 728); // a taskbar of 40 below
    // The design size is 339x229. The editor spans y 200..219 and the window starts at 221, with
    // the full size fitting below it.
    QTest::newRow("under the editor")
        << screen << QRect(100, 200, 80, 20) << QRect(100, 221, 339, 229);
    // At x 1300 a 339-wide window would pass 1366, so it is shifted left to 1366-339 = 1027.
    QTest::newRow("pushed left at the right edge")
        << screen << QRect(1300, 200, 60, 20) << QRect(1366 - 339, 221, 339, 229);
    // Below the editor only 728-671 = 57 rows remain, but above it there are 650, so the window
    // ends at the editor's top: 650-229 = 421.
    QTest::newRow("above when more room there")
        << screen << QRect(100, 650, 80, 20) << QRect(100, 650 - 229, 339, 229);
    // Below from 201 there are 400-201 = 199 rows and above there are 180, so the window stays
    // below with its height cut to 199.
    QTest::newRow("cut at the bottom when less room above")
        << QRect(0, 0, 1366, 400) << QRect(100, 180, 80, 20) << QRect(100, 201, 339, 199);
    // The work area is only 300 wide, so the width shrinks to 300 and x is clamped to the area's
    // left edge at 10.
    QTest::newRow("narrow work area")
        << QRect(10, 0, 300, 728) << QRect(150, 100, 80, 20) << QRect(10, 121, 300, 229);
    // Below from 301 only 99 rows remain in the area ending at 400, and above there are 280-100 =
    // 180. The window goes above, starting at the area top 100 with height 180.
    QTest::newRow("above, cut at the top")
        << QRect(0, 100, 800, 300) << QRect(20, 280, 80, 20) << QRect(20, 100, 339, 180);
    // The editor's x of 1300 lies left of this area starting at 1366, so x is clamped to 1366.
    QTest::newRow("offset work area")
        << QRect(1366, 0, 1024, 768) << QRect(1300, 50, 80, 20) << QRect(1366, 71, 339, 229);
}

void TestPickValue::placement()
{
    QFETCH(QRect, workArea);
    QFETCH(QRect, editor);
    QFETCH(QRect, expected);
    QCOMPARE(pickWindowPlacement(workArea, editor, ValuePickWindow::designSize()), expected);
}

void TestPickValue::windowDesign()
{
    ValuePickWindow window(*m_query, {QStringLiteral("快递名称")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("请选择"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window.size(), QSize(339, 229));
    QVERIFY(!window.addButton()->isVisible());
    QVERIFY(!window.changeButton()->isVisible());
    QCOMPARE(window.okButton()->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(window.cancelButton()->text(), QStringLiteral("取消(&C)"));
    // The widest header section must equal the cap, which the long note column reaches.
    QHeaderView *header = window.grid()->view()->horizontalHeader();
    int widest = 0;
    for (int section = 0; section < header->count(); ++section)
        widest = qMax(widest, header->sectionSize(section));
    QCOMPARE(widest, ValuePickWindow::widestColumn);
    // Either way of blocking edits passes, so a double click can confirm instead of starting an
    // edit.
    QVERIFY(window.grid()->view()->editTriggers() == QAbstractItemView::NoEditTriggers ||
            window.grid()->isReadOnly());
}

void TestPickValue::waysToConfirm_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("button") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("double click") << 2;
}

void TestPickValue::waysToConfirm()
{
    QFETCH(int, way);
    ValuePickWindow window(*m_query, {QStringLiteral("note"), QStringLiteral("快递名称")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Row 1 holds note 'b' and name 圆通速递. picked() returns them in the order the fields were asked
    // for, not the query's column order.
    m_query->setCurrentRow(1);
    QTableView *view = window.grid()->view();
    if (way == 0) {
        window.okButton()->click();
    } else if (way == 1) {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        // The click first makes row 1 current, and the double click on that cell then confirms.
        const QRect cell = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.picked(),
             std::optional<QStringList>({QStringLiteral("b"), QStringLiteral("圆通速递")}));
}

void TestPickValue::waysOut_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("cancel button") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("another window active") << 2;
}

void TestPickValue::waysOut()
{
    QFETCH(int, way);
    ValuePickWindow window(*m_query, {QStringLiteral("快递名称")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (way == 0) {
        window.cancelButton()->click();
    } else if (way == 1) {
        QTest::keyClick(window.grid()->view(), Qt::Key_Escape);
    } else {
        // Losing activation counts as leaving, just like Cancel or Esc.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&window, &deactivate);
    }
    QVERIFY(!window.isVisible());
    QVERIFY(!window.picked().has_value());
}

void TestPickValue::unknownFieldKeepsTheWindow()
{
    ScriptedPrompter prompter;
    // The test expects OK to raise a failure prompt naming kdmc and to keep the window open with
    // nothing picked.
    ValuePickWindow window(*m_query, {QStringLiteral("快递名称"), QStringLiteral("kdmc")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.okButton()->click();
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown.first().kind, ScriptedPrompter::Shown::Failure);
    QVERIFY(prompter.shown.first().detail.contains(QStringLiteral("Field 'kdmc' not found")));
    QVERIFY(window.isVisible());
    QVERIFY(!window.picked().has_value());
    // The window is still open, so it is closed here explicitly.
    window.reject();
}

void TestPickValue::emptyQueryGivesEmptyTexts()
{
    m_query->close();
    m_query->setSql(QStringLiteral("select kdmc from tb_kdmcb where iid< 0"));
    m_query->open();
    // With zero rows, every asked field gives an empty string, and the same field may be asked
    // twice.
    ValuePickWindow window(*m_query, {QStringLiteral("kdmc"), QStringLiteral("kdmc")});
    window.show();
    window.okButton()->click();
    QCOMPARE(window.picked(), std::optional<QStringList>({QString(), QString()}));
}

void TestPickValue::pickValueWaitsForTheChoice()
{
    QRect shownAt;
    // A zero-delay timer only fires once PickValue's modal loop is running, so the lambda finds
    // the window as the active modal widget.
    QTimer::singleShot(0, [&shownAt] {
        auto *window = qobject_cast<ValuePickWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        shownAt = window->geometry();
        window->okButton()->click();
    });
    const QRect editor(40, 60, 100, 22);
    // The query is at row 0 after init(), so OK yields 申通E物流. Both hooks fail the test if the add
    // or change paths run.
    const std::optional<QStringList> picked = PickValue(
        editor, *m_query, {QStringLiteral("快递名称")}, [] { QFAIL("add hook"); },
        [] { QFAIL("edit hook"); });
    QCOMPARE(picked, std::optional<QStringList>(QStringList{QStringLiteral("申通E物流")}));
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    // PickValue must place its window with the same rule as the placement rows, using the primary
    // screen's free area.
    QCOMPARE(shownAt, pickWindowPlacement(workArea, editor, ValuePickWindow::designSize()));
    // Each call has a window of its own, gone when it returns.
    QVERIFY(qApp->findChildren<ValuePickWindow *>().isEmpty());
    QVERIFY(QApplication::topLevelWidgets().size() == 0 ||
            !std::any_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](QWidget *w) { return qobject_cast<ValuePickWindow *>(w); }));
}

QTEST_MAIN(TestPickValue)
#include "test_pickvalue.moc"
