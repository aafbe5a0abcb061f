/*
 * Tests the grid's find and filter tools. GridFind's matching rules and GridFindDialog's stepping
 * are checked against a GridFixture's four buyers. ConditionFilter turns typed condition lines
 * into an SQL fragment with bound values, and SqlFilter applies it to a DataSet held in memory, by
 * page or without a key, each case being run all three ways. ConditionFilterDialog is driven as a
 * user would drive it, and its prompts go either to a ScriptedPrompter or to real message boxes
 * that timers close from inside their own event loops. Filter cases that only read share one
 * fixture, made in initTestCase with the extra tb_kinds table.
 */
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
#include <memory>

#include "conditionfilter.h"
#include "datagrid.h"
#include "dataset.h"
#include "gridfinddialog.h"
#include "gridfixture.h"
#include "messageboxprompter.h"
#include "rawsql.h"
#include "scriptedprompter.h"
#include "sqlfilter.h"

namespace {

QStringList visibleValues(const DataSet &set, const QString &field)
{
    // Walks rows 0 to rowCount()-1 in the set's current order, so after a filter it lists the
    // remaining rows as text, in the order they are shown.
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
    // Nothing fires unless an event loop turns; a call that opens no dialog returns before the
    // first tick and the list stays empty. The timer is local, so it stops when this function
    // returns.
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&titles] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // The title is kept before close(), since closing ends the dialog's own loop and lets
            // the call return.
            titles << modal->windowTitle();
            modal->close();
        }
    });
    closer.start();
    call();
    return titles;
}

// The three ways a data set holds its rows, which a filter must treat alike: by page (an SQL
// filter), in memory with and without a key (a predicate that runs the same fragment through
// SQLite on the values in memory).
enum class Rows { InMemory, Paged, Keyless };

// Each data function crosses its cases with these three entries, and the first text becomes the
// row-name suffix, such as "inside, paged".
const QList<QPair<const char *, Rows>> AllRows = {
    {"in memory", Rows::InMemory}, {"paged", Rows::Paged}, {"keyless", Rows::Keyless}};

// Opens the columns (and the iid unless keyless) of a table in the given way.
std::unique_ptr<DataSet> openRows(const Connection &db, const QString &columns, const QString &from,
                                  Rows rows)
{
    auto set = std::make_unique<DataSet>();
    set->setDatabase(db);
    // The paging choice is set before the SQL, so the set is configured before it is opened.
    set->setPagedRows(rows == Rows::Paged);
    // For columns "name, note" from "tb_kinds order by name", this gives "select name, note, iid
    // from tb_kinds order by name", and without iid when keyless. The key is inserted before "
    // from", so a from-part that carries a where clause still works.
    set->setSql(QLatin1String("select ") + columns +
                (rows == Rows::Keyless ? QString() : QStringLiteral(", iid")) +
                QLatin1String(" from ") + from);
    return set;
}

void checkRows(const DataSet &set, Rows rows)
{
    // Only the paged set reports an SQL filter; the two in-memory sets must have taken a
    // predicate, so both checks are true for Paged and false otherwise.
    QCOMPARE(set.isPaged(), rows == Rows::Paged);
    QCOMPARE(set.hasSqlFilter(), rows == Rows::Paged);
}

// Every value of this table's kinds, with nulls, a fraction in a whole column, dates stored in
// other forms, and numbers whose shown text differs from what is stored.
void addKindsTable(const Connection &db)
{
    // The second words of the declared types (BOOLEAN INTEGER, CURRENCY REAL, DATETIME TEXT) are
    // what the filter cases below expect to show as yes/no, amount and date columns.
    RawSql::run(db, QStringLiteral("create table tb_kinds (iid INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " name TEXT, note TEXT, flag BOOLEAN INTEGER, weight DOUBLE,"
                                   " price CURRENCY REAL, qty INTEGER, day DATETIME TEXT)"));
    // k1's weight is 0.1+0.2, which is not exactly 0.3. k2 puts 2.6 in a whole column and 0.005 in
    // an amount. k2's note is NULL while k3's is an empty string. k4's date carries a T. k3 is
    // NULL in every column but name and note.
    const QList<QVariantList> rows = {
        {"k1", "Ab", 1, 0.1 + 0.2, 12.5, 3, "2012-05-01 00:00:00"},
        {"k2", QVariant(), 0, 2.5, 0.005, 2.6, "2012-05-01"},
        {"k3", "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"k4", "ab_c", 1, 1e-7, -3.456, -1, "2012-05-02T08:05:09"},
    };
    // Values are bound, so each QVariant() goes in as NULL rather than as text.
    for (const QVariantList &row : rows)
        RawSql::run(db,
                    QStringLiteral("insert into tb_kinds (name, note, flag, weight, price, qty,"
                                   " day) values (?, ?, ?, ?, ?, ?, ?)"),
                    row);
}

} // namespace

