/*
 * Builds a synthetic GBK marketplace export and times the least work an import can do on it.
 * taobaoFile renders rows as text and encodes them. decodeByRows feeds the file to parseCsv in
 * decoded pieces that end on a row boundary, and bareRead and bareStage consume the fields
 * parseCsv yields. bareCopy and bareNumberedCopy then move staged rows from tb_ddexcelb into
 * tb_ddb with merge numbers, each as one SQL script inside one transaction. The row count is
 * passed through parseCsv from piece to piece, so only the file's first row is taken as the
 * header.
 */
#include "benchimport.h"

#include <cstdio>
#include <vector>

#include <unicode/ucnv.h>

#include <QFile>
#include <QStringList>

#include "gbkcodec.h"
#include "schema.h"

namespace BenchImport {

namespace {

// The 25 header titles, in the order the row template below fills its cells; bareStage's cells
// table addresses a row's fields by this 1-based position.
const char *const taobaoTitles[] = {
    "订单编号",     "买家会员名", "买家支付宝账号", "买家应付货款",     "买家应付邮费",
    "买家支付积分", "总金额",     "返点积分",       "买家实际支付金额", "买家实际支付积分",
    "订单状态",     "买家留言",   "收货人姓名",     "收货地址",         "运送方式",
    "联系电话",     "联系手机",   "订单创建时间",   "订单付款时间",     "宝贝标题",
    "宝贝种类",     "物流单号",   "物流公司",       "订单备注",         "宝贝总数量"};

} // namespace

// A Taobao export of the given rows in GBK, as the marketplace writes it.
QByteArray taobaoFile(int rows)
{
    QStringList header;
    for (const char *title : taobaoTitles)
        header << QString::fromUtf8(title);
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int r = 0; r < rows; ++r) {
        // Each arg fills every occurrence of its placeholder. For r = 7 the order number is
        // 900000000000000007, also in the waybill No:YT900000000000000007, and the buyer is 买家7.
        // %3 and %4 both become 0007, giving the street 某路0007号 and the mobile '13800130007. The
        // quoted message holds an ASCII comma that must not split the cell, while the status's
        // comma is full-width and never a separator.
        text += QStringLiteral(
                    "=\"%1\",买家%2,buyer%2@example.com,39.80,8,0,39.80,0,39.80,0,"
                    "买家已付款，等待卖家发货,\"请尽快, 谢谢\",收货人%2,浙江省 杭州市 西湖区 "
                    "某路%3号,快递,'0571-8888%3,'1380013%4,2011-05-20 9:58:00,2011-05-20 "
                    "10:11:12,夏季新款韩版修身显瘦连衣裙%5,1,No:YT%1,圆通速递,,2\r\n")
                    .arg(900000000000000000LL + r)
                    .arg(r % 30000)
                    .arg(r % 10000, 4, 10, QLatin1Char('0'))
                    .arg(r % 10000, 4, 10, QLatin1Char('0'))
                    .arg(r % 300);
    }
    return Gbk::encode(text);
}

namespace {

// The floor's text: the file read a megabyte at a time and decoded from GB18030 in pieces
// that end at a row's end (outside quotes), into one buffer kept between pieces.
struct Text {
    // Points into decodeByRows' buffer and counts UTF-16 units; it holds only until the handler
    // returns, because the next piece may resize and overwrite that buffer.
    const UChar *data = nullptr;
    qsizetype length = 0;
};

// Calls handle once per decoded piece, and never for a file that does not open. Bytes ending in an
// unfinished row are held back and put in front of the next megabyte, so no row is split between
// pieces.
template <typename PieceHandler> void decodeByRows(const QString &path, PieceHandler &&handle)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    UErrorCode status = U_ZERO_ERROR;
    // GB18030 is a superset of GBK, so the GBK file decodes with it unchanged.
    UConverter *converter = ucnv_open("GB18030", &status);
    std::vector<UChar> buffer;
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(1024 * 1024);
        const bool last = chunk.isEmpty();
        bytes += chunk;
        // On the last pass the cut is the final byte, so a last row without a newline is still
        // decoded; with nothing held back the cut is -1 and no piece is decoded.
        qsizetype cut = last ? bytes.size() - 1 : -1;
        bool quoted = false;
        // Scanning raw bytes works because neither GBK nor GB18030 uses 0x22 or 0x0A inside a
        // multi-byte character. quoted starts false on each pass because the held-back bytes
        // always begin a row, and a doubled quote toggles it twice. With no newline outside
        // quotes, the cut stays -1 and the bytes wait for the next chunk.
        for (qsizetype i = 0; !last && i < bytes.size(); ++i) {
            if (bytes.at(i) == '"')
                quoted = !quoted;
            else if (bytes.at(i) == '\n' && !quoted)
                cut = i;
        }
        if (cut >= 0) {
            // n bytes decode to at most n UTF-16 units, since one- and two-byte characters give
            // one unit and four-byte ones give two. The extra unit leaves room for the terminator,
            // and the buffer only grows.
            if (buffer.size() < size_t(cut) + 2)
                buffer.resize(size_t(cut) + 2);
            status = U_ZERO_ERROR;
            const int32_t length = ucnv_toUChars(converter, buffer.data(), int32_t(buffer.size()),
                                                 bytes.constData(), int32_t(cut + 1), &status);
            handle(Text{buffer.data(), length});
            bytes.remove(0, cut + 1);
        }
        if (last)
            break;
    }
    ucnv_close(converter);
}

