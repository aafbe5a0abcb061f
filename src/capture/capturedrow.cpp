/*
 * Turns an order parsed from a captured page into a row of tb_ddb and inserts it. fromTaobao()
 * copies the parsed fields into the row, derives the status flag columns from the status text and
 * the initials column from the goods name, and stamps the shop and the capture day. parameters()
 * maps each field to a typed SQL value under its column name. insert() binds that map to the
 * statement from insertStatement() by name. The two must name the same columns: each parameter
 * placeholder in the statement needs a bound value.
 */
#include "capture/capturedrow.h"

#include <QStringList>

#include "capture/taobaoparser.h"
#include "core/schema.h"
#include "platform/data/query.h"
#include "platform/data/sqlvalue.h"
#include "platform/pinyin.h"

// The columns of tb_ddb in table order up to sfgb, each with the parameter of its name.
QString CapturedRow::insertStatement()
{
    QStringList columns;
    // Stops at the first column named iid. If iid were missing, every column would be written.
    for (const char *column : Schema::ddbColumns) {
        if (qstrcmp(column, Columns::iid) == 0)
            break; // iid, hbxh and ddysj close the table and are not written
        columns << QLatin1String(column);
    }
    // For columns ddh, sfxz and qzbz this gives "insert into tb_ddb(ddh,sfxz,qzbz)
    // values(:ddh,:sfxz,:qzbz)".
    return QStringLiteral("insert into tb_ddb(") + columns.join(QLatin1Char(',')) +
           QStringLiteral(") values(:") + columns.join(QStringLiteral(",:")) + QStringLiteral(")");
}

CapturedRow CapturedRow::fromTaobao(const ParsedOrder &order, const QString &shop,
                                    const QDate &captureDay)
{
    // Fields not assigned below, such as sfxz, mfbz and kddh, keep the values a fresh CapturedRow
    // holds.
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
    // ddzt keeps the raw status text, and the flags below are derived from that same text.
    row.ddzt = order.statusText;
    row.gmsl = order.quantityValue();
    row.hjje = order.lineAmount();
    row.cjrq = order.dealTime;
    // sjcjrq is the day of capture. cjrq and dcjrq come from the order's deal time and deal date.
    row.sjcjrq = captureDay;
    row.mcdp = shop;
    // StatusFlags reads the status text once and fills every flag column from it.
    const StatusFlagValues flags = StatusFlags(order.statusText);
    row.sffk = flags.sffk;
    row.sffh = flags.sffh;
    row.sfthth = flags.sfthth;
    row.sfhf = flags.sfhf;
    row.sfgb = flags.sfgb;
    row.sfdy = flags.sfdy;
    // PinyinInitials is applied to the goods name, the same text that fills cpmc.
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

QVariantMap CapturedRow::parameters() const
{
    // Each field is wrapped by the SqlValue helper matching its kind: text, boolean, number,
    // currency or date.
    QVariantMap values;
    values.insert(QStringLiteral("ddh"), SqlValue::text(ddh));
    values.insert(QStringLiteral("sfxz"), SqlValue::boolean(sfxz));
    values.insert(QStringLiteral("qzbz"), SqlValue::text(qzbz));
    values.insert(QStringLiteral("tbyhm"), SqlValue::text(tbyhm));
    values.insert(QStringLiteral("dysj"), SqlValue::text(dysj));
    values.insert(QStringLiteral("kdmc"), SqlValue::text(kdmc));
    values.insert(QStringLiteral("sfrdz"), SqlValue::text(sfrdz));
    values.insert(QStringLiteral("sfsf"), SqlValue::text(sfsf));
    values.insert(QStringLiteral("sfrxm"), SqlValue::text(sfrxm));
    values.insert(QStringLiteral("bz"), SqlValue::text(bz));
    values.insert(QStringLiteral("mfbz"), SqlValue::text(mfbz));
    values.insert(QStringLiteral("ys"), SqlValue::text(ys));
    values.insert(QStringLiteral("cm"), SqlValue::text(cm));
    values.insert(QStringLiteral("cpmc"), SqlValue::text(cpmc));
    values.insert(QStringLiteral("cpxhgg"), SqlValue::text(cpxhgg));
    values.insert(QStringLiteral("sfth"), SqlValue::boolean(sfth));
    values.insert(QStringLiteral("tcmc"), SqlValue::text(tcmc));
    values.insert(QStringLiteral("sjh"), SqlValue::text(sjh));
    values.insert(QStringLiteral("dhhm"), SqlValue::text(dhhm));
    values.insert(QStringLiteral("xsdj"), SqlValue::currency(xsdj));
    values.insert(QStringLiteral("ddzt"), SqlValue::text(ddzt));
    values.insert(QStringLiteral("gmsl"), SqlValue::number(gmsl));
    values.insert(QStringLiteral("hjje"), SqlValue::currency(hjje));
    values.insert(QStringLiteral("cjrq"), SqlValue::text(cjrq));
    values.insert(QStringLiteral("kdps"), SqlValue::text(kdps));
    values.insert(QStringLiteral("kdfy"), SqlValue::currency(kdfy));
    values.insert(QStringLiteral("zzk"), SqlValue::number(zzk));
    values.insert(QStringLiteral("kddh"), SqlValue::text(kddh));
    values.insert(QStringLiteral("sjcjrq"), SqlValue::date(sjcjrq));
    values.insert(QStringLiteral("sfdy"), SqlValue::boolean(sfdy));
    values.insert(QStringLiteral("mcdp"), SqlValue::text(mcdp));
    values.insert(QStringLiteral("sffk"), SqlValue::text(sffk));
    values.insert(QStringLiteral("sffh"), SqlValue::text(sffh));
    values.insert(QStringLiteral("sfthth"), SqlValue::text(sfthth));
    values.insert(QStringLiteral("sfhf"), SqlValue::text(sfhf));
    values.insert(QStringLiteral("ssfl"), SqlValue::text(ssfl));
    values.insert(QStringLiteral("sfck"), SqlValue::text(sfck));
    values.insert(QStringLiteral("cppy"), SqlValue::text(cppy));
    values.insert(QStringLiteral("sfsq"), SqlValue::text(sfsq));
    values.insert(QStringLiteral("sfdq"), SqlValue::text(sfdq));
    values.insert(QStringLiteral("kdcbfy"), SqlValue::currency(kdcbfy));
    values.insert(QStringLiteral("ywy"), SqlValue::text(ywy));
    values.insert(QStringLiteral("mjfkfs"), SqlValue::text(mjfkfs));
    values.insert(QStringLiteral("cpcbj"), SqlValue::currency(cpcbj));
    values.insert(QStringLiteral("yzbm"), SqlValue::text(yzbm));
    values.insert(QStringLiteral("qtsm"), SqlValue::text(qtsm));
    values.insert(QStringLiteral("dcjrq"), SqlValue::date(dcjrq));
    values.insert(QStringLiteral("mjxz"), SqlValue::text(mjxz));
    values.insert(QStringLiteral("hh"), SqlValue::text(hh));
    values.insert(QStringLiteral("zrealje"), SqlValue::currency(zrealje));
    values.insert(QStringLiteral("sfgb"), SqlValue::text(sfgb));
    return values;
}

void CapturedRow::insert(const QSqlDatabase &db) const
{
    Query q(db);
    q.setSql(insertStatement());
    const QVariantMap values = parameters();
    // Binding by name makes the map's key order irrelevant to the statement's column order.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
}