// Lets QTest::addColumn<Rows> and QFETCH(Rows, ...) carry the enum through the data tables.
Q_DECLARE_METATYPE(Rows)

class TestFindFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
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
    void filterComparesShownValues_data();
    void filterComparesShownValues();
    void valuesAreBound();
    void badLinesFail_data();
    void badLinesFail();
    void dialogBuildsLinesAndFilters();
    void samplesRepeatTheLastValue();
    void dialogKeepsOpenOnBadLine();
    void clearingAsks();
    void clearingBoxHasCancel_data();
    void clearingBoxHasCancel();
    void openingClearsTheFilter();
    void applyingShowsProblemsInRealBoxes();

private:
    // Rows that the filter cases only read, made once.
    std::unique_ptr<GridFixture> m_rows;
};

void TestFindFilter::initTestCase()
{
    // The read-only cases open DataSets of their own over this database, so filters applied there
    // never reach the fixture's own set.
    m_rows = std::make_unique<GridFixture>();
    addKindsTable(m_rows->db());
}

void TestFindFilter::cleanupTestCase()
{
    // Drops the fixture before QTEST_MAIN's application is torn down.
    m_rows.reset();
}

void TestFindFilter::upperLatinLeavesOtherLetters()
{
    // Only ASCII a to z are raised; the full-width ｂ, the CJK characters and é come back
    // unchanged.
    QCOMPARE(GridFind::upperLatin(QStringLiteral("abZ ｂ申通é")), QStringLiteral("ABZ ｂ申通é"));
}

void TestFindFilter::findCases_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");
    // With caseSensitive false, "ab" is found inside "xABy"; with it true, the same search fails.
    QTest::newRow("ab in xABy") << "xABy"
                                << "ab" << false << false << true;
    QTest::newRow("ab in xABy, case") << "xABy"
                                      << "ab" << false << true << false;
    // Whole means the entire value: "AB" equals "ab" ignoring case, but is not all of "abc".
    QTest::newRow("AB whole equals ab") << "ab"
                                        << "AB" << true << false << true;
    QTest::newRow("AB whole not abc") << "abc"
                                      << "AB" << true << false << false;
    // Full-width letters are not folded, consistent with upperLatin, so "ＡＢ" does not find "ａｂ".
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
    // The field box is hidden but runs parallel to the column box, so index 1 pairs the title 买家
    // with the field tbyhm.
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
    // From row 0 the search starts at row 1, so xABy at row 0 is skipped even though it holds
    // "ab"; rows 1 (ab) and 2 (abc) follow.
    set->first();
    dialog.findNext(); // from the next row
    QCOMPARE(set->currentRow(), 1);
    dialog.findNext();
    QCOMPARE(set->currentRow(), 2);
    QVERIFY(prompter.shown.isEmpty());
    // O'Brien at row 3 has no "ab", so the current row stays at 2 and a single notice is shown.
    dialog.findNext(); // nothing after: back where it started, with the notice
    QCOMPARE(set->currentRow(), 2);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice),
             QStringList{QStringLiteral("数据没找到，请重新输入条件")});
    QCOMPARE(prompter.shown.first().title, QStringLiteral("提示"));
    // A miss must not leave the data set's views suspended.
    QVERIFY(!set->viewsSuspended());

    // An empty text does nothing.
    prompter.forget();
    dialog.textBox()->clear();
    dialog.findNext();
    QCOMPARE(set->currentRow(), 2);
    QVERIFY(prompter.shown.isEmpty());

    // Whole value and case.
    dialog.textBox()->setText(QStringLiteral("AB"));
    // Whole value, ignoring case, matches row 1's "ab" and not row 2's "abc".
    dialog.wholeValueBox()->setChecked(true);
    set->first();
    dialog.findNext();
    QCOMPARE(set->currentRow(), 1);
    // Case-sensitive and whole, no buyer is exactly "AB", so the search misses, stays at row 0,
    // and shows the one notice counted below.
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
    // The current row is the last, yet the 全部数据 direction still searches from the first row in the
    // descending-amount order, where xABy is the first 申通.
    set->last();
    dialog.find(); // "全部数据": from the first row
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(set->field(QStringLiteral("tbyhm")).toString(), QStringLiteral("xABy"));
    // The result is reset so that the next find's acceptance is seen afresh.
    dialog.setResult(0);
    dialog.directionBox()->setCurrentIndex(1); // "当前行向下"
    dialog.find();
    QCOMPARE(set->field(QStringLiteral("tbyhm")).toString(), QStringLiteral("O'Brien"));
    // Amounts are sought as the cells show them.
    dialog.columnBox()->setCurrentIndex(4);
    // The cells show amounts with two decimals, so "8.00" matches the row that shows 8.00, which
    // is ab.
    dialog.textBox()->setText(QStringLiteral("8.00"));
    dialog.directionBox()->setCurrentIndex(0);
    dialog.find();
    QCOMPARE(set->field(QStringLiteral("tbyhm")).toString(), QStringLiteral("ab"));
    // Every find above matched, so no prompt was shown.
    QVERIFY(prompter.shown.isEmpty());
}

