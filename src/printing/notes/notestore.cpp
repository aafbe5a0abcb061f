/*
 * Clears the staging tables tb_khb and tb_mxb, reads a group's order lines, reads a shop's first
 * sender record, lists the merge numbers of tb_hbxhb, deletes headers whose buyer is empty, and
 * inserts header and line rows. LineReader and Writer prepare their statements once, in their
 * constructors. Each call then resets, binds and steps the same statement, so one reader or writer
 * can serve every group or note of a job.
 */
#include "notestore.h"

#include "query.h"
#include "sqlstatement.h"
#include "sqlvalue.h"

namespace {

// Bound as sffh in every line query, so only order rows whose sffh equals this text are read.
const QString notShipped = QStringLiteral("否");

QString textOf(const QVariant &value)
{
    // A null value gives a default-constructed QString rather than the variant's own string form.
    return value.isNull() ? QString() : value.toString();
}

// Column names come from the style table's constants only.
QString valuesLine(const QStringList &columns)
{
    // For example, the columns {tbyhm, rq} give "values(:tbyhm,:rq )". Placeholder names equal
    // column names, so bindColumns can bind by the same list.
    return QStringLiteral("values(:") + columns.join(QStringLiteral(",:")) + QStringLiteral(" )");
}

// The reset comes first so a prepared statement can be reused. A column absent from the map is
// bound as a default-constructed QVariant, and the step runs the insert once.
void bindColumns(SqlStatement &statement, const QStringList &columns, const QVariantMap &values)
{
    statement.reset();
    for (const QString &column : columns)
        statement.bind(column, values.value(column));
    statement.step();
}

} // namespace

NoteStore::NoteStore(const Connection &db) : PrintGroupStore(db) {}

NoteStore::~NoteStore() = default;

// Headers are deleted before lines, as two statements on one Query that is cleared between them.
void NoteStore::clearNotes()
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_khb "));
    query.exec();
    query.clear();
    query.setSql(QStringLiteral("delete from tb_mxb "));
    query.exec();
}

namespace {

// The order row columns a line takes, in the order LineReader keeps their indexes.
enum LineColumn {
    // The entries must stay in the same order as lineColumnNames. LineColumnCount sizes both that
    // array and m_columns.
    Cpmc,
    Ys,
    Cm,
    Gmsl,
    Xsdj,
    Hjje,
    Bz,
    Tbyhm,
    Sjcjrq,
    Ddh,
    Zzk,
    Kdfy,
    Hh,
    Mfbz,
    Tcmc,
    Sjh,
    Dhhm,
    Sfrxm,
    Mcdp,
    Sfrdz,
    Dcjrq,
    LineColumnCount
};
const char *const lineColumnNames[LineColumnCount] = {
    "cpmc", "ys", "cm",   "gmsl", "xsdj", "hjje", "bz",    "tbyhm", "sjcjrq", "ddh",  "zzk",
    "kdfy", "hh", "mfbz", "tcmc", "sjh",  "dhhm", "sfrxm", "mcdp",  "sfrdz",  "dcjrq"};

} // namespace

// Column names are lowered before matching, so a query's column case does not matter. m_columns
// gets one index per LineColumn, and indexOf leaves -1 where the query lacks a column. For
// example, a query selecting only cpmc through ddh leaves zzk, kdfy, hh, mfbz and most order
// fields at -1.
NoteStore::LineReader::LineReader(const Connection &db, const QString &lineQuery)
    : m_select(std::make_unique<SqlStatement>(db, lineQuery, SqlStatement::Use::Reused))
{
    QStringList names;
    for (int c = 0; c < m_select->columnCount(); ++c)
        names << m_select->columnName(c).toLower();
    for (const char *name : lineColumnNames)
        m_columns << int(names.indexOf(QLatin1String(name)));
}

NoteStore::LineReader::~LineReader() = default;

