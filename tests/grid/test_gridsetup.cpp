/*
 * Checks the free functions that set a DataGrid up: SetupGrid, RestoreGridLayout with its word
 * splitter gridLayoutWords, and SetGridFooter. Every test gets a grid named DBGridEh1, owned by
 * class TFormmain, showing the six order columns over three orders. Layouts are read from Grid.ini
 * in the test home folder, under a section named after the owner class, a $ and the grid name,
 * where each key is the grid name, a dot and a field, and its value holds up to eight words.
 * SetupGrid switches on the standard behaviour and restores that layout, so footers set before it
 * must move with their columns.
 */
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "datagrid.h"
#include "gridsetup.h"
#include "orderfixture.h"
#include "testfolders.h"
#include "testwaits.h"

namespace {

using Markers = QList<QPair<QString, Qt::SortOrder>>;

// Three orders: hjje sums to 19.9 + 35.5 + 0.0 = 55.40, kdfy to 0.30 and gmsl to 7, and sorting by
// hjje descending gives 李四, 张三, 王五.
const QList<OrderFixture::Row> Orders = {
    {"张三", 0.1, 1, 19.9, false, "等待发货"},
    {"李四", 0.2, 2, 35.5, true, "交易关闭"},
    {"王五", 0.0, 4, 0.0, false, "等待付款"},
};

// Replaces Grid.ini whole; QVERIFY here returns only from the helper, so a failed open is reported
// but the calling test carries on.
void writeGridIni(const TestFolders &folders, const QString &text)
{
    QFile file(folders.homeFile(QStringLiteral("Grid.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QStringList fieldsInOrder(const DataGrid &grid)
{
    QStringList fields;
    for (const DataGrid::Column &c : grid.columns())
        fields << c.field;
    return fields;
}

// Writes markers as the field plus + or -, joined by commas, for example gmsl-, so a failed
// comparison prints readably.
QString markerText(const Markers &markers)
{
    QStringList parts;
    for (const auto &m : markers)
        parts << m.first + (m.second == Qt::AscendingOrder ? "+" : "-");
    return parts.join(QLatin1Char(','));
}

// Fields whose first footer is a Sum, in column order; later footer rows are not looked at.
QStringList sumFields(const DataGrid &grid)
{
    QStringList fields;
    for (const DataGrid::Column &c : grid.columns()) {
        if (!c.footers.isEmpty() && c.footers.first().kind == DataGrid::FooterKind::Sum)
            fields << c.field;
    }
    return fields;
}

} // namespace

class TestGridSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void setupSwitchesOnStandardBehaviour_data();
    void setupSwitchesOnStandardBehaviour();
    void wideColumnsCappedBeforeLayout_data();
    void wideColumnsCappedBeforeLayout();

    void layoutWords_data();
    void layoutWords();
    void restoreColumnWords_data();
    void restoreColumnWords();
    void restoreRowDefaults_data();
    void restoreRowDefaults();
    void sectionPerOwnerClass();
    void missingSectionKeepsDesign();
    void restoredSortMarksSortTheData();
    void restoredSortWaitsForTheRows();
    void sortIndexWithoutKeyBecomesZero();
    void layoutFileIsNeverWritten();

    void threeSumCallsAddUp();
    void fieldListMatching_data();
    void fieldListMatching();
    void countModeIgnoresList();
    void countAndSumMode();
    void oneColumnGridGetsNoFooter_data();
    void oneColumnGridGetsNoFooter();
    void otherModeOnlyActivatesSums();
    void footersTravelWithTheirColumns();

private:
    TestFolders *m_folders = nullptr;
    OrderFixture *m_orders = nullptr;
    DataGrid *m_grid = nullptr;
};

void TestGridSetup::init()
{
    m_folders = new TestFolders;
    m_orders = new OrderFixture(m_folders->root(), Orders);
    m_grid = new DataGrid;
    // These two names give the Grid.ini section [TFormmain$DBGridEh1] and the DBGridEh1. key
    // prefix.
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setOwnerClassName(QStringLiteral("TFormmain"));
    m_grid->setColumns(OrderFixture::orderColumns());
    m_grid->setModel(m_orders->model);
}

void TestGridSetup::cleanup()
{
    delete m_grid;
    delete m_orders;
    delete m_folders;
}

void TestGridSetup::setupSwitchesOnStandardBehaviour_data()
{
    QTest::addColumn<bool>("filterRow");
    QTest::newRow("without filter row") << false;
    QTest::newRow("with filter row") << true;
}

void TestGridSetup::setupSwitchesOnStandardBehaviour()
{
    QFETCH(bool, filterRow);
    // A new grid starts with these off, so the checks after SetupGrid show that it turned them on.
    QVERIFY(!m_grid->titleButtons());
    QVERIFY(!m_grid->indicatorTitleButton());

    SetupGrid(m_grid, filterRow);

    QVERIFY(m_grid->titleButtons());
    QVERIFY(m_grid->autoSortMarking());
    QVERIFY(m_grid->multiSortMarking());
    QVERIFY(m_grid->sortLocal());
    QVERIFY(m_grid->multiTitle());
    QVERIFY(m_grid->indicatorDropDownSign());
    QVERIFY(m_grid->indicatorTitleButton());
    // The filter flag alone decides whether the filter row shows, filters locally and has an edit
    // for tbyhm.
    QCOMPARE(m_grid->filterRowVisible(), filterRow);
    QCOMPARE(m_grid->filterLocal(), filterRow);
    QCOMPARE(m_grid->filterEdit(QStringLiteral("tbyhm")) != nullptr, filterRow);
}

void TestGridSetup::wideColumnsCappedBeforeLayout_data()
{
    QTest::addColumn<int>("designWidth");
    QTest::addColumn<QString>("iniWidth"); // empty: no key for the column
    QTest::addColumn<int>("width");
    // Design widths of 180 or more are cut to 100 before the layout is read, so a saved width,
    // wide or narrow, still replaces the cut value.
    QTest::newRow("180 is capped") << 180 << QString() << 100;
    QTest::newRow("179 stays") << 179 << QString() << 179;
    QTest::newRow("wider is capped") << 320 << QString() << 100;
    QTest::newRow("saved width wins over the cap") << 180 << "260" << 260;
    QTest::newRow("saved narrow width kept") << 250 << "60" << 60;
}

void TestGridSetup::wideColumnsCappedBeforeLayout()
{
    QFETCH(int, designWidth);
    QFETCH(QString, iniWidth);
    QFETCH(int, width);
    QList<DataGrid::Column> columns = OrderFixture::orderColumns();
    // Column 1 is tbyhm.
    columns[1].width = designWidth;
    m_grid->setColumns(columns);
    if (!iniWidth.isEmpty())
        writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\nDBGridEh1.tbyhm=1 " + iniWidth +
                                     " 0 1 0 7 0 买家店铺名称\n");

    SetupGrid(m_grid, false);

    QCOMPARE(m_grid->column(1).width, width);
    // The view's section must carry the same width as the column record.
    QCOMPARE(m_grid->view()->columnWidth(m_grid->sectionOfColumn(1)), width);
}

void TestGridSetup::layoutWords_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("words");
    // Blanks and commas both separate words; a comma with blanks round it counts once, but a comma
    // with nothing before or after yields an empty word. Double quotes keep blanks inside one
    // word, and a doubled quote inside them stands for one quote.
    QTest::newRow("blanks") << "0 120  1" << QStringList{"0", "120", "1"};
    QTest::newRow("commas") << "0,120,1" << QStringList{"0", "120", "1"};
    QTest::newRow("comma with blanks") << "0 , 120,1" << QStringList{"0", "120", "1"};
    QTest::newRow("two commas") << "0,,1" << QStringList{"0", "", "1"};
    QTest::newRow("trailing comma") << "0,1," << QStringList{"0", "1", ""};
    QTest::newRow("quoted caption") << R"(1 2 "买家 名称")" << QStringList{"1", "2", "买家 名称"};
    QTest::newRow("quote in quotes") << R"("a""b")" << QStringList{"a\"b"};
    QTest::newRow("empty") << "" << QStringList();
}

void TestGridSetup::layoutWords()
{
    QFETCH(QString, value);
    QFETCH(QStringList, words);
    QCOMPARE(gridLayoutWords(value), words);
}

void TestGridSetup::restoreColumnWords_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("dropDownRows");
    QTest::addColumn<int>("dropDownWidth");

