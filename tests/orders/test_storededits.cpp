// What the seller changes in the order list is stored, whatever becomes of the footers' sums
// read after it: a tick in the 选中 column, 全选/取消 and a save on the single-order page, with
// the footers on screen and the program's own message boxes, on a list that shows every row of
// its table and on one that does not. Each change is read back through a connection of its own.
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "connection.h"
#include "datagrid.h"
#include "editingwindow.h"
#include "fulldisk.h"
#include "messageboxprompter.h"
#include "orderlistpage.h"
#include "query.h"
#include "singleorderpage.h"
#include "testwaits.h"

using namespace EditingRows;

// A check that failed in a helper ends the test function too.
#define STOP_ON_FAILURE(call)                                                                      \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

namespace {

struct SeenBox {
    QString objectName;
    QString text;
    QString detail;
};

// Notes every message box the program shows and closes it, as a seller would read and close it.
class BoxWatcher : public QObject {
public:
    BoxWatcher()
    {
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start();
    }
    QList<SeenBox> boxes;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_closing)
            return;
        m_closing = box;
        boxes << SeenBox{box->objectName(), box->text(), box->detailedText()};
        box->done(QMessageBox::Ok);
    }

    QTimer m_poll;
    QPointer<QMessageBox> m_closing;
};

// From now on every read of the list's summed columns is broken off, as a sum that SQLite
// cannot finish. The list adds its footers up while it steps through the rows in slices, so the
// failure is put into those statements: the one that starts a read is told by its text, and
// SQLite's progress callback interrupts it.
struct FailingSums {
    static inline bool inSumRead = false;

    static void install(const Connection &db)
    {
        const auto onStatement = [](unsigned, void *, void *, void *text) -> int {
            const QString sql = QString::fromUtf8(static_cast<const char *>(text));
            // The list's slices: its own statement wrapped, with the summed column read along.
            inSumRead = sql.startsWith(QLatin1String("select ")) &&
                        sql.contains(QLatin1String("from (\n")) &&
                        sql.contains(QLatin1String("\"hjje\""));
            return 0;
        };
        QCOMPARE(sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, onStatement, nullptr), SQLITE_OK);
        sqlite3_progress_handler(
            db.handle(), 1, [](void *) -> int { return inSumRead ? 1 : 0; }, nullptr);
    }

    static void remove(const Connection &db)
    {
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
        inSumRead = false;
    }
};

QString describe(const QList<SeenBox> &boxes)
{
    QStringList texts;
    for (const SeenBox &box : boxes)
        texts << box.text + QLatin1String(" / ") + box.detail;
    return texts.join(QLatin1String("; "));
}

} // namespace

class TestStoredEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ticksInTheGrid_data();
    void ticksInTheGrid();
    void tickAllAndNone_data();
    void tickAllAndNone();
    void singleOrderSave_data();
    void singleOrderSave();
    void failingSumKeepsTheTick();
    void refusedTickIsTakenBack_data();
    void refusedTickIsTakenBack();

private:
    DataGrid *grid() const { return m_w->page()->grid(StatusTab::All); }
    void listRange(bool wholeTable);
    void waitForFooters();
    void clickTick(qint64 iid);
    // The tick the grid shows on a row.
    Qt::CheckState shownTick(qint64 iid) const;
    // Edits in the list are saved when the seller goes to another row.
    void pressOtherRow(qint64 iid);
    // The stored value, read through a connection of its own.
    QVariant stored(qint64 iid, const char *field) const;
    void expectNoBox() const;

    EditingWindow *m_w = nullptr;
    Connection m_other; // another program's view of the file
    MessageBoxPrompter m_boxes;
    BoxWatcher *m_watcher = nullptr;
};

void TestStoredEdits::initTestCase()
{
    // Before any database is opened: its files are written through the disk that can fill.
    FullDisk::install();
}

void TestStoredEdits::init()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    m_w = new EditingWindow;
    m_other = Connection::open(m_w->db().path());
    // The fixture's scripted prompter stays made; the real boxes answer instead.
    Prompter::install(&m_boxes);
    m_watcher = new BoxWatcher;
}

void TestStoredEdits::cleanup()
{
    delete m_watcher;
    m_watcher = nullptr;
    m_other.close();
    Prompter::install(m_w->prompter());
    delete m_w;
    m_w = nullptr;
}

void TestStoredEdits::listRange(bool wholeTable)
{
    // Row 6 is ten days old: only a wider range lists every row of the table.
    m_w->setRange(T.addDays(wholeTable ? -30 : -7), T);
    m_w->requery();
    const int listed = int(m_w->listed().size());
    const int rows = int(m_w->stored().size());
    if (wholeTable)
        QCOMPARE(listed, rows);
    else
        QVERIFY(listed < rows);
    STOP_ON_FAILURE(waitForFooters());
}

