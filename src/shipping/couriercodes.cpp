/*
 * Maps an order's courier name to how the shipping page names that courier. courierCodeFor scans
 * the row table twice, once with each row's online comparison and once with its offline one. This
 * lets a name match a row online and miss it offline. recognisedCouriers is a separate fixed list
 * that the button ranking compares codes against.
 */
#include "couriercodes.h"

namespace {

struct CourierRow {
    const char *name;
    bool upperOnline;  // compare upper-cased when looking for the online code
    bool upperOffline; // the same for the offline code
    const char *onlineCode;
    // This is added to the offline base ordinal to give the offline button. Every row with 17 has
    // otherCompany true, and every other row has it false.
    int offset;
    const char *offlineCode;
    bool otherCompany;
};

// Every courier the shipping page knows, as the page names it.
const CourierRow courierRows[] = {
    {"韵达快运", false, false, "YUNDA", 5, "YUNDA", false},
    {"天天快递", false, false, "TTKDEX", 6, "TTKDEX", false},
    {"中通速递", false, false, "ZTO", 3, "ZTO", false},
    {"圆通速递", false, false, "YTO", 2, "YTO", false},
    {"CCES", true, true, "CCES", 14, "CCES", false},
    {"汇通快运", false, false, "HTKY", 10, "HTKY", false},
    {"顺丰速运", false, false, "SF", 13, "SF", false},
    {"德邦物流", false, false, "DBL", 12, "DBL", false},
    {"佳吉快运", false, false, "CNEX", 17, "OTHER", true},
    {"宅急送", false, false, "ZJS", 4, "ZJS", false},
    {"联邦快递", false, false, "FEDEX", 7, "FEDEX", false},
    {"星晨急便", false, false, "STARS", 11, "STARS", false},
    // The page writes this code with a lower-case e.
    {"E邮宝", true, true, "e邮宝", 17, "OTHER", true},
    {"EMS", true, true, "EMS", 1, "EMS", false},
    // Upper-cased online, exact offline: "申通e物流" books online, but offline it is another
    // company.
    {"申通E物流", true, false, "STO", 15, "STO", false},
    {"一邦速递", false, false, "", 8, "EBON", false},
    {"中铁快运", false, false, "", 9, "CRE", false},
    {"邮政平邮", false, false, "", 16, "POST", false},
    {"亚风", false, false, "", 17, "AIRFEX", true},
    {"全一", false, false, "", 17, "APEX", true},
    {"龙邦", false, false, "", 17, "LBEX", true},
    {"长宇", false, false, "", 17, "CYEXP", true},
    {"大田", false, false, "", 17, "DTW", true},
    {"长发", false, false, "", 17, "YUD", true},
    {"安得", false, false, "", 17, "ANTO", true},
};

// With upper set, only kdmc is upper-cased, so a row name must already be in upper-cased form to
// match. For example, "e邮宝" becomes "E邮宝" and matches that row.
bool sameName(const QString &kdmc, const char *name, bool upper)
{
    const QString expected = QString::fromUtf8(name);
    return upper ? asciiUpper(kdmc) == expected : kdmc == expected;
}

} // namespace

QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

CourierCode courierCodeFor(const QString &kdmc)
{
    // These are the defaults when no row matches: an empty onlineCode, so there is no online
    // booking, offset 17, code OTHER, and otherCompany true from the struct.
    CourierCode code;
    code.offlineCode = QStringLiteral("OTHER");
    for (const CourierRow &row : courierRows) {
        if (sameName(kdmc, row.name, row.upperOnline)) {
            code.onlineCode = QString::fromUtf8(row.onlineCode);
            break;
        }
    }
    // For "申通e物流", the online pass upper-cases it to "申通E物流" and finds STO. The offline pass
    // compares it exactly, misses, and leaves OTHER with offset 17.
    for (const CourierRow &row : courierRows) {
        if (sameName(kdmc, row.name, row.upperOffline)) {
            code.offset = row.offset;
            code.offlineCode = QString::fromUtf8(row.offlineCode);
            code.otherCompany = row.otherCompany;
            break;
        }
    }
    return code;
}

const QList<RecognisedCourier> &recognisedCouriers()
{
    // The list is built once on the first call and kept for the program's life. Its row order is
    // the order in which rankCourierButtons tries the codes, and the first equal code wins.
    static const QList<RecognisedCourier> couriers = [] {
        const char *const rows[][2] = {
            {"YUNDA", "韵达快运"}, {"TTKDEX", "天天快递"}, {"ZTO", "中通速递"},
            {"YTO", "圆通速递"},   {"CCES", "CCES"},       {"HTKY", "汇通快运"},
            {"SF", "顺丰速运"},    {"DBL", "德邦物流"},    {"CNEX", "佳吉快运"},
            {"ZJS", "宅急送"},     {"FEDEX", "联邦快递"},  {"STARS", "星晨急便"},
            {"E邮宝", "E邮宝"},    {"EMS", "EMS"},         {"STO", "申通E物流"},
        };
        QList<RecognisedCourier> list;
        for (const auto &row : rows)
            list.append({QString::fromUtf8(row[0]), QString::fromUtf8(row[1])});
        return list;
    }();
    return couriers;
}
