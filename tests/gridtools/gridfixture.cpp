/*
 * Builds a throwaway SQLite database in a temporary folder and fills it with four order rows.
 * Those rows are shown through a DataSet, a DataSetModel and a DataGrid for tests to work on. The
 * constructor creates the table with the raw SQLite API, then reopens the file as a Connection for
 * the inserts and the query. fillRows later swaps the rows while the same set, model and grid stay
 * in place. The destructor frees the objects in reverse order of building and closes the
 * connection last.
 */
#include "gridfixture.h"

#include <sqlite3.h>

#include "datagrid.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "rawsql.h"

GridFixture::GridFixture()
{
    const QString path = m_dir.filePath(QStringLiteral("orders.db"));
    sqlite3 *raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    // SQLite gives kdfy REAL affinity and xdsj TEXT affinity from the words REAL and TEXT in their
    // declared types.
    sqlite3_exec(raw,
                 "create table tb_dd (iid INTEGER PRIMARY KEY AUTOINCREMENT, ddh TEXT, "
                 "tbyhm TEXT, kdmc TEXT, shdz TEXT, kdfy CURRENCY REAL, gmsl INTEGER, "
                 "xdsj DATETIME TEXT, bz TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    m_db = Connection::open(path);
    // Sorted by ddh, these rows keep this order, so iid 1 to 4 match grid rows 0 to 3.
    // "20120001234567" sorts before its "_2" row because it is a prefix of it.
    const QList<QVariantList> rows = {
        {QStringLiteral("20120001234567"), QStringLiteral("xABy"), QStringLiteral("申通"),
         QStringLiteral("浙江省杭州市西湖区"), 12.5, 3, QStringLiteral("2012-05-01 00:00:00"),
         QStringLiteral("0571")},
        {QStringLiteral("20120001234567_2"), QStringLiteral("ab"), QStringLiteral("圆通"),
         QStringLiteral("上海市浦东新区"), 8.0, 1, QStringLiteral("2012-05-02 10:30:00"),
         QStringLiteral("")},
        {QStringLiteral("20120002000001"), QStringLiteral("abc"), QStringLiteral("韵达"),
         QStringLiteral("北京市朝阳区"), 100.25, 12, QStringLiteral("2012-06-15 00:00:00"),
         QStringLiteral("a\"b,c")},
        {QStringLiteral("20120003000002"), QStringLiteral("O'Brien"), QStringLiteral("申通"),
         QStringLiteral("广东省深圳市<南山区> & 福田"), 9.99, 2,
         QStringLiteral("2012-07-01 00:00:00"), QStringLiteral("{x}\\y")},
    };
    for (const QVariantList &row : rows)
        RawSql::run(m_db,
                    QStringLiteral("insert into tb_dd (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, "
                                   "bz) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    row);
    m_set = new DataSet(QStringLiteral("ADOQuery1"));
    m_set->setDatabase(m_db);
    m_set->setSql(QStringLiteral(
        "select ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz, iid from tb_dd order by ddh"));
    m_set->open();
    m_model = new DataSetModel(m_set);
    m_grid = new DataGrid;
    m_grid->setModel(m_model);
    // Column::of takes field, title and width. iid alone gets a fourth argument of false, and it
    // is the field that visibleFields leaves out.
    m_grid->setColumns({
        DataGrid::Column::of("ddh", "订单号", 120),
        DataGrid::Column::of("tbyhm", "买家", 80),
        DataGrid::Column::of("kdmc", "快递", 60),
        DataGrid::Column::of("shdz", "地址", 160),
        DataGrid::Column::of("kdfy", "快递费", 60),
        DataGrid::Column::of("gmsl", "数量", 50),
        DataGrid::Column::of("xdsj", "下单时间", 100),
        DataGrid::Column::of("bz", "备注", 60),
        DataGrid::Column::of("iid", "编号", 40, false),
    });
}

GridFixture::~GridFixture()
{
    delete m_grid;
    delete m_model;
    delete m_set;
    m_db.close();
}

QStringList GridFixture::visibleFields()
{
    return {QStringLiteral("ddh"),  QStringLiteral("tbyhm"), QStringLiteral("kdmc"),
            QStringLiteral("shdz"), QStringLiteral("kdfy"),  QStringLiteral("gmsl"),
            QStringLiteral("xdsj"), QStringLiteral("bz")};
}

void GridFixture::fillRows(int count)
{
    // The set is closed before the delete and reopened after the commit so it rereads the new
    // rows. With AUTOINCREMENT, deleted iids are not reused, so after the four starting rows the
    // generated ones begin at iid 5.
    m_set->close();
    RawSql::run(m_db, QStringLiteral("delete from tb_dd"));
    RawSql::run(m_db, QStringLiteral("begin"));
    // Row i gets a ddh of "2012" plus i zero-padded to ten digits; for example i = 7 gives
    // "20120000000007". That keeps text order equal to i order. kdfy is 1.5 + i and gmsl is i.
    for (int i = 0; i < count; ++i)
        RawSql::run(m_db,
                    QStringLiteral("insert into tb_dd (ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, "
                                   "bz) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("2012%1").arg(i, 10, 10, QLatin1Char('0')),
                     QStringLiteral("买家%1").arg(i), QStringLiteral("申通"),
                     QStringLiteral("地址%1").arg(i), 1.5 + i, i,
                     QStringLiteral("2012-05-01 00:00:00"), QStringLiteral("")});
    RawSql::run(m_db, QStringLiteral("commit"));
    m_set->open();
}