void TestFindFilter::toolsIgnoreMissingOrEmptyGrids()
{
    GridFixture fixture;
    // A null grid must be a no-op for both tools.
    FindInGrid(nullptr);
    FilterGrid(nullptr);
    // A predicate that rejects every row leaves the set open but empty.
    fixture.set()->setFilter([](const DataSet &, int) { return false; });
    QVERIFY(fixture.set()->isEmpty());
    // An empty data set: no dialog.
    QCOMPARE(modalTitlesDuring([&] { FindInGrid(fixture.grid()); }), QStringList());
    // A closed set, like an empty one, must open neither dialog.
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
    // Contains wraps the value as '%value%'. Every value is quoted, numbers too, as the '8' cases
    // show.
    QTest::newRow("contains") << "ddh"
                              << "包含"
                              << "12"
                              << "ddh like '%12%'";
    QTest::newRow("equals") << "tbyhm"
                            << "等于"
                            << "abc"
                            << "tbyhm = 'abc'";
    // A quote inside the value is doubled: O'Brien becomes 'O''Brien'.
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
    QTest::addColumn<Rows>("rows");
    struct Case {
        const char *name;
        const char *text;
        const char *pattern;
        bool expected;
    };
    // LIKE here ignores Latin case and treats only % as a wildcard. "%_2%" misses "20120001234567"
    // even though a 2 follows a 1 there, so the underscore is literal. The backslash escapes
    // nothing, so "a\%b" needs a real backslash. "%ab%ba" cannot fit in the three letters of
    // "aba".
    const Case cases[] = {
        {"inside", "20120001234567_2", "%_2%", true},
        {"underscore literal", "20120001234567", "%_2%", false},
        {"case", "xABy", "%ab%", true},
        {"prefix", "申通快递", "申通%", true},
        {"prefix miss", "快递申通", "申通%", false},
        {"suffix", "快递申通", "%申通", true},
        {"exact", "abc", "ABC", true},
        {"exact miss", "abcd", "abc", false},
        {"overlap", "aba", "%ab%ba", false},
        {"all", "", "%%", true},
        {"backslash literal", "a\\b", "a\\b", true},
        {"backslash not an escape", "a%b", "a\\%b", false},
    };
    for (const auto &[name, rows] : AllRows) {
        for (const Case &c : cases)
            QTest::addRow("%s, %s", c.name, name)
                << QString::fromUtf8(c.text) << QString::fromUtf8(c.pattern) << c.expected << rows;
    }
}

void TestFindFilter::likeWildcard()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QFETCH(Rows, rows);
    // The text as a computed field of one row.
    auto set = openRows(m_rows->db(), QStringLiteral(":text as v"),
                        QStringLiteral("tb_dd where ddh = '20120001234567'"), rows);
    // The text reaches the query as the bound :text parameter, so any text works as the value of
    // v.
    set->setParam(QStringLiteral("text"), text);
    set->open();
    // The where clause picks a single order, so exactly one row is there to keep or drop.
    QCOMPARE(set->rowCount(), 1);
    // quoted() doubles any quote in the pattern before it is placed in the line.
    SqlFilter::apply(*set, ConditionFilter::parse(*set, {QLatin1String("v like ") +
                                                         ConditionFilter::quoted(pattern)}));
    checkRows(*set, rows);
    // One row stays when the pattern matches, none when it does not.
    QCOMPARE(set->rowCount(), expected ? 1 : 0);
}

