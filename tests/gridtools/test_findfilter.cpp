#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "conditionfilter.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridfinddialog.h"
#include "gridfixture.h"
#include "messageboxprompter.h"
#include "scriptedprompter.h"

namespace {

QStringList visibleValues(const DataSet &set, const QString &field)
{
    QStringList values;
    for (int row = 0; row < set.rowCount(); ++row)
        values.append(set.value(row, field).toString());
    return values;
}

// Runs the call and closes every modal dialog it opens, so a tool that shows a dialog cannot
// hang the test; tells the titles of those dialogs.
QStringList modalTitlesDuring(const std::function<void()> &call)
{
    QStringList titles;
    // Armed before the call: a dialog's own event loop runs it.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&titles] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            titles << modal->windowTitle();
            modal->close();
        }
    });
    closer.start();
    call();
    return titles;
}

} // namespace

class TestFindFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void upperLatinLeavesOtherLetters();
    void findCases_data();
    void findCases();
    void findDialogDesign();
    void findNextStepsAndMisses();
    void findButtonClosesOnMatch();
    void toolsIgnoreMissingOrEmptyGrids();
    void conditionLines_data();
    void conditionLines();
    void likeWildcard_data();
    void likeWildcard();
    void filterResults_data();
    void filterResults();
    void badLinesFail_data();
    void badLinesFail();
    void dialogBuildsLinesAndFilters();
    void samplesRepeatTheLastValue();
    void dialogKeepsOpenOnBadLine();
    void clearingAsks();
    void clearingBoxHasCancel_data();
    void clearingBoxHasCancel();
    void openingClearsTheFilter();
};

void TestFindFilter::upperLatinLeavesOtherLetters()
{
    QCOMPARE(GridFind::upperLatin(QStringLiteral("abZ ｂ申通é")), QStringLiteral("ABZ ｂ申通é"));
}

void TestFindFilter::findCases_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");
    QTest::newRow("ab in xABy") << "xABy"
                                << "ab" << false << false << true;
    QTest::newRow("ab in xABy, case") << "xABy"
                                      << "ab" << false << true << false;
    QTest::newRow("AB whole equals ab") << "ab"
                                        << "AB" << true << false << true;
    QTest::newRow("AB whole not abc") << "abc"
                                      << "AB" << true << false << false;
    QTest::newRow("full width kept") << "ａｂ"
                                     << "ＡＢ" << false << false << false;
    QTest::newRow("chinese") << "浙江省杭州市"
                             << "杭州" << false << false << true;
}

void TestFindFilter::findCases()
{
    QFETCH(QString, value);
    QFETCH(QString, sought);
    QFETCH(bool, whole);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);
    QCOMPARE(GridFind::matches(value, sought, whole, caseSensitive), expected);
}

void TestFindFilter::findDialogDesign()
{
    GridFixture fixture;
    GridFindDialog dialog(*fixture.grid());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("记录查找"));
    QCOMPARE(dialog.size(), QSize(425, 135));
    QCOMPARE(dialog.columnBox()->count(), 8); // the hidden column is not offered
    QCOMPARE(dialog.columnBox()->itemText(1), QStringLiteral("买家"));
    QCOMPARE(dialog.fieldBox()->itemText(1), QStringLiteral("tbyhm"));
    QVERIFY(dialog.fieldBox()->isHidden());
    QCOMPARE(dialog.columnBox()->currentIndex(), 0);
    QCOMPARE(dialog.directionBox()->currentText(), QStringLiteral("全部数据"));
    QVERIFY(dialog.textBox()->text().isEmpty());
    QVERIFY(dialog.findNextButton()->isDefault());
}

void TestFindFilter::findNextStepsAndMisses()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    DataSet *set = fixture.set();
    GridFindDialog dialog(*fixture.grid());
    dialog.columnBox()->setCurrentIndex(1); // 买家: xABy, ab, abc, O'Brien
    dialog.textBox()->setText(QStringLiteral("ab"));
    set->first();
    dialog.findNext(); // from the next row
    QCOMPARE(set->currentRow(), 1);
    dialog.findNext();
    QCOMPARE(set->currentRow(), 2);
    QVERIFY(prompter.shown.isEmpty());
    dialog.findNext(); // nothing after: back where it started, with the notice
    QCOMPARE(set->currentRow(), 2);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice),
             QStringList{QStringLiteral("数据没找到，请重新输入条件")});
    QCOMPARE(prompter.shown.first().title, QStringLiteral("提示"));
    QVERIFY(!set->viewsSuspended());

    // An empty text does nothing.
    prompter.forget();
    dialog.textBox()->clear();
    dialog.findNext();
    QCOMPARE(set->currentRow(), 2);
    QVERIFY(prompter.shown.isEmpty());

    // Whole value and case.
    dialog.textBox()->setText(QStringLiteral("AB"));
    dialog.wholeValueBox()->setChecked(true);
    set->first();
    dialog.findNext();
    QCOMPARE(set->currentRow(), 1);
    dialog.caseSensitiveBox()->setChecked(true);
    set->first();
    dialog.findNext();
    QCOMPARE(set->currentRow(), 0);
    QCOMPARE(prompter.texts().size(), 1);
}

