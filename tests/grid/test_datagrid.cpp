/*
 * Exercises DataGrid against an order table that OrderFixture builds in folders made by
 * TestFolders, fresh for each test function. init makes the folders and the fixture, each test
 * builds one or more grids on the fixture's model, and cleanup deletes the grids before the
 * fixture and the folders. Grids on one model share its data set's current row, sort and filter,
 * so several tests check one grid's action through another grid or through the data set. Input
 * comes from simulated mouse, key and input-method events, and timed retries with
 * TestWaits::eventMs cover work the grid defers to the event loop.
 */
#include <QAccessible>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "connection.h"
#include "datagrid.h"
#include "griddelegate.h"
#include "gridsetup.h"
#include "intervals.h"
#include "orderfixture.h"
#include "rawsql.h"
#include "testfolders.h"
#include "testwaits.h"

namespace {

// Four rows for the shared fixture. Going by the sorts and filters below, each row gives tbyhm,
// kdfy, gmsl, hjje, sfdy and ddzt in that order. The hjje values add up to 19.9 + 35.5 + 0.0 +
// 10.0 = 65.4, which the footer tests expect as "65.40".
const QList<OrderFixture::Row> Orders = {
    {"张三", 0.1, 1, 19.9, false, "等待发货"},
    {"李四", 0.2, 2, 35.5, true, "交易关闭"},
    {"王五", 0.0, 4, 0.0, false, "等待付款"},
    {"Apple小店", 1.5, 1, 10.0, false, "等待发货"},
};

// "field+" ascending, "field-" descending, joined by ",".
QString markerText(const QList<QPair<QString, Qt::SortOrder>> &markers)
{
    // Example: {("gmsl", ascending), ("hjje", descending)} gives "gmsl+,hjje-"; an empty list
    // gives an empty string.
    QStringList parts;
    for (const auto &m : markers)
        parts << m.first + (m.second == Qt::AscendingOrder ? "+" : "-");
    return parts.join(QLatin1Char(','));
}

// Point in the header viewport at the middle of a field's title, for mouse clicks. The field goes
// through columnIndex to the grid's column, then through sectionOfColumn to the header section.
QPoint titleCentre(DataGrid *grid, const QString &field)
{
    QHeaderView *header = grid->view()->horizontalHeader();
    const int section = grid->sectionOfColumn(grid->columnIndex(field));
    // sectionViewportPosition already allows for horizontal scrolling. y is fixed at 10 pixels, so
    // the header must be at least that high for the click to land on a title.
    return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 10);
}

// Chinese comes in through the input method.
void type(QLineEdit *edit, const QString &text)
{
    QInputMethodEvent input;
    // The commit string is inserted at the cursor as finished text, with no preedit text left
    // behind.
    input.setCommitString(text);
    QCoreApplication::sendEvent(edit, &input);
}

// Rectangle of a field's cell in viewport coordinates, found through column index and section as
// in titleCentre. It may lie outside the viewport when the cell is scrolled out of sight.
QRect cellRect(DataGrid *grid, int row, const QString &field)
{
    const int section = grid->sectionOfColumn(grid->columnIndex(field));
    return grid->view()->visualRect(grid->model()->index(row, section));
}

int scrollPosition(DataGrid *grid)
{
    // The bar's raw value, in whatever unit the view scrolls by; the place-keeping tests compare
    // it before and after a refresh.
    return grid->view()->horizontalScrollBar()->value();
}

int sectionWidth(DataGrid *grid, const QString &field)
{
    // Current header width of the field's section, compared below with Column::width and with text
    // advances.
    return grid->view()->horizontalHeader()->sectionSize(
        grid->sectionOfColumn(grid->columnIndex(field)));
}

// The darkest pixel of a cell: where its text is drawn most solidly.
QColor textColour(const QImage &image, const QRect &cell)
{
    // Starting from white means a cell with no darker pixel comes back white.
    QColor darkest(Qt::white);
    // Both loops keep 2 pixels inside each edge and stop short of the last ones, so grid lines and
    // frames at the border are not taken for text.
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y) {
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only lightness picks the pixel; the caller then compares its hue.
            if (pixel.lightness() < darkest.lightness())
                darkest = pixel;
        }
    }
    return darkest;
}

} // namespace

// Qt Test runs each private slot as a test function, calling init before and cleanup after each
// one. Each *_data slot supplies the rows for the slot of the same name without the suffix.
class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test gets its own folders and a freshly built four-row table, so edits, deletes and
    // inserts made in one test never reach the next.
    void init();
    void cleanup();

    void columnsMapOntoModel();
    void columnsFromFieldsWhenNoneGiven();
    void screenReadersHearCaptions();
    void multiLevelTitles();
    void titleClicks_data();
    void titleClicks();
    void mouseClickOnTitleSortsForEveryGrid();
    void bareGridTitleDoesNotSort();
    void currentRowShared();
    void filterRow_data();
    void filterRow();
    void footerFollowsData();
    void footersWaitForPendingRows();
    void indicatorMenu();
    void editButton();
    void checkBoxColumn();
    void refreshKeepsPlace_data();
    void refreshKeepsPlace();
    void newListStartsLeft_data();
    void newListStartsLeft();
    void footerNumbersShowWhole();
    void footerSumsWaitForFirstPaint();
    void numberCellsShowWhole_data();
    void numberCellsShowWhole();
    void eachTabKeepsItsPlace_data();
    void eachTabKeepsItsPlace();
    void selectedRowKeepsColour_data();
    void selectedRowKeepsColour();
    void gridGoesBeforeItsModel();
    void gridSetAsideAndBack();
    void keysToTheEndsOfAListStillComing_data();
    void keysToTheEndsOfAListStillComing();

private:
    DataGrid *makeWideGrid();

    DataGrid *makeGrid(const QString &name);

    // Made by init for each test. The fixture's database file, orders.mdb, lies in its root, and
    // tests that need a second fixture make subfolders there.
    TestFolders *m_folders = nullptr;
    // The four-row order table with its data set and model; every grid made by makeGrid shows
    // m_orders->model.
    OrderFixture *m_orders = nullptr;
    // Grids registered here are deleted by cleanup; a test that frees one itself must remove it
    // from the list first.
    QList<DataGrid *> m_grids;
};

void TestDataGrid::init()
{
    m_folders = new TestFolders;
    m_orders = new OrderFixture(m_folders->root(), Orders);
}

void TestDataGrid::cleanup()
{
    // Grids go first, while the model and data set they are attached to still exist.
    qDeleteAll(m_grids);
    m_grids.clear();
    delete m_orders;
    delete m_folders;
}

DataGrid *TestDataGrid::makeGrid(const QString &name)
{
    // A shown 700×300 grid with the order columns on the shared model, registered for cleanup.
    // Tests pass names such as DBGridEh1 and DBGridEh2 to tell two grids on one model apart.
    auto *grid = new DataGrid;
    grid->setObjectName(name);
    grid->setColumns(OrderFixture::orderColumns());
    grid->setModel(m_orders->model);
    grid->resize(700, 300);
    grid->show();
    m_grids << grid;
    // An exposure failure only warns; the test goes on, and any check that depends on painting
    // then fails on its own.
    if (!QTest::qWaitForWindowExposed(grid))
        qWarning("grid window not exposed");
    return grid;
}

