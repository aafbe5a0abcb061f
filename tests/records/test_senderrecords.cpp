/*
 * Drives the sender record windows (SenderListWindow, SenderRecordDialog and ShopPasswordDialog)
 * over the fixture's tb_fhrxxb table, with a fresh RecordsFixture per test slot. Modal flows are
 * scripted with nested whenModal handlers registered before SenderListWindow::open: the outer one
 * drives the list and the inner one the edit window the list opens. The anonymous-namespace
 * helpers find controls by object name, click buttons and fill the edit window's eleven boxes.
 * Each test then checks the prompter's recorded texts, the table's rows, the dataModule's
 * senderRecords list and, where one is passed, the caller's shop combo box.
 */
#include <memory>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "datagrid.h"
#include "dataset.h"
#include "qmvsys.h"
#include "recordsfixture.h"
#include "senderlistwindow.h"
#include "senderrecorddialog.h"
#include "senderstore.h"
#include "shoppassworddialog.h"

namespace {

// A missing control ends the whole run through qFatal rather than failing one slot.
template <class T> T *child(QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

void click(QWidget *window, const char *button)
{
    child<QPushButton>(window, QLatin1String(button))->click();
}

// Fills the edit window's eleven boxes: "<prefix>1" ... "<prefix>11".
void fillBoxes(QWidget *window, const QString &prefix)
{
    // Box i gets the prefix plus i, e.g. a1 to a11, so edit10, which holds the shop, becomes a10.
    for (int i = 1; i <= 11; ++i)
        child<QLineEdit>(window, QStringLiteral("edit%1").arg(i))
            ->setText(prefix + QString::number(i));
}

} // namespace

class TestSenderRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fixture's table starts with one record, the 我的店铺 row that
    // shopWithoutRecordOpensOnFirstRow finds first, so each count below is one above the rows a
    // test adds.
    void init() { m_fixture = new RecordsFixture; }
    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
    }
    void twoAddsInOneOpenEditWindow();
    void saveRefusals_data();
    void saveRefusals();
    void renameReachesShopBox_data();
    void renameReachesShopBox();
    void shopWithoutRecordOpensOnFirstRow();
    void listCommands();
    void password_data();
    void password();
    void passwordOnEmptyListDoesNothing();
    void changeOfADeletedRecordIsReported_data();
    void changeOfADeletedRecordIsReported();

private:
    void addRecord(const QString &shop)
    {
        // Company and sender are derived from the shop, e.g. shopA gives shopA公司 and shopA寄件人,
        // which renameReachesShopBox reads back from edit7 and edit1.
        m_fixture->exec(QStringLiteral("insert into tb_fhrxxb(tbyhm,dwmc,jjr) values(?,?,?)"),
                        {shop, QString(shop + QStringLiteral("公司")),
                         QString(shop + QStringLiteral("寄件人"))});
    }
    qint64 idOf(const QString &shop) const
    {
        // Yields 0 when no row has the shop, since the empty result converts to 0; listCommands
        // relies on that after a delete.
        return m_fixture->scalar(QStringLiteral("select iid from tb_fhrxxb where tbyhm=?"), {shop})
            .toLongLong();
    }

    RecordsFixture *m_fixture = nullptr;
};

