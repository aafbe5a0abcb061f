// Faults the seller meets on the order list, seen through the program's own message boxes with
// the watchdog running: a locked database and a read-only folder. Each box says what was not
// done, stays until the seller closes it, and nothing is half done.
#include <functional>

#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "commands.h"
#include "databaseerror.h"
#include "editingwindow.h"
#include "gridexport.h"
#include "intervals.h"
#include "logpage.h"
#include "messageboxprompter.h"
#include "query.h"
#include "unattendedrun.h"
#include "watchdog.h"

namespace {

// The real message boxes; only the file dialog is answered from the test.
class BoxesWithChosenFile : public MessageBoxPrompter {
public:
    QString saveAs;
    QString saveFileName(const QString &, const QString &, const QString &,
                         QString *chosenFilter) override
    {
        if (chosenFilter) {
            for (const QString &filter : GridExport::filters()) {
                if (GridExport::formatOfFilter(filter) == GridExport::Format::Csv)
                    *chosenFilter = filter;
            }
        }
        return saveAs;
    }
    // The file written for the name answered above, as a dialog that asks nothing.
    QString saveFileWritten(const QString &caption, const QString &fileName, const QString &filter,
                            QString *chosenFilter, const WrittenFile &writtenFile) override
    {
        return Prompter::saveFileWritten(caption, fileName, filter, chosenFilter, writtenFile);
    }
};

struct SeenBox {
    QString objectName;
    QString title;
    QString text;
    bool openAfterWalks = false; // still open after several walks of the watchdog
};

// Answers the real boxes as a seller at the screen would: Yes to a question; any other box is
// left for several walks of the watchdog, then closed.
class Seller : public QObject {
public:
    Seller(QTimer *watchdog, int walks) : m_walks(walks)
    {
        connect(watchdog, &QTimer::timeout, this, [this] {
            ++m_ticks;
            look();
        });
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start();
    }
    QList<SeenBox> boxes;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (box != m_current) {
            m_current = box;
            m_shownAt = m_ticks;
            boxes << SeenBox{box->objectName(), box->windowTitle(), box->text()};
            if (box->objectName() == QLatin1String(Prompter::questionBoxName)) {
                m_current = nullptr;
                box->button(QMessageBox::Yes)->click();
            }
            return;
        }
        if (m_ticks - m_shownAt < m_walks)
            return;
        boxes.last().openAfterWalks = true;
        m_current = nullptr;
        box->done(QMessageBox::Ok);
    }

    int m_walks;
    int m_ticks = 0;
    int m_shownAt = 0;
    QPointer<QMessageBox> m_current;
    QTimer m_poll;
};

// Another program holding the write lock for as long as it lives.
class WriteLock {
public:
    explicit WriteLock(const QString &path) : m_db(Connection::open(path))
    {
        run("begin immediate");
    }
    ~WriteLock() { run("rollback"); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    void run(const char *sql)
    {
        Query q(m_db);
        q.setSql(QString::fromLatin1(sql));
        q.exec();
    }
    Connection m_db;
};

QString busy()
{
    return DatabaseError::reasonOf(SQLITE_BUSY);
}

int sqlCount(const Connection &db, const QString &sql)
{
    return OrderRows::scalar(db, sql).toInt();
}

// A folder nothing can be written into, for whoever runs the test: one made read-only, or,
// where the permission bits do not hold (the super-user), a folder of the kernel's.
QString unwritableFolder(const QTemporaryDir &dir)
{
    const QString made = dir.filePath(QStringLiteral("readonly"));
    QDir().mkpath(made);
    QFile::setPermissions(made, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const QString &folder : {made, QStringLiteral("/sys")}) {
        QFile probe(QDir(folder).filePath(QStringLiteral("probe.txt")));
        if (!probe.open(QIODevice::WriteOnly))
            return folder;
        probe.close();
        probe.remove();
    }
    return {};
}

const int walks = 6;

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lockedDatabase_data();
    void lockedDatabase();
    void exportToReadOnlyFolder();
    void failureDuringUnattendedRunIsClosedAndLogged();

private:
    EditingWindow *m_w = nullptr;
    BoxesWithChosenFile m_boxes;
};

void TestFaults::init()
{
    // Connections made from here on wait only briefly for another's write lock.
    Intervals::current().databaseBusy = 100;
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    m_w = new EditingWindow;
    Watchdog::install(*m_w->window());
    QVERIFY(m_w->window()->watchdogTimer()->isActive());
    // The fixture's scripted prompter stays made; the real boxes answer instead.
    Prompter::install(&m_boxes);
}

void TestFaults::cleanup()
{
    Prompter::install(m_w->prompter());
    Watchdog::setClosedBoxLog({});
    delete m_w;
    m_w = nullptr;
    Intervals::restoreDefaults();
}

void TestFaults::lockedDatabase_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("failure");

    QTest::newRow("全部标注为已打印")
        << 0 << QStringLiteral("没有标注：列表里的订单一条也没有改。\n") + busy();
    QTest::newRow("删除当前记录") << 1 << QStringLiteral("当前记录没有删除。\n") + busy();
    QTest::newRow("清空所有订单") << 2 << QStringLiteral("没有删除：订单一条也没有删。\n") + busy();
    QTest::newRow("a ticked row") << 3
                                  << QStringLiteral("这一行的修改没有保存，表里仍是原来的值。\n") +
                                         busy();
}