void TestDataGrid::columnsMapOntoModel()
{
    // Unlike makeGrid, this grid is never shown, so the checks below read header state only.
    auto *grid = new DataGrid;
    m_grids << grid;
    // Three columns in the order they should appear; the data set has more fields, and checkView
    // expects those to be hidden.
    QList<DataGrid::Column> columns(3);
    columns[0].field = QStringLiteral("HJJE"); // any case
    columns[0].title = QStringLiteral("售价");
    columns[1].field = QStringLiteral("tbyhm");
    columns[1].width = 120;
    columns[2].field = QStringLiteral("ddzt");
    columns[2].visible = false;
    grid->setColumns(columns); // before the model: applied when it comes
    grid->setModel(m_orders->model);

    QHeaderView *header = grid->view()->horizontalHeader();
    const DataSet *set = m_orders->dataSet;
    // Header sections are numbered by model field, so visualIndex of a field index gives that
    // field's position on screen.
    const int hjje = set->fieldIndex(QStringLiteral("hjje"));
    const int tbyhm = set->fieldIndex(QStringLiteral("tbyhm"));
    const int ddzt = set->fieldIndex(QStringLiteral("ddzt"));
    // Run right after setModel and again after the statement is read anew, because a model reset
    // can rebuild the header sections.
    auto checkView = [&] {
        QCOMPARE(header->visualIndex(hjje), 0);
        QCOMPARE(header->visualIndex(tbyhm), 1);
        QCOMPARE(header->sectionSize(tbyhm), 120);
        QVERIFY(header->isSectionHidden(ddzt));
        // Every field not named in columns is hidden rather than removed.
        for (const char *other : {"iid", "kdfy", "gmsl", "sfdy", "kdmc"})
            QVERIFY2(header->isSectionHidden(set->fieldIndex(QString::fromLatin1(other))), other);
    };
    checkView();

    // A new statement resets the model; the layout stays.
    m_orders->dataSet->close();
    // close followed by open resets the model; checkView then shows that order, widths and hidden
    // state are applied again to the new sections.
    m_orders->dataSet->open();
    checkView();

    // What the user does to the titles comes back in columns().
    header->moveSection(header->visualIndex(tbyhm), 0);
    // With tbyhm moved to the front and hjje widened, columns() follows screen order and current
    // widths, and keeps each field spelt as given ("HJJE").
    header->resizeSection(hjje, 150);
    const QList<DataGrid::Column> after = grid->columns();
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.at(0).field, QStringLiteral("tbyhm"));
    QCOMPARE(after.at(1).field, QStringLiteral("HJJE"));
    QCOMPARE(after.at(1).width, 150);
    QCOMPARE(after.at(2).field, QStringLiteral("ddzt"));
    // Column indexes follow screen order, while sections follow model fields: after the move,
    // tbyhm's section is column 0 and column 1 maps to hjje's section.
    QCOMPARE(grid->columnOfSection(tbyhm), 0);
    QCOMPARE(grid->sectionOfColumn(1), hjje);
}

void TestDataGrid::columnsFromFieldsWhenNoneGiven()
{
    // A title set on the model becomes the column title when the grid builds its own columns from
    // the fields.
    m_orders->model->setColumnTitle(QStringLiteral("tbyhm"), QStringLiteral("买家"));
    DataGrid grid;
    grid.setModel(m_orders->model);
    // Without setColumns, the grid makes one column per data set field in field order, so column 1
    // is tbyhm.
    QCOMPARE(grid.columnCount(), m_orders->dataSet->fieldCount());
    QCOMPARE(grid.column(1).field, QStringLiteral("tbyhm"));
    QCOMPARE(grid.column(1).title, QStringLiteral("买家"));
    // Footers set on such columns stay when the rows are read again.
    SetGridFooter(&grid, QString(), 1, 1);
    // reopen reads the rows again through a model reset; the footer on column 1 must still count
    // four rows afterwards.
    m_orders->dataSet->reopen();
    QCOMPARE(grid.footerText(0, 1), QStringLiteral("4"));
}

void TestDataGrid::screenReadersHearCaptions()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // The view's accessible interface must offer the table interface. Its column descriptions are
    // indexed by header section, not by the grid's column index.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(grid->view());
    QVERIFY(view && view->tableInterface());
    for (const auto &[field, caption] :
         {std::pair{"hjje", "售价"}, std::pair{"tbyhm", "买家店铺名称"}}) {
        const int section = grid->sectionOfColumn(grid->columnIndex(QString::fromLatin1(field)));
        QCOMPARE(view->tableInterface()->columnDescription(section), QString::fromUtf8(caption));
    }
}

void TestDataGrid::multiLevelTitles()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // The title holds a "|"; the header's one-line height is measured before multi-title is
    // switched on.
    grid->setColumnTitle(grid->columnIndex(QStringLiteral("hjje")), QStringLiteral("金额|售价"));
    QHeaderView *titles = grid->view()->horizontalHeader();
    const int oneLine = titles->height();
    grid->setMultiTitle(true);
    // The header grows in a later relayout, hence the timed retry. The viewport must then start
    // below the taller header so that no row hides under it.
    QTRY_VERIFY_WITH_TIMEOUT(titles->height() > oneLine, TestWaits::eventMs);
    QVERIFY(grid->view()->viewport()->y() >= titles->height());
}

void TestDataGrid::titleClicks_data()
{
    QTest::addColumn<QStringList>("clicks"); // "^" before a field: Ctrl+click
    QTest::addColumn<bool>("multiSort");
    QTest::addColumn<QString>("markers");
    QTest::addColumn<QString>("firstBuyer");
    // hjje values 19.9, 35.5, 0.0 and 10.0 sort ascending with 王五 first and descending with 李四
    // first; a third click goes back to ascending.
    QTest::newRow("one click ascending") << QStringList{"hjje"} << true << "hjje+"
                                         << "王五";
    QTest::newRow("again descending") << QStringList{"hjje", "hjje"} << true << "hjje-"
                                      << "李四";
    QTest::newRow("third time ascending") << QStringList{"hjje", "hjje", "hjje"} << true << "hjje+"
                                          << "王五";
    // kdfy ascending puts 0.0 (王五) first, and the earlier hjje sort is dropped.
    QTest::newRow("another column replaces")
        << QStringList{"hjje", "hjje", "kdfy"} << true << "kdfy+"
        << "王五";
    // gmsl ascending leaves 张三 and Apple小店 tied at 1; hjje ascending breaks the tie with 10.0
    // ahead of 19.9.
    QTest::newRow("ctrl adds a column") << QStringList{"gmsl", "^hjje"} << true << "gmsl+,hjje+"
                                        << "Apple小店";
    // Ctrl on hjje again turns only that column descending, so 19.9 (张三) now leads the gmsl = 1
    // tie.
    QTest::newRow("ctrl on a marked column flips it")
        << QStringList{"gmsl", "^hjje", "^hjje"} << true << "gmsl+,hjje-"
        << "张三";
    QTest::newRow("plain click leaves one column")
        << QStringList{"gmsl", "^hjje", "ddzt"} << true << "ddzt+"
        << "张三"; // pinyin order
    // With multi-sort off, Ctrl is ignored and hjje replaces gmsl, so 0.0 (王五) comes first.
    QTest::newRow("ctrl without multi-sort replaces")
        << QStringList{"gmsl", "^hjje"} << false << "hjje+"
        << "王五";
}

void TestDataGrid::titleClicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, multiSort);
    QFETCH(QString, markers);
    QFETCH(QString, firstBuyer);
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // Title buttons, automatic markers and local sorting are all switched on so that a title click
    // sorts the data set itself; multiSort decides whether Ctrl adds a column.
    grid->setTitleButtons(true);
    grid->setAutoSortMarking(true);
    grid->setSortLocal(true);
    grid->setMultiSortMarking(multiSort);

    // The loop takes each string by value because the "^" prefix is stripped from the copy.
    for (QString click : clicks) {
        const bool ctrl = click.startsWith(QLatin1Char('^'));
        if (ctrl)
            click.remove(0, 1);
        // clickTitle takes the grid's column index and the modifiers, going the same way as a
        // mouse press on the title.
        grid->clickTitle(grid->columnIndex(click), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    }

    // The grid's markers and the data set's sort fields must agree, and the first buyer read back
    // shows that the rows themselves were reordered.
    QCOMPARE(markerText(grid->sortMarkers()), markers);
    QCOMPARE(markerText(m_orders->dataSet->sortFields()), markers);
    QCOMPARE(m_orders->dataSet->value(0, QStringLiteral("tbyhm")).toString(), firstBuyer);
}