void TestFindFilter::findButtonClosesOnMatch()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    DataSet *set = fixture.set();
    // The grid's sorted order is the order searched.
    fixture.grid()->setSortLocal(true);
    fixture.grid()->setSortMarkers({{QStringLiteral("kdfy"), Qt::DescendingOrder}});
    GridFindDialog dialog(*fixture.grid());
    dialog.columnBox()->setCurrentIndex(2); // 快递
    dialog.textBox()->setText(QStringLiteral("申通"));
    set->last();
    dialog.find(); // "全部数据": from the first row
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(set->field(QStringLiteral("tbyhm")).toString(), QStringLiteral("xABy"));
    dialog.setResult(0);
    dialog.directionBox()->setCurrentIndex(1); // "当前行向下"
    dialog.find();
    QCOMPARE(set->field(QStringLiteral("tbyhm")).toString(), QStringLiteral("O'Brien"));
    // Amounts are sought as the cells show them.
    dialog.columnBox()->setCurrentIndex(4);
    dialog.textBox()->setText(QStringLiteral("8.00"));
    dialog.directionBox()->setCurrentIndex(0);
    dialog.find();
    QCOMPARE(set->field(QStringLiteral("tbyhm")).toString(), QStringLiteral("ab"));
    QVERIFY(prompter.shown.isEmpty());
}

void TestFindFilter::toolsIgnoreMissingOrEmptyGrids()
{
    GridFixture fixture;
    FindInGrid(nullptr);
    FilterGrid(nullptr);
    fixture.set()->setFilter([](const DataSet &, int) { return false; });
    QVERIFY(fixture.set()->isEmpty());
    // An empty data set: no dialog.
    QCOMPARE(modalTitlesDuring([&] { FindInGrid(fixture.grid()); }), QStringList());
    fixture.set()->close();
    QCOMPARE(modalTitlesDuring([&] {
                 FilterGrid(fixture.grid());
                 FindInGrid(fixture.grid());
             }),
             QStringList());
}

void TestFindFilter::conditionLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("contains") << "ddh"
                              << "包含"
                              << "12"
                              << "ddh like '%12%'";
    QTest::newRow("equals") << "tbyhm"
                            << "等于"
                            << "abc"
                            << "tbyhm = 'abc'";
    QTest::newRow("quote doubled") << "tbyhm"
                                   << "等于"
                                   << "O'Brien"
                                   << "tbyhm = 'O''Brien'";
    QTest::newRow("not contains") << "kdmc"
                                  << "不包含"
                                  << "申通"
                                  << "kdmc not like '%申通%'";
    QTest::newRow("not equal") << "kdfy"
                               << "不等于"
                               << "8"
                               << "kdfy <> '8'";
    QTest::newRow("greater") << "kdfy"
                             << "大于"
                             << "8"
                             << "kdfy > '8'";
    QTest::newRow("less") << "kdfy"
                          << "小于"
                          << "8"
                          << "kdfy < '8'";
    QTest::newRow("at least") << "kdfy"
                              << "大于或等于"
                              << "8"
                              << "kdfy >= '8'";
    QTest::newRow("at most") << "kdfy"
                             << "小于或等于"
                             << "8"
                             << "kdfy <= '8'";
}

void TestFindFilter::conditionLines()
{
    QFETCH(QString, field);
    QFETCH(QString, word);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(ConditionFilter::condition(field, word, value), expected);
}

void TestFindFilter::likeWildcard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");
    QTest::newRow("inside") << "20120001234567_2"
                            << "%_2%" << true;
    QTest::newRow("underscore literal") << "20120001234567"
                                        << "%_2%" << false;
    QTest::newRow("case") << "xABy"
                          << "%ab%" << true;
    QTest::newRow("prefix") << "申通快递"
                            << "申通%" << true;
    QTest::newRow("prefix miss") << "快递申通"
                                 << "申通%" << false;
    QTest::newRow("suffix") << "快递申通"
                            << "%申通" << true;
    QTest::newRow("exact") << "abc"
                           << "ABC" << true;
    QTest::newRow("exact miss") << "abcd"
                                << "abc" << false;
    QTest::newRow("overlap") << "aba"
                             << "%ab%ba" << false;
    QTest::newRow("all") << ""
                         << "%%" << true;
}