    const QStringList design{"sfdy", "tbyhm", "ddzt", "kdfy", "gmsl", "hjje"};
    // Words in order: place, width, sort direction, visible flag, sort index, drop-down rows,
    // drop-down width, title. Values no word changes stay as designed: tbyhm and kdfy 80 wide, 7
    // drop-down rows, drop-down width 0.
    QTest::newRow("eight words") << "DBGridEh1.tbyhm=1 120 0 1 0 9 200 买家" << design << "tbyhm"
                                 << 120 << true << "买家" << 9 << 200;
    // A key with fewer than eight words has no title word, and the title becomes empty rather than
    // keeping the design one.
    QTest::newRow("seven words empty the title")
        << "DBGridEh1.ddzt=2,90,0,1,0,7,0" << design << "ddzt" << 90 << true << "" << 7 << 0;
    // A width word that is not a number, or an empty one, leaves the design width of 80.
    QTest::newRow("width not a number stays") << "DBGridEh1.kdfy=3 wide 0 1 0 7 0 快递费" << design
                                              << "kdfy" << 80 << true << "快递费" << 7 << 0;
    QTest::newRow("two commas leave the width")
        << "DBGridEh1.kdfy=3,,0,1" << design << "kdfy" << 80 << true << "" << 7 << 0;
    QTest::newRow("hidden column") << "DBGridEh1.gmsl=4 70 0 0 0 7 0 数量" << design << "gmsl" << 70
                                   << false << "数量" << 7 << 0;
    // Word 0 is the column's place: hjje at 0 goes first, sfdy at 3 lands after kdfy, and the
    // others close up around it.
    QTest::newRow("moved to the front")
        << "DBGridEh1.hjje=0 95 0 1 0 7 0 售价"
        << QStringList{"hjje", "sfdy", "tbyhm", "ddzt", "kdfy", "gmsl"} << "hjje" << 95 << true
        << "售价" << 7 << 0;
    QTest::newRow("moved behind") << "DBGridEh1.sfdy=3 40 0 1 0 7 0 打印"
                                  << QStringList{"tbyhm", "ddzt", "kdfy", "sfdy", "gmsl", "hjje"}
                                  << "sfdy" << 40 << true << "打印" << 7 << 0;
    QTest::newRow("key in another case") << "dbgrideh1.TBYHM=1 150 0 1 0 7 0 买家" << design
                                         << "tbyhm" << 150 << true << "买家" << 7 << 0;
    QTest::newRow("quoted caption with a blank")
        << R"(DBGridEh1.tbyhm=1, 130,0 ,1,0,7,0,"买家 名称")" << design << "tbyhm" << 130 << true
        << "买家 名称" << 7 << 0;
    // Only the column named in a key changes; tbyhm keeps its design title and width.
    QTest::newRow("column without a key keeps its title")
        << "DBGridEh1.kdfy=3 90 0 1 0 7 0 快递费" << design << "tbyhm" << 80 << true
        << "买家店铺名称" << 7 << 0;
}

