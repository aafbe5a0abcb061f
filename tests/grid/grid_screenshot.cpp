// Draws an order grid with Chinese rows, sort marks, a footer and (optionally) the filter row,
// offscreen, to PNG files: grid_screenshot [folder]. For looking at, not a test.
#include <cmath>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QTableView>

#include "datagrid.h"
#include "gridsetup.h"
#include "orderfixture.h"
#include "testfolders.h"

namespace {

QList<OrderFixture::Row> sampleRows()
{
    // Twenty rows: kdfy cycles 8.0, 10.5, 13.0, 15.5; gmsl cycles 1 to 3; hjje rises by 13.35 from
    // 19.9; rows 1, 6, 11 and 16 are printed; states cycle through five entries.
    const QStringList buyers{"张小燕", "李建国", "王芳芳", "赵敏",   "刘洋洋的店",
                             "陈晓明", "杨丽",   "黄磊",   "周杰",   "吴小花",
                             "徐静",   "孙悦",   "马云飞", "朱丽叶", "胡蝶",
                             "郭靖",   "何晓光", "高圆",   "林小林", "Apple小屋"};
    const QStringList states{"等待发货", "等待付款", "交易关闭", "已发货", "等待发货"};
    QList<OrderFixture::Row> rows;
    for (int i = 0; i < buyers.size(); ++i) {
        rows.append({buyers.at(i), (i % 4) * 2.5 + 8.0, 1 + i % 3, 19.9 + i * 13.35, i % 5 == 1,
                     states.at(i % states.size())});
    }
    return rows;
}

DataGrid *makeGrid(OrderFixture &orders)
{
    // Each call makes a new grid on the same fixture model, owned and deleted by the caller.
    auto *grid = new DataGrid;
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setOwnerClassName(QStringLiteral("TFormmain"));
    QList<DataGrid::Column> columns = OrderFixture::orderColumns();
    // Indexes follow orderColumns: 1 is tbyhm, 2 is ddzt, 5 is hjje.
    columns[1].width = 110;
    columns[2].width = 200; // capped by the set-up
    columns[5].titleColour = QColor(Qt::red);
    grid->setColumns(columns);
    grid->setModel(orders.model);
    grid->setEditButton(QStringLiteral("ddzt"), true);
    grid->resize(760, 560);
    return grid;
}

void shoot(DataGrid *grid, const QString &path)
{
    grid->show();
    grid->setCurrentColumn(grid->columnIndex(QStringLiteral("ddzt")));
    grid->view()->setFocus();
    // Several rounds of events let layout and painting settle before the grab.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    grid->grab().save(path);
}

QVariant rowColour(const DataSet &set, int row)
{
    // A closed order is red even when printed; printed ones are purple; anything else gets an
    // empty value.
    if (set.value(row, QStringLiteral("ddzt")).toString() == QStringLiteral("交易关闭"))
        return QColor(255, 0, 0);
    if (set.value(row, QStringLiteral("sfdy")).toBool())
        return QColor(128, 0, 128);
    return {};
}

// A screen-sized grid whose amounts add up to 8,880,057.10 under a narrow column, with a
// printed order current.
void shootLargeSum(const QString &folder, const QString &path)
{
    QList<OrderFixture::Row> rows = sampleRows();
    qint64 cents = 0;
    // Sums the other rows in whole cents, so the last amount brings the total to exactly 888005710
    // cents with no floating-point drift.
    for (int i = 0; i + 1 < rows.size(); ++i)
        cents += std::llround(rows.at(i).hjje * 100);
    rows.last().hjje = double(888005710 - cents) / 100.0;
    OrderFixture orders(folder, rows);
    orders.model->setRowColour(rowColour);
    DataGrid *grid = makeGrid(orders);
    QList<DataGrid::Column> columns = grid->columns();
    columns[5].width = 60; // the amount column, narrower than its sum
    grid->setColumns(columns);
    SetupGrid(grid, false);
    SetGridFooter(grid, QStringLiteral("kdfy,hjje"), 3, 1);
    grid->resize(1366, 768);
    // Row 6 has sfdy set, since 6 % 5 == 1.
    orders.dataSet->setCurrentRow(6); // printed
    shoot(grid, path);
    delete grid;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, since the platform is picked when the application starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    QFile skin(QStringLiteral(KESTROW_SKIN));
    // The skin is optional: without the file the grid is drawn unstyled.
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));

    TestFolders folders;
    OrderFixture orders(folders.root(), sampleRows());
    orders.model->setRowColour(rowColour);

    DataGrid *grid = makeGrid(orders);
    SetupGrid(grid, false);
    for (const char *field : {"kdfy", "gmsl", "hjje"})
        SetGridFooter(grid, QString::fromLatin1(field), 2, 1);
    // Two title clicks, the second with Control held, so that both columns show sort marks.
    grid->clickTitle(grid->columnIndex(QStringLiteral("gmsl")));
    grid->clickTitle(grid->columnIndex(QStringLiteral("hjje")), Qt::ControlModifier);
    // Row 3 is 已发货 and not printed, so it has no row colour.
    orders.dataSet->setCurrentRow(3);
    shoot(grid, out + QStringLiteral("/grid.png"));
    delete grid;

    grid = makeGrid(orders);
    grid->setRowNumbers(true);
    SetGridFooter(grid, QStringLiteral("kdfy,hjje"), 3, 1);
    SetupGrid(grid, true);
    grid->setFilterText(QStringLiteral("ddzt"), QStringLiteral("等待"));
    grid->applyFilter();
    shoot(grid, out + QStringLiteral("/grid-filter.png"));
    delete grid;

    // A folder of its own, because OrderFixture creates tb_ddb afresh and would fail on the
    // orders.mdb already written in the first folder.
    const QString large = folders.root() + QStringLiteral("/large");
    QDir().mkpath(large);
    shootLargeSum(large, out + QStringLiteral("/grid-1366.png"));
    return 0;
}