void TestFindFilter::likeWildcard()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QCOMPARE(ConditionFilter::likeMatches(text, pattern), expected);
}

void TestFindFilter::filterResults_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("buyers");
    const auto all = QStringList{"xABy", "ab", "abc", "O'Brien"};
    QTest::newRow("contains chinese") << "kdmc like '%申%'" << QStringList{"xABy", "O'Brien"};
    QTest::newRow("item rows") << "ddh like '%_2%'" << QStringList{"ab"};
    QTest::newRow("not like") << "kdmc not like '%申通%'" << QStringList{"ab", "abc"};
    QTest::newRow("text ignores case") << "tbyhm = 'ABC'" << QStringList{"abc"};
    QTest::newRow("quote") << "tbyhm = 'O''Brien'" << QStringList{"O'Brien"};
    QTest::newRow("injection is a literal") << "tbyhm = 'x'' or ''1''=''1'" << QStringList{};
    QTest::newRow("amounts as numbers") << "kdfy > '9'" << QStringList{"xABy", "abc", "O'Brien"};
    QTest::newRow("amount equal") << "kdfy = '12.50'" << QStringList{"xABy"};
    QTest::newRow("count bare number") << "gmsl >= 3" << QStringList{"xABy", "abc"};
    QTest::newRow("dates") << "xdsj < '2012-06-01'" << QStringList{"xABy", "ab"};
    QTest::newRow("date and time") << "xdsj = '2012-05-02 10:30:00'" << QStringList{"ab"};
    QTest::newRow("and") << "kdmc = '申通'\nand kdfy < '10'" << QStringList{"O'Brien"};
    QTest::newRow("or joins all above")
        << "kdmc = '申通'\nand kdfy < '10'\nor tbyhm = 'ab'" << QStringList{"ab", "O'Brien"};
    QTest::newRow("and after or") << "tbyhm = 'ab'\nor kdmc = '申通'\nand gmsl = '2'"
                                  << QStringList{"O'Brien"};
    QTest::newRow("upper-case words")
        << "KDMC LIKE '%韵%'\nOR tbyhm = 'ab'" << QStringList{"ab", "abc"};
    QTest::newRow("blank lines skipped") << "\n\nkdmc like '%%'\n" << all;
}

void TestFindFilter::filterResults()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, buyers);
    GridFixture fixture;
    DataSet *set = fixture.set();
    set->setFilter(ConditionFilter::parse(*set, lines.split(QLatin1Char('\n'))));
    QCOMPARE(visibleValues(*set, QStringLiteral("tbyhm")), buyers);
}

void TestFindFilter::badLinesFail_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("named");
    QTest::newRow("sql") << "tbyhm = 'x' or '1'='1'"
                         << "tbyhm = 'x' or '1'='1'";
    QTest::newRow("unknown field") << "nosuch = 'a'"
                                   << "nosuch = 'a'";
    QTest::newRow("no join") << "kdmc = 'a'\ntbyhm = 'b'"
                             << "tbyhm = 'b'";
    QTest::newRow("join first") << "and kdmc = 'a'"
                                << "and kdmc = 'a'";
    QTest::newRow("open quote") << "kdmc = 'a"
                                << "kdmc = 'a";
    QTest::newRow("bad number") << "kdfy > 'abc'"
                                << "kdfy > 'abc'";
    QTest::newRow("bad date") << "xdsj > '2012-13-40'"
                              << "xdsj > '2012-13-40'";
    QTest::newRow("bad operator") << "kdmc == 'a'"
                                  << "kdmc == 'a'";
    QTest::newRow("statement") << "kdmc = 'a'; drop table tb_dd"
                               << "drop table";
}

void TestFindFilter::badLinesFail()
{
    QFETCH(QString, lines);
    QFETCH(QString, named);
    GridFixture fixture;
    try {
        ConditionFilter::parse(*fixture.set(), lines.split(QLatin1Char('\n')));
        QFAIL("the lines were taken");
    } catch (const ConditionFilter::Error &error) {
        QVERIFY2(QString::fromStdString(error.what()).contains(named), error.what());
    }
}

