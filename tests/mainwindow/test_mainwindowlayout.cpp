#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

#include "combinedquerydialog.h"
#include "datagrid.h"
#include "mainwindow.h"
#include "mainwindowfixture.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderlistquery.h"
#include "salesquerywindow.h"
#include "shippingstatisticswindow.h"
#include "singleorderpage.h"
#include "testwaits.h"
#include "usertabwidget.h"

namespace {

const QDate today(2013, 5, 28);

// Where a widget lies in the window.
QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The caption as the user sees it: the button drawn at its own width, left part only.
QImage captionImage(QWidget *button, int width)
{
    const QSize kept = button->size();
    button->resize(width, kept.height());
    const QImage image = button->grab().toImage();
    button->resize(kept);
    return image;
}

// Whether the box shows a whole date: drawn at its own width, what stands left of its right
// frame is what a far wider box shows there. A box too narrow scrolls the year out of sight.
bool showsWholeDate(QLineEdit *box)
{
    box->setText(QStringLiteral("2026-11-14"));
    const QRect left(0, 0, box->width() - 3, box->height());
    return captionImage(box, box->width()).copy(left) ==
           captionImage(box, box->width() + 300).copy(left);
}

// Whether the focus shows around the whole of rect: along each of its four edges most pixels
// changed clearly, as a frame or a new background makes them. A faint mark by the caption is
// not what a seller sees from the keyboard.
bool changedAllAround(const QImage &before, const QImage &after, const QRect &rect)
{
    if (before.size() != after.size())
        return true;
    const auto clearly = [&](int x, int y) {
        const QRgb a = before.pixel(x, y);
        const QRgb b = after.pixel(x, y);
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) >
               48;
    };
    const int edge = 3;
    const QRect strips[] = {QRect(rect.left(), rect.top(), rect.width(), edge),
                            QRect(rect.left(), rect.bottom() - edge + 1, rect.width(), edge),
                            QRect(rect.left(), rect.top(), edge, rect.height()),
                            QRect(rect.right() - edge + 1, rect.top(), edge, rect.height())};
    for (const QRect &strip : strips) {
        int changed = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x)
                changed += clearly(x, y) ? 1 : 0;
        }
        if (changed * 2 < strip.width() * strip.height())
            return false;
    }
    return true;
}

} // namespace

// The main window on the smallest screen the program supports, 1366×768, and on a wide one,
// dressed in the program's skin.
class TestMainWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toolbarsHaveNoOverflow_data();
    void toolbarsHaveNoOverflow();
    void navigatorCaptionsShowWhole();
    void pickerButtonsMoveNothing();
    void dateBoxesShowTheWholeDate();
    void orderNumbersShowWhole();
    void keyboardFocusIsDrawn();

private:
    void showAt(const QSize &size);

    MainWindowFixture *m_fixture = nullptr;
};

