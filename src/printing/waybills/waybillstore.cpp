/*
 * Runs the SQL behind waybill printing. It reads sender records and a merge group's goods rows
 * from tb_ddb, fills the staging table tb_fhzb through StagingWriter, and writes printed state,
 * waybill number and courier back to every order row of a group. The calls fit one order.
 * clearStaging() empties tb_fhzb. Then each group gets an insert with receiver and sender columns
 * and an empty fhnr, followed at once by an update of that row with its goods text, fee and total.
 * Finally dropEmptyStaging() removes rows left without goods text, and setStagingView() points the
 * report's dataset at what remains.
 */
#include "waybillstore.h"

#include <QHash>
#include <QSet>

#include "dataset.h"
#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"

namespace {

const QString notShipped = QStringLiteral("否");

QString textOf(const QVariant &value)
{
    // A null column becomes an empty text, so every text member of the structures below is a plain
    // string.
    return value.isNull() ? QString() : value.toString();
}

// A fee as the text the waybill shows: its shortest form, empty when there is none.
QString feeText(const QVariant &value)
{
    // A null fee stays empty and a numeric one is reformatted, so 12.0 reads as "12" and 12.50 as
    // "12.5"; text that is no number is kept as it stands.
    if (value.isNull())
        return {};
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber ? WaybillText::quantity(number) : value.toString();
}

// The common columns of every staging insert; fhnr is written by the update.
const QStringList commonColumns = {
    QStringLiteral("tbyhm"),   QStringLiteral("sjcjrq"), QStringLiteral("kddh"),
    QStringLiteral("kdmc"),    QStringLiteral("sfrdz"),  QStringLiteral("sfsf"),
    QStringLiteral("sfsq"),    QStringLiteral("sfdq"),   QStringLiteral("sfrxm"),
    QStringLiteral("sjh"),     QStringLiteral("dhhm"),   QStringLiteral("hbxh"),
    QStringLiteral("fhrxm"),   QStringLiteral("fhrdz"),  QStringLiteral("fhrsjhm"),
    QStringLiteral("fhrdhhm"), QStringLiteral("fhrq"),   QStringLiteral("fhrdw"),
    QStringLiteral("ddh"),     QStringLiteral("fhjbr"),  QStringLiteral("fhnr"),
};

} // namespace

WaybillStore::WaybillStore(const Connection &db) : PrintGroupStore(db) {}

WaybillStore::~WaybillStore() = default;

void WaybillStore::clearStaging()
{
    // Deletes every staging row, whatever job or group wrote it.
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_fhzb "));
    query.exec();
}

WaybillSender WaybillStore::sender(const QString &shop) const
{
    Query query(m_db);
    // When a shop has several records, the lowest iid wins; the password column is never selected.
    query.add(QStringLiteral("select jjr,jjrdz,sjhm,dh,dwmc,jbr,fhrsq,brqm,yzbm from tb_fhrxxb "
                             "where tbyhm= :tbyhm order by iid limit 1"));
    query.bindText(QStringLiteral("tbyhm"), shop);
    query.exec();
    WaybillSender sender;
    // With no record, every sender member stays empty, and the staging insert then writes blank
    // sender columns.
    if (!query.next())
        return sender;
    sender.jjr = textOf(query.value(0));
    sender.jjrdz = textOf(query.value(1));
    sender.sjhm = textOf(query.value(2));
    sender.dh = textOf(query.value(3));
    sender.dwmc = textOf(query.value(4));
    sender.jbr = textOf(query.value(5));
    sender.fhrsq = textOf(query.value(6));
    sender.brqm = textOf(query.value(7));
    sender.yzbm = textOf(query.value(8));
    return sender;
}