void TestFindFilter::dialogBuildsLinesAndFilters()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    DataSet *set = fixture.set();
    ConditionFilterDialog dialog(*fixture.grid());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("记录筛选"));
    QCOMPARE(dialog.joinBox()->currentText(), QStringLiteral("并且"));
    QCOMPARE(dialog.comparisonBox()->currentText(), QStringLiteral("包含"));
    QCOMPARE(dialog.columnBox()->currentText(), QStringLiteral("订单号"));
    QCOMPARE(dialog.comparisonBox()->count(), 8);
    dialog.valueBox()->setCurrentText(QStringLiteral("12"));
    dialog.addCondition();
    dialog.columnBox()->setCurrentText(QStringLiteral("买家"));
    dialog.comparisonBox()->setCurrentText(QStringLiteral("等于"));
    dialog.valueBox()->setCurrentText(QStringLiteral("abc"));
    dialog.addCondition();
    QCOMPARE(dialog.conditionLines()->toPlainText(),
             QStringLiteral("ddh like '%12%'\nand tbyhm = 'abc'"));
    dialog.apply();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(visibleValues(*set, QStringLiteral("tbyhm")), QStringList{QStringLiteral("abc")});
    QVERIFY(prompter.shown.isEmpty());
}

void TestFindFilter::samplesRepeatTheLastValue()
{
    GridFixture fixture;
    ConditionFilterDialog dialog(*fixture.grid());
    dialog.columnBox()->setCurrentText(QStringLiteral("快递"));
    QStringList samples;
    for (int i = 0; i < dialog.valueBox()->count(); ++i)
        samples.append(dialog.valueBox()->itemText(i));
    QCOMPARE(samples, (QStringList{"申通", "圆通", "韵达", "申通", "申通", "申通", "申通", "申通",
                                   "申通", "申通"}));
    QCOMPARE(dialog.valueBox()->currentText(), QStringLiteral("申通"));
    QCOMPARE(fixture.set()->currentRow(), 3);
    // Amounts as the cells show them.
    dialog.columnBox()->setCurrentText(QStringLiteral("快递费"));
    QCOMPARE(dialog.valueBox()->itemText(0), QStringLiteral("12.50"));
}

void TestFindFilter::dialogKeepsOpenOnBadLine()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    DataSet *set = fixture.set();
    ConditionFilterDialog dialog(*fixture.grid());
    dialog.conditionLines()->setPlainText(QStringLiteral("tbyhm = 'x' or '1'='1'"));
    dialog.apply();
    QCOMPARE(dialog.result(), 0);
    QVERIFY(!set->isFiltered());
    QCOMPARE(set->rowCount(), 4);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 0);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice).size(), 1);
    QCOMPARE(prompter.shown.last().title, QStringLiteral("提示"));

    // With no lines the shown value becomes the condition.
    dialog.conditionLines()->clear();
    dialog.columnBox()->setCurrentText(QStringLiteral("快递"));
    dialog.valueBox()->setCurrentText(QStringLiteral("韵达"));
    dialog.apply();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(set->rowCount(), 1);
}

void TestFindFilter::clearingAsks()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    ConditionFilterDialog dialog(*fixture.grid());
    dialog.clearLines(); // nothing to clear: no question
    QVERIFY(prompter.shown.isEmpty());
    dialog.conditionLines()->setPlainText(QStringLiteral("kdmc = 'a'"));
    prompter.answer(false);
    dialog.clearLines();
    QCOMPARE(dialog.conditionLines()->toPlainText(), QStringLiteral("kdmc = 'a'"));
    prompter.answer(true);
    dialog.clearLines();
    QVERIFY(dialog.conditionLines()->toPlainText().isEmpty());
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Question),
             (QStringList{QStringLiteral("确认清除"), QStringLiteral("确认清除")}));
    QCOMPARE(prompter.shown.first().title, QStringLiteral("提示"));
}

void TestFindFilter::clearingBoxHasCancel_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
}

void TestFindFilter::clearingBoxHasCancel()
{
    QFETCH(int, button);
    QFETCH(bool, cleared);
    GridFixture fixture;
    MessageBoxPrompter prompter;
    Prompter::install(&prompter);
    ConditionFilterDialog dialog(*fixture.grid());
    dialog.conditionLines()->setPlainText(QStringLiteral("kdmc = 'a'"));
    QString title;
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle() + QLatin1Char('/') + box->text();
        buttons = box->standardButtons();
        box->done(button);
    });
    dialog.clearLines();
    Prompter::install(nullptr);
    QCOMPARE(title, QStringLiteral("提示/确认清除"));
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(dialog.conditionLines()->toPlainText().isEmpty(), cleared);
}

void TestFindFilter::openingClearsTheFilter()
{
    GridFixture fixture;
    DataSet *set = fixture.set();
    set->setFilter(ConditionFilter::parse(*set, {QStringLiteral("kdmc = '韵达'")}));
    QCOMPARE(set->rowCount(), 1);
    QCOMPARE(modalTitlesDuring([&] { FilterGrid(fixture.grid()); }),
             QStringList{QStringLiteral("记录筛选")});
    QVERIFY(!set->isFiltered());
    QCOMPARE(set->rowCount(), 4);
}

QTEST_MAIN(TestFindFilter)
#include "test_findfilter.moc"