// The floor's parse: each row's fields handed over as ranges of the text, quotes and ="…"
// taken off (a field with doubled quotes is copied once).
struct Field {
    const UChar *data;
    int length;
};

// Returns the rows argument advanced by the rows seen; callers pass that result back in, so row 1
// of the file is skipped only in the first piece. The ranges point into text or into unquoted, so
// a handler must copy anything it keeps.
template <typename RowHandler> int parseCsv(const Text &text, int rows, RowHandler &&handle)
{
    std::vector<Field> fields;
    // Copies for fields with doubled quotes, one buffer per field position modulo 32, kept across
    // rows so their storage is reused.
    std::vector<std::vector<UChar>> unquoted(32);
    const UChar *p = text.data;
    const UChar *end = p + text.length;
    while (p < end) {
        fields.clear();
        for (;;) {
            // Drops the = of an ="…" cell, so ="900000000000000007" is then read as a quoted
            // field.
            if (p + 1 < end && p[0] == u'=' && p[1] == u'"')
                ++p;
            if (p < end && *p == u'"') {
                const UChar *start = ++p;
                while (p < end && *p != u'"')
                    ++p;
                // Only a quote followed by a second quote stops being the end of the field: the
                // field is then copied, with each pair turned into one quote. Any other quoted
                // field is a range of the text, so "请尽快, 谢谢" yields 请尽快, 谢谢 with its comma.
                if (p + 1 < end && p[1] == u'"') {
                    std::vector<UChar> &buffer = unquoted[fields.size() % unquoted.size()];
                    buffer.assign(start, p);
                    while (p < end) {
                        if (*p == u'"') {
                            if (p + 1 < end && p[1] == u'"') {
                                buffer.push_back(u'"');
                                p += 2;
                                continue;
                            }
                            break;
                        }
                        buffer.push_back(*p++);
                    }
                    fields.push_back({buffer.data(), int(buffer.size())});
                } else {
                    fields.push_back({start, int(p - start)});
                }
                if (p < end)
                    ++p; // closing quote
            } else {
                const UChar *start = p;
                while (p < end && *p != u',' && *p != u'\r' && *p != u'\n')
                    ++p;
                fields.push_back({start, int(p - start)});
            }
            if (p < end && *p == u',') {
                ++p;
                continue;
            }
            if (p < end && *p == u'\r')
                ++p;
            if (p < end && *p == u'\n')
                ++p;
            break;
        }
        if (rows++ > 0) // row 1 is the header
            handle(fields);
    }
    return rows;
}

} // namespace

// The floor of reading: every field of every row touched, nothing kept.
int bareRead(const QString &path)
{
    // volatile forces every addition to happen, so the loop over the fields cannot be optimised
    // away.
    volatile qint64 units = 0;
    int rows = 0;
    decodeByRows(path, [&](const Text &text) {
        rows = parseCsv(text, rows, [&](const std::vector<Field> &fields) {
            for (const Field &field : fields)
                units = units + field.length;
        });
    });
    // Excludes the header; a file that does not open, or is empty, gives -1.
    return rows - 1;
}

