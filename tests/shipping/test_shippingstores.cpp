// The statements of the waybill-number lists and the barcode check, and the values the
// shipping page's script gets and gives back, without the shipping window and its browser.

#include <QTest>

#include "consignpagescript.h"
#include "orderdatabase.h"
#include "orderrows.h"
#include "query.h"
#include "scanliststore.h"
#include "shippingstore.h"
#include "sqlvalue.h"
#include "testfolders.h"

namespace {

// The day every addRow row is inserted with.
const QDate day(2013, 5, 1);
// The two sffh values: shipped and not shipped.
const QString shipped = QStringLiteral("是");
const QString unshipped = QStringLiteral("否");

// A new order database on its own connection, gone with the object.
struct ScratchDatabase {
    // Declared before db: members are built in declaration order, so the folders exist when the
    // constructor creates the database in them, and they are destroyed only after db.
    TestFolders folders;
    Connection db;
    ScratchDatabase()
    {
        createOrderDatabase(orderDatabasePath(folders.home()));
        db = openOrderDatabase(folders.home());
    }
    ~ScratchDatabase() { db.close(); }
};

// ddh is inserted last, so it wins over any ddh passed in more. The returned value is the one the
// barcode test compares with an iid, that of the new row.
qint64 addRow(const Connection &db, const char *ddh, qint64 hbxh, const QVariantMap &more = {})
{
    QVariantMap values = more;
    values.insert(QStringLiteral("ddh"), QString::fromLatin1(ddh));
    return OrderRows::insertOrder(db, QStringLiteral("b"), day, hbxh, values);
}

QString waybillOf(const Connection &db, const char *ddh)
{
    return OrderRows::orderRow(db, QString::fromLatin1(ddh))
        .value(QStringLiteral("kddh"))
        .toString();
}

// Gives the first column of each result row as text, in the query's order.
QStringList column(const Connection &db, const QString &sql)
{
    Query q(db);
    q.setSql(sql);
    q.exec();
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

class TestShippingStores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberGroupsKeepsShippedRowsTheirNumber();
    void refusedNumberingWritesNothing();
    void barcodeCheckNumbersTheCheckedRowsOnly();
    void scannedList();
    void walkArgument_data();
    void walkArgument();
    void walkResult();
};

void TestShippingStores::numberGroupsKeepsShippedRowsTheirNumber()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    addRow(db, "10000000000001", 1);
    addRow(db, "10000000000001_2", 1);
    addRow(db, "10000000000002", 1,
           {{QStringLiteral("sffh"), shipped}, {QStringLiteral("kddh"), QStringLiteral("OLD")}});
    addRow(db, "10000000000003", 2, {{QStringLiteral("kddh"), QStringLiteral("WAS")}});
    addRow(db, "10000000000004", 3);
    // A stale group already in the scratch table; after numbering only this numbering's groups are
    // expected there.
    OrderRows::exec(db, QStringLiteral("insert into tb_hbxhb(hbxh) values(9)"));

    // Groups are given as group and number pairs, group 2 first; group 3 is left out and should
    // stay without a number.
    ScanListStore(db).numberGroups({{2, QStringLiteral("K2")}, {1, QStringLiteral("K1")}});

    QCOMPARE(waybillOf(db, "10000000000001"), QStringLiteral("K1"));
    QCOMPARE(waybillOf(db, "10000000000001_2"), QStringLiteral("K1"));
    // The shipped row of group 1 keeps OLD, while …3's WAS is replaced by K2.
    QCOMPARE(waybillOf(db, "10000000000002"), QStringLiteral("OLD"));
    QCOMPARE(waybillOf(db, "10000000000003"), QStringLiteral("K2"));
    QCOMPARE(waybillOf(db, "10000000000004"), QString());
    // The scratch table holds the groups of this numbering, in order.
    QCOMPARE(column(db, QStringLiteral("select hbxh from tb_hbxhb order by iid")),
             (QStringList{"2", "1"}));
}

void TestShippingStores::refusedNumberingWritesNothing()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    addRow(db, "10000000000001", 1);
    addRow(db, "10000000000002", 2);
    OrderRows::exec(db, QStringLiteral("insert into tb_hbxhb(hbxh) values(9)"));
    // The trigger aborts only when kddh would become BAD, that is, on group 2's update, which
    // comes after group 1's.
    OrderRows::exec(db, QStringLiteral("create trigger refuse before update of kddh on tb_ddb "
                                       "when new.kddh = 'BAD' begin select raise(abort, "
                                       "'refused'); end"));

    bool refused = false;
    try {
        ScanListStore(db).numberGroups({{1, QStringLiteral("K1")}, {2, QStringLiteral("BAD")}});
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
    // Group 1's K1 is not kept either, and the scratch table still holds only the old 9, so a
    // refused numbering leaves both tables as they were.
    QCOMPARE(waybillOf(db, "10000000000001"), QString());
    QCOMPARE(column(db, QStringLiteral("select hbxh from tb_hbxhb")), QStringList{"9"});
}