void TestDataGrid::mouseClickOnTitleSortsForEveryGrid()
{
    DataGrid *first = makeGrid(QStringLiteral("DBGridEh1"));
    DataGrid *second = makeGrid(QStringLiteral("DBGridEh2"));
    // Only the first grid is set up for title sorting; the second merely sorts locally, yet must
    // show the markers of the shared data set's sort.
    SetupGrid(first, false);
    second->setSortLocal(true);
    // Counting titleClicked proves that both real mouse clicks reached the title handling.
    QSignalSpy titles(first, &DataGrid::titleClicked);
    QWidget *titleArea = first->view()->horizontalHeader()->viewport();

    QTest::mouseClick(titleArea, Qt::LeftButton, Qt::NoModifier,
                      titleCentre(first, QStringLiteral("gmsl")));
    QTest::mouseClick(titleArea, Qt::LeftButton, Qt::ControlModifier,
                      titleCentre(first, QStringLiteral("hjje")));

    QCOMPARE(titles.count(), 2);
    QCOMPARE(markerText(m_orders->dataSet->sortFields()), QStringLiteral("gmsl+,hjje+"));
    QCOMPARE(markerText(second->sortMarkers()), QStringLiteral("gmsl+,hjje+"));
    const int buyer = m_orders->dataSet->fieldIndex(QStringLiteral("tbyhm"));
    QTableView *view = second->view();
    QStringList shown;
    // The rows as the second grid's model shows them. gmsl values 1, 1, 2 and 4, with hjje 10.0
    // ahead of 19.9 in the tie, give Apple小店, 张三, 李四, 王五.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        shown << view->model()->index(row, buyer).data().toString();
    QCOMPARE(shown, (QStringList{"Apple小店", "张三", "李四", "王五"}));
}

void TestDataGrid::bareGridTitleDoesNotSort()
{
    // A grid from makeGrid with no setup: nothing here turns on title buttons or sorting, so a
    // click must neither emit titleClicked nor sort.
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh2"));
    QSignalSpy titles(grid, &DataGrid::titleClicked);
    QTest::mouseClick(grid->view()->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      titleCentre(grid, QStringLiteral("hjje")));
    QCOMPARE(titles.count(), 0);
    QVERIFY(m_orders->dataSet->sortFields().isEmpty());
    // The rows stay in the order of the Orders list, with 张三 first.
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")).first(), QStringLiteral("张三"));
}

void TestDataGrid::currentRowShared()
{
    DataGrid *first = makeGrid(QStringLiteral("DBGridEh1"));
    DataGrid *second = makeGrid(QStringLiteral("DBGridEh2"));

    // A click in the first grid on row 2 moves the data set's current row, and the second grid on
    // the same model follows.
    QTest::mouseClick(first->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellRect(first, 2, QStringLiteral("tbyhm")).center());
    QCOMPARE(m_orders->dataSet->currentRow(), 2);
    QCOMPARE(second->view()->currentIndex().row(), 2);
    QCOMPARE(first->currentField(), QStringLiteral("tbyhm"));

    // Keys go to the focused view. Up from row 2 in the second grid moves the shared row to 1,
    // which the first grid then shows.
    second->view()->setFocus();
    QTest::keyClick(second->view(), Qt::Key_Up);
    QCOMPARE(m_orders->dataSet->currentRow(), 1);
    QCOMPARE(first->view()->currentIndex().row(), 1);
}

void TestDataGrid::filterRow_data()
{
    QTest::addColumn<QStringList>("filters"); // "field=text"
    QTest::addColumn<QStringList>("buyers");
    QTest::newRow("part of a name") << QStringList{"tbyhm=张"} << QStringList{"张三"};
    QTest::newRow("any case") << QStringList{"tbyhm=aPPLE"} << QStringList{"Apple小店"};
    QTest::newRow("status") << QStringList{"ddzt=交易"} << QStringList{"李四"};
    // Numbers are matched as the cell shows them, so "35.5" finds 李四's 35.5.
    QTest::newRow("amount as shown") << QStringList{"hjje=35.5"} << QStringList{"李四"};
    // ddzt 等待发货 leaves 张三 and Apple小店, and of those only Apple小店's hjje of 10.0 matches "10"; a
    // row is kept only if every edit matches.
    QTest::newRow("every edit must match")
        << QStringList{"ddzt=等待发货", "hjje=10"} << QStringList{"Apple小店"};
    QTest::newRow("no match") << QStringList{"tbyhm=赵"} << QStringList();
    // A "%" taken as a wildcard would match all four rows; the empty result shows it is compared
    // as a plain character.
    QTest::newRow("% is plain text") << QStringList{"tbyhm=%"} << QStringList();
}

void TestDataGrid::filterRow()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, buyers);
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // Local filtering, the filter row and a count footer on column 1, which reads "4" before any
    // filter is applied.
    grid->setFilterLocal(true);
    grid->setFilterRowVisible(true);
    SetGridFooter(grid, QString(), 1, 1);
    QCOMPARE(grid->footerText(0, 1), QStringLiteral("4"));

    // A set, so an edit typed into twice counts once. Return in any one of the edits applies the
    // whole filter row.
    QSet<QLineEdit *> used;
    for (const QString &filter : filters) {
        const QString field = filter.section(QLatin1Char('='), 0, 0);
        // filterEdit finds a field's edit in the filter row; it must exist and be shown now that
        // the row is visible.
        QLineEdit *edit = grid->filterEdit(field);
        QVERIFY(edit);
        QVERIFY(edit->isVisible());
        type(edit, filter.section(QLatin1Char('='), 1));
        used.insert(edit);
    }
    QTest::keyClick(*used.begin(), Qt::Key_Return);

    // m_orders->column lists tbyhm for the rows the data set now holds, and the count footer
    // follows the filtered rows.
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")), buyers);
    QCOMPARE(grid->footerText(0, 1), QString::number(buyers.size()));

    // Applying again replaces the filter in place: the edits keep their texts.
    QLineEdit *first = *used.begin();
    // Return again with unchanged texts must neither clear the edits nor change the rows.
    const QString typed = first->text();
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(first->text(), typed);
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")), buyers);

    // Emptied edits show every row again.
    for (QLineEdit *edit : std::as_const(used)) {
        // Each edit used is emptied. An empty filter row must leave the data set unfiltered, not
        // merely filtered to every row.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    QTest::keyClick(*used.begin(), Qt::Key_Return);
    QCOMPARE(m_orders->dataSet->rowCount(), 4);
    QVERIFY(!m_orders->dataSet->isFiltered());
    QCOMPARE(grid->footerText(0, 1), QStringLiteral("4"));
}