QList<WaybillGoodsRow> WaybillStore::goodsByOrderNumber(qint64 hbxh, bool withRemark) const
{
    Query query(m_db);
    // Only rows that are not held (sfth false) and still carry the notShipped marker in sffh
    // print. They come ordered by order number, then by iid within it.
    query.add(QStringLiteral("select cpmc,ddh,gmsl,kdfy,cm,ys,hh,bz from tb_ddb where hbxh= :hbxh "
                             "and sfth= :sfth and sffh= :sffh order by ddh, iid "));
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.bindBool(QStringLiteral("sfth"), false);
    query.bindText(QStringLiteral("sffh"), notShipped);
    query.exec();
    QList<WaybillGoodsRow> rows;
    // The size test follows next(), so reading ends as soon as maxGoodsRows rows are held; further
    // rows of the group are left unread.
    while (query.next() && rows.size() < WaybillText::maxGoodsRows) {
        WaybillGoodsRow row;
        row.cpmc = textOf(query.value(0));
        row.ddh = textOf(query.value(1));
        // A null quantity reads as 0.
        row.gmsl = query.value(2).toDouble();
        row.kdfy = feeText(query.value(3));
        row.cm = textOf(query.value(4));
        row.ys = textOf(query.value(5));
        row.hh = textOf(query.value(6));
        // Without the remark, bz stays empty and build() adds no remark part for the row.
        if (withRemark)
            row.bz = textOf(query.value(7));
        rows << row;
    }
    return rows;
}

double WaybillStore::totalQuantity(qint64 hbxh) const
{
    Query query(m_db);
    // Unlike the goods query, this sums every row of the group, held and shipped ones too. A group
    // without rows gives a null sum, which reads as 0.
    query.add(QStringLiteral("select sum(gmsl) as expr1001 from tb_ddb where hbxh= :hbxh"));
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.exec();
    return query.next() ? query.value(0).toDouble() : 0;
}

QList<WaybillGroup> WaybillStore::batchGroups() const
{
    // Every row of every group at once, groups in batch order and rows by iid: the first row
    // of a group gives the receiver, its printable rows the goods, all of them the total.
    SqlStatement select(
        m_db,
        QStringLiteral(
            "select d.hbxh,d.tbyhm,d.sjcjrq,d.kddh,d.kdmc,d.sfrdz,d.sfsf,d.sfsq,d.sfdq,d.sfrxm,"
            "d.sjh,d.dhhm,d.yzbm,d.mcdp,d.cpmc,d.ddh,d.gmsl,d.kdfy,d.cm,d.ys,d.hh,d.bz,"
            "d.sfth,d.sffh from tb_hbxhb h join tb_ddb d on d.hbxh = h.hbxh "
            "order by h.iid, d.iid"));
    // A change of hbxh from one row to the next starts a new group. Merge numbers without any
    // tb_ddb row do not appear, because of the inner join.
    QList<WaybillGroup> groups;
    qint64 current = 0;
    // any makes the very first row open a group even when its hbxh equals the starting value 0;
    // without it, groups.last() below would run on an empty list.
    bool any = false;
    while (select.step()) {
        const qint64 hbxh = select.columnValue(0).toLongLong();
        if (!any || hbxh != current) {
            any = true;
            current = hbxh;
            WaybillGroup group;
            WaybillReceiver &order = group.order;
            order.hbxh = hbxh;
            order.tbyhm = textOf(select.columnValue(1));
            order.sjcjrq = select.columnValue(2);
            order.kddh = textOf(select.columnValue(3));
            order.kdmc = textOf(select.columnValue(4));
            order.sfrdz = textOf(select.columnValue(5));
            order.sfsf = textOf(select.columnValue(6));
            order.sfsq = textOf(select.columnValue(7));
            order.sfdq = textOf(select.columnValue(8));
            order.sfrxm = textOf(select.columnValue(9));
            order.sjh = textOf(select.columnValue(10));
            order.dhhm = textOf(select.columnValue(11));
            order.yzbm = textOf(select.columnValue(12));
            order.mcdp = textOf(select.columnValue(13));
            // The receiver columns come from the group's first row only; later rows add goods and
            // quantity.
            groups << group;
        }
        WaybillGroup &group = groups.last();
        // The quantity counts toward the total before the printable test, so held or shipped rows
        // still add to it. For example, rows of 2 and 1.5 with the second held give a total of 3.5
        // and one goods row.
        const double quantity = select.columnValue(16).toDouble();
        group.total += quantity;
        // sfth counts as held when its stored value is any non-zero integer.
        const bool held = select.columnValue(22).toLongLong() != 0;
        const bool printable = !held && textOf(select.columnValue(23)) == notShipped;
        // Once maxGoodsRows goods are held, further rows are still read for the total but add no
        // goods.
        if (!printable || group.goods.size() >= WaybillText::maxGoodsRows)
            continue;
        WaybillGoodsRow row;
        row.cpmc = textOf(select.columnValue(14));
        row.ddh = textOf(select.columnValue(15));
        row.gmsl = quantity;
        row.kdfy = feeText(select.columnValue(17));
        row.cm = textOf(select.columnValue(18));
        row.ys = textOf(select.columnValue(19));
        row.hh = textOf(select.columnValue(20));
        // Unlike goodsByOrderNumber(), the remark is always read here.
        row.bz = textOf(select.columnValue(21));
        group.goods << row;
    }
    return groups;
}