void TestMainWindowLayout::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("nvprint"));
    QFile skin(qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/resources/skin.qss"));
    QVERIFY(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void TestMainWindowLayout::cleanupTestCase()
{
    qApp->setStyleSheet(QString());
}

void TestMainWindowLayout::init()
{
    m_fixture = new MainWindowFixture(today);
    QVERIFY(m_fixture->makeWindow());
}

void TestMainWindowLayout::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

void TestMainWindowLayout::showAt(const QSize &size)
{
    MainWindow *window = m_fixture->window();
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    QCOMPARE(window->size(), size);
}

void TestMainWindowLayout::toolbarsHaveNoOverflow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("oneRow");
    QTest::newRow("1366×768") << QSize(1366, 768) << false;
    QTest::newRow("1440×900") << QSize(1440, 900) << false;
    QTest::newRow("1920×1080") << QSize(1920, 1080) << true;
}

void TestMainWindowLayout::toolbarsHaveNoOverflow()
{
    QFETCH(QSize, size);
    QFETCH(bool, oneRow);
    showAt(size);
    MainWindow *window = m_fixture->window();

    for (QToolBar *toolbar : window->findChildren<QToolBar *>()) {
        QVERIFY(toolbar->isVisible());
        QVERIFY(window->rect().contains(inWindow(toolbar)));
        // The overflow button shows only when something does not fit.
        auto *overflow = toolbar->findChild<QAbstractButton *>(
            QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
        QVERIFY(!overflow || !overflow->isVisible());
        for (QAction *action : toolbar->actions()) {
            QWidget *widget = toolbar->widgetForAction(action);
            if (!widget || action->isSeparator())
                continue;
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
            QVERIFY2(toolbar->rect().contains(widget->geometry()),
                     qPrintable(widget->objectName()));
        }
    }
    // The shop group: box, record button and tick box, whole and usable.
    for (const char *name : {"cbmcdp", "spSkinButton23", "cbdpxz"}) {
        auto *control = window->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
        QVERIFY2(window->rect().contains(inWindow(control)), name);
        QVERIFY(control->width() >= control->minimumSizeHint().width());
    }
    // Where both fit, the shop group stays on the buttons' row.
    auto *buttons = window->findChild<QToolBar *>(QStringLiteral("Gongjutool"));
    const QWidget *shops = window->findChild<QWidget *>(QStringLiteral("cbmcdp"));
    QCOMPARE(inWindow(shops).top() < inWindow(buttons).bottom(), oneRow);
}

void TestMainWindowLayout::navigatorCaptionsShowWhole()
{
    showAt(QSize(1366, 768));
    auto *navigator = m_fixture->window()->findChild<QToolBox *>(QStringLiteral("DxOutLookBar"));
    const QList<QAbstractButton *> captions =
        navigator->findChildren<QAbstractButton *>(QStringLiteral("qt_toolbox_toolboxbutton"));
    QCOMPARE(captions.size(), 4);
    // Each caption, bold while its page is open and plain otherwise, is drawn as it would be on
    // a button far wider than it: no character is cut or elided.
    for (int open = 0; open < navigator->count(); ++open) {
        navigator->setCurrentIndex(open);
        for (QAbstractButton *caption : captions) {
            const int width = caption->width();
            // The right edge carries the rounded border; the text starts on the left.
            const QRect textArea(0, 0, width - 12, caption->height());
            const QImage shown = captionImage(caption, width).copy(textArea);
            const QImage wide = captionImage(caption, width + 300).copy(textArea);
            QVERIFY2(shown == wide, qPrintable(caption->text()));
        }
    }
}

void TestMainWindowLayout::pickerButtonsMoveNothing()
{
    showAt(QSize(1366, 768));
    MainWindow *window = m_fixture->window();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    OrderListPage *page = m_fixture->orderList()->page();

    QList<QWidget *> others;
    for (const char *name : {"editrq1", "editrq2", "gbDateRange", "editdp", "editspmc",
                             "spSkinButton16", "spSkinButton25"})
        others << page->findChild<QWidget *>(QString::fromLatin1(name));
    for (QLabel *label : page->findChildren<QLabel *>())
        others << label;
    QList<QRect> before;
    for (QWidget *other : others)
        before << inWindow(other);

    const struct {
        const char *box;
        const char *button;
    } pickers[] = {{"editrq1", "BitBtn7"}, {"editrq2", "BitBtn8"}, {"editspmc", "BitBtn10"}};
    for (const auto &picker : pickers) {
        auto *box = page->findChild<QLineEdit *>(QString::fromLatin1(picker.box));
        auto *button = page->findChild<QPushButton *>(QString::fromLatin1(picker.button));
        QVERIFY(!button->isVisible());
        box->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), TestWaits::eventMs);
        QApplication::processEvents();
        for (int i = 0; i < others.size(); ++i)
            QCOMPARE(inWindow(others.at(i)), before.at(i));
        // The button sits beside its box, clear of the next control, and shows ">>>" whole.
        QVERIFY(inWindow(button).left() >= inWindow(box).right());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect text =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= text.width(),
                 picker.button);
    }
}

void TestMainWindowLayout::dateBoxesShowTheWholeDate()
{
    showAt(QSize(1366, 768));
    MainWindow *window = m_fixture->window();
    const auto check = [](QWidget *owner, const QStringList &names) {
        for (const QString &name : names) {
            auto *box = owner->findChild<QLineEdit *>(name);
            QVERIFY2(box, qPrintable(name));
            QVERIFY2(box->isVisible(), qPrintable(name));
            QVERIFY2(showsWholeDate(box),
                     qPrintable(owner->objectName() + QLatin1Char('/') + name));
        }
    };
    check(m_fixture->orderList()->page(), {QStringLiteral("editrq1"), QStringLiteral("editrq2")});
    window->showPage(MainWindow::Page::SingleOrder);
    QApplication::processEvents();
    check(window->page(MainWindow::Page::SingleOrder),
          {QStringLiteral("sdate1"), QStringLiteral("sdate2")});

    // The statistics windows, each as its command opens it over the main window.
    ShippingStatisticsWindow shipping(*m_fixture->dataModule(), window);
    SalesQueryWindow sales(*m_fixture->dataModule(), {}, {}, window);
    CombinedQueryDialog combined(*m_fixture->dataModule(), window);
    const struct {
        QWidget *window;
        QStringList boxes;
    } dialogs[] = {
        {&shipping, {QStringLiteral("edit1"), QStringLiteral("edit2")}},
        {&sales, {QStringLiteral("edit1"), QStringLiteral("edit2")}},
        {&combined, {QStringLiteral("edit10"), QStringLiteral("edit11")}},
    };
    for (const auto &dialog : dialogs) {
        dialog.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.window));
        QApplication::processEvents();
        check(dialog.window, dialog.boxes);
        dialog.window->close();
    }
}