void TestSenderRecords::twoAddsInOneOpenEditWindow()
{
    // The shop box handed to open; its items are checked at the end.
    QComboBox shops;
    shops.setEditable(true);
    bool edited = false;
    whenModal<SenderListWindow>([&](SenderListWindow *list) {
        // Registered inside the list's handler, so it catches the edit window that spSkinButton3
        // opens from the list.
        whenModal<SenderRecordDialog>([&](SenderRecordDialog *edit) {
            QCOMPARE(edit->mode(), SenderRecordDialog::Mode::Add);
            fillBoxes(edit, QStringLiteral("a"));
            // In Add mode a save keeps the window open and clears all eleven boxes, so a second
            // record can be typed at once.
            click(edit, "spSkinButton12");
            QVERIFY(edit->isVisible());
            for (int i = 1; i <= 11; ++i)
                QVERIFY(child<QLineEdit>(edit, QStringLiteral("edit%1").arg(i))->text().isEmpty());
            fillBoxes(edit, QStringLiteral("b"));
            click(edit, "spSkinButton12");
            QVERIFY(edit->isVisible());
            // This click ends the edit window's modal run, which lets the list's click below
            // return.
            click(edit, "spSkinButton1");
            edited = true;
        });
        click(list, "spSkinButton3");
        // The list shows the new records.
        QCOMPARE(m_fixture->dataModule.senderRecords()->rowCount(), 3);
        // spSkinButton5 ends the list's modal run, after which open returns.
        click(list, "spSkinButton5");
    });
    SenderListWindow::open(m_fixture->dataModule, &shops, true);
    QVERIFY(edited);
    // Closing the list window also closes the senderRecords list.
    QVERIFY(!m_fixture->dataModule.senderRecords()->isOpen());

    // One success prompt per save.
    QCOMPARE(m_fixture->prompter.texts(),
             QStringList({QStringLiteral("数据保存成功！"), QStringLiteral("数据保存成功！")}));
    QCOMPARE(m_fixture->count(QStringLiteral("tb_fhrxxb")), 3);
    for (const QString &prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
        const RawSql::Result result =
            RawSql::run(m_fixture->db(),
                        QStringLiteral("select jjr,jjrdz,dh,sjhm,jbr,yzbm,dwmc,csmc,strwz,"
                                       "tbyhm,bzsm,fhrsq,brqm,mm from tb_fhrxxb where tbyhm='") +
                            prefix + QStringLiteral("10'"));
        QVERIFY(result.ok);
        QCOMPARE(result.rows.size(), 1);
        const QVariantList row = result.rows.first();
        for (int i = 0; i < 11; ++i)
            QCOMPARE(row.value(i).toString(), prefix + QString::number(i + 1));
        QCOMPARE(row.value(11).toString(), prefix + QStringLiteral("8"));  // fhrsq = city
        QCOMPARE(row.value(12).toString(), prefix + QStringLiteral("11")); // brqm = remark
        // mm, the password column, is not set by the edit window.
        QCOMPARE(row.value(13).toString(), QString());
    }
    // The shop box now offers both shops.
    QVERIFY(shops.findText(QStringLiteral("a10")) >= 0);
    QVERIFY(shops.findText(QStringLiteral("b10")) >= 0);
}

void TestSenderRecords::saveRefusals_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    // Each row empties one required box, edit7 or edit10, in Add and in Edit mode; either refusal
    // must write nothing.
    QTest::newRow("add without company") << true << "edit7"
                                         << "单位名称不能为空！";
    QTest::newRow("add without shop") << true << "edit10"
                                      << "淘宝用户名不能为空！";
    QTest::newRow("edit without company") << false << "edit7"
                                          << "单位名称不能为空！";
    QTest::newRow("edit without shop") << false << "edit10"
                                       << "淘宝用户名不能为空！";
}

void TestSenderRecords::saveRefusals()
{
    QFETCH(bool, adding);
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    addRecord(QStringLiteral("shopA"));
    // The concatenated table is kept so that any write by a refused save, insert or update,
    // changes the compared string.
    const QString before =
        m_fixture->scalar(QStringLiteral("select group_concat(tbyhm||dwmc||jjr) from tb_fhrxxb"))
            .toString();

    SenderRecordDialog edit(m_fixture->dataModule, adding ? SenderRecordDialog::Mode::Add
                                                          : SenderRecordDialog::Mode::Edit);
    if (!adding)
        edit.setRecord(idOf(QStringLiteral("shopA")), {});
    fillBoxes(&edit, QStringLiteral("x"));
    child<QLineEdit>(&edit, emptied)->clear();
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.save();

    QCOMPARE(m_fixture->prompter.texts(), QStringList{message});
    // A refusal moves focus to the emptied box and keeps the window open.
    QCOMPARE(edit.focusWidget()->objectName(), emptied);
    QVERIFY(edit.isVisible());
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select group_concat(tbyhm||dwmc||jjr) from tb_fhrxxb"))
            .toString(),
        before);
}

void TestSenderRecords::renameReachesShopBox_data()
{
    QTest::addColumn<bool>("refill");
    // The row names tie refill true to the button or toolbar path and false to the menu path.
    QTest::newRow("button or toolbar refills") << true;
    QTest::newRow("menu leaves the items") << false;
}