void TestStoredEdits::waitForFooters()
{
    QVERIFY(grid()->footerRowCount() > 0);
    QVERIFY(grid()->isVisible());
    // The footer adds up once it paints; a failure shows a box, which the watcher notes.
    QTRY_VERIFY_WITH_TIMEOUT(!grid()->totalsPending() || !m_watcher->boxes.isEmpty(),
                             TestWaits::eventMs);
    TestWaits::runQueuedWork();
}

void TestStoredEdits::clickTick(qint64 iid)
{
    const int row = int(m_w->listed().indexOf(iid));
    QVERIFY(row >= 0);
    QTableView *view = grid()->view();
    const QModelIndex index =
        view->model()->index(row, m_w->orders()->fieldIndex(QStringLiteral("sfxz")));
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

Qt::CheckState TestStoredEdits::shownTick(qint64 iid) const
{
    const int row = int(m_w->listed().indexOf(iid));
    const QAbstractItemModel *model = grid()->view()->model();
    return Qt::CheckState(
        model
            ->data(model->index(row, m_w->orders()->fieldIndex(QStringLiteral("sfxz"))),
                   Qt::CheckStateRole)
            .toInt());
}

void TestStoredEdits::pressOtherRow(qint64 iid)
{
    const int row = int(m_w->listed().indexOf(iid));
    QVERIFY(row >= 0);
    m_w->pressRow(grid(), row == 0 ? 1 : 0);
    QVERIFY(m_w->orders()->currentRow() != row);
}

QVariant TestStoredEdits::stored(qint64 iid, const char *field) const
{
    Query q(m_other);
    q.setSql(QStringLiteral("select %1 from tb_ddb where iid= :iid").arg(QLatin1String(field)));
    q.bindInteger(QStringLiteral("iid"), iid);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

void TestStoredEdits::expectNoBox() const
{
    TestWaits::runQueuedWork();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(describe(m_watcher->boxes)));
}

void TestStoredEdits::ticksInTheGrid_data()
{
    QTest::addColumn<bool>("wholeTable");
    QTest::newRow("every row of the table") << true;
    QTest::newRow("a narrower range") << false;
}

void TestStoredEdits::ticksInTheGrid()
{
    QFETCH(bool, wholeTable);
    STOP_ON_FAILURE(listRange(wholeTable));

    // Row 4 is not ticked; row 3 is. The footers add up while the tick waits on its row.
    STOP_ON_FAILURE(clickTick(4));
    QVERIFY(m_w->orders()->value(m_w->listed().indexOf(4), QStringLiteral("sfxz")).toBool());
    STOP_ON_FAILURE(waitForFooters());
    STOP_ON_FAILURE(pressOtherRow(4));
    QCOMPARE(stored(4, "sfxz").toInt(), 1);
    STOP_ON_FAILURE(waitForFooters());
    STOP_ON_FAILURE(expectNoBox());
    QVERIFY(m_w->orders()->totalsReady());
    QVERIFY(!grid()->footerText(0, QStringLiteral("hjje")).isEmpty());

    // Untick, saved by "保存"; and a tick taken back.
    STOP_ON_FAILURE(clickTick(3));
    STOP_ON_FAILURE(waitForFooters());
    m_w->window()->findChild<QPushButton *>(QStringLiteral("spSkinButton13"))->click();
    QCOMPARE(stored(3, "sfxz").toInt(), 0);
    STOP_ON_FAILURE(clickTick(4));
    STOP_ON_FAILURE(pressOtherRow(4));
    QCOMPARE(stored(4, "sfxz").toInt(), 0);
    STOP_ON_FAILURE(waitForFooters());
    STOP_ON_FAILURE(expectNoBox());
    QCOMPARE(m_w->orders()->state(), DataSet::State::Browse);
}

void TestStoredEdits::tickAllAndNone_data()
{
    ticksInTheGrid_data();
}

void TestStoredEdits::tickAllAndNone()
{
    QFETCH(bool, wholeTable);
    STOP_ON_FAILURE(listRange(wholeTable));
    auto *box = m_w->page()->findChild<QCheckBox *>(QStringLiteral("cbxz2"));
    QVERIFY(box);

    box->click();
    QVERIFY(box->isChecked());
    for (const qint64 iid : m_w->listed())
        QCOMPARE(stored(iid, "sfxz").toInt(), 1);
    STOP_ON_FAILURE(waitForFooters());
    STOP_ON_FAILURE(expectNoBox());

    box->click();
    QVERIFY(!box->isChecked());
    for (const qint64 iid : m_w->listed())
        QCOMPARE(stored(iid, "sfxz").toInt(), 0);
    STOP_ON_FAILURE(waitForFooters());
    STOP_ON_FAILURE(expectNoBox());
    if (!wholeTable)
        QCOMPARE(stored(6, "sfxz").toInt(), 0); // not listed, not touched
}

void TestStoredEdits::singleOrderSave_data()
{
    ticksInTheGrid_data();
}

void TestStoredEdits::singleOrderSave()
{
    QFETCH(bool, wholeTable);
    STOP_ON_FAILURE(listRange(wholeTable));
    SingleOrderPage *page = m_w->editing()->singleOrderPage();
    m_w->current(4);
    page->pageEntered();
    QCOMPARE(page->rowId(), 4);
    page->postageBox()->setText(QStringLiteral("9.5"));
    page->findChild<QPushButton *>(QStringLiteral("spSkinButton7"))->click();
    QCOMPARE(stored(4, "kdfy").toDouble(), 9.5);
    STOP_ON_FAILURE(waitForFooters());
    STOP_ON_FAILURE(expectNoBox());
    QCOMPARE(m_w->orders()->field(QStringLiteral("iid")).toLongLong(), 4);
    QCOMPARE(m_w->orders()->number(QStringLiteral("kdfy")), 9.5);
}

void TestStoredEdits::failingSumKeepsTheTick()
{
    STOP_ON_FAILURE(listRange(false));
    STOP_ON_FAILURE(expectNoBox());
    FailingSums::install(m_w->db());
    const auto restore = qScopeGuard([this] { FailingSums::remove(m_w->db()); });

    STOP_ON_FAILURE(clickTick(4));
    // The failed sum is shown once; the tick stays on its row, and is saved when the seller
    // goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty(), TestWaits::eventMs);
    STOP_ON_FAILURE(waitForFooters());
    QCOMPARE(m_watcher->boxes.size(), 1);
    QCOMPARE(m_watcher->boxes.first().objectName, QLatin1String(Prompter::failureBoxName));
    QVERIFY2(m_watcher->boxes.first().detail.contains(QLatin1String("interrupted")),
             qPrintable(describe(m_watcher->boxes)));
    QVERIFY(m_w->orders()->value(m_w->listed().indexOf(4), QStringLiteral("sfxz")).toBool());
    STOP_ON_FAILURE(pressOtherRow(4));
    QCOMPARE(stored(4, "sfxz").toInt(), 1);
    QCOMPARE(m_w->orders()->state(), DataSet::State::Browse);

    // So is a tick saved at once by "全选/取消".
    auto *box = m_w->page()->findChild<QCheckBox *>(QStringLiteral("cbxz2"));
    box->click();
    for (const qint64 iid : m_w->listed())
        QCOMPARE(stored(iid, "sfxz").toInt(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->boxes.size() > 1, TestWaits::eventMs);
}

void TestStoredEdits::refusedTickIsTakenBack_data()
{
    QTest::addColumn<QString>("saveBy");
    QTest::newRow("another row") << QString();
    QTest::newRow("保存") << QStringLiteral("spSkinButton13");
    QTest::newRow("后一条") << QStringLiteral("spSkinButton12");
}

// A tick the table refuses (the disk is full) does not stay on screen: after the failure box
// the row shows what the table holds, and a tick once there is room again is stored.
void TestStoredEdits::refusedTickIsTakenBack()
{
    QFETCH(QString, saveBy);
    STOP_ON_FAILURE(listRange(false));
    STOP_ON_FAILURE(expectNoBox());
    const int row = int(m_w->listed().indexOf(4));
    STOP_ON_FAILURE(clickTick(4));
    QCOMPARE(shownTick(4), Qt::Checked);
    {
        const FullDisk::Scope full;
        if (saveBy.isEmpty()) {
            STOP_ON_FAILURE(m_w->pressRow(grid(), row == 0 ? 1 : 0));
        } else {
            auto *button = m_w->window()->findChild<QPushButton *>(saveBy);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty(), TestWaits::eventMs);
    }
    QCOMPARE(m_watcher->boxes.size(), 1);
    const SeenBox box = m_watcher->boxes.first();
    QCOMPARE(box.objectName, QLatin1String(Prompter::failureBoxName));
    QCOMPARE(box.text, QStringLiteral("这一行的修改没有保存，表里仍是原来的值。\n"
                                      "磁盘已满，数据写不进去。"));
    QCOMPARE(stored(4, "sfxz").toInt(), 0);
    QCOMPARE(shownTick(4), Qt::Unchecked);
    QCOMPARE(m_w->orders()->state(), DataSet::State::Browse);
    // The move that would have saved it did not happen.
    QCOMPARE(m_w->orders()->currentRow(), row);

    STOP_ON_FAILURE(clickTick(4));
    STOP_ON_FAILURE(pressOtherRow(4));
    QCOMPARE(stored(4, "sfxz").toInt(), 1);
    QCOMPARE(shownTick(4), Qt::Checked);
    QCOMPARE(m_watcher->boxes.size(), 1);
}

QTEST_MAIN(TestStoredEdits)
#include "test_storededits.moc"
