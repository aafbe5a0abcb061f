/*
 * Fills tb_ddb with a fixed set of synthetic orders for benchmarks to work on. Rows come in merge
 * groups of two or three that share a buyer, receiver, address, phones, capture time, shop,
 * courier, status and merge number, while each row draws its own goods, quantity and freight. A
 * fixed seed makes the data repeat from run to run. The whole fill and the final update of
 * tb_qsxhb's counter run in one transaction, and the counter is left at the last merge number.
 */
#include "benchorders.h"

#include <iterator>

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTime>

#include "pinyin.h"
#include "sqlstatement.h"
#include "sqlvalue.h"
#include "transaction.h"

namespace {

const char *const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "欧阳"};
const char *const givenNames[] = {"伟", "芳",   "娜",   "秀英", "敏",   "静",   "丽",
                                  "强", "磊",   "军",   "洋",   "勇",   "艳",   "杰",
                                  "娟", "涛",   "明",   "超",   "秀兰", "霞",   "平",
                                  "刚", "桂英", "晓燕", "子涵", "雨轩", "浩然", "欣怡"};

// An address's parts together with its postcode and phone area code, so one pick keeps them
// consistent.
struct Place {
    const char *province;
    const char *city;
    const char *district;
    const char *street;
    const char *postcode;
    const char *areaCode;
};
const Place places[] = {
    {"浙江省", "杭州市", "西湖区", "文三路", "310012", "0571"},
    {"浙江省", "宁波市", "鄞州区", "中山东路", "315100", "0574"},
    {"广东省", "广州市", "天河区", "天河北路", "510620", "020"},
    {"广东省", "深圳市", "南山区", "科技园南路", "518057", "0755"},
    {"江苏省", "南京市", "鼓楼区", "中山北路", "210009", "025"},
    {"江苏省", "苏州市", "工业园区", "星湖街", "215021", "0512"},
    {"上海", "上海市", "浦东新区", "张杨路", "200120", "021"},
    {"北京", "北京市", "朝阳区", "建国路", "100022", "010"},
    {"四川省", "成都市", "武侯区", "人民南路四段", "610041", "028"},
    {"湖北省", "武汉市", "洪山区", "珞喻路", "430074", "027"},
    {"山东省", "青岛市", "市南区", "香港中路", "266071", "0532"},
    {"福建省", "厦门市", "思明区", "湖滨南路", "361004", "0592"},
};
const char *const estates[] = {"阳光花园",   "金色家园", "翠苑一区", "万科城市花园",
                               "绿城桂花园", "世纪新城", "碧桂园",   "保利香槟国际"};

// One product; its price and cost feed xsdj, hjje, zrealje and cpcbj.
struct Goods {
    const char *name;
    const char *model;
    const char *category;
    double price;
    double cost;
};
const Goods goods[] = {
    {"2013新款韩版修身长袖T恤女装打底衫", "T1302 纯棉", "女装", 39.9, 18},
    {"秋冬加厚羊毛呢子大衣女中长款", "DY8861 毛呢", "女装", 268, 120},
    {"男士商务休闲衬衫长袖纯棉免烫", "CS2201 免烫", "男装", 89, 35},
    {"儿童卡通保暖棉袜5双装", "WZ05 五双", "童装", 19.9, 6.5},
    {"iPhone5手机壳硅胶保护套", "KE5S 透明", "数码配件", 15, 3.2},
    {"夏季清凉雪纺连衣裙碎花长裙", "LYQ337 雪纺", "女装", 119, 48},
    {"包邮 正品帆布鞋男女情侣休闲鞋", "FB-09 帆布", "鞋靴", 59, 22},
    {"家用不锈钢保温杯500ml", "BWB500 不锈钢", "家居", 45.8, 16},
    {"有机红枣新疆和田大枣500g", "HZ500 特级", "食品", 32, 14},
    {"真皮女士单肩包斜挎包", "BB-112 牛皮", "箱包", 199, 80},
    {"纯棉四件套床上用品1.8m床", "SJT18 全棉", "家纺", 158, 70},
    {"户外防水登山鞋男款", "DSX-7 防水", "鞋靴", 229, 95},
};
const char *const colours[] = {"红色", "黑色", "白色", "藏青", "卡其", "浅灰", "粉色", "军绿"};
const char *const sizes[] = {"S", "M", "L", "XL", "XXL", "均码", "36", "38", "40", "42"};
const char *const couriers[] = {"申通E物流", "圆通速递", "中通速递", "韵达快运", "EMS", "顺丰速运"};
const char *const statuses[] = {"买家已付款，等待卖家发货", "卖家已发货，等待买家确认", "交易成功",
                                "交易关闭", "退款中的订单"};