void TestShippingStores::barcodeCheckNumbersTheCheckedRowsOnly()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    // Each item carries a barcode in cpxhgg and a prior waybill number PRE, so later checks can
    // tell a replaced, a cleared and a kept number apart.
    const auto item = [](const char *cpxhgg, const QVariantMap &more = {}) {
        QVariantMap values = more;
        values.insert(QStringLiteral("cpxhgg"), QString::fromLatin1(cpxhgg));
        values.insert(QStringLiteral("kddh"), QStringLiteral("PRE"));
        return values;
    };
    const qint64 first = addRow(db, "10000000000001", 1, item("A"));
    addRow(db, "10000000000001_2", 1, item("A"));
    const qint64 second = addRow(db, "10000000000001_3", 1, item("B"));
    addRow(db, "10000000000002", 1, item("A", {{QStringLiteral("sffh"), shipped}}));
    addRow(db, "10000000000003", 2, item("B"));

    ScanListStore store(db);
    store.loadCheckGroup(1);
    // Group 1 has four rows (…1, …1_2, …1_3 and the shipped …2), and all four are loaded; the
    // group-2 row is not.
    QCOMPARE(OrderRows::count(db, QStringLiteral("tb_ddbq")), 4);
    // A barcode finds the group's first row that carries it, with its own iid.
    const auto a = store.findBarcode(QStringLiteral("A"));
    QVERIFY(a);
    QCOMPARE(a->iid, first);
    QCOMPARE(a->hbxh, 1);
    const auto b = store.findBarcode(QStringLiteral("B"));
    QVERIFY(b);
    QCOMPARE(b->iid, second);
    // A barcode no row carries finds nothing.
    QVERIFY(!store.findBarcode(QStringLiteral("C")));
    store.addChecked(*a);
    store.addChecked(*b);

    // Only the two checked rows get K9.
    store.numberChecked(1, QStringLiteral("K9"));
    QCOMPARE(waybillOf(db, "10000000000001"), QStringLiteral("K9"));
    QCOMPARE(waybillOf(db, "10000000000001_3"), QStringLiteral("K9"));
    // The group's unchecked row loses the number it had; shipped rows and other groups keep theirs.
    QCOMPARE(waybillOf(db, "10000000000001_2"), QString());
    QCOMPARE(waybillOf(db, "10000000000002"), QStringLiteral("PRE"));
    QCOMPARE(waybillOf(db, "10000000000003"), QStringLiteral("PRE"));

    // Clearing the barcode check empties both of its tables.
    ShippingStore(db).clearBarcodeCheck();
    QCOMPARE(OrderRows::count(db, QStringLiteral("tb_hdb")), 0);
    QCOMPARE(OrderRows::count(db, QStringLiteral("tb_ddbq")), 0);
}

void TestShippingStores::scannedList()
{
    ScratchDatabase scratch;
    const Connection &db = scratch.db;
    const auto shop = [](const char *mcdp, const char *kddh) {
        return QVariantMap{{QStringLiteral("mcdp"), QString::fromUtf8(mcdp)},
                           {QStringLiteral("kddh"), QString::fromLatin1(kddh)}};
    };
    // Four orders in three shops, each with its own waybill number.
    addRow(db, "10000000000001", 1, shop("店一", "K1"));
    addRow(db, "10000000000002", 2, shop("店二", "K2"));
    addRow(db, "10000000000003", 3, shop("店二", "K3"));
    addRow(db, "10000000000004", 4, shop("店三", "K4"));

    ScanListStore store(db);
    ShippingStore shipping(db);
    QVERIFY(store.addToList(QStringLiteral("K2")));
    QVERIFY(store.addToList(QStringLiteral("K1")));
    QVERIFY(store.addToList(QStringLiteral("K3")));
    // A waybill number already on the list is refused.
    QVERIFY(!store.addToList(QStringLiteral("K1")));
    QVERIFY(store.isListed(QStringLiteral("K3")));
    QVERIFY(!store.isListed(QStringLiteral("K4")));
    // The list keeps the order of scanning, not of the orders.
    QCOMPARE(column(db, QStringLiteral("select kddh from tb_kddhb order by iid")),
             (QStringList{"K2", "K1", "K3"}));
    // K1 is in 店一 and K2, K3 are in 店二, so two shops.
    QCOMPARE(shipping.preScannedShopCount(), 2);

    // The listed orders are marked held; …4, whose K4 was never listed, stays unmarked.
    store.markListedHeld();
    QCOMPARE(column(db, QStringLiteral("select ddh from tb_ddb where sfth order by ddh")),
             (QStringList{"10000000000001", "10000000000002", "10000000000003"}));

    store.clearList();
    QVERIFY(!store.isListed(QStringLiteral("K2")));
    QCOMPARE(shipping.preScannedShopCount(), 0);
}