// The floor of reading and staging: decode, parse and one prepared insert of the 31 columns
// per row, values bound as the file has them.
int bareStage(sqlite3 *db, const QString &path)
{
    // The write lock is taken at the start, and every row goes into this one transaction, which is
    // committed at the end.
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into tb_ddexcelb(ddh,tbyhm,kdfy,hjje,zrealje,ddzt,bz,sfrxm,mjxz,"
                       "dhhm,sjh,cjrq,cpmc,kddh,kdmc,mfbz,mcdp,sjcjrq,dcjrq,gmsl,xsdj,sfrdz,sfsf,"
                       "sfsq,sfdq,sffk,sffh,sfthth,sfhf,sfdy,sfgb) values(?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    // Cells in the order of the insert's columns (1-based; 0: a fixed value).
    static const int cells[] = {1, 2, 5,  7,  7, 11, 12, 13, 15, 16, 17, 19, 20, 22, 23, 24,
                                0, 0, 19, 25, 4, 14, 14, 14, 14, 0,  0,  0,  0,  0,  0};
    int rows = 0;
    // Parameter c + 1 takes file cell cells[c]; for example parameter 3 (kdfy) takes cell 5, the
    // postage. A cell of 0, or a cell past the end of a short row, binds 否.
    const auto insertRow = [&](const std::vector<Field> &fields) {
        for (int c = 0; c < 31; ++c) {
            const int cell = cells[c];
            if (cell == 0 || cell > int(fields.size())) {
                sqlite3_bind_text(insert, c + 1, "否", -1, SQLITE_STATIC);
            } else {
                const Field &field = fields[size_t(cell - 1)];
                // Field lengths count UTF-16 units, so the byte count is twice that.
                // SQLITE_TRANSIENT makes SQLite copy the text, because the field points into
                // buffers that later rows or pieces overwrite.
                sqlite3_bind_text16(insert, c + 1, field.data, field.length * 2, SQLITE_TRANSIENT);
            }
        }
        // Parameter 18 (sjcjrq) has cell 0 and so was bound to 否 in the loop; this rebinds it to a
        // fixed time before the step.
        sqlite3_bind_text(insert, 18, "2011-05-28 00:00:00", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    decodeByRows(path, [&](const Text &text) { rows = parseCsv(text, rows, insertRow); });
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return rows - 1;
}

// The floor of the copy: its statements run bare, numbering included.
void bareCopy(sqlite3 *db, qint64 counter)
{
    const QByteArray columns = Schema::columnList(Schema::ddbColumns, Schema::Key::Leave).toUtf8();
    // Copies the lowest-iid staged row of each order number not yet in tb_ddb, then deletes the
    // staged rows that have an order number. It then numbers every tb_ddb row whose hbxh is 0 or
    // null: one buyer at one sjcjrq is a group, and a row without a buyer is a group alone. Groups
    // take counter plus their position in sjcjrq, iid order, with is matching a null sjcjrq. With
    // counter 100 and three groups the numbers are 101 to 103, and qsxh becomes 103.
    const QByteArray sql =
        "begin immediate;"
        "insert into tb_ddb (" +
        columns + ") select " + columns +
        " from tb_ddexcelb s where s.iid in (select min(iid) from tb_ddexcelb where ddh <> '' "
        "group by ddh) and not exists (select 1 from tb_ddb d where d.ddh = s.ddh);"
        "delete from tb_ddexcelb where ddh <> '';"
        "create temp table if not exists bare_groups (position integer primary key, tbyhm text "
        "collate nocase, sjcjrq, iid integer, single integer);"
        "delete from bare_groups;"
        "insert into bare_groups (position,tbyhm,sjcjrq,iid,single) "
        "with unnumbered(tbyhm,sjcjrq,iid) as materialized (select tbyhm,sjcjrq,iid from tb_ddb "
        "where hbxh=0 union all select tbyhm,sjcjrq,iid from tb_ddb where hbxh is null), "
        "groups(tbyhm,sjcjrq,iid,single) as (select tbyhm,sjcjrq,min(iid),0 from unnumbered "
        "where tbyhm<>'' group by tbyhm,sjcjrq union all select tbyhm,sjcjrq,iid,1 from "
        "unnumbered where tbyhm is null or tbyhm='') "
        "select row_number() over (order by sjcjrq,iid),tbyhm,sjcjrq,iid,single from groups;"
        "update tb_ddb set hbxh=" +
        QByteArray::number(counter) +
        " + g.position from bare_groups g where g.single=0 and tb_ddb.tbyhm=g.tbyhm and "
        "tb_ddb.sjcjrq is g.sjcjrq;"
        "update tb_ddb set hbxh=" +
        QByteArray::number(counter) +
        " + g.position from bare_groups g where g.single=1 and tb_ddb.iid=g.iid;"
        "update tb_qsxhb set qsxh=" +
        QByteArray::number(counter) +
        " + (select count(*) from bare_groups);"
        "delete from bare_groups;"
        "commit;";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::printf("bare copy failed: %s\n", error);
        sqlite3_free(error);
    }
}

// The floor of the copy with the rows numbered first: the staged rows to copy wait in a scratch
// table, the groups are numbered with them counted after every row of tb_ddb, and the rows go in
// with their numbers.
void bareNumberedCopy(sqlite3 *db, qint64 counter)
{
    // The highest iid in tb_ddb, or 0 when the table is empty. Adding it to a staged iid sorts
    // incoming rows after every existing row in the numbering's iid order, and subtracting it maps
    // a single group's iid back to bare_incoming.
    qint64 past = 0;
    {
        sqlite3_stmt *highest = nullptr;
        sqlite3_prepare_v2(db, "select coalesce(max(iid),0) from tb_ddb", -1, &highest, nullptr);
        if (sqlite3_step(highest) == SQLITE_ROW)
            past = sqlite3_column_int64(highest, 0);
        sqlite3_finalize(highest);
    }
    QByteArray columns;
    QByteArray values;
    // Every column except iid; hbxh comes from the numbered bare_incoming row, and the rest from
    // the staged row it names.
    for (const char *column : Schema::ddbColumns) {
        if (QByteArray(column) == "iid")
            continue;
        if (!columns.isEmpty()) {
            columns += ',';
            values += ',';
        }
        columns += column;
        values += QByteArray(column) == "hbxh" ? QByteArray("n.hbxh") : "s." + QByteArray(column);
    }
    const QByteArray base = QByteArray::number(counter);
    const QByteArray offset = QByteArray::number(past);
    // bare_incoming holds the staged rows to copy under their staging iid. Unnumbered rows of
    // tb_ddb and bare_incoming are grouped and numbered together, and both tables get their
    // numbers. The new rows then go into tb_ddb already numbered, in staging order. With past 500,
    // a staged single row of iid 3 is numbered as 503, and g.iid - 500 finds it again. Grouping by
    // buyer collate nocase puts names that differ only in case into one group.
    const QByteArray sql =
        "begin immediate;"
        "create temp table if not exists bare_incoming (iid integer primary key, tbyhm text "
        "collate nocase, sjcjrq, hbxh integer);"
        "delete from bare_incoming;"
        "insert into bare_incoming (iid,tbyhm,sjcjrq,hbxh) select iid,tbyhm,sjcjrq,hbxh from "
        "tb_ddexcelb s where s.iid in (select min(iid) from tb_ddexcelb where ddh <> '' group by "
        "ddh) and not exists (select 1 from tb_ddb d where d.ddh = s.ddh);"
        "create temp table if not exists bare_groups (position integer primary key, tbyhm text "
        "collate nocase, sjcjrq, iid integer, single integer);"
        "delete from bare_groups;"
        "insert into bare_groups (position,tbyhm,sjcjrq,iid,single) "
        "with unnumbered(tbyhm,sjcjrq,iid) as materialized (select tbyhm,sjcjrq,iid from tb_ddb "
        "where hbxh=0 union all select tbyhm,sjcjrq,iid from tb_ddb where hbxh is null union all "
        "select tbyhm,sjcjrq,iid+" +
        offset +
        " from bare_incoming where hbxh=0 or hbxh is null), "
        "groups(tbyhm,sjcjrq,iid,single) as (select tbyhm,sjcjrq,min(iid),0 from unnumbered "
        "where tbyhm<>'' group by tbyhm collate nocase,sjcjrq union all select tbyhm,sjcjrq,iid,1 "
        "from unnumbered where tbyhm is null or tbyhm='') "
        "select row_number() over (order by sjcjrq,iid),tbyhm,sjcjrq,iid,single from groups;"
        "update tb_ddb set hbxh=" +
        base +
        " + g.position from bare_groups g where g.single=0 and tb_ddb.tbyhm=g.tbyhm and "
        "tb_ddb.sjcjrq is g.sjcjrq;"
        "update tb_ddb set hbxh=" +
        base +
        " + g.position from bare_groups g where g.single=1 and tb_ddb.iid=g.iid;"
        "update bare_incoming set hbxh=" +
        base +
        " + g.position from bare_groups g where g.single=0 and bare_incoming.tbyhm=g.tbyhm and "
        "bare_incoming.sjcjrq is g.sjcjrq;"
        "update bare_incoming set hbxh=" +
        base + " + g.position from bare_groups g where g.single=1 and bare_incoming.iid=g.iid-" +
        offset +
        ";"
        "insert into tb_ddb (" +
        columns + ") select " + values +
        " from bare_incoming n join tb_ddexcelb s on s.iid = n.iid order by n.iid;"
        "delete from tb_ddexcelb where ddh <> '';"
        "update tb_qsxhb set qsxh=" +
        base +
        " + (select count(*) from bare_groups);"
        "delete from bare_groups;"
        "delete from bare_incoming;"
        "commit;";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::printf("bare numbered copy failed: %s\n", error);
        sqlite3_free(error);
    }
}

} // namespace BenchImport