void WaybillStore::dropEmptyStaging()
{
    Query query(m_db);
    // An empty fhnr and a null one are different to SQL equality, so both are deleted in turn.
    query.setSql(QStringLiteral("delete from tb_fhzb where fhnr= :fhnr "));
    query.bindText(QStringLiteral("fhnr"), QString());
    query.exec();
    query.clear();
    query.setSql(QStringLiteral("delete from tb_fhzb where fhnr is null "));
    query.exec();
}

WaybillStore::StagingWriter::StagingWriter(const Connection &db, const QStringList &extraColumns)
    : m_extra(extraColumns)
{
    // Placeholders are named after their columns (tbyhm binds as :tbyhm), so insert() binds by
    // name and the order of the extra columns does not matter.
    const QStringList columns = commonColumns + extraColumns;
    QStringList values;
    for (const QString &column : columns)
        values << QLatin1Char(':') + column;
    // Column names come from the constants above only.
    m_insert = std::make_unique<SqlStatement>(
        db,
        QStringLiteral("insert into tb_fhzb(%1) values(%2)")
            .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
        SqlStatement::Use::Reused);
    // last_insert_rowid() belongs to the connection, so update() must follow this writer's insert
    // with no other insert on that connection in between. The hbxh test makes a mismatch update
    // nothing rather than another group's row.
    m_update = std::make_unique<SqlStatement>(
        db,
        // The row the insert before it added, found by its key rather than by a scan.
        QStringLiteral("update tb_fhzb set fhnr= :fhnr,kdfy= :kdfy,cmyshh= :cmyshh,zsl= :zsl "
                       "where iid = last_insert_rowid() and hbxh= :hbxh"),
        SqlStatement::Use::Reused);
}

WaybillStore::StagingWriter::~StagingWriter() = default;

void WaybillStore::StagingWriter::insert(const WaybillReceiver &order, const WaybillSender &sender,
                                         const QDate &today)
{
    SqlStatement &s = *m_insert;
    s.reset();
    const auto text = [&s](const char *name, const QString &value) {
        s.bind(QLatin1String(name), SqlValue::text(value));
    };
    text("tbyhm", order.tbyhm);
    s.bind(QStringLiteral("sjcjrq"), SqlValue::forKind(FieldKind::Date, order.sjcjrq));
    text("kddh", order.kddh);
    text("kdmc", order.kdmc);
    text("sfrdz", order.sfrdz);
    text("sfsf", order.sfsf);
    text("sfsq", order.sfsq);
    text("sfdq", order.sfdq);
    text("sfrxm", order.sfrxm);
    text("sjh", order.sjh);
    text("dhhm", order.dhhm);
    s.bind(QStringLiteral("hbxh"), SqlValue::integer(order.hbxh));
    text("fhrxm", sender.jjr);
    text("fhrdz", sender.jjrdz);
    text("fhrsjhm", sender.sjhm);
    text("fhrdhhm", sender.dh);
    // fhrq is the print day given by the caller, not a column of the order.
    s.bind(QStringLiteral("fhrq"), SqlValue::date(today));
    text("fhrdw", sender.dwmc);
    // ddh and fhnr start empty; update() writes fhnr, and a row whose goods text stays empty is
    // removed by dropEmptyStaging().
    text("ddh", QString());
    text("fhjbr", sender.jbr);
    text("fhnr", QString());
    // Only the four known extra names are bound, each from the record its column needs. yzbm comes
    // from the order (the receiver), fhryzbm from the sender's yzbm.
    for (const QString &column : m_extra) {
        if (column == QLatin1String("fhrsq"))
            text("fhrsq", sender.fhrsq);
        else if (column == QLatin1String("brqm"))
            text("brqm", sender.brqm);
        else if (column == QLatin1String("yzbm"))
            text("yzbm", order.yzbm);
        else if (column == QLatin1String("fhryzbm"))
            text("fhryzbm", sender.yzbm);
    }
    s.step();
}