void TestFaults::lockedDatabase()
{
    QFETCH(int, action);
    QFETCH(QString, failure);

    const Connection db = m_w->db();
    const QList<qint64> stored = m_w->stored();
    const int printed = sqlCount(db, QStringLiteral("select count(*) from tb_ddb where sfdy= 1"));
    const int ticked = sqlCount(db, QStringLiteral("select count(*) from tb_ddb where sfxz= 1"));
    m_w->current(13);

    Seller seller(m_w->window()->watchdogTimer(), walks);
    {
        const WriteLock lock(db.path());
        switch (action) {
        case 0:
            m_w->window()->command(Command::MarkAllPrinted)->trigger();
            break;
        case 1:
            m_w->window()->command(Command::DeleteCurrentOrder)->trigger();
            break;
        case 2:
            m_w->window()->command(Command::DeleteAllOrders)->trigger();
            break;
        default: {
            // The tick box of the row, as the grid's check cell sets it; the tick is written
            // when the seller goes to another row.
            QTableView *view = m_w->page()->grid(StatusTab::All)->view();
            QAbstractItemModel *model = view->model();
            const int column = m_w->orders()->fieldIndex(QStringLiteral("sfxz"));
            QVERIFY(column >= 0);
            const int row = int(m_w->listed().indexOf(13));
            QVERIFY(model->setData(model->index(row, column), Qt::Checked, Qt::CheckStateRole));
            view->setCurrentIndex(model->index(row == 0 ? 1 : 0, column));
            break;
        }
        }
    }

    QVERIFY(!seller.boxes.isEmpty());
    const SeenBox last = seller.boxes.last();
    QCOMPARE(last.objectName, QString::fromLatin1(Prompter::failureBoxName));
    QCOMPARE(last.title, QStringLiteral("nvprint"));
    QCOMPARE(last.text, failure);
    // No run was going: the box waited for the seller through several walks.
    QVERIFY(last.openAfterWalks);
    QVERIFY(m_w->window()->logPage()->lines().isEmpty());

    // Nothing half done, and the list shows what the table holds.
    QCOMPARE(m_w->stored(), stored);
    QCOMPARE(sqlCount(db, QStringLiteral("select count(*) from tb_ddb where sfdy= 1")), printed);
    QCOMPARE(sqlCount(db, QStringLiteral("select count(*) from tb_ddb where sfxz= 1")), ticked);
    // A refused tick is taken back: the row shows what the table holds.
    DataSet *orders = m_w->orders();
    QCOMPARE(orders->state(), DataSet::State::Browse);
    for (int row = 0; row < orders->rowCount(); ++row) {
        const qint64 iid = orders->value(row, QStringLiteral("iid")).toLongLong();
        QCOMPARE(orders->value(row, QStringLiteral("sfdy")).toBool(),
                 m_w->column(iid, "sfdy").toBool());
        QCOMPARE(orders->value(row, QStringLiteral("sfxz")).toBool(),
                 m_w->column(iid, "sfxz").toBool());
    }
}

void TestFaults::exportToReadOnlyFolder()
{
    QTemporaryDir dir;
    const QString folder = unwritableFolder(dir);
    QVERIFY2(!folder.isEmpty(), "no folder refuses files here");
    m_boxes.saveAs = QDir(folder).filePath(QStringLiteral("订单.csv"));

    Seller seller(m_w->window()->watchdogTimer(), walks);
    m_w->window()->command(Command::ExportToExcel)->trigger();
    // The file is written beside the window; its failure shows once the job has ended.
    QTRY_COMPARE_WITH_TIMEOUT(seller.boxes.size(), 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!GridExport::exportRunning(), 60000);
    const SeenBox box = seller.boxes.first();
    QCOMPARE(box.objectName, QString::fromLatin1(Prompter::failureBoxName));
    QVERIFY2(
        box.text.startsWith(QStringLiteral("没有导出：文件“%1”没有写成。\n").arg(m_boxes.saveAs)),
        qPrintable(box.text));
    QVERIFY(box.openAfterWalks);
    // Nothing is left behind in the folder.
    QVERIFY(!QFile::exists(m_boxes.saveAs));
    if (folder != QLatin1String("/sys"))
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestFaults::failureDuringUnattendedRunIsClosedAndLogged()
{
    // The seller would close a box only long after the watchdog's walks.
    Seller seller(m_w->window()->watchdogTimer(), walks * 10);
    {
        const UnattendedRun run;
        const WriteLock lock(m_w->db().path());
        m_w->current(13);
        // The question is answered; the failure box goes without the seller.
        m_w->window()->command(Command::DeleteCurrentOrder)->trigger();
    }
    QVERIFY(!seller.boxes.isEmpty());
    QCOMPARE(seller.boxes.first().objectName, QString::fromLatin1(Prompter::questionBoxName));
    for (const SeenBox &box : seller.boxes)
        QVERIFY(!box.openAfterWalks);
    // The seller reads later on the log page what was closed, and when.
    QCOMPARE(m_w->window()->logPage()->lines(),
             QStringList{EditingRows::now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral(" 无人值守时自动关闭的出错提示：当前记录没有删除。 ") +
                         busy()});
    QVERIFY(m_w->stored().contains(13));
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
