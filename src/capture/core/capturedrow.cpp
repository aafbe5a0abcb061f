/*
 * Turns a parsed Taobao order into a tb_ddb row and writes it. insertStatement takes its columns
 * from the schema, fromTaobao fills the fields from the order, and bindTo binds each field under a
 * parameter named like its column, so all three must name the same columns. A caller either
 * prepares insertStatement once and calls bindTo for each row, or calls insert for a single row.
 */
#include "capturedrow.h"

#include <QStringList>

#include "pinyin.h"
#include "schema.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "taobaoparser.h"

// The columns of tb_ddb in table order up to sfgb, each with the parameter of its name.
QString CapturedRow::insertStatement()
{
    // The loop stops at iid, so only the columns in front of it are named; if iid were not in the
    // list, every column would be.
    QStringList columns;
    for (const char *column : Schema::ddbColumns) {
        if (qstrcmp(column, Columns::iid) == 0)
            break; // iid, hbxh and ddysj close the table and are not written
        columns << QLatin1String(column);
    }
    // With the columns ddh and sfxz, joining with "," and ",:" after a leading ":" gives "insert
    // into tb_ddb(ddh,sfxz) values(:ddh,:sfxz)".
    return QStringLiteral("insert into tb_ddb(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values(:") + columns.join(QStringLiteral(",:")) + QStringLiteral(")");
}

CapturedRow CapturedRow::fromTaobao(const ParsedOrder &order, const QString &shop,
                                    const QDate &captureDay)
{
    // Fields the order does not supply keep the struct defaults: sfxz true, sfth false, sfck "否",
    // the other money fields 0 and texts such as dysj, kddh or ywy empty.
    CapturedRow row;
    row.ddh = order.orderNumber;
    row.qzbz = order.flagColour;
    row.tbyhm = order.buyer;
    row.kdmc = order.rowCourier();
    row.sfrdz = order.address;
    row.sfsf = order.province;
    row.sfrxm = order.receiverName;
    row.bz = order.buyerMessage;
    row.ys = order.colour;
    row.cm = order.size;
    row.cpmc = order.goodsName;
    row.cpxhgg = order.productCode;
    row.tcmc = order.package;
    row.sjh = order.mobile;
    row.dhhm = order.telephone;
    row.xsdj = order.unitPriceValue();
    row.ddzt = order.statusText;
    row.gmsl = order.quantityValue();
    row.hjje = order.lineAmount();
    row.cjrq = order.dealTime;
    row.sjcjrq = captureDay;
    row.mcdp = shop;
    // sffk, sffh, sfthth, sfhf, sfgb and sfdy all come from the status text alone, so two orders
    // with the same status get the same flags.
    const StatusFlagValues flags = StatusFlags(order.statusText);
    row.sffk = flags.sffk;
    row.sffh = flags.sffh;
    row.sfthth = flags.sfthth;
    row.sfhf = flags.sfhf;
    row.sfgb = flags.sfgb;
    row.sfdy = flags.sfdy;
    row.cppy = PinyinInitials(order.goodsName);
    row.sfsq = order.city;
    row.sfdq = order.district;
    row.yzbm = order.postcode;
    row.dcjrq = order.dealDate;
    row.mjxz = order.buyerChoice;
    // hh repeats the product code already written to cpxhgg.
    row.hh = order.productCode;
    return row;
}

// Each value goes in as the SqlValue kind of its column: currency for money, number for gmsl and
// zzk, date for sjcjrq and dcjrq, boolean for sfxz, sfth and sfdy, text for the rest.
void CapturedRow::bindTo(SqlStatement &statement) const
{
    const auto text = [&statement](const QString &name, const QString &value) {
        statement.bind(name, SqlValue::text(value));
    };
    const auto currency = [&statement](const QString &name, double value) {
        statement.bind(name, SqlValue::currency(value));
    };
    const auto number = [&statement](const QString &name, double value) {
        statement.bind(name, SqlValue::number(value));
    };
    const auto boolean = [&statement](const QString &name, bool value) {
        statement.bind(name, SqlValue::boolean(value));
    };
    const auto date = [&statement](const QString &name, const QDate &value) {
        statement.bind(name, SqlValue::date(value));
    };
    // reset comes before the binds so that a statement already run for an earlier row can take
    // this row's values.
    statement.reset();
    text(QStringLiteral("ddh"), ddh);
    boolean(QStringLiteral("sfxz"), sfxz);
    text(QStringLiteral("qzbz"), qzbz);
    text(QStringLiteral("tbyhm"), tbyhm);
    text(QStringLiteral("dysj"), dysj);
    text(QStringLiteral("kdmc"), kdmc);
    text(QStringLiteral("sfrdz"), sfrdz);
    text(QStringLiteral("sfsf"), sfsf);
    text(QStringLiteral("sfrxm"), sfrxm);
    text(QStringLiteral("bz"), bz);
    text(QStringLiteral("mfbz"), mfbz);
    text(QStringLiteral("ys"), ys);
    text(QStringLiteral("cm"), cm);
    text(QStringLiteral("cpmc"), cpmc);
    text(QStringLiteral("cpxhgg"), cpxhgg);
    boolean(QStringLiteral("sfth"), sfth);
    text(QStringLiteral("tcmc"), tcmc);
    text(QStringLiteral("sjh"), sjh);
    text(QStringLiteral("dhhm"), dhhm);
    currency(QStringLiteral("xsdj"), xsdj);
    text(QStringLiteral("ddzt"), ddzt);
    number(QStringLiteral("gmsl"), gmsl);
    currency(QStringLiteral("hjje"), hjje);
    text(QStringLiteral("cjrq"), cjrq);
    text(QStringLiteral("kdps"), kdps);
    currency(QStringLiteral("kdfy"), kdfy);
    number(QStringLiteral("zzk"), zzk);
    text(QStringLiteral("kddh"), kddh);
    date(QStringLiteral("sjcjrq"), sjcjrq);
    boolean(QStringLiteral("sfdy"), sfdy);
    text(QStringLiteral("mcdp"), mcdp);
    text(QStringLiteral("sffk"), sffk);
    text(QStringLiteral("sffh"), sffh);
    text(QStringLiteral("sfthth"), sfthth);
    text(QStringLiteral("sfhf"), sfhf);
    text(QStringLiteral("ssfl"), ssfl);
    text(QStringLiteral("sfck"), sfck);
    text(QStringLiteral("cppy"), cppy);
    text(QStringLiteral("sfsq"), sfsq);
    text(QStringLiteral("sfdq"), sfdq);
    currency(QStringLiteral("kdcbfy"), kdcbfy);
    text(QStringLiteral("ywy"), ywy);
    text(QStringLiteral("mjfkfs"), mjfkfs);
    currency(QStringLiteral("cpcbj"), cpcbj);
    text(QStringLiteral("yzbm"), yzbm);
    text(QStringLiteral("qtsm"), qtsm);
    date(QStringLiteral("dcjrq"), dcjrq);
    text(QStringLiteral("mjxz"), mjxz);
    text(QStringLiteral("hh"), hh);
    currency(QStringLiteral("zrealje"), zrealje);
    text(QStringLiteral("sfgb"), sfgb);
}

// The statement is prepared anew on every call, which suits one row; for many rows the captures
// prepare it once and use bindTo.
void CapturedRow::insert(const Connection &db) const
{
    SqlStatement statement(db, insertStatement());
    bindTo(statement);
    while (statement.step()) {
    }
}