// The fee is stored as the text feeText() made and the total as a number; both go to the row the
// last insert added.
void WaybillStore::StagingWriter::update(qint64 hbxh, const WaybillContent &content, double total)
{
    SqlStatement &s = *m_update;
    s.reset();
    s.bind(QStringLiteral("fhnr"), SqlValue::text(content.fhnr));
    s.bind(QStringLiteral("kdfy"), SqlValue::text(content.kdfy));
    s.bind(QStringLiteral("cmyshh"), SqlValue::text(content.cmyshh));
    s.bind(QStringLiteral("zsl"), SqlValue::number(total));
    s.bind(QStringLiteral("hbxh"), SqlValue::integer(hbxh));
    s.step();
}

void WaybillStore::setStagingView(DataSet *staging)
{
    // Closed first because its SQL is replaced; it stays closed until the report opens it.
    staging->close();
    staging->clearSql();
    staging->clearParams();
    // Every staging row shows, in insert order, which is the order the groups were written.
    staging->setSql(QStringLiteral("select * from tb_fhzb order by iid "));
}

WaybillReceiver WaybillStore::receiverOf(const DataSet &orders)
{
    WaybillReceiver order;
    const auto text = [&orders](const char *name) {
        return orders.text(QLatin1String(name));
    };
    order.tbyhm = text("tbyhm");
    // The capture date is turned into the same stored date form that the staging insert binds.
    const QVariant captured = orders.field(QStringLiteral("sjcjrq"));
    order.sjcjrq = SqlValue::forKind(FieldKind::Date, captured);
    order.kddh = text("kddh");
    order.kdmc = text("kdmc");
    order.sfrdz = text("sfrdz");
    order.sfsf = text("sfsf");
    order.sfsq = text("sfsq");
    order.sfdq = text("sfdq");
    order.sfrxm = text("sfrxm");
    order.sjh = text("sjh");
    order.dhhm = text("dhhm");
    order.yzbm = text("yzbm");
    order.mcdp = text("mcdp");
    order.hbxh = orders.integer(QStringLiteral("hbxh"));
    return order;
}

QList<qint64> WaybillStore::stagedNumbers(DataSet *staging)
{
    // A closed dataset is opened first so its rows can be read.
    if (!staging->isOpen())
        staging->open();
    QList<qint64> numbers;
    // The field index is looked up once, then every row of the dataset is read in the dataset's
    // own order.
    const int field = staging->fieldIndex(QStringLiteral("hbxh"));
    for (int row = 0; row < staging->rowCount(); ++row)
        numbers << staging->value(row, field).toLongLong();
    return numbers;
}

void WaybillStore::markPrinted(qint64 hbxh, const QDate &today, const QString &printedAt)
{
    Query query(m_db);
    // Marks every row of the merge group as printed, storing the day as a date and the print time
    // as the caller's text.
    query.add(QStringLiteral("update tb_ddb set sfdy= :sfdy,ddysj= :ddysj,dysj= :dysj where "
                             "hbxh= :hbxh "));
    query.bindBool(QStringLiteral("sfdy"), true);
    query.bindDate(QStringLiteral("ddysj"), today);
    query.bindText(QStringLiteral("dysj"), printedAt);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.exec();
}

void WaybillStore::writeWaybill(qint64 hbxh, const QString &kddh, const QString &kdmc)
{
    Query query(m_db);
    // Sets the waybill number and courier on every row of the group, held and shipped rows
    // included.
    query.add(QStringLiteral("update tb_ddb set kddh= :kddh,kdmc= :kdmc where hbxh= :hbxh "));
    query.bindText(QStringLiteral("kddh"), kddh);
    query.bindText(QStringLiteral("kdmc"), kdmc);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.exec();
}

void WaybillStore::writeCourier(qint64 hbxh, const QString &kdmc)
{
    Query query(m_db);
    // Only the courier changes; any waybill number the rows hold is left as it is.
    query.add(QStringLiteral("update tb_ddb set kdmc= :kdmc where hbxh= :hbxh "));
    query.bindText(QStringLiteral("kdmc"), kdmc);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.exec();
}