void TestFindFilter::filterResults_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("buyers");
    QTest::addColumn<Rows>("rows");
    // The fixture's four buyers in ddh order; every list below keeps that order.
    const auto all = QStringList{"xABy", "ab", "abc", "O'Brien"};
    struct Case {
        const char *name;
        QString lines;
        QStringList buyers;
    };
    QList<Case> cases;
    const auto add = [&cases](const char *name, const char *lines, const QStringList &buyers) {
        cases.append({name, QString::fromUtf8(lines), buyers});
    };
    add("contains chinese", "kdmc like '%申%'", QStringList{"xABy", "O'Brien"});
    add("item rows", "ddh like '%_2%'", QStringList{"ab"});
    add("not like", "kdmc not like '%申通%'", QStringList{"ab", "abc"});
    add("text ignores case", "tbyhm = 'ABC'", QStringList{"abc"});
    add("quote", "tbyhm = 'O''Brien'", QStringList{"O'Brien"});
    // The whole quoted text is one literal, so no buyer equals it and nothing is left.
    add("injection is a literal", "tbyhm = 'x'' or ''1''=''1'", QStringList{});
    // Compared as text, '12.50' would sort below '9'; xABy being kept shows that amounts are
    // compared as numbers.
    add("amounts as numbers", "kdfy > '9'", QStringList{"xABy", "abc", "O'Brien"});
    add("amount equal", "kdfy = '12.50'", QStringList{"xABy"});
    // A bare, unquoted number is accepted as a value.
    add("count bare number", "gmsl >= 3", QStringList{"xABy", "abc"});
    add("dates", "xdsj < '2012-06-01'", QStringList{"xABy", "ab"});
    add("date and time", "xdsj = '2012-05-02 10:30:00'", QStringList{"ab"});
    add("and", "kdmc = '申通'\nand kdfy < '10'", QStringList{"O'Brien"});
    add("or joins all above", "kdmc = '申通'\nand kdfy < '10'\nor tbyhm = 'ab'",
        QStringList{"ab", "O'Brien"});
    // Lines join left to right: (tbyhm = 'ab' or kdmc = '申通') and gmsl = '2'. Under SQL's usual
    // precedence ab would stay, but only O'Brien does.
    add("and after or", "tbyhm = 'ab'\nor kdmc = '申通'\nand gmsl = '2'", QStringList{"O'Brien"});
    // Keywords and field names are accepted in upper case.
    add("upper-case words", "KDMC LIKE '%韵%'\nOR tbyhm = 'ab'", QStringList{"ab", "abc"});
    add("blank lines skipped", "\n\nkdmc like '%%'\n", all);
    // LIKE compares the text the cell shows, such as 12.50, not the stored number.
    add("amount as shown", "kdfy like '%.50'", QStringList{"xABy"});
    // A date at midnight shows without its time, so it ends in -01.
    add("date at midnight without time", "xdsj like '%-01'", QStringList{"xABy", "O'Brien"});
    add("date and time as shown", "xdsj like '%10:30%'", QStringList{"ab"});
    add("count as shown", "gmsl like '1%'", QStringList{"ab", "abc"});
    add("backslash is plain text", "bz like '%\\y'", QStringList{"O'Brien"});
    add("quote and comma in a value", "bz = 'a\"b,c'", QStringList{"abc"});
    // Every case runs once for each of the three ways of holding rows.
    for (const auto &[name, rows] : AllRows) {
        for (const Case &c : std::as_const(cases))
            QTest::addRow("%s, %s", c.name, name) << c.lines << c.buyers << rows;
    }
}

void TestFindFilter::filterResults()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, buyers);
    QFETCH(Rows, rows);
    auto set =
        openRows(m_rows->db(), QStringLiteral("ddh, tbyhm, kdmc, shdz, kdfy, gmsl, xdsj, bz"),
                 QStringLiteral("tb_dd order by ddh"), rows);
    set->open();
    // Each line of the text is one condition line; blank lines are left to the parser.
    SqlFilter::apply(*set, ConditionFilter::parse(*set, lines.split(QLatin1Char('\n'))));
    checkRows(*set, rows);
    QCOMPARE(visibleValues(*set, QStringLiteral("tbyhm")), buyers);
}