void TestDataGrid::footerFollowsData()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    SetGridFooter(grid, QStringLiteral("hjje"), 3, 1);
    QWidget *footer = grid->findChild<QWidget *>(QStringLiteral("gridFooter"));
    QVERIFY(footer && footer->isVisible());
    // The height is two footer lines of the grid's row height plus one pixel. It is laid out from
    // the event loop, so the check waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(footer->height(), 2 * grid->effectiveRowHeight() + 1,
                              TestWaits::eventMs);
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), QStringLiteral("65.40"));

    // An edit through the grid's model.
    DataSetModel *model = m_orders->model;
    const int hjje = m_orders->dataSet->fieldIndex(QStringLiteral("hjje"));
    // Row 0's hjje goes from 19.9 to 20.0 through the model, so the sum becomes 20.0 + 35.5 + 0.0
    // + 10.0 = 65.5 at once, with no wait.
    QVERIFY(model->setData(model->index(0, hjje), 20.0, Qt::EditRole));
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), QStringLiteral("65.50"));

    // A deleted row.
    m_orders->dataSet->setCurrentRow(1);
    // Deleting row 1 (李四, 35.5) leaves three rows, summing 20.0 + 0.0 + 10.0 = 30.00.
    m_orders->dataSet->deleteCurrent();
    QCOMPARE(grid->footerText(0, QStringLiteral("tbyhm")), QStringLiteral("3"));
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), QStringLiteral("30.00"));

    // Other rows read by a new statement.
    m_orders->dataSet->close();
    // After the edit and the delete, only 张三 at 20.0 has hjje above 15: one row, with a sum of
    // 20.00.
    m_orders->dataSet->setSql(QStringLiteral("select * from tb_ddb where hjje > 15"));
    m_orders->dataSet->open();
    QCOMPARE(grid->footerText(0, QStringLiteral("tbyhm")), QStringLiteral("1"));
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), QStringLiteral("20.00"));
}

// A list opened by its first page shows no count or sum of that page: they follow the rest.
void TestDataGrid::footersWaitForPendingRows()
{
    // A second fixture in its own folder, so its 450 rows never touch m_orders.
    const QString folder = m_folders->root() + QStringLiteral("/pending");
    QVERIFY(QDir().mkpath(folder));
    QList<OrderFixture::Row> rows;
    // 450 rows of 1.5 each in hjje, for a total of 675.00.
    for (int i = 0; i < 450; ++i)
        rows.append({QStringLiteral("买家%1").arg(i), 0.0, 1, 1.5, false, QString()});
    OrderFixture many(folder, rows);
    many.dataSet->close();
    // Paging is switched on while the set is closed and before the grid is attached, so the open
    // below reads only a first page.
    many.dataSet->setPagedRows(true);
    auto *grid = new DataGrid;
    m_grids << grid;
    grid->setColumns(OrderFixture::orderColumns());
    grid->setModel(many.model);
    grid->resize(700, 300);
    // The footer is set before the grid shows and before the open, so the grid has to hold back
    // count and sum until every row has come.
    SetGridFooter(grid, QStringLiteral("hjje"), 3, 1);
    grid->show();

    many.dataSet->open();
    QVERIFY(many.dataSet->rowsPending());
    // The first page holds 200 rows; a count or sum of only those would be wrong, so both footer
    // lines stay empty.
    QCOMPARE(many.model->rowCount(), 200);
    QCOMPARE(grid->footerText(0, QStringLiteral("tbyhm")), QString());
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), QString());
    // The remaining rows arrive from the event loop, and the count shows only once all 450 are in.
    QTRY_COMPARE_WITH_TIMEOUT(grid->footerText(0, QStringLiteral("tbyhm")), QStringLiteral("450"),
                              TestWaits::eventMs);
    QCOMPARE(many.model->rowCount(), 450);
    // The sums come from the event loop after the rows.
    QTRY_COMPARE_WITH_TIMEOUT(grid->footerText(1, QStringLiteral("hjje")), QStringLiteral("675.00"),
                              TestWaits::eventMs);

    // The grid must go before many, which owns the model it shows and is destroyed when this
    // function returns. It is then removed from m_grids so that cleanup does not delete it again.
    delete grid;
    m_grids.removeOne(grid);
}

void TestDataGrid::indicatorMenu()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // The indicator button is shown from the start but stays disabled until ShowIndicatorMenu is
    // called.
    QToolButton *button = grid->indicatorButton();
    QVERIFY(button->isVisible());
    QSignalSpy asked(grid, &DataGrid::indicatorMenuAboutToShow);

    // A bare indicator cell is no button.
    QVERIFY(!button->isEnabled());
    // clickIndicator on the disabled button asks nobody for a menu.
    grid->clickIndicator();
    QCOMPARE(asked.count(), 0);

    // ShowIndicatorMenu enables the button and gives it an icon.
    ShowIndicatorMenu(grid);
    QVERIFY(button->isEnabled());
    QVERIFY(!button->icon().isNull());

    // An owner whose hook adds nothing: the cell opens nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    // The click emits indicatorMenuAboutToShow once. With nothing adding actions, the menu stays
    // empty and is not shown.
    QCOMPARE(asked.count(), 1);
    QVERIFY(!grid->indicatorMenu()->isVisible());

    QMenu *menu = nullptr;
    // The lambda receives the grid's own menu and adds one action; the pointer is kept to compare
    // with indicatorMenu().
    connect(grid, &DataGrid::indicatorMenuAboutToShow, this, [&menu](QMenu *given) {
        menu = given;
        menu->addAction(QStringLiteral("查找记录"));
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(menu, grid->indicatorMenu());
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 1); // filled afresh each time
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("查找记录"));
    // Closed so that no popup outlives this test.
    menu->close();
}

void TestDataGrid::editButton()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // Field names match in any case: the button is set on DDZT and found under ddzt.
    grid->setEditButton(QStringLiteral("DDZT"), true);
    QVERIFY(grid->hasEditButton(QStringLiteral("ddzt")));
    QVERIFY(!grid->hasEditButton(QStringLiteral("tbyhm")));
    QSignalSpy clicked(grid, &DataGrid::editButtonClicked);
    QWidget *cells = grid->view()->viewport();

    // The first click on a cell only makes it current; the button is there from then on.
    const QRect cell = cellRect(grid, 1, QStringLiteral("ddzt"));
    // editButtonRect gives the button's area inside a cell rect, so the click lands where the
    // delegate draws the button.
    const QPoint button = GridDelegate::editButtonRect(cell).center();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, button);
    // Row 1 was not current before, so this click only makes it current.
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(m_orders->dataSet->currentRow(), 1);
    // The same point on the now-current cell presses the button; the signal carries the field as
    // "ddzt".
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, button);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.last().at(0).toString(), QStringLiteral("ddzt"));

    // Elsewhere in the current cell is no press of the button.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cell.topLeft() + QPoint(3, 3));
    QCOMPARE(clicked.count(), 1);

    // Ctrl+Enter presses it from the keyboard, only in a column that has one.
    grid->view()->setFocus();
    // Ctrl+Return on the current ddzt cell emits again; after the move to tbyhm, which has no
    // button, the count stays at 2.
    QTest::keyClick(grid->view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clicked.count(), 2);
    grid->setCurrentColumn(grid->columnIndex(QStringLiteral("tbyhm")));
    QTest::keyClick(grid->view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clicked.count(), 2);

    // The cell on the screen, for a list dropped down under it.
    grid->setCurrentColumn(grid->columnIndex(QStringLiteral("ddzt")));
    // currentCellRect is in global coordinates: the same size as the viewport rect, shifted by the
    // viewport's mapToGlobal.
    const QRect onScreen = grid->currentCellRect();
    QCOMPARE(onScreen.size(), cell.size());
    QCOMPARE(onScreen.topLeft(), cells->mapToGlobal(cell.topLeft()));
}

void TestDataGrid::checkBoxColumn()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // sfdy is shown as a check box and gmsl is not.
    QVERIFY(grid->isCheckColumn(grid->columnIndex(QStringLiteral("sfdy"))));
    QVERIFY(!grid->isCheckColumn(grid->columnIndex(QStringLiteral("gmsl"))));

    const QPoint box = cellRect(grid, 0, QStringLiteral("sfdy")).center();
    // One click on row 0's box turns sfdy from false to true and stores it in the table.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    m_orders->dataSet->reopen(); // what the table holds now
    QCOMPARE(m_orders->dataSet->value(0, QStringLiteral("sfdy")).toBool(), true);

    // A read-only grid leaves the box alone.
    grid->setReadOnly(true);
    // Another click would turn it back to false; on a read-only grid the value read back stays
    // true.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    m_orders->dataSet->reopen();
    QCOMPARE(m_orders->dataSet->value(0, QStringLiteral("sfdy")).toBool(), true);
}

