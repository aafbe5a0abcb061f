/*
 * Exercises the settings page and the log page against a temporary home folder that holds an ini
 * file with one [Judge] section of six keys. init writes that file, builds ProgramSettings over it
 * and then a SettingsPage over those settings. Each test sets widgets, clicks buttons and reads
 * the file back through IniFile, comparing what was stored with what the settings object holds.
 * The ScriptedPrompter made in init is where the tests read the messages raised and where they
 * give the answer to each save-file question. cleanup deletes the page before the settings it was
 * built on.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "inifile.h"
#include "logpage.h"
#include "programsettings.h"
#include "scriptedprompter.h"
#include "settingspage.h"
#include "testfolders.h"

namespace {

// These are the six keys, in the same order as the expected lists of saveSettings_data, so the
// values read back line up column by column.
const char *const pageKeys[] = {"str_updy", "str_jc",    "str_cjys",
                                "str_mykd", "str_myfhd", "str_dylx"};

// Returns the whole file as UTF-8, or an empty string when it cannot be opened, so a missing file
// and an empty file compare the same.
QString readBack(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveSettings_data();
    void saveSettings();
    void emptyNoteStyleTakesFocus();
    void showSettings_data();
    void showSettings();
    void noteAfterWaybillIsStoredAtOnce();
    void unwritableSettingsFileIsReported();
    void exportLog_data();
    void exportLog();
    void exportLogReplacesFile();
    void exportLogWriteFailure();
    void clearLog();

private:
    // Every test uses this one path. init writes it, ProgramSettings is built over it and stored()
    // reads it.
    QString settingsPath() const { return m_folders->homeFile(QStringLiteral("kestrow.ini")); }
    QString stored(const char *key) const
    {
        // The key is looked up in "judge", while the file's header reads [Judge]. The sections()
        // check in saveSettings expects the single section to stay named "Judge".
        return IniFile(settingsPath()).value(QStringLiteral("judge"), QString::fromLatin1(key));
    }

    // All four objects are made fresh in init and deleted in cleanup, so no test sees another
    // test's files or messages.
    TestFolders *m_folders = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    ProgramSettings *m_settings = nullptr;
    SettingsPage *m_page = nullptr;
};

void TestSettingsPage::init()
{
    m_folders = new TestFolders;
    m_prompter = new ScriptedPrompter;
    // These starting values are the "before" list of saveSettings_data, which is the state
    // expected whenever a save is refused.
    m_folders->writeHomeFile(QStringLiteral("kestrow.ini"),
                             "[Judge]\nstr_updy=打印发货单之后\nstr_jc=1\nstr_cjys=1\n"
                             "str_mykd=申通批量打印\nstr_myfhd=A4简明多单据批量打印\nstr_dylx=0\n");
    m_settings = new ProgramSettings(ProgramSettings::Program::Main, settingsPath());
    // The page is made last because it takes the settings by reference.
    m_page = new SettingsPage(*m_settings);
}

void TestSettingsPage::cleanup()
{
    // The page goes first because it refers to m_settings. m_prompter and m_folders are not reset
    // to null because init assigns them again before each test.
    delete m_page;
    m_page = nullptr;
    delete m_settings;
    m_settings = nullptr;
    delete m_prompter;
    delete m_folders;
}

// Each row sets the six widgets, gives the one prompt expected (empty for none) and gives the six
// values expected in the file and in memory afterwards.
void TestSettingsPage::saveSettings_data()
{
    QTest::addColumn<QString>("updy");
    QTest::addColumn<bool>("jc");
    QTest::addColumn<bool>("cjys");
    QTest::addColumn<QString>("mykd");
    QTest::addColumn<QString>("myfhd");
    QTest::addColumn<bool>("dylx");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected"); // the six keys in the file afterwards

    const QStringList before = {
        QStringLiteral("打印发货单之后"),       "1", "1", QStringLiteral("申通批量打印"),
        QStringLiteral("A4简明多单据批量打印"), "0"};

    QTest::newRow("all valid") << QStringLiteral("打印快递单之后") << false << false
                               << QStringLiteral("EMS快递批量打印")
                               << QStringLiteral("套餐A4多订单批量打印") << true << QString()
                               << QStringList{QStringLiteral("打印快递单之后"),
                                              "0",
                                              "0",
                                              QStringLiteral("EMS快递批量打印"),
                                              QStringLiteral("套餐A4多订单批量打印"),
                                              "1"};
    // A style the list does not offer is the user's choice; only an empty one is refused.
    QTest::newRow("typed note style")
        << QStringLiteral("打印发货单之后") << true << true << QStringLiteral("申通批量打印")
        << QStringLiteral("我的样式") << false << QString()
        << QStringList{QStringLiteral("打印发货单之后"), "1", "1", QStringLiteral("申通批量打印"),
                       QStringLiteral("我的样式"),       "0"};
    // A print mark that is not one of the box's entries refuses the whole save: all six keys keep
    // init's values and the file is left byte for byte as it was.
    QTest::newRow("hand-typed print mark")
        << QStringLiteral("打印之后") << false << false << QStringLiteral("EMS快递批量打印")
        << QStringLiteral("套餐A4多订单批量打印") << true
        << QStringLiteral("输入内容不对,参数没有保存！") << before;
    // A single trailing blank makes the mark differ from an offered entry, so it is refused just
    // like hand-typed text.
    QTest::newRow("print mark with a blank")
        << QStringLiteral("打印快递单之后 ") << false << false << QStringLiteral("EMS快递批量打印")
        << QStringLiteral("套餐A4多订单批量打印") << true
        << QStringLiteral("输入内容不对,参数没有保存！") << before;
    // The first three stay stored; the other three keep their values.
    QTest::newRow("empty note style")
        << QStringLiteral("打印快递单之后") << false << false << QStringLiteral("EMS快递批量打印")
        << QString() << true << QStringLiteral("默认打印发货单样式不能为空！")
        << QStringList{
               QStringLiteral("打印快递单之后"),       "0", "0", QStringLiteral("申通批量打印"),
               QStringLiteral("A4简明多单据批量打印"), "0"};
}

// Fills the widgets, snapshots the file, clicks save, then checks the prompt, the six stored
// values, the six in-memory values and the section list.
void TestSettingsPage::saveSettings()
{
    QFETCH(QString, updy);
    QFETCH(bool, jc);
    QFETCH(bool, cjys);
    QFETCH(QString, mykd);
    QFETCH(QString, myfhd);
    QFETCH(bool, dylx);
    QFETCH(QString, message);
    QFETCH(QStringList, expected);

    m_page->markPrintedBox()->setCurrentText(updy);
    m_page->warnOtherAddressBox()->setChecked(jc);
    m_page->stableCaptureBox()->setChecked(cjys);
    m_page->defaultWaybillBox()->setCurrentText(mykd);
    m_page->defaultNoteBox()->setCurrentText(myfhd);
    m_page->noteAfterWaybillBox()->setChecked(dylx);
    // The snapshot is taken after the widgets are set and before the click, so the comparison
    // below shows that a refused save wrote nothing at all.
    const QString fileBefore = readBack(settingsPath());

    m_page->saveButton()->click();

    // A save raises at most one prompt, and rows without a message expect none.
    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // In the file at once, not only at the end of the run.
    QStringList inFile;
    for (const char *key : pageKeys)
        inFile << stored(key);
    QCOMPARE(inFile, expected);
    // Turns a tick into the "1"/"0" text the file holds, so the in-memory booleans compare against
    // the same expected list as the file.
    const auto flag = [](bool on) {
        return on ? QStringLiteral("1") : QStringLiteral("0");
    };
    const QStringList inMemory = {
        m_settings->markPrintedAfter(),    flag(m_settings->warnsOfOtherAddress()),
        flag(m_settings->stableCapture()), m_settings->defaultWaybillStyle(),
        m_settings->defaultNoteStyle(),    flag(m_settings->noteAfterWaybill())};
    // Memory must match the file even for the partial save of "empty note style": the first three
    // values are applied and the last three keep init's values.
    QCOMPARE(inMemory, expected);
    // Only the refused-input case compares the whole file. In the empty-note-style case the file
    // does change.
    if (message == QStringLiteral("输入内容不对,参数没有保存！"))
        QCOMPARE(readBack(settingsPath()), fileBefore);
    // The file keeps its one section.
    QCOMPARE(IniFile(settingsPath()).sections(), QStringList{QStringLiteral("Judge")});
}

// The window must be active, or hasFocus would be false whatever the page does. Focus starts on
// the print-mark box, so a focused note box shows that the refused save moved it there.
void TestSettingsPage::emptyNoteStyleTakesFocus()
{
    m_page->show();
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page));
    m_page->markPrintedBox()->setFocus();
    m_page->defaultNoteBox()->setCurrentText(QString());
    m_page->saveButton()->click();
    QVERIFY(m_page->defaultNoteBox()->hasFocus());
}

void TestSettingsPage::showSettings_data()
{
    QTest::addColumn<QString>("updy");
    QTest::addColumn<QString>("jc");
    QTest::addColumn<QString>("cjys");
    QTest::addColumn<bool>("jcTicked");
    QTest::addColumn<bool>("cjysTicked");
    // cbcs1 is ticked unless the value is "0"; cbcs2 only when it is "1".
    QTest::newRow("zeros") << QStringLiteral("打印快递单之后") << "0"
                           << "0" << false << false;
    QTest::newRow("ones") << QStringLiteral("打印发货单之后") << "1"
                          << "1" << true << true;
    // "x" ticks the jc box because only "0" clears it, while cjys needs exactly "1". The empty row
    // behaves the same way.
    QTest::newRow("other texts") << QStringLiteral("别的") << "x"
                                 << "x" << true << false;
    QTest::newRow("empty") << QString() << ""
                           << "" << true << false;
}

void TestSettingsPage::showSettings()
{
    QFETCH(QString, updy);
    QFETCH(QString, jc);
    QFETCH(QString, cjys);
    QFETCH(bool, jcTicked);
    QFETCH(bool, cjysTicked);
    // Each box is set opposite to its expected state, so a showSettings that left a box untouched
    // would fail.
    m_page->warnOtherAddressBox()->setChecked(!jcTicked);
    m_page->stableCaptureBox()->setChecked(!cjysTicked);
    // Texts other than "1" and "0" reach the settings only from the file.
    m_folders->writeHomeFile(QStringLiteral("kestrow.ini"),
                             QStringLiteral("[Judge]\nstr_updy=%1\nstr_jc=%2\nstr_cjys=%3\n")
                                 .arg(updy, jc, cjys)
                                 .toUtf8());
    // load is called before showSettings so the settings take the rewritten file rather than
    // init's values.
    m_settings->load();
    m_page->showSettings();
    QCOMPARE(m_page->markPrintedBox()->currentText(), updy);
    QCOMPARE(m_page->warnOtherAddressBox()->isChecked(), jcTicked);
    QCOMPARE(m_page->stableCaptureBox()->isChecked(), cjysTicked);
}

// init stored str_dylx=0, so the first click stores "1" and the second stores "0" straight into
// the file, with no save click.
void TestSettingsPage::noteAfterWaybillIsStoredAtOnce()
{
    m_page->noteAfterWaybillBox()->click();
    QVERIFY(m_settings->noteAfterWaybill());
    QCOMPARE(stored("str_dylx"), QStringLiteral("1"));
    m_page->noteAfterWaybillBox()->click();
    QCOMPARE(stored("str_dylx"), QStringLiteral("0"));
    // Only that key: the rest of the page waits for "保存设置".
    m_page->defaultNoteBox()->setCurrentText(QStringLiteral("三等分高发货单批量打印"));
    m_page->noteAfterWaybillBox()->click();
    // The third click stores str_dylx again, but the note style typed just before stays at init's
    // value.
    QCOMPARE(stored("str_myfhd"), QStringLiteral("A4简明多单据批量打印"));
    QVERIFY(m_prompter->shown.isEmpty());
}

void TestSettingsPage::unwritableSettingsFileIsReported()
{
    // A folder where the file should be: the write fails and the user is told.
    QVERIFY(QFile::remove(settingsPath()));
    // Creating a directory at the file's path makes writing the settings fail. The directory is
    // removed at the end so no directory is left in place of the file.
    QVERIFY(QDir().mkpath(settingsPath()));
    m_page->defaultNoteBox()->setCurrentText(QStringLiteral("三等分高发货单批量打印"));
    m_page->saveButton()->click();
    // Exactly one failure message is expected, and it must name the settings path.
    QCOMPARE(m_prompter->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY(m_prompter->texts(ScriptedPrompter::Shown::Failure).first().contains(settingsPath()));
    QVERIFY(QDir().rmdir(settingsPath()));
}

// Each row gives the memo text, the answer to the save question, the one notice expected, and the
// contents expected in log.txt.
void TestSettingsPage::exportLog_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("fileName"); // in the test folder; empty: dialog cancelled
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written"); // the file afterwards, by the name with ".txt"
    QTest::addColumn<bool>("exists");

    const QString lines = QStringLiteral("订单号为：1;产品名称：裙\n订单号为：2;产品名称：鞋");
    // Each line is written with a newline after it, so two lines without a final break gain one at
    // the end.
    QTest::newRow("two lines") << lines << "log.txt" << QStringLiteral("导出成功！")
                               << lines + QLatin1Char('\n') << true;
    // A name without an extension still ends up as log.txt, which is the one target the test
    // checks.
    QTest::newRow("no extension") << lines << "log" << QStringLiteral("导出成功！")
                                  << lines + QLatin1Char('\n') << true;
    // A memo that already ends with a break gets no second one: "a\n" is written as "a\n".
    QTest::newRow("one line with break")
        << QStringLiteral("a\n") << "log.txt" << QStringLiteral("导出成功！") << "a\n"
        << true;
    // Empty lines inside the text are kept: "a\n\nb" is written as "a\n\nb\n".
    QTest::newRow("blank lines kept")
        << QStringLiteral("a\n\nb") << "log.txt" << QStringLiteral("导出成功！") << "a\n\nb\n"
        << true;
    // An empty log still asks for a file name once (checked below), then gives this notice and
    // writes no file.
    QTest::newRow("empty log") << QString() << "log.txt" << QStringLiteral("没有您需要导出的数据！")
                               << QString() << false;
    // The name is asked for first, so an empty log without a name asks for the name.
    QTest::newRow("cancelled") << lines << "" << QStringLiteral("请输入保存的文件名") << QString()
                               << false;
    // The cancelled name is reported before the empty log is noticed.
    QTest::newRow("cancelled, empty log")
        << QString() << "" << QStringLiteral("请输入保存的文件名") << QString() << false;
}

// The prompter answers the save question with the row's path, or with an empty path to stand for
// cancelling. The button named spSkinButton28 starts the export.
void TestSettingsPage::exportLog()
{
    QFETCH(QString, memo);
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    QFETCH(QString, written);
    QFETCH(bool, exists);

    LogPage page;
    page.memo()->setPlainText(memo);
    const QString path = fileName.isEmpty() ? QString() : m_folders->homeFile(fileName);
    m_prompter->answerPath(path);
    page.findChild<QPushButton *>(QStringLiteral("spSkinButton28"))->click();

    // Every row asks the save question exactly once, even when the log is empty.
    QCOMPARE(m_prompter->texts(ScriptedPrompter::Shown::SaveFile).size(), 1);
    QCOMPARE(m_prompter->texts(ScriptedPrompter::Shown::Notice), QStringList{message});
    const QString target = m_folders->homeFile(QStringLiteral("log.txt"));
    QCOMPARE(QFile::exists(target), exists);
    if (exists)
        QCOMPARE(readBack(target), written);
    // Exporting never changes the memo.
    QCOMPARE(page.memo()->toPlainText(), memo);
}

// The old file is longer than the new text, so getting exactly "new\n" back shows the file was
// replaced rather than overwritten in place. exportToText is called directly, without the button.
void TestSettingsPage::exportLogReplacesFile()
{
    const QString target = m_folders->homeFile(QStringLiteral("log.txt"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older and longer log\nwith two lines\n");
    old.close();
    LogPage page;
    page.memo()->setPlainText(QStringLiteral("new"));
    m_prompter->answerPath(target);
    page.exportToText();
    QCOMPARE(readBack(target), QStringLiteral("new\n"));
}

void TestSettingsPage::exportLogWriteFailure()
{
    LogPage page;
    page.memo()->setPlainText(QStringLiteral("line"));
    // The folder "missing" does not exist, so the write fails. The result must be one failure
    // message, no success notice and an unchanged memo.
    m_prompter->answerPath(m_folders->homeFile(QStringLiteral("missing/log.txt")));
    page.findChild<QPushButton *>(QStringLiteral("spSkinButton28"))->click();
    QCOMPARE(m_prompter->texts(ScriptedPrompter::Shown::Failure).size(), 1);
    QVERIFY(m_prompter->texts(ScriptedPrompter::Shown::Notice).isEmpty());
    QCOMPARE(page.memo()->toPlainText(), QStringLiteral("line"));
}

void TestSettingsPage::clearLog()
{
    LogPage page;
    page.memo()->setPlainText(QStringLiteral("a\nb"));
    // The button named spSkinButton29 must empty both the memo and the page's lines().
    page.findChild<QPushButton *>(QStringLiteral("spSkinButton29"))->click();
    QVERIFY(page.memo()->toPlainText().isEmpty());
    QVERIFY(page.lines().isEmpty());
}

QTEST_MAIN(TestSettingsPage)
#include "test_settingspage.moc"