void TestFindFilter::filterComparesShownValues_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Rows>("rows");
    // Empty text and NULL count alike and sort first. A NULL number or date never satisfies a
    // comparison, even <>, yet shows as empty text for LIKE. "weight = '0.3'" misses k1 because
    // its stored 0.30000000000000004 is compared, while "like '0.3'" finds the short form it
    // shows. k2's 2.6 in a whole column shows and compares as 3.
    const struct {
        const char *name;
        const char *lines;
        QStringList names;
    } cases[] = {
        {"text: empty and null alike", "note = ''", {"k2", "k3"}},
        {"text: Latin in any case", "note = 'AB'", {"k1"}},
        {"text: order ignores case", "name > 'K2'", {"k3", "k4"}},
        {"text: underscore literal", "note like '%b_c'", {"k4"}},
        {"text: underscore is no wildcard", "note like 'A_'", {}},
        {"text: empty and null sort first", "note < 'a'", {"k2", "k3"}},
        {"text: empty and null at least empty", "note >= ''", {"k1", "k2", "k3", "k4"}},
        {"text: empty and null not above empty", "note > ''", {"k1", "k4"}},
        {"text: empty and null are not like", "note not like 'ab%'", {"k2", "k3"}},
        {"text: like % takes empty and null", "note like '%'", {"k1", "k2", "k3", "k4"}},
        {"yes/no as shown", "flag = '是'", {"k1", "k4"}},
        {"yes/no: empty is neither", "flag <> '是'", {"k2", "k3"}},
        {"yes/no like", "flag like '否'", {"k2"}},
        {"double shown in short", "weight like '0.3'", {"k1"}},
        {"double: tiny shows 0", "weight like '0'", {"k4"}},
        {"double compares its value", "weight = '0.3'", {}},
        {"double: empty never compares", "weight < 1", {"k1", "k4"}},
        {"amount with two decimals", "price like '0.01'", {"k2"}},
        {"negative amount rounded", "price like '-3.46'", {"k4"}},
        {"amount by value", "price < 0", {"k4"}},
        {"whole column rounds a fraction", "qty = 3", {"k1", "k2"}},
        {"whole column as shown", "qty like '3'", {"k1", "k2"}},
        {"empty shows nothing", "qty not like '%3%'", {"k3", "k4"}},
        {"date in another stored form", "day = '2012-05-01'", {"k1", "k2"}},
        {"date with a T", "day > '2012-05-01'", {"k4"}},
        {"date: empty never compares", "day <> '2012-05-01'", {"k4"}},
        {"date as shown", "day like '2012-05-02 8:05%'", {"k4"}},
        {"date day as shown", "day like '2012-05-01'", {"k1", "k2"}},
        {"empty number inside or", "qty > 5\nor note = ''", {"k2", "k3"}},
        {"empty date inside and", "name like 'k%'\nand day < '2013-01-01'", {"k1", "k2", "k4"}},
    };
    for (const auto &[name, rows] : AllRows) {
        for (const auto &c : cases)
            QTest::addRow("%s, %s", c.name, name) << QString::fromUtf8(c.lines) << c.names << rows;
    }
}

void TestFindFilter::filterComparesShownValues()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, names);
    QFETCH(Rows, rows);
    auto set = openRows(m_rows->db(), QStringLiteral("name, note, flag, weight, price, qty, day"),
                        QStringLiteral("tb_kinds order by name"), rows);
    set->open();
    // Same path as filterResults, over tb_kinds ordered by name.
    SqlFilter::apply(*set, ConditionFilter::parse(*set, lines.split(QLatin1Char('\n'))));
    checkRows(*set, rows);
    QCOMPARE(visibleValues(*set, QStringLiteral("name")), names);
}