void TestSenderRecords::renameReachesShopBox()
{
    QFETCH(bool, refill);
    addRecord(QStringLiteral("shopA"));
    addRecord(QStringLiteral("shopC"));
    QComboBox shops;
    shops.setObjectName(QStringLiteral("cbmcdp"));
    shops.setEditable(true);
    // Index 0 is 我的店铺 and index 1, shopA, is shown, so the list should open on shopA's record.
    shops.addItems({QStringLiteral("我的店铺"), QStringLiteral("shopA"), QStringLiteral("shopC")});
    shops.setCurrentIndex(1);
    // The spy proves that the refill emits no currentTextChanged.
    QSignalSpy changes(&shops, &QComboBox::currentTextChanged);

    whenModal<SenderListWindow>([&](SenderListWindow *list) {
        // The list opens on the shown shop's record.
        QCOMPARE(m_fixture->dataModule.senderRecords()->text(QStringLiteral("tbyhm")),
                 QStringLiteral("shopA"));
        whenModal<SenderRecordDialog>([&](SenderRecordDialog *edit) {
            QCOMPARE(edit->mode(), SenderRecordDialog::Mode::Edit);
            // Edit mode opens with the current record loaded: addRecord's derived company and
            // sender.
            QCOMPARE(child<QLineEdit>(edit, QStringLiteral("edit7"))->text(),
                     QStringLiteral("shopA公司"));
            QCOMPARE(child<QLineEdit>(edit, QStringLiteral("edit1"))->text(),
                     QStringLiteral("shopA寄件人"));
            child<QLineEdit>(edit, QStringLiteral("edit10"))->setText(QStringLiteral("shopB"));
            // The current record's shop is renamed from shopA to shopB before saving.
            click(edit, "spSkinButton12");
        });
        // spSkinButton1 opens the edit window on the current record, running the inner handler.
        click(list, "spSkinButton1");
        // Edit mode closes the edit window, and the list shows the change.
        QCOMPARE(m_fixture->dataModule.senderRecords()->text(QStringLiteral("tbyhm")),
                 QStringLiteral("shopB"));
        click(list, "spSkinButton5");
    });
    // Blocks until the outer handler clicks spSkinButton5.
    SenderListWindow::open(m_fixture->dataModule, &shops, refill);

    QCOMPARE(m_fixture->prompter.texts(), QStringList{QStringLiteral("数据修改成功！")});
    // Still three rows: the rename updated shopA instead of inserting shopB.
    QCOMPARE(m_fixture->count(QStringLiteral("tb_fhrxxb")), 3);
    QVERIFY(idOf(QStringLiteral("shopB")) > 0);
    QStringList items;
    for (int i = 0; i < shops.count(); ++i)
        items << shops.itemText(i);
    if (refill)
        QCOMPARE(items, QStringList({"shopB", "shopC", "我的店铺"}));
    else
        QCOMPARE(items, QStringList({"我的店铺", "shopA", "shopC"}));
    // The shown shop stays, and nothing that follows the box hears of the refill.
    QCOMPARE(shops.currentText(), QStringLiteral("shopA"));
    QCOMPARE(changes.count(), 0);
}

void TestSenderRecords::shopWithoutRecordOpensOnFirstRow()
{
    addRecord(QStringLiteral("shopA"));
    QComboBox shops;
    shops.setEditable(true);
    // An edit text that matches no record's tbyhm.
    shops.setEditText(QStringLiteral("没有记录的店"));
    QString current;
    whenModal<SenderListWindow>([&](SenderListWindow *list) {
        current = m_fixture->dataModule.senderRecords()->text(QStringLiteral("tbyhm"));
        // reject ends the list's modal run without any other action.
        list->reject();
    });
    SenderListWindow::open(m_fixture->dataModule, &shops, false);
    // With no matching record the list stays on its first row, the seeded one.
    QCOMPARE(current, QStringLiteral("我的店铺"));
}