void TestShippingStores::walkArgument_data()
{
    // Each row gives a mode, the key the page script receives for it and the name modeName gives
    // it.
    QTest::addColumn<ShippingMode>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("online") << ShippingMode::Online << "online"
                            << "在线下单";
    QTest::newRow("time-limited") << ShippingMode::TimeLimited << "timeLimited"
                                  << "限时物流";
    QTest::newRow("self-arranged") << ShippingMode::SelfArranged << "selfArranged"
                                   << "自已联系物流";
    QTest::newRow("none") << ShippingMode::NoLogistics << "none"
                          << "无需物流";
}

void TestShippingStores::walkArgument()
{
    QFETCH(ShippingMode, mode);
    QFETCH(QString, key);
    QFETCH(QString, name);
    ConsignWalk walk;
    walk.mode = mode;
    // The remark and the waybill are given line breaks, quotes, a backslash and a closing script
    // tag, so the check below shows that toScriptArgument passes them on unchanged.
    walk.remark = QStringLiteral("第一行\r\n\"引号\" </script>");
    walk.waybill = QStringLiteral("Y\"a'b\\c");
    walk.selectOrdinal = 4;
    walk.confirmOrdinal = 5;
    walk.inputId = QStringLiteral("onlineMailNoYUNDA");
    walk.otherCompany = true;
    walk.otherCode = QStringLiteral("OTHER");
    walk.otherName = QStringLiteral("申通e物流");

    // The values go to the page as they are: the browser hands them over as JSON values.
    const QVariantMap argument = walk.toScriptArgument();
    QCOMPARE(argument.value(QStringLiteral("mode")).toString(), key);
    QCOMPARE(argument.value(QStringLiteral("remark")).toString(), walk.remark);
    QCOMPARE(argument.value(QStringLiteral("waybill")).toString(), walk.waybill);
    QCOMPARE(argument.value(QStringLiteral("select")).toInt(), 4);
    QCOMPARE(argument.value(QStringLiteral("confirm")).toInt(), 5);
    QCOMPARE(argument.value(QStringLiteral("inputId")).toString(), walk.inputId);
    QCOMPARE(argument.value(QStringLiteral("otherCompany")).toBool(), true);
    QCOMPARE(argument.value(QStringLiteral("otherCode")).toString(), walk.otherCode);
    QCOMPARE(argument.value(QStringLiteral("otherName")).toString(), walk.otherName);
    // modeName gives the mode's name as shown to the user.
    QCOMPARE(modeName(mode), name);
}

void TestShippingStores::walkResult()
{
    // Each number the page gives back, counts and ordinals alike, arrives as a double and is read
    // back as an int.
    const ConsignWalkResult walked = consignWalkResult(QVariantMap{
        {QStringLiteral("hasRemark"), true},
        {QStringLiteral("clicked"), QVariantList{4.0, 5.0}}, // page numbers arrive as doubles
        {QStringLiteral("buttons"), 21.0},
        {QStringLiteral("errors"), 1.0},
        {QStringLiteral("firstError"), QStringLiteral("no element offlineMailNoZTO")}});
    QVERIFY(walked.hasRemark);
    QCOMPARE(walked.clicked, (QList<int>{4, 5}));
    QCOMPARE(walked.buttons, 21);
    QCOMPARE(walked.errors, 1);
    QCOMPARE(walked.firstError, QStringLiteral("no element offlineMailNoZTO"));

    // A page whose script gave nothing back walked nothing.
    const ConsignWalkResult nothing = consignWalkResult(QVariant());
    QVERIFY(!nothing.hasRemark);
    QVERIFY(nothing.clicked.isEmpty());
    QCOMPARE(nothing.buttons, 0);
}

// QTEST_GUILESS_MAIN: these checks need no widgets, only the database and the script values.
QTEST_GUILESS_MAIN(TestShippingStores)
#include "test_shippingstores.moc"