// The query must use the placeholders hbxh, sfth, sffh and cpmc. The empty cpmc is bound for the
// query's "cpmc<>" filter.
QList<NoteLine> NoteStore::LineReader::lines(qint64 hbxh)
{
    SqlStatement &s = *m_select;
    s.reset();
    s.bind(QStringLiteral("hbxh"), SqlValue::integer(hbxh));
    s.bind(QStringLiteral("sfth"), SqlValue::boolean(false));
    s.bind(QStringLiteral("sffh"), SqlValue::text(notShipped));
    s.bind(QStringLiteral("cpmc"), SqlValue::text(QString()));
    const auto value = [this, &s](LineColumn column) {
        const int at = m_columns.at(column);
        // A column the query lacks reads as an invalid QVariant, which gives empty text, zero
        // numbers and null dates.
        return at < 0 ? QVariant() : s.columnValue(at);
    };
    const auto text = [&value](LineColumn column) {
        return textOf(value(column));
    };
    const auto number = [&value](LineColumn column) {
        return value(column).toDouble();
    };
    QList<NoteLine> rows;
    // Each result row becomes one NoteLine, kept in the query's own order. Date columns stay raw
    // variants.
    while (s.step()) {
        NoteLine line;
        line.cpmc = text(Cpmc);
        line.ys = text(Ys);
        line.cm = text(Cm);
        line.gmsl = number(Gmsl);
        line.xsdj = number(Xsdj);
        line.hjje = number(Hjje);
        line.bz = text(Bz);
        line.ddh = text(Ddh);
        line.zzk = number(Zzk);
        line.kdfy = number(Kdfy);
        line.hh = text(Hh);
        line.mfbz = text(Mfbz);
        line.tcmc = text(Tcmc);
        NoteOrder &order = line.order;
        order.tbyhm = text(Tbyhm);
        order.sjcjrq = value(Sjcjrq);
        order.sjh = text(Sjh);
        order.dhhm = text(Dhhm);
        order.sfrxm = text(Sfrxm);
        order.mcdp = text(Mcdp);
        order.sfrdz = text(Sfrdz);
        order.dcjrq = value(Dcjrq);
        rows << line;
    }
    return rows;
}

// "order by iid limit 1" picks the first record. With no row, every field of the returned
// NoteSender stays empty.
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

// Reads hbxh by name from "select *". A null hbxh gives 0 through toLongLong.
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

// Deletes only headers whose tbyhm equals the bound empty text.
void NoteStore::dropBuyerlessHeaders()
{
    Query query(m_db);
    query.setSql(QStringLiteral("delete from tb_khb where tbyhm= :tbyhm "));
    query.bindText(QStringLiteral("tbyhm"), QString());
    query.exec();
}

// For example, {tbyhm, rq} gives "insert into tb_khb(tbyhm,rq)" then a newline and
// "values(:tbyhm,:rq )".
QString NoteStore::headerInsert(const QStringList &columns)
{
    return QStringLiteral("insert into tb_khb(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(")\n") + valuesLine(columns);
}

// Same form as headerInsert for tb_mxb, with a space after the newline.
QString NoteStore::lineInsert(const QStringList &columns)
{
    return QStringLiteral("insert into tb_mxb(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(")\n ") + valuesLine(columns);
}

// The statements are built from the same lists that bindColumns later walks, so the placeholders
// and the bound names agree.
NoteStore::Writer::Writer(const Connection &db, const QStringList &headerColumns,
                          const QStringList &lineColumns)
    : m_headerColumns(headerColumns), m_lineColumns(lineColumns),
      m_header(std::make_unique<SqlStatement>(db, headerInsert(headerColumns),
                                              SqlStatement::Use::Reused)),
      m_line(std::make_unique<SqlStatement>(db, lineInsert(lineColumns), SqlStatement::Use::Reused))
{
}

NoteStore::Writer::~Writer() = default;

// Inserts one tb_mxb row per call.
void NoteStore::Writer::insertLine(const QVariantMap &values)
{
    bindColumns(*m_line, m_lineColumns, values);
}

// Inserts one tb_khb row per call.
void NoteStore::Writer::insertHeader(const QVariantMap &values)
{
    bindColumns(*m_header, m_headerColumns, values);
}