void TestGridSetup::restoreColumnWords()
{
    QFETCH(QString, key);
    QFETCH(QStringList, order);
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(bool, visible);
    QFETCH(QString, title);
    QFETCH(int, dropDownRows);
    QFETCH(int, dropDownWidth);
    writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\n" + key + "\n");

    RestoreGridLayout(m_grid);

    QCOMPARE(fieldsInOrder(*m_grid), order);
    const DataGrid::Column c = m_grid->column(m_grid->columnIndex(field));
    QCOMPARE(c.width, width);
    QCOMPARE(c.visible, visible);
    QCOMPARE(c.title, title);
    QCOMPARE(c.dropDownRows, dropDownRows);
    QCOMPARE(c.dropDownWidth, dropDownWidth);
    // The view shows what the columns say.
    QHeaderView *header = m_grid->view()->horizontalHeader();
    const int section = m_grid->sectionOfColumn(m_grid->columnIndex(field));
    // visualIndex is compared with the place in the expected order, so the header itself must be
    // moved, not just the column list.
    QCOMPARE(header->isSectionHidden(section), !visible);
    QCOMPARE(header->visualIndex(section), order.indexOf(field));
}

void TestGridSetup::restoreRowDefaults_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("rowLines");
    // (Default) holds row height and row lines. Once the section exists, a missing or unreadable
    // word sets that value to 0 instead of keeping the 25 and 1 set before the restore.
    QTest::newRow("both words") << "(Default)=30 2" << 30 << 2;
    QTest::newRow("one word") << "(Default)=28" << 28 << 0;
    QTest::newRow("not a number") << "(Default)=tall,1" << 0 << 1;
    QTest::newRow("key missing") << "DBGridEh1.kdfy=3 90" << 0 << 0;
    QTest::newRow("key in another case") << "(default)=26,0" << 26 << 0;
}