void TestFindFilter::valuesAreBound()
{
    GridFixture fixture;
    // A value that would escape its quotes if it were pasted into SQL.
    const QString sneaky = QStringLiteral("x' or '1'='1");
    const SqlFilter::Filter filter = ConditionFilter::parse(
        *fixture.set(), {QLatin1String("tbyhm = ") + ConditionFilter::quoted(sneaky),
                         QStringLiteral("or KDMC like '%申%'"), QStringLiteral("and gmsl > 2")});
    // Values go into filter.values and the fragment holds only placeholders, so neither 申 nor the
    // injected quote text appears in it.
    QVERIFY2(!filter.fragment.contains(QStringLiteral("申")), qPrintable(filter.fragment));
    QVERIFY2(!filter.fragment.contains(QStringLiteral("1'")), qPrintable(filter.fragment));
    // A field name is lowered and double-quoted, so KDMC appears as "kdmc".
    QVERIFY2(filter.fragment.contains(QStringLiteral("\"kdmc\"")), qPrintable(filter.fragment));
    // Values come in line order; the bare 2 is bound as a double, 2.0.
    QCOMPARE(filter.values.values(), (QVariantList{sneaky, QStringLiteral("%申%"), 2.0}));
    SqlFilter::apply(*fixture.set(), filter);
    // Left to right, this is (tbyhm = sneaky or kdmc like '%申%') and gmsl > 2. Of the 申 rows,
    // O'Brien has gmsl 2, so only xABy is left.
    QCOMPARE(visibleValues(*fixture.set(), QStringLiteral("tbyhm")), QStringList{"xABy"});
}

void TestFindFilter::badLinesFail_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("named");
    // The second column is text the error message must contain, usually the whole offending line.
    QTest::newRow("sql") << "tbyhm = 'x' or '1'='1'"
                         << "tbyhm = 'x' or '1'='1'";
    QTest::newRow("unknown field") << "nosuch = 'a'"
                                   << "nosuch = 'a'";
    // The second line has no and/or to join it to the first, so it is the one named.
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
    // Only the "drop table" part is required in the message.
    QTest::newRow("statement") << "kdmc = 'a'; drop table tb_dd"
                               << "drop table";
}

void TestFindFilter::badLinesFail()
{
    QFETCH(QString, lines);
    QFETCH(QString, named);
    GridFixture fixture;
    try {
        // parse must throw ConditionFilter::Error; returning normally fails the row.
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
    // Eight comparison words, the same eight that conditionLines_data maps to operators.
    QCOMPARE(dialog.comparisonBox()->count(), 8);
    dialog.valueBox()->setCurrentText(QStringLiteral("12"));
    // The first line gets no join word; the second is prefixed with the join box's "and".
    dialog.addCondition();
    dialog.columnBox()->setCurrentText(QStringLiteral("买家"));
    dialog.comparisonBox()->setCurrentText(QStringLiteral("等于"));
    dialog.valueBox()->setCurrentText(QStringLiteral("abc"));
    dialog.addCondition();
    QCOMPARE(dialog.conditionLines()->toPlainText(),
             QStringLiteral("ddh like '%12%'\nand tbyhm = 'abc'"));
    // Applying parses the lines, filters the grid's set, and accepts the dialog.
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
    // The four rows' values in order (申通, 圆通, 韵达, 申通), then the last value repeated up to ten
    // entries.
    QCOMPARE(samples, (QStringList{"申通", "圆通", "韵达", "申通", "申通", "申通", "申通", "申通",
                                   "申通", "申通"}));
    QCOMPARE(dialog.valueBox()->currentText(), QStringLiteral("申通"));
    // After sampling, the set's current row is the last one, whose value is also the current text.
    QCOMPARE(fixture.set()->currentRow(), 3);
    // Amounts as the cells show them.
    dialog.columnBox()->setCurrentText(QStringLiteral("快递费"));
    // The first amount appears as the cell shows it, with two decimals.
    QCOMPARE(dialog.valueBox()->itemText(0), QStringLiteral("12.50"));
}

void TestFindFilter::dialogKeepsOpenOnBadLine()
{
    GridFixture fixture;
    ScriptedPrompter prompter;
    DataSet *set = fixture.set();
    ConditionFilterDialog dialog(*fixture.grid());
    dialog.conditionLines()->setPlainText(QStringLiteral("tbyhm = 'x' or '1'='1'"));
    // The line does not parse, so the dialog is not accepted and no filter is set.
    dialog.apply();
    QCOMPARE(dialog.result(), 0);
    QVERIFY(!set->isFiltered());
    QCOMPARE(set->rowCount(), 4);
    // A bad line is reported as a notice, never as a failure.
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Failure).size(), 0);
    QCOMPARE(prompter.texts(ScriptedPrompter::Shown::Notice).size(), 1);
    QCOMPARE(prompter.shown.last().title, QStringLiteral("提示"));

    // With no lines the shown value becomes the condition.
    dialog.conditionLines()->clear();
    dialog.columnBox()->setCurrentText(QStringLiteral("快递"));
    dialog.valueBox()->setCurrentText(QStringLiteral("韵达"));
    dialog.apply();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The chosen column and value become one condition, which leaves the single 韵达 row.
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
    // Queues the answer for the next question; No leaves the lines as they were.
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
    // The zero-delay timer runs inside the message box's own event loop once clearLines opens it,
    // and done(button) makes exec return that button.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle() + QLatin1Char('/') + box->text();
        buttons = box->standardButtons();
        box->done(button);
    });
    dialog.clearLines();
    // Uninstalled before the checks, so a failing QCOMPARE, which returns, cannot leave the global
    // prompter pointing at a destroyed local.
    Prompter::install(nullptr);
    QCOMPARE(title, QStringLiteral("提示/确认清除"));
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Only Yes clears; No and Cancel both keep the text.
    QCOMPARE(dialog.conditionLines()->toPlainText().isEmpty(), cleared);
}