// Eight columns of 120 pixels in a grid 400 wide; the order number (iid, the first field of
// the statement) is the last column, as the order list shows it.
DataGrid *TestDataGrid::makeWideGrid()
{
    // Registered in m_grids at once, so cleanup deletes it whatever happens later.
    auto *grid = new DataGrid;
    m_grids << grid;
    QList<DataGrid::Column> columns = OrderFixture::orderColumns();
    columns << DataGrid::Column::of(QStringLiteral("kdmc"), QStringLiteral("快递名称"), 120)
            << DataGrid::Column::of(QStringLiteral("iid"), QStringLiteral("订单号"), 120);
    // Every column, including those from orderColumns, is forced to 120 wide: 8 × 120 = 960 pixels
    // in a 400-wide grid, leaving plenty to scroll.
    for (DataGrid::Column &c : columns)
        c.width = 120;
    grid->setColumns(columns);
    grid->setModel(m_orders->model);
    grid->resize(400, 250);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid))
        qWarning("grid window not exposed");
    return grid;
}

void TestDataGrid::refreshKeepsPlace_data()
{
    QTest::addColumn<QString>("refresh");
    // Each row names one way the list gets refreshed; in every case the current column and the
    // scroll position must survive.
    QTest::newRow("the same statement again") << "reopen";
    QTest::newRow("another condition (a status tab, a tree node)") << "requery";
    QTest::newRow("a requery while the views wait") << "suspended";
    QTest::newRow("a requery while the grid is hidden (another page)") << "hidden";
    QTest::newRow("a sort") << "sort";
    QTest::newRow("a filter") << "filter";
}

void TestDataGrid::refreshKeepsPlace()
{
    QFETCH(QString, refresh);
    DataGrid *grid = makeWideGrid();
    DataSet *set = m_orders->dataSet;
    // The current cell out of sight on the left, as after a click and a scroll to the right.
    set->setCurrentRow(1);
    // A refresh that scrolled to the current cell would move the bar away from 300, and the checks
    // below catch exactly that.
    grid->setCurrentColumn(grid->columnIndex(QStringLiteral("tbyhm")));
    grid->view()->horizontalScrollBar()->setValue(300);
    // Confirms the bar really reached 300 before any refresh happens.
    QCOMPARE(scrollPosition(grid), 300);

    if (refresh == QLatin1String("reopen")) {
        set->reopen();
    } else if (refresh == QLatin1String("requery") || refresh == QLatin1String("suspended") ||
               refresh == QLatin1String("hidden")) {
        // What the list's queries do: close, a new statement of the same fields, open.
        const bool suspended = refresh == QLatin1String("suspended");
        const bool hidden = refresh == QLatin1String("hidden");
        // In the suspended case, the views are held from before the close until after the new open
        // and the row move.
        if (suspended)
            set->suspendViews();
        // In the hidden case, the grid stays hidden through the whole requery and is shown again
        // only afterwards.
        if (hidden)
            grid->hide();
        set->close();
        set->clearSql();
        // The new statement has the same fields and differs only in its condition and order, so
        // the grid's columns still apply.
        set->addLine(QStringLiteral("select * from tb_ddb"));
        set->addLine(QStringLiteral(" where hjje >= 0 order by iid"));
        set->open();
        // The current row moves to 2 while the views may still be held; the grid must show that
        // row without scrolling to its column.
        set->setCurrentRow(2);
        if (suspended)
            set->resumeViews();
        if (hidden) {
            // A hidden view scrolls to its current cell when shown again.
            grid->show();
            QVERIFY(QTest::qWaitForWindowExposed(grid));
        }
    } else if (refresh == QLatin1String("sort")) {
        // A sort of the data set by hjje, ascending.
        set->sortBy({{QStringLiteral("hjje"), Qt::AscendingOrder}});
    } else {
        // A local filter keeping ddzt values that contain 等待, set through the grid's own calls
        // rather than through the filter row.
        grid->setFilterLocal(true);
        grid->setFilterText(QStringLiteral("ddzt"), QStringLiteral("等待"));
        grid->applyFilter();
    }
    // Pending events run before the checks, so any work the grid defers after a reset is finished.
    QCoreApplication::processEvents();

    QCOMPARE(grid->currentField(), QStringLiteral("tbyhm"));
    QCOMPARE(scrollPosition(grid), 300);
    QVERIFY(grid->view()->currentIndex().isValid());
    // The view's current index must be valid and on the data set's current row, wherever the
    // refresh left that row.
    QCOMPARE(grid->view()->currentIndex().row(), set->currentRow());

    // The list placing its row afterwards moves the row, not the columns.
    set->last();
    // Moving to the last row changes the view's current row while the scroll position stays at
    // 300.
    QCOMPARE(grid->view()->currentIndex().row(), set->rowCount() - 1);
    QCOMPARE(scrollPosition(grid), 300);
}

void TestDataGrid::newListStartsLeft_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("first open") << "first";
    QTest::newRow("a statement of other fields") << "other";
}

void TestDataGrid::newListStartsLeft()
{
    QFETCH(QString, list);
    // In the first case the set is closed before the grid exists, so the grid first meets rows at
    // the open. In the other, the grid has already scrolled and picked kdfy before a statement
    // with other fields arrives.
    DataSet *set = m_orders->dataSet;
    if (list == QLatin1String("first"))
        set->close();
    DataGrid *grid = makeWideGrid();
    if (list == QLatin1String("other")) {
        grid->setCurrentColumn(grid->columnIndex(QStringLiteral("kdfy")));
        grid->view()->horizontalScrollBar()->setValue(300);
        set->close();
        // This statement has only iid, tbyhm, ddzt and hjje, so kdfy, the current field, no longer
        // exists.
        set->setSql(QStringLiteral("select iid, tbyhm, ddzt, hjje from tb_ddb order by iid"));
    }
    set->open();
    // After the open and its events, the grid must be on row 0, scrolled fully left, with its
    // leftmost shown column current.
    QCoreApplication::processEvents();

    // 是否已打印 is not in the second statement: 买家店铺名称 is its leftmost column.
    const QString leftmost = list == QLatin1String("first") ? "sfdy" : "tbyhm";
    QCOMPARE(grid->currentField(), leftmost);
    QCOMPARE(scrollPosition(grid), 0);
    QCOMPARE(grid->view()->currentIndex().row(), 0);
}