void TestGridSetup::restoreRowDefaults()
{
    QFETCH(QString, section);
    QFETCH(int, rowHeight);
    QFETCH(int, rowLines);
    m_grid->setRowHeight(25);
    m_grid->setRowLines(1);
    writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\n" + section + "\n");

    RestoreGridLayout(m_grid);

    QCOMPARE(m_grid->rowHeight(), rowHeight);
    QCOMPARE(m_grid->rowLines(), rowLines);
    // The vertical header's default size must follow effectiveRowHeight after every restore.
    QCOMPARE(m_grid->view()->verticalHeader()->defaultSectionSize(), m_grid->effectiveRowHeight());
}

void TestGridSetup::sectionPerOwnerClass()
{
    // Section names match without regard to case, so [tformdisplay$dbgrideh1] serves the
    // TFormDisplay grid, and the DBGridEh2 section is used by neither grid.
    writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\nDBGridEh1.tbyhm=1 111\n"
                             "[tformdisplay$dbgrideh1]\nDBGridEh1.tbyhm=1 222\n"
                             "[TFormmain$DBGridEh2]\nDBGridEh2.tbyhm=1 333\n");
    DataGrid result;
    result.setObjectName(QStringLiteral("DBGridEh1"));
    result.setOwnerClassName(QStringLiteral("TFormDisplay"));
    result.setColumns(OrderFixture::orderColumns());
    result.setModel(m_orders->model);

    SetupGrid(m_grid, false);
    SetupGrid(&result, false);

    QCOMPARE(m_grid->column(1).width, 111);
    QCOMPARE(result.column(1).width, 222);
}

void TestGridSetup::missingSectionKeepsDesign()
{
    m_grid->setRowHeight(25);
    m_grid->setSortLocal(true);
    m_grid->setSortMarkers({{"gmsl", Qt::DescendingOrder}});
    const QList<DataGrid::Column> design = m_grid->columns();
    // Tried with no Grid.ini at all and with one holding only another grid's section; both leave
    // order, titles, widths, row height and sort markers as designed.
    for (const QString &text : {QString(), QStringLiteral("[TFormmain$DBGridEh2]\n"
                                                          "DBGridEh2.tbyhm=1 150 0 0 0 7 0 x\n")}) {
        if (!text.isEmpty())
            writeGridIni(*m_folders, text);
        RestoreGridLayout(m_grid);
        QCOMPARE(fieldsInOrder(*m_grid),
                 (QStringList{"sfdy", "tbyhm", "ddzt", "kdfy", "gmsl", "hjje"}));
        QCOMPARE(m_grid->column(1).title, design.at(1).title);
        QCOMPARE(m_grid->column(1).width, design.at(1).width);
        QCOMPARE(m_grid->rowHeight(), 25);
        QCOMPARE(m_grid->sortMarkers(), (Markers{{"gmsl", Qt::DescendingOrder}}));
    }
}

void TestGridSetup::restoredSortMarksSortTheData()
{
    // Word 2 is the direction (1 ascending, 2 descending) and word 4 the place in the sort, so
    // hjje sorts first and descending, then sfdy ascending; SetupGrid passes these markers on to
    // the data set.
    writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\n"
                             "DBGridEh1.sfdy=0 40 1 1 2 7 0 打印\n"
                             "DBGridEh1.hjje=5 80 2 1 1 7 0 售价\n");
    SetupGrid(m_grid, false);

    const Markers expected{{"hjje", Qt::DescendingOrder}, {"sfdy", Qt::AscendingOrder}};
    QCOMPARE(m_grid->sortMarkers(), expected);
    QCOMPARE(m_orders->dataSet->sortFields(), expected);
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")), (QStringList{"李四", "张三", "王五"}));
}