const char *const shops[] = {"杭州衣衣旗舰店", "宁波小铺", "时尚精品屋"};
const char *const remarks[] = {"请尽快发货，谢谢！", "不要发申通", "周末不在家，请工作日送达",
                               "颜色要和图片一样", "送人的，不要放价格单"};
const char *const sellerNotes[] = {"已改价", "老客户，送小礼品", "缺货，等三天",
                                   "已联系买家改地址"};
const char *const flags[] = {"红旗", "黄旗", "绿旗", "蓝旗", "紫旗"};
const char *const payWays[] = {"支付宝", "网银", "货到付款", "信用卡"};
const char *const salesmen[] = {"小王", "小李", "阿芳", "客服一号"};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// An element chosen uniformly by the generator, the array's length taken from its type; each call
// uses up one draw.
template <typename T, size_t N> const T &pick(const T (&items)[N], QRandomGenerator &random)
{
    return items[random.bounded(int(N))];
}

} // namespace

void fillOrders(const Connection &db, int rows, const QDate &lastDay)
{
    static const char *const columns[] = {
        "ddh",  "sfxz",   "qzbz", "tbyhm", "dysj",    "kdmc",   "sfrdz",  "sfsf",  "sfrxm",
        "bz",   "mfbz",   "ys",   "cm",    "cpmc",    "cpxhgg", "sfth",   "tcmc",  "sjh",
        "dhhm", "xsdj",   "ddzt", "gmsl",  "hjje",    "cjrq",   "kdps",   "kdfy",  "zzk",
        "kddh", "sjcjrq", "sfdy", "mcdp",  "sffk",    "sffh",   "sfthth", "sfhf",  "ssfl",
        "sfck", "cppy",   "sfsq", "sfdq",  "kdcbfy",  "ywy",    "mjfkfs", "cpcbj", "yzbm",
        "qtsm", "dcjrq",  "mjxz", "hh",    "zrealje", "sfgb",   "hbxh",   "ddysj"};
    // Column names and :name placeholders in the same order, so the insert can bind each value by
    // name.
    QStringList names;
    QStringList placeholders;
    for (const char *column : columns) {
        names << u(column);
        placeholders << QLatin1Char(':') + u(column);
    }
    // Pinyin initials of each product name, computed once per call and indexed like goods.
    QStringList initials;
    for (const Goods &item : goods)
        initials << PinyinInitials(u(item.name));

    // With the same seed, rows and lastDay every run writes the same data. Each draw follows from
    // the ones before it, so adding, removing or reordering any random call below changes every
    // later row.
    QRandomGenerator random(20110528);
    Transaction transaction(db);
    SqlStatement insert(db,
                        QStringLiteral("insert into tb_ddb (%1) values (%2)")
                            .arg(names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
                        SqlStatement::Use::Reused);
    int merge = 0;
    // row advances only in the inner loop, and merge counts groups from 1. The last group is cut
    // short when the rows run out: rows = 5 may give groups of 3 and 2 and end at merge 2.
    for (int row = 0; row < rows;) {
        ++merge;
        // One buyer, receiver and address per merge group.
        const int buyerNumber = random.bounded(20000);
        // For example 王伟_123: a surname, a given name and a number from 0 to 19999.
        const QString buyer = QStringLiteral("%1%2_%3")
                                  .arg(u(pick(surnames, random)), u(pick(givenNames, random)))
                                  .arg(buyerNumber);
        const QString receiver = u(pick(surnames, random)) + u(pick(givenNames, random));
        const Place &place = pick(places, random);
        // Renders like 浙江省 杭州市 西湖区 文三路12号 阳光花园5幢2单元603室. The room is 101 + floor × 100 + 0 to 3
        // with floor 0 to 19, so it runs from 101 to 1904.
        const QString address =
            QStringLiteral("%1 %2 %3 %4%5号 %6%7幢%8单元%9室")
                .arg(u(place.province), u(place.city), u(place.district), u(place.street))
                .arg(1 + random.bounded(300))
                .arg(u(pick(estates, random)))
                .arg(1 + random.bounded(30))
                .arg(1 + random.bounded(4))
                .arg(101 + random.bounded(20) * 100 + random.bounded(4));
        // An 11-digit mobile: 1, a digit from 3 to 8, and nine zero-padded digits. The landline is
        // the area code and an eight-digit number from 80000000.
        const QString mobile = QStringLiteral("1%1%2")
                                   .arg(3 + random.bounded(6))
                                   .arg(random.bounded(1000000000), 9, 10, QLatin1Char('0'));
        const QString phone =
            QStringLiteral("%1-%2").arg(u(place.areaCode)).arg(80000000 + random.bounded(10000000));
        // The capture day is up to 399 days before lastDay, at 08:00:00 to 21:59:59; the payment
        // time cjrq is up to three days earlier.
        const QDate day = lastDay.addDays(-random.bounded(400));
        const QDateTime captured(
            day, QTime(8 + random.bounded(14), random.bounded(60), random.bounded(60)));
        const QDateTime paid = captured.addSecs(-random.bounded(86400 * 3));
        const QString shop = u(pick(shops, random));
        const QString courier = u(pick(couriers, random));
        // The status cycles with the group number instead of a draw. Groups 4, 9, … get the refund
        // status and groups 5, 10, … the first one; printed marks every third group.
        const QString status = u(statuses[merge % 5]);
        const bool printed = merge % 3 == 0;
        // Two or three rows per group.
        const int items = 2 + random.bounded(2);
        for (int item = 0; item < items && row < rows; ++item, ++row) {
            const int goodsIndex = random.bounded(int(std::size(goods)));
            const Goods &thing = goods[goodsIndex];
            const double quantity = 1 + random.bounded(3);
            const double freight = 8 + random.bounded(5);
            insert.reset();
            const auto text = [&insert](const char *name, const QString &value) {
                insert.bind(QLatin1String(name), SqlValue::text(value));
            };
            // Unique per row: row × 7 leaves room for merge % 7, which is 0 to 6. Row 10 in group
            // 4 gets 100000000000074.
            text("ddh", QString::number(100000000000000LL + qint64(row) * 7 + merge % 7));
            insert.bind(QStringLiteral("sfxz"), SqlValue::boolean(random.bounded(10) == 0));
            text("qzbz", u(pick(flags, random)));
            text("tbyhm", buyer);
            // A printed group carries a print time one day after capture and the shared waybill
            // 368000000000 + merge; other groups get 未打印 and waybill 0.
            text("dysj", printed ? captured.addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                 : QStringLiteral("未打印"));
            text("kdmc", courier);
            text("sfrdz", address);
            text("sfsf", u(place.province));
            text("sfrxm", receiver);
            text("bz", u(pick(remarks, random)));
            text("mfbz", u(pick(sellerNotes, random)));
            text("ys", u(pick(colours, random)));
            text("cm", u(pick(sizes, random)));
            text("cpmc", u(thing.name));
            text("cpxhgg", u(thing.model));
            insert.bind(QStringLiteral("sfth"), SqlValue::boolean(random.bounded(20) == 0));
            text("tcmc", QStringLiteral("%1套餐%2").arg(u(thing.category)).arg(1 + goodsIndex % 3));
            text("sjh", mobile);
            text("dhhm", phone);
            insert.bind(QStringLiteral("xsdj"), SqlValue::currency(thing.price));
            text("ddzt", status);
            insert.bind(QStringLiteral("gmsl"), SqlValue::number(quantity));
            // hjje is price × quantity and zrealje adds the freight: 39.9 × 2 with freight 10
            // gives 79.8 and 89.8.
            insert.bind(QStringLiteral("hjje"), SqlValue::currency(thing.price * quantity));
            text("cjrq", paid.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            text("kdps", courier + QStringLiteral("（快递）"));
            insert.bind(QStringLiteral("kdfy"), SqlValue::currency(freight));
            // A discount of 1, 0.95 or 0.9.
            insert.bind(QStringLiteral("zzk"), SqlValue::number(1 - random.bounded(3) * 0.05));
            text("kddh", printed ? QString::number(368000000000LL + merge) : QStringLiteral("0"));
            insert.bind(QStringLiteral("sjcjrq"), SqlValue::dateTime(captured));
            insert.bind(QStringLiteral("sfdy"), SqlValue::boolean(printed));
            text("mcdp", shop);
            text("sffk", QStringLiteral("是"));
            text("sffh", printed ? QStringLiteral("是") : QStringLiteral("否"));
            // Only the refund status, which starts with 退款, marks the row as refunded.
            text("sfthth", status.startsWith(QStringLiteral("退款")) ? QStringLiteral("是")
                                                                     : QStringLiteral("否"));
            text("sfhf", random.bounded(4) == 0 ? QStringLiteral("是") : QStringLiteral("否"));
            text("ssfl", u(thing.category));
            text("sfck", printed ? QStringLiteral("是") : QStringLiteral("否"));
            text("cppy", initials.at(goodsIndex));
            text("sfsq", u(place.city));
            text("sfdq", u(place.district));
            insert.bind(QStringLiteral("kdcbfy"), SqlValue::currency(freight - 2));
            text("ywy", u(pick(salesmen, random)));
            text("mjfkfs", u(pick(payWays, random)));
            insert.bind(QStringLiteral("cpcbj"), SqlValue::currency(thing.cost));
            text("yzbm", u(place.postcode));
            text("qtsm", QStringLiteral("发票抬头：%1").arg(receiver));
            insert.bind(QStringLiteral("dcjrq"), SqlValue::dateTime(captured.addSecs(-3600)));
            text("mjxz", QStringLiteral("颜色分类：%1；尺码：%2")
                             .arg(u(pick(colours, random)), u(pick(sizes, random))));
            text("hh", QStringLiteral("HH%1-%2")
                           .arg(goodsIndex + 1, 3, 10, QLatin1Char('0'))
                           .arg(u(pick(sizes, random))));
            insert.bind(QStringLiteral("zrealje"),
                        SqlValue::currency(thing.price * quantity + freight));
            text("sfgb", QStringLiteral("否"));
            // Every row of a group shares its merge number.
            insert.bind(QStringLiteral("hbxh"), SqlValue::integer(merge));
            insert.bind(QStringLiteral("ddysj"), SqlValue::dateTime(captured.addDays(1)));
            insert.step();
        }
    }
    // Leaves the counter at the last group number so later numbering continues after it; it runs
    // in the same transaction, before the commit.
    SqlStatement counter(db, QStringLiteral("update tb_qsxhb set qsxh= :qsxh"));
    counter.bindAll({{QStringLiteral("qsxh"), SqlValue::integer(merge)}});
    counter.step();
    transaction.commit();
}
