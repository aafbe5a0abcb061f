#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "dataset.h"
#include "initialisation.h"
#include "initialisationwindow.h"
#include "mergenumbers.h"
#include "programsettings.h"
#include "recordsfixture.h"

namespace {

// Every table the initialisation reads or must leave alone, with a digest of its rows.
const QStringList tables = {"tb_qsxhb", "tb_ddb", "tb_fhrxxb", "tb_cpmcb", "tb_ddexcelb", "tb_rzb",
                            "tb_rqb",   "szb",    "tb_kdmcb",  "tb_ddztb", "tb_fhzb",     "tb_dpb"};

} // namespace

class TestInitialisation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emptiesDataKeepsDefaultShop();
    void failureChangesNothing_data();
    void failureChangesNothing();
    void answeredNoChangesNothing();

private:
    QStringList digest() const;

    RecordsFixture *m_fixture = nullptr;
};

void TestInitialisation::init()
{
    m_fixture = new RecordsFixture;
    RecordsFixture &f = *m_fixture;
    f.exec(QStringLiteral("update tb_qsxhb set qsxh=42"));
    for (const char *shop : {"shopA", "shopB"})
        f.exec(QStringLiteral("insert into tb_fhrxxb(tbyhm,dwmc,mm) values(?,'x','sealed')"),
               {QString::fromUtf8(shop)});
    for (int i = 0; i < 3; ++i) {
        f.exec(QStringLiteral("insert into tb_ddb(ddh,tbyhm,hbxh,sjcjrq) values(?,?,42,"
                              "'2011-05-20 00:00:00')"),
               {QStringLiteral("D%1").arg(i), QStringLiteral("buyer")});
        f.exec(
            QStringLiteral("insert into tb_ddexcelb(ddh,sjcjrq) values(?,'2011-05-20 00:00:00')"),
            {QStringLiteral("E%1").arg(i)});
    }
    f.exec(QStringLiteral("insert into tb_cpmcb(cpmc,fl) values('T恤','上衣')"));
    f.exec(QStringLiteral("insert into tb_rzb(ddh) values('D1')"));
    DataSet *orders = f.dataModule.orderList();
    orders->setSql(QStringLiteral("select * from tb_ddb order by iid"));
    orders->open();
}

void TestInitialisation::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

QStringList TestInitialisation::digest() const
{
    QStringList result;
    for (const QString &table : tables) {
        const RawSql::Result query =
            RawSql::run(m_fixture->db(), QStringLiteral("select * from ") + table);
        if (!query.ok)
            return {QStringLiteral("cannot read ") + table};
        QStringList rows;
        for (const QVariantList &row : query.rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            rows << values.join(QLatin1Char('|'));
        }
        result << table + QLatin1Char(':') + rows.join(QLatin1Char(';'));
    }
    return result;
}

void TestInitialisation::emptiesDataKeepsDefaultShop()
{
    const QStringList before = digest();
    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    m_fixture->prompter.answer(true);
    window.findChild<QPushButton *>("spSkinButton12")->click();

    QCOMPARE(m_fixture->prompter.shown.size(), 2);
    QCOMPARE(m_fixture->prompter.shown[0].title, QStringLiteral("询问"));
    QCOMPARE(m_fixture->prompter.shown[0].text, QStringLiteral("您确定要进行初始化吗？"));
    QCOMPARE(m_fixture->prompter.shown[1].text, QStringLiteral("初始化成功！"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(window.findChild<QProgressBar *>("pg1")->isHidden());

    QCOMPARE(m_fixture->scalar(QStringLiteral("select qsxh from tb_qsxhb")).toInt(), 0);
    for (const char *table : {"tb_ddb", "tb_cpmcb", "tb_ddexcelb"})
        QCOMPARE(m_fixture->count(QString::fromLatin1(table)), 0);
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select group_concat(tbyhm) from tb_fhrxxb")).toString(),
        ProgramSettings::defaultShopName());
    // Everything else stays.
    const QStringList after = digest();
    for (int i = 0; i < tables.size(); ++i) {
        if (!QStringList({"tb_qsxhb", "tb_ddb", "tb_fhrxxb", "tb_cpmcb", "tb_ddexcelb"})
                 .contains(tables[i]))
            QCOMPARE(after[i], before[i]);
    }
    // The order list was reopened, now empty, and merge numbers start again at 1.
    QVERIFY(m_fixture->dataModule.orderList()->isOpen());
    QCOMPARE(m_fixture->dataModule.orderList()->rowCount(), 0);
    m_fixture->exec(QStringLiteral("insert into tb_ddb(ddh,tbyhm,sjcjrq) values('N1','b',"
                                   "'2011-05-21 00:00:00')"));
    MergeNumbers(m_fixture->db()).assign();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select hbxh from tb_ddb")).toInt(), 1);
}

void TestInitialisation::failureChangesNothing_data()
{
    QTest::addColumn<QString>("table"); // a delete from it fails
    QTest::newRow("sender records, third statement") << "tb_fhrxxb";
    QTest::newRow("products, fourth statement") << "tb_cpmcb";
    QTest::newRow("import staging, last statement") << "tb_ddexcelb";
}

void TestInitialisation::failureChangesNothing()
{
    QFETCH(QString, table);
    m_fixture->exec(QStringLiteral("create trigger refuse before delete on ") + table +
                    QStringLiteral(" begin select raise(abort, 'refused'); end"));
    const QStringList before = digest();

    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    m_fixture->prompter.answer(true);
    window.findChild<QPushButton *>("spSkinButton12")->click();

    QCOMPARE(digest(), before);
    QCOMPARE(m_fixture->prompter.texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY(m_fixture->prompter.texts(ScriptedPrompter::Shown::Notice).isEmpty());
    QVERIFY(window.isVisible());
    QVERIFY(window.findChild<QProgressBar *>("pg1")->isHidden());

    // The transaction is over: the connection writes again.
    m_fixture->exec(QStringLiteral("update tb_qsxhb set qsxh=43"));
}

void TestInitialisation::answeredNoChangesNothing()
{
    const QStringList before = digest();
    QList<int> positions;
    InitialisationWindow window(m_fixture->dataModule);
    window.show();
    m_fixture->prompter.answer(false);
    window.initialise();
    QCOMPARE(digest(), before);
    QVERIFY(window.isVisible());

    // The steps the bar shows, in order.
    Initialisation(m_fixture->db())
        .run(ProgramSettings::defaultShopName(),
             [&positions](int position) { positions << position; });
    QCOMPARE(positions, QList<int>({20, 30, 50, 60, 100}));
}

QTEST_MAIN(TestInitialisation)
#include "test_initialisation.moc"