void TestGridSetup::restoredSortWaitsForTheRows()
{
    // The main window sets its grid up before the order list is read.
    m_orders->dataSet->close();
    writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\nDBGridEh1.gmsl=4 80 2 1 1 7 0 数量\n");
    SetupGrid(m_grid, false);
    QCOMPARE(markerText(m_grid->sortMarkers()), QStringLiteral("gmsl-"));

    // Once the set opens, the restored sort must reach it within the event wait, ordering gmsl 4,
    // 2, 1 as 王五, 李四, 张三.
    m_orders->dataSet->open();
    QTRY_COMPARE_WITH_TIMEOUT(markerText(m_orders->dataSet->sortFields()), QStringLiteral("gmsl-"),
                              TestWaits::eventMs);
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")), (QStringList{"王五", "李四", "张三"}));
    QCOMPARE(markerText(m_grid->sortMarkers()), QStringLiteral("gmsl-"));
}

void TestGridSetup::sortIndexWithoutKeyBecomesZero()
{
    m_grid->setSortLocal(true);
    m_grid->setSortMarkers({{"gmsl", Qt::DescendingOrder}});
    // gmsl keeps its mark but loses its place in the sort order to the column with an index.
    writeGridIni(*m_folders, "[TFormmain$DBGridEh1]\nDBGridEh1.sfdy=0 40 1 1 1 7 0 打印\n");

    RestoreGridLayout(m_grid);

    // sfdy ascending puts the two false rows first, ordered by gmsl descending (王五 with 4, 张三 with
    // 1), then 李四.
    const Markers expected{{"sfdy", Qt::AscendingOrder}, {"gmsl", Qt::DescendingOrder}};
    QCOMPARE(m_grid->sortMarkers(), expected);
    QCOMPARE(m_orders->column(QStringLiteral("tbyhm")), (QStringList{"王五", "张三", "李四"}));
}