void TestSenderRecords::listCommands()
{
    addRecord(QStringLiteral("shopA"));
    // The window is built directly rather than through open, and the list is loaded for it
    // beforehand.
    SenderStore(m_fixture->dataModule).loadList();
    SenderListWindow list(m_fixture->dataModule);
    list.show();

    // The password is no column of the grid.
    QCOMPARE(list.grid()->columnCount(), 11);
    QCOMPARE(list.grid()->columnIndex(QStringLiteral("mm")), -1);

    // "保存" writes a change typed into the list.
    DataSet *records = m_fixture->dataModule.senderRecords();
    // Row 0 is the seeded record, so row 1 is shopA.
    records->setCurrentRow(1);
    records->setField(QStringLiteral("dh"), QStringLiteral("0571-1234"));
    // saveListEdits writes the field set on the dataset back to tb_fhrxxb.
    list.saveListEdits();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select dh from tb_fhrxxb where tbyhm='shopA'"))
                 .toString(),
             QStringLiteral("0571-1234"));

    // "删除" asks; No keeps the record, Yes deletes the current one.
    m_fixture->prompter.answer(false);
    list.deleteCurrent();
    // The declined delete leaves both rows.
    QCOMPARE(m_fixture->count(QStringLiteral("tb_fhrxxb")), 2);
    m_fixture->prompter.answer(true);
    // The current row is still shopA, which Yes removes.
    list.deleteCurrent();
    // Only Question-kind prompts are compared: one per delete, whatever the answer.
    QCOMPARE(m_fixture->prompter.texts(ScriptedPrompter::Shown::Question),
             QStringList({QStringLiteral("您确定要删除当前记录吗？"),
                          QStringLiteral("您确定要删除当前记录吗？")}));
    QCOMPARE(idOf(QStringLiteral("shopA")), 0);
    QCOMPARE(m_fixture->count(QStringLiteral("tb_fhrxxb")), 1);

    // Closing the window closes the list.
    list.back();
    QVERIFY(!records->isOpen());
}

void TestSenderRecords::password_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // Only equal, non-empty entries save; the other rows each name the refusal they expect.
    QTest::newRow("equal") << "s3cret密码"
                           << "s3cret密码"
                           << "密码设置成功！";
    QTest::newRow("empty password") << ""
                                    << "abc"
                                    << "密码不能为空！";
    QTest::newRow("empty confirmation") << "abc"
                                        << ""
                                        << "密码不能为空！";
    QTest::newRow("different") << "abc"
                               << "abd"
                               << "密码和确认密码不相同！";
}

void TestSenderRecords::password()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    addRecord(QStringLiteral("shopA"));
    const qint64 iid = idOf(QStringLiteral("shopA"));
    // The record first gets a stored old password, so a refused save can be shown to leave it
    // unchanged.
    const QString oldStored = lock(QStringLiteral("old"), qmvsysKey());
    m_fixture->exec(QStringLiteral("update tb_fhrxxb set mm=? where iid=?"), {oldStored, iid});
    SenderStore(m_fixture->dataModule).loadList();

    ShopPasswordDialog window(m_fixture->dataModule);
    // setShop shows the shop in the read-only Edit1 and binds the window to the record's iid.
    window.setShop(QStringLiteral("shopA"), iid);
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Edit1"))->text(), QStringLiteral("shopA"));
    QVERIFY(child<QLineEdit>(&window, QStringLiteral("Edit1"))->isReadOnly());
    child<QLineEdit>(&window, QStringLiteral("Edit2"))->setText(password);
    child<QLineEdit>(&window, QStringLiteral("Edit3"))->setText(confirmation);
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Edit2"))->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("Edit3"))->echoMode(), QLineEdit::Password);
    window.show();
    window.savePassword();

    QCOMPARE(m_fixture->prompter.texts(), QStringList{message});
    const QString stored =
        m_fixture->scalar(QStringLiteral("select mm from tb_fhrxxb where iid=?"), {iid}).toString();
    const bool saved = message == QStringLiteral("密码设置成功！");
    // A saved password closes the window; a refusal keeps it open for another try.
    QCOMPARE(window.isVisible(), !saved);
    if (saved) {
        // The stored value does not contain the plain password, and unlock with the same key
        // restores it.
        QVERIFY(!stored.contains(password));
        QCOMPARE(unlock(stored, qmvsysKey()), password);
        // The list was reloaded; the typed password is gone from the window.
        QCOMPARE(m_fixture->dataModule.senderRecords()->isOpen(), true);
        QVERIFY(child<QLineEdit>(&window, QStringLiteral("Edit2"))->text().isEmpty());
    } else {
        QCOMPARE(stored, oldStored);
    }
    // Only the record itself was touched.
    QCOMPARE(
        m_fixture->scalar(QStringLiteral("select count(*) from tb_fhrxxb where mm<>''")).toInt(),
        1);
}

