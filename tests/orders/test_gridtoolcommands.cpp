/*
 * Drives an EditingWindow to check three things. The grid's find, statistics, filter and export
 * commands must answer on every status tab. The indicator menu must show and hide columns. A
 * condition filter must run in SQL so the list stays paged. A command that opens a modal dialog is
 * caught by a zero-delay timer, which runs inside that dialog's own event loop, reads the title
 * and closes the dialog, so each trigger returns. Save prompts go to the window's scripted
 * prompter, which is answered with empty paths.
 */
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "commands.h"
#include "conditionfilter.h"
#include "editingwindow.h"
#include "orderlistquery.h"

class TestGridToolCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandsServeEveryTab();
    void indicatorMenuShowsAndHidesColumns();
    void conditionFilterKeepsTheListPaged();
};

namespace {

// Presses a command and gives the title of the modal window it opened (closed at once).
QString titleOfModal(const std::function<void()> &press)
{
    QString title;
    // Queued before the press, this runs inside the modal's exec loop and so finds the dialog. If
    // no modal opened, the title stays empty and the comparison fails.
    QTimer::singleShot(0, [&title] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    press();
    return title;
}

} // namespace

void TestGridToolCommands::commandsServeEveryTab()
{
    EditingWindow w;
    QVERIFY(w.orders()->rowCount() > 0);
    MainWindow *frame = w.window();
    const QList<StatusTab> tabs = {StatusTab::All,    StatusTab::NotPrinted, StatusTab::Printed,
                                   StatusTab::Unpaid, StatusTab::Paid,       StatusTab::Shipped,
                                   StatusTab::Refund, StatusTab::Exchange,   StatusTab::Held,
                                   StatusTab::Closed};
    // Every command below is pressed again on each of the ten tabs, after that tab is made active.
    for (const StatusTab tab : tabs) {
        w.page()->setActiveTab(tab);
        const QString name = OrderListQuery::tabName(tab);
        for (const Command find : {Command::FindInList, Command::FindInListFromMenuBar})
            QVERIFY2(titleOfModal([frame, find] { frame->command(find)->trigger(); }) ==
                         QStringLiteral("记录查找"),
                     qPrintable(name));
        QCOMPARE(titleOfModal([frame] { frame->command(Command::GroupStatistics)->trigger(); }),
                 QStringLiteral("分组统计"));
        QCOMPARE(titleOfModal([frame] { frame->command(Command::FilterOrders)->trigger(); }),
                 QStringLiteral("记录筛选"));
        QCOMPARE(titleOfModal([&w] { w.page()->filterButton()->click(); }),
                 QStringLiteral("记录筛选"));
        // The old record is forgotten first, so the count below covers only these two presses. The
        // two empty paths answer the two save prompts, so nothing is written.
        w.prompter()->forget();
        w.prompter()->answerPath(QString());
        w.prompter()->answerPath(QString());
        frame->command(Command::ExportToExcel)->trigger();
        frame->command(Command::ExportToExcelFromMenuBar)->trigger();
        // Two recorded save prompts prove that both export commands asked for a file.
        QCOMPARE(w.prompter()->texts(ScriptedPrompter::Shown::SaveFile).size(), 2);
    }
}

void TestGridToolCommands::indicatorMenuShowsAndHidesColumns()
{
    EditingWindow w;
    DataGrid *grid = w.page()->grid(StatusTab::All);
    QVERIFY(grid->indicatorTitleButton());
    // The menu holds one checkable action per grid column, each checked when that column is
    // visible.
    grid->clickIndicator();
    QMenu *menu = grid->indicatorMenu();
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), grid->columnCount());
    QCOMPARE(actions.first()->isChecked(), grid->column(0).visible);
    menu->hide();
    const bool visible = grid->column(1).visible;
    // Triggering the same action twice flips column 1 and then restores it.
    actions.at(1)->trigger();
    QCOMPARE(grid->column(1).visible, !visible);
    actions.at(1)->trigger();
    QCOMPARE(grid->column(1).visible, visible);
}

void TestGridToolCommands::conditionFilterKeepsTheListPaged()
{
    EditingWindow w;
    DataSet *orders = w.orders();
    QVERIFY(orders->isPaged());
    QList<qint64> expected;
    // Builds the expected rows by the filter's own rule. SQLite's LIKE ignores ASCII case, so 'a'
    // matches '%A%'. The = comparison takes _ and % literally.
    for (const qint64 iid : w.listed()) {
        const QString buyer = w.column(iid, "tbyhm").toString();
        if (buyer.contains(QLatin1Char('a'), Qt::CaseInsensitive) ||
            buyer == QStringLiteral("O'Brien_%"))
            expected << iid;
    }
    // The filter must keep some rows and drop others, or the comparison proves nothing.
    QVERIFY(!expected.isEmpty() && expected.size() < w.listed().size());
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<ConditionFilterDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The doubled quote is SQL's escape for a single quote inside a string.
        dialog->conditionLines()->setPlainText(QStringLiteral("tbyhm like '%A%'\nor tbyhm = 'O''Brien_%'"));
        dialog->okButton()->click();
    });
    w.page()->filterButton()->click();
    // The list still reads by page: the filter ran in SQL.
    QVERIFY(orders->isPaged());
    QVERIFY(orders->hasSqlFilter());
    // Both lists are sorted because only which orders are listed matters, not their order.
    QList<qint64> listed = w.listed();
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);
    // The filter must finish without prompting the seller.
    QVERIFY(w.prompter()->shown.isEmpty());
}

QTEST_MAIN(TestGridToolCommands)

#include "test_gridtoolcommands.moc"