void TestDataGrid::footerNumbersShowWhole()
{
    const QString folder = m_folders->root() + QStringLiteral("/big");
    QVERIFY(QDir().mkpath(folder));
    // A fixture in its own folder with two large hjje values: 8000000.0 + 880057.1 = 8880057.1,
    // shown as "8880057.10".
    OrderFixture big(folder, {{"张三", 0.0, 1, 8000000.0, false, "等待发货"},
                              {"李四", 0.0, 2, 880057.1, false, "等待发货"}});
    auto *grid = new DataGrid;
    m_grids << grid;
    QList<DataGrid::Column> columns = OrderFixture::orderColumns();
    for (DataGrid::Column &c : columns)
        c.width = 40;
    grid->setColumns(columns);
    grid->setModel(big.model);
    grid->resize(700, 200);
    // The footer is set while the grid is hidden. processEvents then gives the grid a chance to
    // fit the column, which it must not take while hidden.
    SetGridFooter(grid, QStringLiteral("hjje"), 3, 1);
    QWidget *footer = grid->findChild<QWidget *>(QStringLiteral("gridFooter"));
    QVERIFY(footer);
    // A hidden grid leaves its columns alone; it fits them once it shows.
    QCoreApplication::processEvents();
    // Still 40, because the grid has not been shown yet.
    QCOMPARE(sectionWidth(grid, QStringLiteral("hjje")), 40);
    grid->show();

    const QString sum = QStringLiteral("8880057.10");
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), sum);
    // The text of a cell has 4 pixels on each side.
    const int needed = footer->fontMetrics().horizontalAdvance(sum) + 8;
    // The sum plus 4 pixels on each side is wider than 40, so the column has to grow.
    QVERIFY(needed > 40);
    // The column is fitted from the event loop once the grid shows, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(sectionWidth(grid, QStringLiteral("hjje")) >= needed,
                             TestWaits::eventMs);
    // The widened width is also stored in the column, so columns() carries it.
    QCOMPARE(grid->column(grid->columnIndex(QStringLiteral("hjje"))).width,
             sectionWidth(grid, QStringLiteral("hjje")));
    // The labels ("条数", "合计") and the other columns keep their widths.
    QCOMPARE(sectionWidth(grid, QStringLiteral("sfdy")), 40);
    // Only hjje, the summed column, widens; sfdy and kdfy stay at 40.
    QCOMPARE(sectionWidth(grid, QStringLiteral("kdfy")), 40);

    // A column made narrower than its number by the user takes the room back.
    QHeaderView *header = grid->view()->horizontalHeader();
    // A user resize to 30 does not stick: the grid widens the column again to fit the sum.
    header->resizeSection(grid->sectionOfColumn(grid->columnIndex(QStringLiteral("hjje"))), 30);
    QTRY_VERIFY_WITH_TIMEOUT(sectionWidth(grid, QStringLiteral("hjje")) >= needed,
                             TestWaits::eventMs);

    // A larger sum after a change of the rows widens the column again.
    const int before = sectionWidth(grid, QStringLiteral("hjje"));
    const int hjje = big.dataSet->fieldIndex(QStringLiteral("hjje"));
    // Row 0 becomes 98000000.0, so the sum is 98000000.0 + 880057.1 = 98880057.1, one digit
    // longer.
    QVERIFY(big.model->setData(big.model->index(0, hjje), 98000000.0, Qt::EditRole));
    const QString larger = QStringLiteral("98880057.10");
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), larger);
    QTRY_VERIFY_WITH_TIMEOUT(sectionWidth(grid, QStringLiteral("hjje")) >=
                                 footer->fontMetrics().horizontalAdvance(larger) + 8,
                             TestWaits::eventMs);
    // The new width must exceed the one that fitted the shorter sum.
    QVERIFY(sectionWidth(grid, QStringLiteral("hjje")) > before);

    // Deleted before big goes out of scope with the model the grid shows, then removed from
    // m_grids so cleanup does not delete it twice.
    delete grid;
    m_grids.removeOne(grid);
}

// Notes whether a data set's sums were read when a widget first painted.
class FirstPaintProbe : public QObject {
public:
    // Installs itself as an event filter on the widget. The data set is only read, from
    // eventFilter.
    FirstPaintProbe(QWidget *widget, const DataSet *set) : m_set(set)
    {
        widget->installEventFilter(this);
    }
    // Both flags are set on the first Paint only; later paints leave them as they are.
    bool painted = false;
    bool totalsReadyThen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first Paint records whether the set's totals were already read at that moment.
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            totalsReadyThen = m_set->totalsReady();
        }
        // The base eventFilter returns false, so the paint still goes through to the widget.
        return QObject::eventFilter(watched, event);
    }

private:
    const DataSet *m_set;
};

void TestDataGrid::footerSumsWaitForFirstPaint()
{
    // A list read by page adds its rows up in SQL: on a long list that takes a while, so the
    // rows and the footer without its sums are painted first.
    DataSet *set = m_orders->dataSet;
    // Paging can only be switched with the set closed; reopened, the set is read by page.
    set->close();
    set->setPagedRows(true);
    set->open();
    QVERIFY(set->isPaged());
    auto *grid = new DataGrid;
    m_grids << grid;
    grid->setColumns(OrderFixture::orderColumns());
    grid->setModel(m_orders->model);
    grid->resize(700, 300);
    // The footer widget exists from construction under the name gridFooter, before any footer
    // lines are set.
    QWidget *footer = grid->findChild<QWidget *>(QStringLiteral("gridFooter"));
    QVERIFY(footer);
    // Both the rows' viewport and the footer are probed for their first paint.
    FirstPaintProbe rows(grid->view()->viewport(), set);
    FirstPaintProbe footerRow(footer, set);

    // As the main window's first showing sets up its footers, and their fit asks for the
    // sums before anything was painted.
    grid->show();
    // Right after the footer is set, the sums are still to be read; totalsPending reports this
    // before any event has run.
    SetGridFooter(grid, QStringLiteral("hjje"), 3, 1);
    QVERIFY(grid->totalsPending());
    // Posted events are delivered first; the test then waits until both widgets have painted once.
    QCoreApplication::sendPostedEvents();
    QTRY_VERIFY_WITH_TIMEOUT(rows.painted && footerRow.painted, TestWaits::eventMs);
    // The sums are read from the event loop in slices of a few milliseconds, so they never
    // hold back a paint, and may come before or after the first one; they come without
    // anything else asking for them.
    QTRY_VERIFY_WITH_TIMEOUT(set->totalsReady(), TestWaits::eventMs);
    // Once the totals are ready, the footer shows the fixture's 65.40.
    QCOMPARE(grid->footerText(1, QStringLiteral("hjje")), QStringLiteral("65.40"));
}

void TestDataGrid::numberCellsShowWhole_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("widens");

    // Row 0 of the fixture below holds each value: hjje 8880057.1 shown with two decimals, kdfy
    // 12345.67 and gmsl 123456789. The numbers widen their columns; the long buyer name does not.
    QTest::newRow("an amount") << "hjje"
                               << "8880057.10" << true;
    QTest::newRow("an amount of cents") << "kdfy"
                                        << "12345.67" << true;
    QTest::newRow("a quantity") << "gmsl"
                                << "123456789" << true;
    // Text may be cut: the column stays as designed.
    QTest::newRow("a text") << "tbyhm"
                            << "一个很长很长很长的买家店铺名称" << false;
}

void TestDataGrid::numberCellsShowWhole()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(bool, widens);
    const QString folder = m_folders->root() + QStringLiteral("/cells");
    QVERIFY(QDir().mkpath(folder));
    // Row 0 carries the wide value for every case, while row 1 is small, so only row 0 can force a
    // width.
    OrderFixture big(folder, {{"一个很长很长很长的买家店铺名称", 12345.67, 123456789, 8880057.1,
                               false, "等待发货"},
                              {"李四", 0.0, 2, 1.0, false, "等待发货"}});
    auto *grid = new DataGrid;
    m_grids << grid;
    QList<DataGrid::Column> columns = OrderFixture::orderColumns();
    for (DataGrid::Column &c : columns)
        c.width = 40;
    grid->setColumns(columns);
    grid->setModel(big.model);
    grid->resize(700, 200);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid));

    // The cell is looked up by section, which is the field's model column.
    const int section = grid->sectionOfColumn(grid->columnIndex(field));
    const QModelIndex cell = big.model->index(0, section);
    // The display text must be exactly the expected string before its width is measured.
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
    // Only the text's advance is measured, without padding, so the column must end up strictly
    // wider than it.
    const int needed = grid->view()->fontMetrics().horizontalAdvance(shown);
    QVERIFY(needed > 40);
    if (widens) {
        QTRY_VERIFY_WITH_TIMEOUT(sectionWidth(grid, field) > needed, TestWaits::eventMs);
        // The column's width is the grid's own, as a layout saves it.
        QCOMPARE(grid->column(grid->columnIndex(field)).width, sectionWidth(grid, field));
        // Made narrow again by the user, the column takes the room back.
        grid->view()->horizontalHeader()->resizeSection(section, 30);
        QTRY_VERIFY_WITH_TIMEOUT(sectionWidth(grid, field) > needed, TestWaits::eventMs);
    } else {
        // For text, a forced paint and its events give the grid every chance to widen; the column
        // must still stay at 40.
        grid->view()->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(sectionWidth(grid, field), 40);
    }
    // The other columns keep their widths.
    QCOMPARE(sectionWidth(grid, QStringLiteral("sfdy")), 40);
    QCOMPARE(sectionWidth(grid, QStringLiteral("ddzt")), 40);

    // Deleted before big goes out of scope, then removed from m_grids so cleanup does not delete
    // it twice.
    delete grid;
    m_grids.removeOne(grid);
}