void TestMainWindowLayout::orderNumbersShowWhole()
{
    showAt(QSize(1366, 768));
    // An item row of an imported order: a 19-digit number and its item suffix.
    const QString number = QStringLiteral("1234567890123456789_12");
    OrderListPage *page = m_fixture->orderList()->page();
    const QList<StatusTab> tabs = OrderListQuery::allTabs();
    for (const StatusTab tab : tabs) {
        // Each grid shows the list while its status tab is open.
        page->setActiveTab(tab);
        QApplication::processEvents();
        DataGrid *grid = page->grid(tab);
        const int section = grid->sectionOfColumn(grid->columnIndex(QStringLiteral("ddh")));
        QVERIFY2(section >= 0, qPrintable(grid->objectName()));
        QTableView *view = grid->view();
        // The text and the room the style keeps on each side of a cell's text.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
        const int needed = view->fontMetrics().horizontalAdvance(number) + 2 * (margin + 1);
        QVERIFY2(view->columnWidth(section) >= needed,
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(grid->objectName())
                                .arg(view->columnWidth(section))
                                .arg(needed)));
    }
}

// Every toolbar button and the status tabs take the focus from the Tab key, and show it all
// around the button or the current tab, and nothing moves when the focus comes or goes.
void TestMainWindowLayout::keyboardFocusIsDrawn()
{
    showAt(QSize(1366, 768));
    MainWindow *window = m_fixture->window();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));

    QList<QWidget *> targets;
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("Gongjutool"));
    QVERIFY(toolbar);
    for (QAction *action : toolbar->actions()) {
        auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        if (button && button->isVisible() && button->isEnabled())
            targets << button;
    }
    QVERIFY(targets.size() >= 10);
    QTabBar *statusTabs = m_fixture->orderList()->page()->statusTabs()->tabBar();
    QVERIFY(statusTabs->isVisible());
    targets << statusTabs;

    // Each as it looks without the focus, which waits in a date box.
    auto *start = m_fixture->orderList()->page()->findChild<QLineEdit *>(QStringLiteral("editrq1"));
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), start, TestWaits::eventMs);
    QApplication::processEvents();
    QList<QImage> unfocused;
    QList<QRect> places;
    for (QWidget *target : targets) {
        unfocused << target->grab().toImage();
        places << inWindow(target);
    }
    const QList<QRect> tabs = [statusTabs] {
        QList<QRect> rects;
        for (int i = 0; i < statusTabs->count(); ++i)
            rects << statusTabs->tabRect(i);
        return rects;
    }();

    QSet<QWidget *> seen;
    for (int press = 0; press < 400 && seen.size() < targets.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        const qsizetype at = targets.indexOf(focused);
        if (at < 0 || seen.contains(focused))
            continue;
        seen.insert(focused);
        QApplication::processEvents();
        const QRect shown = focused == statusTabs ? statusTabs->tabRect(statusTabs->currentIndex())
                                                  : focused->rect();
        QVERIFY2(changedAllAround(unfocused.at(at), focused->grab().toImage(), shown),
                 focused == statusTabs ? "the status tabs" : qPrintable(focused->objectName()));
        QCOMPARE(inWindow(focused), places.at(at));
    }
    for (QWidget *target : std::as_const(targets))
        QVERIFY2(seen.contains(target),
                 qPrintable(target->objectName() + QLatin1String(" not reached")));
    for (int i = 0; i < statusTabs->count(); ++i)
        QCOMPARE(statusTabs->tabRect(i), tabs.at(i));
}

QTEST_MAIN(TestMainWindowLayout)
#include "test_mainwindowlayout.moc"
