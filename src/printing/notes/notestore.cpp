#include "notestore.h"

#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"

namespace {

const QString notShipped = QStringLiteral("否");

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Column names come from the style table's constants only.
QString valuesLine(const QStringList &columns)
{
    return QStringLiteral("values(:") + columns.join(QStringLiteral(",:")) + QStringLiteral(" )");
}

void bindColumns(SqlStatement &statement, const QStringList &columns, const QVariantMap &values)
{
    statement.reset();
    for (const QString &column : columns)
        statement.bind(column, values.value(column));
    statement.step();
}

} // namespace

NoteStore::NoteStore(const Connection &db) : m_db(db) {}

NoteStore::~NoteStore() = default;

void NoteStore::clearNotes()
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_khb "));
    query.exec();
    query.clear();
    query.setSql(QStringLiteral("delete from tb_mxb "));
    query.exec();
}

void NoteStore::clearBatch()
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_hbxhb "));
    query.exec();
}

int NoteStore::printableRows(qint64 hbxh) const
{
    Query query(m_db);
    query.add(QStringLiteral("select count(*) as expr1001 from tb_ddb where sfth= :sfth and "
                             "hbxh= :hbxh and sffh= :sffh "));
    query.bindBool(QStringLiteral("sfth"), false);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.bindText(QStringLiteral("sffh"), notShipped);
    query.exec();
    return query.next() ? query.value(0).toInt() : 0;
}

int NoteStore::unprintedRows(qint64 hbxh) const
{
    Query query(m_db);
    query.add(QStringLiteral("select count(*) as expr1001 from tb_ddb where sfdy= :sfdy and "
                             "hbxh= :hbxh "));
    query.bindBool(QStringLiteral("sfdy"), false);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.exec();
    return query.next() ? query.value(0).toInt() : 0;
}

QList<NoteLine> NoteStore::lines(const QString &lineQuery, qint64 hbxh) const
{
    Query query(m_db);
    query.setSql(lineQuery);
    query.bindInteger(QStringLiteral("hbxh"), hbxh);
    query.bindBool(QStringLiteral("sfth"), false);
    query.bindText(QStringLiteral("sffh"), notShipped);
    query.bindText(QStringLiteral("cpmc"), QString());
    query.exec();
    const QStringList names = query.fieldNames();
    const auto column = [&names](const char *name) {
        return int(names.indexOf(QLatin1String(name)));
    };
    const int cpmc = column("cpmc"), ys = column("ys"), cm = column("cm"), gmsl = column("gmsl"),
              xsdj = column("xsdj"), hjje = column("hjje"), bz = column("bz"),
              tbyhm = column("tbyhm"), sjcjrq = column("sjcjrq"), ddh = column("ddh"),
              zzk = column("zzk"), kdfy = column("kdfy"), hh = column("hh"), mfbz = column("mfbz"),
              tcmc = column("tcmc"), sjh = column("sjh"), dhhm = column("dhhm"),
              sfrxm = column("sfrxm"), mcdp = column("mcdp"), sfrdz = column("sfrdz"),
              dcjrq = column("dcjrq");
    const auto text = [&query](int at) {
        return at < 0 ? QString() : textOf(query.value(at));
    };
    const auto number = [&query](int at) {
        return at < 0 ? 0.0 : query.value(at).toDouble();
    };
    QList<NoteLine> rows;
    while (query.next()) {
        NoteLine line;
        line.cpmc = text(cpmc);
        line.ys = text(ys);
        line.cm = text(cm);
        line.gmsl = number(gmsl);
        line.xsdj = number(xsdj);
        line.hjje = number(hjje);
        line.bz = text(bz);
        line.ddh = text(ddh);
        line.zzk = number(zzk);
        line.kdfy = number(kdfy);
        line.hh = text(hh);
        line.mfbz = text(mfbz);
        line.tcmc = text(tcmc);
        NoteOrder &order = line.order;
        order.tbyhm = text(tbyhm);
        order.sjcjrq = sjcjrq < 0 ? QVariant() : query.value(sjcjrq);
        order.sjh = text(sjh);
        order.dhhm = text(dhhm);
        order.sfrxm = text(sfrxm);
        order.mcdp = text(mcdp);
        order.sfrdz = text(sfrdz);
        order.dcjrq = dcjrq < 0 ? QVariant() : query.value(dcjrq);
        rows << line;
    }
    return rows;
}

NoteSender NoteStore::sender(const QString &shop) const
{
    Query query(m_db);
    query.add(QStringLiteral("select jbr,dwmc,sjhm,dh,bzsm,strwz from tb_fhrxxb where "
                             "tbyhm= :tbyhm order by iid limit 1"));
    query.bindText(QStringLiteral("tbyhm"), shop);
    query.exec();
    NoteSender sender;
    if (!query.next())
        return sender;
    sender.jbr = textOf(query.value(0));
    sender.dwmc = textOf(query.value(1));
    sender.sjhm = textOf(query.value(2));
    sender.dh = textOf(query.value(3));
    sender.bzsm = textOf(query.value(4));
    sender.strwz = textOf(query.value(5));
    return sender;
}

void NoteStore::addBatchNumbers(const QList<qint64> &numbers)
{
    SqlStatement insert(m_db, QStringLiteral("insert into tb_hbxhb(hbxh) values(:hbxh)"),
                        SqlStatement::Use::Reused);
    for (const qint64 hbxh : numbers) {
        insert.reset();
        insert.bind(QStringLiteral("hbxh"), SqlValue::integer(hbxh));
        insert.step();
    }
}

QList<qint64> NoteStore::batchNumbers() const
{
    Query query(m_db);
    query.setSql(QStringLiteral("select * from tb_hbxhb order by iid "));
    query.exec();
    QList<qint64> numbers;
    while (query.next())
        numbers << query.value(QStringLiteral("hbxh")).toLongLong();
    return numbers;
}

void NoteStore::dropBuyerlessHeaders()
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_khb where tbyhm= :tbyhm "));
    query.bindText(QStringLiteral("tbyhm"), QString());
    query.exec();
}

QString NoteStore::headerInsert(const QStringList &columns)
{
    return QStringLiteral("insert into tb_khb(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(")\n") + valuesLine(columns);
}

QString NoteStore::lineInsert(const QStringList &columns)
{
    return QStringLiteral("insert into tb_mxb(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(")\n ") + valuesLine(columns);
}

NoteStore::Writer::Writer(const Connection &db, const QStringList &headerColumns,
                          const QStringList &lineColumns)
    : m_headerColumns(headerColumns), m_lineColumns(lineColumns),
      m_header(std::make_unique<SqlStatement>(db, headerInsert(headerColumns),
                                              SqlStatement::Use::Reused)),
      m_line(std::make_unique<SqlStatement>(db, lineInsert(lineColumns), SqlStatement::Use::Reused))
{
}

NoteStore::Writer::~Writer() = default;

void NoteStore::Writer::insertLine(const QVariantMap &values)
{
    bindColumns(*m_line, m_lineColumns, values);
}

void NoteStore::Writer::insertHeader(const QVariantMap &values)
{
    bindColumns(*m_header, m_headerColumns, values);
}
