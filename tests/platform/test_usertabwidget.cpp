#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include "usertabwidget.h"

namespace {

// Counts the mouse presses that reach a widget's event filters.
class PressSpy : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

} // namespace

class TestUserTabWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void userAndCodeChanges();
    void changesByHandlersAreByCode();
    void inputReachesOtherFilters();

private:
    void click(int index);

    UserTabWidget *m_tabs = nullptr;
};

void TestUserTabWidget::init()
{
    m_tabs = new UserTabWidget;
    for (const char *caption : {"一", "二", "三"})
        m_tabs->addTab(new QWidget, QString::fromUtf8(caption));
    m_tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
}

void TestUserTabWidget::cleanup()
{
    delete m_tabs;
    m_tabs = nullptr;
}

void TestUserTabWidget::click(int index)
{
    QTabBar *bar = m_tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void TestUserTabWidget::userAndCodeChanges()
{
    QSignalSpy changes(m_tabs, &UserTabWidget::userChanged);
    QSignalSpy presses(m_tabs, &UserTabWidget::tabPressed);
    QSignalSpy input(m_tabs, &UserTabWidget::userInput);

    click(2);
    QCOMPARE(m_tabs->currentIndex(), 2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toInt(), 2);
    QCOMPARE(presses.size(), 1);
    QVERIFY(input.size() >= 1);

    // A click on the current tab changes nothing, but is a press.
    click(2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(presses.size(), 2);

    // From code: no user change.
    m_tabs->setCurrentIndex(0);
    QCOMPARE(changes.size(), 1);

    // Keys on the strip.
    m_tabs->tabBar()->setFocus();
    QTest::keyClick(m_tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(m_tabs->currentIndex(), 1);
    QCOMPARE(changes.size(), 2);
}

void TestUserTabWidget::changesByHandlersAreByCode()
{
    QList<int> changes;
    connect(m_tabs, &UserTabWidget::userChanged, this, [this, &changes](int index) {
        changes << index;
        // A handler that makes another tab current.
        if (index == 1)
            m_tabs->setCurrentIndex(2);
    });
    click(1);
    QCOMPARE(m_tabs->currentIndex(), 2);
    QCOMPARE(changes, QList<int>{1});
    click(0);
    QCOMPARE(changes, QList<int>({1, 0}));
}

void TestUserTabWidget::inputReachesOtherFilters()
{
    // The tabs take no event out of the usual delivery: other filters on the strip see every
    // press, and each press is handled once.
    PressSpy spy;
    m_tabs->tabBar()->installEventFilter(&spy);
    QSignalSpy presses(m_tabs, &UserTabWidget::tabPressed);
    click(1);
    click(2);
    QCOMPARE(spy.presses, 2);
    QCOMPARE(presses.size(), 2);
    QCOMPARE(m_tabs->currentIndex(), 2);
}

QTEST_MAIN(TestUserTabWidget)
#include "test_usertabwidget.moc"