void TestGridSetup::layoutFileIsNeverWritten()
{
    // CRLF line ends and a comment line must both survive byte for byte.
    const QByteArray text = "[TFormmain$DBGridEh1]\r\nDBGridEh1.tbyhm=1 150\r\n; note\r\n";
    QFile file(m_folders->homeFile(QStringLiteral("Grid.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    SetupGrid(m_grid, true);
    // Neither a width change nor the grid's deletion may write the layout back to the file.
    m_grid->setColumnWidth(1, 300);
    delete m_grid;
    m_grid = nullptr;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
}

void TestGridSetup::threeSumCallsAddUp()
{
    // Mode 2 is sums: each call adds its field without dropping the earlier ones, and the label 合计
    // sits in the first column, sfdy.
    SetGridFooter(m_grid, QStringLiteral("kdfy"), 2, 1);
    SetGridFooter(m_grid, QStringLiteral("gmsl"), 2, 1);
    SetGridFooter(m_grid, QStringLiteral("hjje"), 2, 1);

    QVERIFY(m_grid->sumListActive());
    QCOMPARE(m_grid->footerRowCount(), 1);
    QCOMPARE(m_grid->footerText(0, QStringLiteral("sfdy")), QStringLiteral("合计"));
    // Over three rows: kdfy 0.1 + 0.2 + 0.0 = 0.30, gmsl 1 + 2 + 4 = 7, hjje 19.9 + 35.5 + 0.0 =
    // 55.40; columns not listed stay empty.
    QCOMPARE(m_grid->footerText(0, QStringLiteral("kdfy")), QStringLiteral("0.30"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("gmsl")), QStringLiteral("7"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("hjje")), QStringLiteral("55.40"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("tbyhm")), QString());
    QCOMPARE(m_grid->footerText(0, QStringLiteral("ddzt")), QString());
}

void TestGridSetup::fieldListMatching_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("summed");
    // The list is split on commas, empty items are skipped and names match without case, but
    // blanks are not trimmed, so a leading blank before kdfy matches nothing; the label shows even
    // when nothing is summed.
    QTest::newRow("capitals") << "KDFY" << QStringList{"kdfy"};
    QTest::newRow("mixed case") << "GmSl" << QStringList{"gmsl"};
    QTest::newRow("two commas") << "kdfy,,gmsl" << QStringList{"kdfy", "gmsl"};
    QTest::newRow("trailing comma") << "hjje," << QStringList{"hjje"};
    QTest::newRow("unknown field ignored") << "nosuch,hjje" << QStringList{"hjje"};
    QTest::newRow("blank is part of the name") << " kdfy" << QStringList();
    QTest::newRow("empty list") << "" << QStringList();
}

void TestGridSetup::fieldListMatching()
{
    QFETCH(QString, list);
    QFETCH(QStringList, summed);
    SetGridFooter(m_grid, list, 2, 1);
    QCOMPARE(sumFields(*m_grid), summed);
    QCOMPARE(m_grid->footerText(0, 0), QStringLiteral("合计"));
}

void TestGridSetup::countModeIgnoresList()
{
    // Mode 1 counts rows: the label 条数 goes in the first column and the count 3 in the second, and
    // the field list plays no part.
    SetGridFooter(m_grid, QStringLiteral("kdfy,hjje"), 1, 1);

    QCOMPARE(m_grid->footerRowCount(), 1);
    QCOMPARE(m_grid->footerText(0, QStringLiteral("sfdy")), QStringLiteral("条数"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("tbyhm")), QStringLiteral("3"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("kdfy")), QString());
    QCOMPARE(m_grid->footerText(0, QStringLiteral("hjje")), QString());
}

void TestGridSetup::countAndSumMode()
{
    // Mode 3 gives two footer rows, the count on row 0 and the sums on row 1.
    SetGridFooter(m_grid, QStringLiteral("kdfy,hjje"), 3, 1);

    QCOMPARE(m_grid->footerRowCount(), 2);
    const QStringList fields{"sfdy", "tbyhm", "ddzt", "kdfy", "gmsl", "hjje"};
    const QList<QStringList> rows{{"条数", "3", "", "", "", ""},
                                  {"合计", "", "", "0.30", "", "55.40"}};
    for (int row = 0; row < rows.size(); ++row) {
        for (int c = 0; c < fields.size(); ++c)
            QCOMPARE(m_grid->footerText(row, fields.at(c)), rows.at(row).at(c));
    }
}

void TestGridSetup::oneColumnGridGetsNoFooter_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("count") << 1;
    QTest::newRow("sums") << 2;
    QTest::newRow("both") << 3;
}

void TestGridSetup::oneColumnGridGetsNoFooter()
{
    QFETCH(int, mode);
    DataGrid::Column only;
    only.field = QStringLiteral("hjje");
    only.title = QStringLiteral("售价");
    // A grid with a single column gets no footer row in any of modes 1 to 3, and sums stay off.
    m_grid->setColumns({only});

    SetGridFooter(m_grid, QStringLiteral("hjje"), mode, 1);

    QCOMPARE(m_grid->footerRowCount(), 0);
    QVERIFY(!m_grid->sumListActive());
    QVERIFY(m_grid->footers(0).isEmpty());
}

void TestGridSetup::otherModeOnlyActivatesSums()
{
    // Any other mode, here 4, turns sums on but builds no footer row.
    SetGridFooter(m_grid, QStringLiteral("hjje"), 4, 1);
    QVERIFY(m_grid->sumListActive());
    QCOMPARE(m_grid->footerRowCount(), 0);
    QVERIFY(sumFields(*m_grid).isEmpty());
}

void TestGridSetup::footersTravelWithTheirColumns()
{
    // The result window sets its footers first and its layout after.
    m_grid->setOwnerClassName(QStringLiteral("TFormDisplay"));
    // The layout moves sfdy to place 3 and tbyhm to place 4, giving ddzt, kdfy, gmsl, sfdy, tbyhm,
    // hjje.
    writeGridIni(*m_folders, "[TFormDisplay$DBGridEh1]\n"
                             "DBGridEh1.sfdy=3 40 0 1 0 7 0 打印\n"
                             "DBGridEh1.tbyhm=4 90 0 1 0 7 0 买家\n");
    SetGridFooter(m_grid, QString(), 1, 1);
    SetupGrid(m_grid, false);

    QCOMPARE(fieldsInOrder(*m_grid),
             (QStringList{"ddzt", "kdfy", "gmsl", "sfdy", "tbyhm", "hjje"}));
    // The count footers set before the layout stay with sfdy and tbyhm in their new places, and
    // ddzt, now first, gets none.
    QCOMPARE(m_grid->footerText(0, QStringLiteral("sfdy")), QStringLiteral("条数"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("tbyhm")), QStringLiteral("3"));
    QCOMPARE(m_grid->footerText(0, QStringLiteral("ddzt")), QString());
}

QTEST_MAIN(TestGridSetup)
#include "test_gridsetup.moc"
