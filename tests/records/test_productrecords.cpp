/*
 * Drives ProductWindow over the fixture's tb_cpmcb table and checks what its list, its category
 * box, its input boxes and the table hold after each user action. init builds a fresh
 * RecordsFixture and a window on its dataModule before every test slot, and cleanup deletes both,
 * so no rows, prompts or picks carry over between slots. addProducts seeds four rows, shownNames
 * reads the names of the dataModule's productRecords list in row order, and child finds controls
 * by object name. Questions go to the fixture's prompter: tests set its answer before
 * deleteProduct and read what it recorded in shown.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dataset.h"
#include "productstore.h"
#include "productwindow.h"
#include "rawsql.h"
#include "recordsfixture.h"

class TestProductRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showingListsEverythingAndResetsPick();
    void categoryChangeFilters_data();
    void categoryChangeFilters();
    void saveUpdatesByNameOrInserts_data();
    void saveUpdatesByNameOrInserts();
    void nameIsListedOnce();
    void saveOnAnOlderFileWithANameTwice();
    void saveRefusals_data();
    void saveRefusals();
    void saveKeepsListButOffersNewCategory();
    void rowClickFillsBoxesWithoutFiltering();
    void deleteRemovesEveryRowOfTheNameAndKeepsFilter();
    void deleteAskedNoKeepsRows();
    void picking_data();
    void picking();
    void enterInCategoryBoxSaves();

private:
    QStringList shownNames() const;
    void addProducts();
    // An older file may list a name twice: it has no unique index on the name.
    void makeOlderFile() const { m_fixture->exec(QStringLiteral("drop index ux_cpmcb_cpmc")); }
    // qFatal ends the whole test run instead of failing one slot, so a renamed control stops
    // everything at the first lookup.
    template <class T> T *child(const char *name) const
    {
        T *widget = m_window->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit *nameBox() const { return child<QLineEdit>("edit1"); }
    QLineEdit *modelBox() const { return child<QLineEdit>("edit2"); }
    QComboBox *category() const { return child<QComboBox>("ComboBox1"); }

    // Both are owned here, set by init, deleted by cleanup and null between slots.
    RecordsFixture *m_fixture = nullptr;
    ProductWindow *m_window = nullptr;
};

void TestProductRecords::init()
{
    m_fixture = new RecordsFixture;
    // The fixture comes first because the window is built on its dataModule.
    m_window = new ProductWindow(m_fixture->dataModule);
}

void TestProductRecords::cleanup()
{
    // The window goes before the fixture whose dataModule it was built on.
    delete m_window;
    m_window = nullptr;
    delete m_fixture;
    m_fixture = nullptr;
}

void TestProductRecords::addProducts()
{
    // Two rows share 上衣, so filtering by it yields two names; the last row has an empty model and
    // category, which gives the category box its empty entry.
    const QList<QStringList> rows = {
        {"T恤", "XL", "上衣"}, {"牛仔裤", "32", "裤子"}, {"衬衫", "M", "上衣"}, {"帆布鞋", "", ""}};
    for (const QStringList &row : rows)
        m_fixture->exec(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg,fl) values(?,?,?)"),
                        {row[0], row[1], row[2]});
}

QStringList TestProductRecords::shownNames() const
{
    QStringList names;
    const DataSet *list = m_fixture->dataModule.productRecords();
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->value(row, QStringLiteral("cpmc")).toString();
    return names;
}

void TestProductRecords::showingListsEverythingAndResetsPick()
{
    addProducts();
    // A pick of an earlier showing is gone.
    m_window->show();
    // On the first showing the choose button stores a pick of the current row.
    child<QPushButton>("spSkinButton3")->click();
    QVERIFY(m_window->picked());
    m_window->show();
    QVERIFY(!m_window->picked());
    QCOMPARE(shownNames(), QStringList({"T恤", "牛仔裤", "衬衫", "帆布鞋"}));
    // 上衣 sits in two rows but is offered once, which is what makes the count below 4.
    QCOMPARE(category()->itemText(0), QStringLiteral("所有"));
    QCOMPARE(category()->count(), 4); // 所有, 上衣, 裤子 and the empty category
    QVERIFY(category()->currentText().isEmpty());

    // A filter does not survive to the next showing.
    category()->setEditText(QStringLiteral("裤子"));
    QCOMPARE(shownNames(), QStringList({"牛仔裤"}));
    m_window->hide();
    m_window->show();
    QCOMPARE(shownNames().size(), 4);
}

void TestProductRecords::categoryChangeFilters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one category") << "上衣" << QStringList{"T恤", "衬衫"};
    QTest::newRow("all") << "所有" << QStringList{"T恤", "牛仔裤", "衬衫", "帆布鞋"};
    // Both 所有 and empty text mean no filter, so they list all four rows in table order.
    QTest::newRow("empty text") << "" << QStringList{"T恤", "牛仔裤", "衬衫", "帆布鞋"};
    QTest::newRow("unknown") << "鞋" << QStringList{};
    // The quoted text matches no category, so the filter value is compared as data and cannot
    // widen the query into listing every row.
    QTest::newRow("quote is data") << "上衣' or '1'='1" << QStringList{};
}

void TestProductRecords::categoryChangeFilters()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    addProducts();
    m_window->show();
    // Filtering by 裤子 first checks that each new text replaces the earlier filter rather than
    // narrowing it further.
    category()->setEditText(QStringLiteral("裤子"));
    category()->setEditText(text);
    QCOMPARE(shownNames(), names);
}

void TestProductRecords::saveUpdatesByNameOrInserts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    // A row count of 4 means the save updated a listed row in place; 5 means it inserted one. t恤
    // finds T恤 because names match regardless of case.
    QTest::newRow("listed name updates") << "牛仔裤" << 4;
    QTest::newRow("listed name, other case, updates") << "t恤" << 4;
    QTest::newRow("new name inserts") << "围巾" << 5;
}

void TestProductRecords::saveUpdatesByNameOrInserts()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    addProducts();
    m_window->show();
    nameBox()->setText(name);
    modelBox()->setText(QStringLiteral("均码"));
    category()->setEditText(QStringLiteral("配饰"));
    m_window->saveProduct();

    QVERIFY(m_fixture->prompter.shown.isEmpty());
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), rows);
    // Exactly one row carries the name with the new model and category, so the save neither
    // duplicated the name nor left its old values.
    QCOMPARE(m_fixture
                 ->scalar(QStringLiteral("select count(*) from tb_cpmcb where cpmc=? and "
                                         "xhgg='均码' and fl='配饰'"),
                          {name})
                 .toInt(),
             1);
    // After a save all three boxes are cleared for the next entry.
    QVERIFY(nameBox()->text().isEmpty());
    QVERIFY(modelBox()->text().isEmpty());
    QVERIFY(category()->currentText().isEmpty());
}

// Whoever writes, a name (in any case) is listed once.
void TestProductRecords::nameIsListedOnce()
{
    addProducts();
    // RawSql::run goes straight to the database, past the store and window, so the rejection comes
    // from the table's unique index itself.
    const RawSql::Result insert =
        RawSql::run(m_fixture->db(), QStringLiteral("insert into tb_cpmcb(cpmc) values('t恤')"));
    QVERIFY(!insert.ok);
    QVERIFY(insert.error.contains(QLatin1String("UNIQUE")));
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), 4);
}

void TestProductRecords::saveOnAnOlderFileWithANameTwice()
{
    // With the unique index dropped, a second T恤 row can be inserted below.
    makeOlderFile();
    addProducts();
    m_fixture->exec(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg,fl) values('T恤','S','特价')"));
    ProductStore store(m_fixture->dataModule);
    // Saving t恤 updates every T恤 row: the count stays at 5 and both rows now hold 均码 and 配饰.
    QCOMPARE(store.save({QStringLiteral("t恤"), QStringLiteral("均码"), QStringLiteral("配饰")}),
             ProductStore::SaveResult::Saved);
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), 5);
    QCOMPARE(m_fixture
                 ->scalar(QStringLiteral("select count(*) from tb_cpmcb where cpmc='T恤' and "
                                         "xhgg='均码' and fl='配饰'"))
                 .toInt(),
             2);
    // A new name is still added once.
    QCOMPARE(store.save({QStringLiteral("围巾"), QString(), QString()}),
             ProductStore::SaveResult::Saved);
    // The second save of 围巾 updates the row from the first, so group_concat yields the single
    // value 长; a second insert would have given two values.
    QCOMPARE(store.save({QStringLiteral("围巾"), QStringLiteral("长"), QString()}),
             ProductStore::SaveResult::Saved);
    QCOMPARE(m_fixture
                 ->scalar(QStringLiteral("select group_concat(xhgg) from tb_cpmcb where "
                                         "cpmc='围巾'"))
                 .toString(),
             QStringLiteral("长"));
}

void TestProductRecords::saveRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("categoryText");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty name") << ""
                                << "上衣"
                                << "产品名称不能为空！"
                                << "edit1";
    QTest::newRow("category all") << "围巾"
                                  << "所有"
                                  << "所属分类不能为所有！"
                                  << "ComboBox1";
    // An empty category is no refusal: the row is saved and focus goes back to the name box.
    QTest::newRow("empty category is accepted") << "围巾"
                                                << ""
                                                << ""
                                                << "edit1";
}

void TestProductRecords::saveRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, categoryText);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    m_window->show();
    // The window is activated before saving; the check below reads where saveProduct left the
    // focus.
    QApplication::setActiveWindow(m_window);
    nameBox()->setText(name);
    category()->setEditText(categoryText);
    m_window->saveProduct();

    QCOMPARE(m_fixture->prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // No products are seeded here, so an accepted save leaves exactly one row and a refusal leaves
    // none.
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), message.isEmpty() ? 1 : 0);
    QWidget *focused = m_window->focusWidget();
    QVERIFY(focused);
    // The category box's line edit holds the focus for the box.
    if (focused->objectName().isEmpty())
        focused = focused->parentWidget();
    QCOMPARE(focused->objectName(), focus);
}

void TestProductRecords::saveKeepsListButOffersNewCategory()
{
    addProducts();
    m_window->show();
    nameBox()->setText(QStringLiteral("围巾"));
    category()->setEditText(QStringLiteral("上衣"));
    QCOMPARE(shownNames().size(), 2);
    m_window->saveProduct();
    // The list is reloaded only by the next category change, delete or showing.
    QCOMPARE(shownNames().size(), 2);
    // Index 0 is 所有, so a positive index means the category is offered as an entry.
    QVERIFY(category()->findText(QStringLiteral("上衣")) > 0);
    nameBox()->setText(QStringLiteral("围巾"));
    category()->setEditText(QStringLiteral("配饰"));
    m_window->saveProduct();
    // The 配饰 filter set before saving found no rows, and the save did not reload the list.
    QCOMPARE(shownNames(), QStringList{});
    QVERIFY(category()->findText(QStringLiteral("配饰")) > 0);
    category()->setEditText(QStringLiteral("配饰"));
    // The save cleared the box, so setting 配饰 again is a change and reloads; 围巾 appears once
    // because the second save moved the first save's row rather than adding one.
    QCOMPARE(shownNames(), QStringList{"围巾"});
}

void TestProductRecords::rowClickFillsBoxesWithoutFiltering()
{
    addProducts();
    m_window->show();
    // Row 1 is 牛仔裤, the second seeded row; showCurrentRow copies its fields into the boxes without
    // filtering the list.
    m_fixture->dataModule.productRecords()->setCurrentRow(1);
    m_window->showCurrentRow();
    QCOMPARE(nameBox()->text(), QStringLiteral("牛仔裤"));
    QCOMPARE(modelBox()->text(), QStringLiteral("32"));
    QCOMPARE(category()->currentText(), QStringLiteral("裤子"));
    QCOMPARE(shownNames().size(), 4);

    // Nothing to take from an empty list.
    m_fixture->exec(QStringLiteral("delete from tb_cpmcb"));
    // Rows were deleted behind the window; showing it again reloads the now empty list.
    m_window->hide();
    m_window->show();
    nameBox()->setText(QStringLiteral("typed"));
    m_window->showCurrentRow();
    // With no current row the typed name is left as it was.
    QCOMPARE(nameBox()->text(), QStringLiteral("typed"));
}

void TestProductRecords::deleteRemovesEveryRowOfTheNameAndKeepsFilter()
{
    makeOlderFile();
    addProducts();
    // With the index dropped, T恤 now has three rows: two under 上衣 and one under 特价.
    m_fixture->exec(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg,fl) values('T恤','S','上衣')"));
    m_fixture->exec(QStringLiteral("insert into tb_cpmcb(cpmc,xhgg,fl) values('T恤','S','特价')"));
    m_window->show();
    category()->setEditText(QStringLiteral("上衣"));
    // The 特价 row is filtered out here, yet the delete below still removes it.
    QCOMPARE(shownNames(), QStringList({"T恤", "衬衫", "T恤"}));
    nameBox()->setText(QStringLiteral("T恤"));

    m_fixture->prompter.answer(true);
    // Every row of the name goes, including the one the filter hides: 6 rows less 3 leaves 3.
    m_window->deleteProduct();

    QCOMPARE(m_fixture->prompter.shown.size(), 1);
    QCOMPARE(m_fixture->prompter.shown[0].title, QStringLiteral("询问"));
    QCOMPARE(m_fixture->prompter.shown[0].text, QStringLiteral("您确定要删除此条记录吗？"));
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select count(*) from tb_cpmcb where cpmc='T恤'")).toInt(),
        0);
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), 3);
    // The list is reloaded under the kept 上衣 filter, so only 衬衫 remains, and the name and category
    // boxes are cleared.
    QCOMPARE(shownNames(), QStringList{"衬衫"});
    QVERIFY(nameBox()->text().isEmpty());
    QVERIFY(category()->currentText().isEmpty());
}

void TestProductRecords::deleteAskedNoKeepsRows()
{
    addProducts();
    m_window->show();
    m_fixture->prompter.answer(false);
    m_window->deleteProduct();
    QCOMPARE(m_fixture->count(QStringLiteral("tb_cpmcb")), 4);

    // An empty list asks nothing.
    m_fixture->exec(QStringLiteral("delete from tb_cpmcb"));
    m_window->hide();
    m_window->show();
    // forget drops the question recorded above, so the check below sees only what the second
    // delete raised.
    m_fixture->prompter.forget();
    m_window->deleteProduct();
    QVERIFY(m_fixture->prompter.shown.isEmpty());
}

void TestProductRecords::picking_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("button"); // "dblclick" for a double-click on the grid
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("result");
    QTest::newRow("choose") << false << "spSkinButton3" << true << int(QDialog::Accepted);
    QTest::newRow("double-click") << false << "dblclick" << true << int(QDialog::Accepted);
    QTest::newRow("back") << false << "spSkinButton2" << false << int(QDialog::Rejected);
    // Nothing to pick: callers must not blank their goods name.
    QTest::newRow("choose from empty list")
        << true << "spSkinButton3" << false << int(QDialog::Accepted);
}

void TestProductRecords::picking()
{
    QFETCH(bool, empty);
    QFETCH(QString, button);
    QFETCH(bool, picked);
    QFETCH(int, result);
    if (!empty)
        addProducts();

    // The handler is registered before pick() runs the window modally and drives the window from
    // inside that run.
    whenModal<ProductWindow>([this, button](ProductWindow *window) {
        // Row 2 is 衬衫; on the empty list the current row is left alone and nothing can be picked.
        if (m_fixture->dataModule.productRecords()->rowCount() > 2)
            m_fixture->dataModule.productRecords()->setCurrentRow(2);
        if (button == QLatin1String("dblclick"))
            window->pickCurrent();
        else
            window->findChild<QPushButton *>(button)->click();
    });
    const std::optional<Product> product = m_window->pick();
    // Choose on an empty list still accepts the window, but picked and the returned product stay
    // empty.
    QCOMPARE(m_window->result(), result);
    QCOMPARE(m_window->picked().has_value(), picked);
    QCOMPARE(product.has_value(), picked);
    if (picked) {
        QCOMPARE(product->name, QStringLiteral("衬衫"));
        QCOMPARE(product->model, QStringLiteral("M"));
        QCOMPARE(product->category, QStringLiteral("上衣"));
        // The caller may read productRecords's current row as well.
        QCOMPARE(m_fixture->dataModule.productRecords()->text(QStringLiteral("cpmc")),
                 QStringLiteral("衬衫"));
    }
}

void TestProductRecords::enterInCategoryBoxSaves()
{
    m_window->show();
    QApplication::setActiveWindow(m_window);
    // Return moves focus from the name box to the model box, then to the category box; Return in
    // the category box saves.
    nameBox()->setFocus();
    QTest::keyClicks(nameBox(), QStringLiteral("abc"));
    QTest::keyClick(nameBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), modelBox());
    QTest::keyClick(modelBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), category());
    QTest::keyClicks(category()->lineEdit(), QStringLiteral("x"));
    QTest::keyClick(category()->lineEdit(), Qt::Key_Return);
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select fl from tb_cpmcb where cpmc='abc'")).toString(),
        QStringLiteral("x"));
    // Saving with Return in the category box does not close the window.
    QVERIFY(m_window->isVisible());
}

QTEST_MAIN(TestProductRecords)
#include "test_productrecords.moc"