void TestDataGrid::eachTabKeepsItsPlace_data()
{
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("a switch only") << false;
    // The order list reads its rows again for the tab it enters.
    QTest::newRow("the list read again on each switch") << true;
}

void TestDataGrid::eachTabKeepsItsPlace()
{
    QFETCH(bool, readAgain);
    DataSet *set = m_orders->dataSet;
    QTabWidget tabs;
    QList<DataGrid *> grids;
    // Two grids on the one shared model, each with eight 120-wide columns in a 400-wide tab
    // widget, so each can scroll on its own.
    for (int i = 0; i < 2; ++i) {
        auto *grid = new DataGrid;
        QList<DataGrid::Column> columns = OrderFixture::orderColumns();
        columns << DataGrid::Column::of(QStringLiteral("kdmc"), QStringLiteral("快递名称"), 120)
                << DataGrid::Column::of(QStringLiteral("iid"), QStringLiteral("订单号"), 120);
        for (DataGrid::Column &c : columns)
            c.width = 120;
        grid->setColumns(columns);
        grid->setModel(m_orders->model);
        // addTab hands each grid to the tab widget. It lives on the stack and deletes them when
        // the function returns, so they are not added to m_grids.
        tabs.addTab(grid, QStringLiteral("页%1").arg(i));
        grids << grid;
    }
    // With readAgain, every tab switch closes and reopens the shared set, resetting the model both
    // grids show.
    if (readAgain)
        connect(&tabs, &QTabWidget::currentChanged, set, [set] {
            set->close();
            set->open();
        });
    tabs.resize(400, 260);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    DataGrid *first = grids.at(0);
    DataGrid *second = grids.at(1);

    // On the first tab the user scrolls right and clicks a cell of 快递名称.
    first->view()->horizontalScrollBar()->setValue(first->view()->horizontalScrollBar()->maximum());
    // After scrolling to the far right, a click on row 1's kdmc cell makes kdmc current and row 1
    // the shared row.
    QTest::mouseClick(first->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellRect(first, 1, QStringLiteral("kdmc")).center());
    QCOMPARE(first->currentField(), QStringLiteral("kdmc"));
    const int firstScroll = scrollPosition(first);
    // A positive scroll shows that the first tab has a place it could lose.
    QVERIFY(firstScroll > 0);

    // The second tab, opened for the first time, starts at its leftmost column.
    tabs.setCurrentIndex(1);
    // Shown for the first time, the second grid takes its leftmost column, sfdy, and the shared
    // current row.
    QTRY_COMPARE_WITH_TIMEOUT(second->currentField(), QStringLiteral("sfdy"), TestWaits::eventMs);
    QTRY_COMPARE_WITH_TIMEOUT(scrollPosition(second), 0, TestWaits::eventMs);
    QCOMPARE(second->view()->currentIndex().row(), set->currentRow());

    // There the user picks 订单状态; the first tab gets back its own column and place.
    QTest::mouseClick(second->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellRect(second, 2, QStringLiteral("ddzt")).center());
    // Picking ddzt on row 2 moves the shared row to 2 while the first tab is hidden.
    QCOMPARE(second->currentField(), QStringLiteral("ddzt"));
    tabs.setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(first->currentField(), QStringLiteral("kdmc"), TestWaits::eventMs);
    // The first tab gets back its own kdmc column and scroll, not the second tab's column.
    QTRY_COMPARE_WITH_TIMEOUT(scrollPosition(first), firstScroll, TestWaits::eventMs);
    // The row is shared: the one picked on the other tab.
    QCOMPARE(first->view()->currentIndex().row(), set->currentRow());

    tabs.setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(second->currentField(), QStringLiteral("ddzt"), TestWaits::eventMs);
    QTRY_COMPARE_WITH_TIMEOUT(scrollPosition(second), 0, TestWaits::eventMs);
    // A last round of events must not move the second grid off ddzt once it is back.
    QCoreApplication::processEvents();
    QCOMPARE(second->currentField(), QStringLiteral("ddzt"));
}

void TestDataGrid::selectedRowKeepsColour_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("colour"); // invalid: the grid's own text colour
    // Row 1 is 李四, whose sfdy is true, so purple; row 2 is 王五, red by name; row 0 (张三) gets no
    // colour of its own.
    QTest::newRow("printed, purple") << 1 << true << QColor(128, 0, 128);
    QTest::newRow("printed, grid without focus") << 1 << false << QColor(128, 0, 128);
    QTest::newRow("closed, red") << 2 << true << QColor(255, 0, 0);
    QTest::newRow("plain row") << 0 << true << QColor();
}

void TestDataGrid::selectedRowKeepsColour()
{
    QFETCH(int, row);
    QFETCH(bool, focused);
    QFETCH(QColor, colour);
    // The colour function is asked per row: the 王五 check comes before sfdy, and an empty QVariant
    // leaves the grid's own text colour.
    m_orders->model->setRowColour([](const DataSet &set, int at) -> QVariant {
        if (set.value(at, QStringLiteral("tbyhm")).toString() == QStringLiteral("王五"))
            return QColor(255, 0, 0);
        if (set.value(at, QStringLiteral("sfdy")).toBool())
            return QColor(128, 0, 128);
        return {};
    });
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    QWidget *other = nullptr;
    // Focused: the grid's window is active and the view has focus. Otherwise another window is
    // shown and made active, so the grid's window is no longer the active one.
    if (focused) {
        grid->activateWindow();
        grid->view()->setFocus();
    } else {
        other = new QWidget;
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
    }
    m_orders->dataSet->setCurrentRow(row);
    grid->setCurrentColumn(grid->columnIndex(QStringLiteral("ddzt")));
    // The whole current row must be selected, or the checks below would look at an unselected
    // cell.
    QVERIFY(grid->view()->selectionModel()->isRowSelected(row, {}));

    // grab paints the viewport into an image in viewport coordinates, the same ones cellRect uses.
    const QImage image = grid->view()->viewport()->grab().toImage();
    const QRect cell = cellRect(grid, row, QStringLiteral("tbyhm"));
    // Shown as selected: the cell's ground is the selection colour, not the rows' white.
    const QColor ground = image.pixelColor(cell.left() + 1, cell.center().y());
    // One pixel inside the left edge of the tbyhm cell, halfway down, gives the ground colour. It
    // must be the view's Highlight colour, not white.
    QCOMPARE(ground, grid->view()->palette().color(QPalette::Highlight));
    QVERIFY(ground != QColor(Qt::white));

    // The colour is checked on tbyhm, whose text is drawn in the row's colour.
    const QColor text = textColour(image, cell);
    if (colour.isValid()) {
        // Antialiased text mixes with the ground; its darkest pixel is the row's colour.
        QVERIFY2(qAbs(text.red() - colour.red()) < 40 && qAbs(text.green() - colour.green()) < 40 &&
                     qAbs(text.blue() - colour.blue()) < 40,
                 qPrintable(text.name()));
    } else {
        // With no row colour, the darkest pixel must be dark (lightness below 80) and near grey,
        // with red and blue within 30 of each other.
        QVERIFY2(text.lightness() < 80 && qAbs(text.red() - text.blue()) < 30,
                 qPrintable(text.name()));
    }
    // other is null in the focused cases, where the delete does nothing.
    delete other;
}