void TestSenderRecords::changeOfADeletedRecordIsReported_data()
{
    QTest::addColumn<bool>("password"); // else the edit window
    QTest::addColumn<QString>("notSaved");
    QTest::newRow("edit") << false << "修改没有保存";
    QTest::newRow("password") << true << "密码没有设置";
}

// Another window deleted the record after this one was opened on it: the write finds no row,
// and the user hears that nothing was saved, never that it was.
void TestSenderRecords::changeOfADeletedRecordIsReported()
{
    QFETCH(bool, password);
    QFETCH(QString, notSaved);
    addRecord(QStringLiteral("shopA"));
    addRecord(QStringLiteral("shopB"));
    const qint64 iid = idOf(QStringLiteral("shopA"));
    SenderStore(m_fixture->dataModule).loadList();

    // The unique_ptr owns whichever of the two dialogs the row selects and deletes it at the end.
    std::unique_ptr<QDialog> window;
    if (password) {
        auto *passwordWindow = new ShopPasswordDialog(m_fixture->dataModule);
        passwordWindow->setShop(QStringLiteral("shopA"), iid);
        child<QLineEdit>(passwordWindow, QStringLiteral("Edit2"))->setText(QStringLiteral("abc"));
        child<QLineEdit>(passwordWindow, QStringLiteral("Edit3"))->setText(QStringLiteral("abc"));
        window.reset(passwordWindow);
    } else {
        auto *editWindow =
            new SenderRecordDialog(m_fixture->dataModule, SenderRecordDialog::Mode::Edit);
        editWindow->setRecord(iid, SenderRecord{});
        fillBoxes(editWindow, QStringLiteral("new"));
        window.reset(editWindow);
    }
    window->show();
    // Deleted after setup and before the save.
    m_fixture->exec(QStringLiteral("delete from tb_fhrxxb where iid=?"), {iid});

    // BitBtn1 saves in the password window, spSkinButton12 in the edit window.
    click(window.get(), password ? "BitBtn1" : "spSkinButton12");

    QCOMPARE(m_fixture->prompter.shown.size(), 1);
    QCOMPARE(m_fixture->prompter.shown[0].kind, ScriptedPrompter::Shown::Failure);
    // QVERIFY2 prints the actual text when it lacks the expected phrase.
    QVERIFY2(m_fixture->prompter.shown[0].text.contains(notSaved),
             qPrintable(m_fixture->prompter.shown[0].text));
    // The failed write keeps the window open.
    QVERIFY(window->isVisible());
    // Nothing was written anywhere, and the list shows what is left.
    QCOMPARE(m_fixture->count(QStringLiteral("tb_fhrxxb")), 2);
    QCOMPARE(m_fixture
                 ->scalar(QStringLiteral("select count(*) from tb_fhrxxb where mm<>'' or "
                                         "tbyhm like 'new%'"))
                 .toInt(),
             0);
    // Two rows, not the three loaded before: the list was reloaded after the failed write.
    QCOMPARE(m_fixture->dataModule.senderRecords()->rowCount(), 2);
}

void TestSenderRecords::passwordOnEmptyListDoesNothing()
{
    // Also removes the seeded record, so the list is empty.
    m_fixture->exec(QStringLiteral("delete from tb_fhrxxb"));
    SenderStore(m_fixture->dataModule).loadList();
    SenderListWindow list(m_fixture->dataModule);
    list.show();
    // Neither opens a window on an empty list (a modal window would block here).
    list.setCurrentPassword();
    list.editCurrent();
    list.deleteCurrent();
    // No question was asked, not even by deleteCurrent.
    QVERIFY(m_fixture->prompter.shown.isEmpty());
    QCOMPARE(m_fixture->count(QStringLiteral("tb_fhrxxb")), 0);
}

QTEST_MAIN(TestSenderRecords)
#include "test_senderrecords.moc"