void TestFindFilter::openingClearsTheFilter()
{
    GridFixture fixture;
    DataSet *set = fixture.set();
    // Applied directly, with no dialog, leaving the single 韵达 row.
    SqlFilter::apply(*set, ConditionFilter::parse(*set, {QStringLiteral("kdmc = '韵达'")}));
    QCOMPARE(set->rowCount(), 1);
    // Opening the filter tool shows its dialog, which modalTitlesDuring closes, and by then the
    // earlier filter is gone.
    QCOMPARE(modalTitlesDuring([&] { FilterGrid(fixture.grid()); }),
             QStringList{QStringLiteral("记录筛选")});
    QVERIFY(!set->isFiltered());
    QCOMPARE(set->rowCount(), 4);
}

void TestFindFilter::applyingShowsProblemsInRealBoxes()
{
    GridFixture fixture;
    // By page, so that applying reads the database.
    fixture.set()->close();
    fixture.set()->setPagedRows(true);
    fixture.set()->open();
    MessageBoxPrompter prompter;
    Prompter::install(&prompter);
    ConditionFilterDialog dialog(*fixture.grid());
    QStringList boxes;
    // Each call arms a one-shot that runs inside the next box's event loop, records it and closes
    // it with Ok; it must be armed before the click that opens the box.
    const auto closeNextBox = [&boxes] {
        QTimer::singleShot(0, [&boxes] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The box's object name shows which kind of prompter box it was.
            boxes << box->objectName() + QLatin1Char('/') + box->windowTitle() + QLatin1Char('/') +
                         box->text();
            box->done(QMessageBox::Ok);
        });
    };
    // A line that does not parse: a notice naming it, and the dialog stays open.
    dialog.conditionLines()->setPlainText(QStringLiteral("kdfy > 'abc'"));
    closeNextBox();
    dialog.okButton()->click();
    QCOMPARE(boxes.size(), 1);
    // The notice names the line that did not parse, and the dialog stays unaccepted.
    QVERIFY2(boxes.last().endsWith(QStringLiteral("/提示/无法识别的筛选条件：kdfy > 'abc'")),
             qPrintable(boxes.last()));
    QCOMPARE(dialog.result(), 0);

    // The database fails while the filter is applied: the failure box, no filter left behind.
    dialog.conditionLines()->setPlainText(QStringLiteral("kdmc = '申通'"));
    // With the connection closed, applying the filter fails on the database.
    fixture.db().close();
    closeNextBox();
    dialog.okButton()->click();
    // Uninstalled before the checks, for the same reason as in clearingBoxHasCancel.
    Prompter::install(nullptr);
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.last().startsWith(QLatin1String(Prompter::failureBoxName)),
             qPrintable(boxes.last()));
    QCOMPARE(dialog.result(), 0);
    // The failed filter is not left on the set, which still shows its four rows.
    QVERIFY(!fixture.set()->isFiltered());
    QCOMPARE(fixture.set()->rowCount(), 4);
}

// Creates the QApplication that the dialogs, message boxes and timers need, then runs every
// private slot in order.
QTEST_MAIN(TestFindFilter)
#include "test_findfilter.moc"