void TestDataGrid::gridGoesBeforeItsModel()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // A filter row and a footer, so more of the grid's parts are in use when it goes.
    grid->setFilterRowVisible(true);
    SetGridFooter(grid, QStringLiteral("hjje"), 3, 1);
    QCoreApplication::processEvents();
    // Removed from m_grids first so cleanup does not delete it a second time.
    m_grids.removeOne(grid);
    delete grid;
    // Nothing of the grid answers the rows that come after it.
    m_orders->dataSet->reopen();
    // After the grid is gone, the rows are read again and the current row moves. The model's own
    // selection model still follows row 2.
    m_orders->dataSet->setCurrentRow(2);
    QCoreApplication::processEvents();
    QCOMPARE(m_orders->model->selectionModel()->currentIndex().row(), 2);
}

// Generates main, which creates the application object and runs every test slot of TestDataGrid.
QTEST_MAIN(TestDataGrid)
// A grid set aside (a status tab left) lets go of its row header, which kept room for every
// row it showed; set back, it shows the rows as before, numbered and as high as they were.
void TestDataGrid::gridSetAsideAndBack()
{
    DataGrid *grid = makeGrid(QStringLiteral("DBGridEh1"));
    // Row numbers and a 30-pixel row height, so both can be checked once the model comes back.
    grid->setRowNumbers(true);
    grid->setRowHeight(30);
    QHeaderView *before = grid->view()->verticalHeader();
    // While the model is set, the row header holds one section per row.
    QCOMPARE(before->count(), m_orders->dataSet->rowCount());

    // A null model sets the grid aside: the vertical header is replaced by a new, empty one named
    // gridIndicator.
    grid->setModel(nullptr);
    QHeaderView *aside = grid->view()->verticalHeader();
    QVERIFY(aside != before);
    QCOMPARE(aside->count(), 0);
    QCOMPARE(aside->objectName(), QStringLiteral("gridIndicator"));

    // Setting the model back gives yet another header, sized to the rows again.
    grid->setModel(m_orders->model);
    QHeaderView *back = grid->view()->verticalHeader();
    QCOMPARE(back->count(), m_orders->dataSet->rowCount());
    QVERIFY(grid->rowNumbers());
    // Rows keep a fixed height equal to effectiveRowHeight, and a click on row 2 still makes it
    // the data set's current row.
    QCOMPARE(back->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(back->sectionSize(0), grid->effectiveRowHeight());
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cellRect(grid, 2, QStringLiteral("tbyhm")).center());
    QCOMPARE(m_orders->dataSet->currentRow(), 2);
}

void TestDataGrid::keysToTheEndsOfAListStillComing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("upAfter"); // an Up key while the rest still comes
    QTest::addColumn<QString>("endsOn");

    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << false << "the last row";
    QTest::newRow("Ctrl+End, then Up") << int(Qt::Key_End) << true << "where Up left it";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << false << "the first row";
}

void TestDataGrid::keysToTheEndsOfAListStillComing()
{
    QFETCH(int, key);
    QFETCH(bool, upAfter);
    QFETCH(QString, endsOn);
    // Far more rows than the first page, each slice one row: the rest comes in many turns.
    constexpr int added = 600;
    {
        // A separate connection to the fixture's database file inserts rows straight into tb_ddb.
        // The block closes it again before the data set opens.
        Connection db = Connection::open(m_folders->root() + QStringLiteral("/orders.mdb"));
        // The recursive query counts i from 1 to 600 and inserts one row per value, with buyer 买家
        // followed by i and status 等待发货; the other fields are left to the table.
        const RawSql::Result insert = RawSql::run(
            db, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                               "where i < %1) insert into tb_ddb (tbyhm, ddzt) select "
                               "'买家' || i, '等待发货' from n")
                    .arg(added));
        // A failed insert reports the database's error text.
        QVERIFY2(insert.ok, qPrintable(insert.error));
        db.close();
    }
    // listSlice is set to 0, and the scope guard restores the defaults however the test ends,
    // including on a failed check that returns early.
    Intervals::current().listSlice = 0;
    const auto restore = qScopeGuard([] { Intervals::restoreDefaults(); });
    DataSet *set = m_orders->dataSet;
    set->close();
    set->setPagedRows(true);
    set->open();
    QVERIFY(set->isPaged());
    // The paged open reads only the first page, so the rest is still pending when the grid is
    // built.
    QVERIFY(set->rowsPending());
    auto *grid = new DataGrid;
    m_grids << grid;
    grid->setColumns(OrderFixture::orderColumns());
    grid->setModel(m_orders->model);
    grid->resize(700, 300);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    QTableView *view = grid->view();
    view->setFocus();
    const int column = grid->sectionOfColumn(grid->columnIndex(QStringLiteral("ddzt")));
    // Ctrl+Home starts from row 50 so the move to 0 can be seen, and Ctrl+End starts from row 0.
    // Both start on ddzt, which must stay the current column to the end.
    view->setCurrentIndex(m_orders->model->index(key == Qt::Key_Home ? 50 : 0, column));
    QVERIFY(set->rowsPending());

    QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
    // The key read none of the rows still to come: it went to an end of those read.
    QVERIFY(set->rowsPending());
    // Ctrl+End lands on the last row read so far, rowsRead() - 1, not on the last row of the
    // table.
    const int firstLanding = key == Qt::Key_End ? set->rowsRead() - 1 : 0;
    QCOMPARE(set->currentRow(), firstLanding);
    QCOMPARE(view->currentIndex().row(), firstLanding);
    int leftOn = -1;
    if (upAfter) {
        const int read = set->rowsRead();
        // Waits until more than five further rows have been read, or the list has ended; the next
        // check needs rows still pending.
        QTRY_VERIFY_WITH_TIMEOUT(set->rowsRead() > read + 5 || !set->rowsPending(),
                                 TestWaits::eventMs);
        QVERIFY(set->rowsPending());
        QCOMPARE(set->currentRow(), set->rowsRead() - 1); // it follows the end meanwhile
        QTest::keyClick(view, Qt::Key_Up);
        // Up moves one row above the end as it stands; leftOn is where the current row must stay
        // once the rest arrives.
        leftOn = set->rowsRead() - 2;
        QCOMPARE(set->currentRow(), leftOn);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!set->rowsPending(), TestWaits::eventMs);
    QCoreApplication::processEvents();
    // The 4 fixture rows plus the 600 inserted ones: 604.
    QCOMPARE(set->rowCount(), int(Orders.size()) + added);
    // Ctrl+End alone must end on row 603, Ctrl+Home on 0, and Ctrl+End followed by Up on leftOn.
    const int expected = endsOn == QLatin1String("the last row")    ? set->rowCount() - 1
                         : endsOn == QLatin1String("the first row") ? 0
                                                                    : leftOn;
    QCOMPARE(set->currentRow(), expected);
    QCOMPARE(view->currentIndex().row(), expected);
    QCOMPARE(view->currentIndex().column(), column);
    // The current cell's centre must lie inside the viewport, so the view has scrolled to wherever
    // the row ended up.
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex()).center()));
    // eof holds only when the current row is the last one.
    QCOMPARE(set->eof(), expected == set->rowCount() - 1);
}

#include "test_datagrid.moc"
