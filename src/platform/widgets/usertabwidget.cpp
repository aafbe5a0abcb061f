/*
 * Tells tab changes that come from user input apart from those made by code. Every mouse, key and
 * wheel handler of the tab strip and the widget opens a UserInput scope. The scope raises
 * m_userInput and sets m_pending for as long as the event is handled. currentChanged reaches
 * changed(), which emits userChanged only inside a scope whose m_pending is still set. Scopes
 * nest, and each one restores the outer pending flag when it ends.
 */
#include "usertabwidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// The tab strip: its own input events, handled as usual, inside a user-input scope.
class UserTabBar : public QTabBar {
public:
    UserTabBar(UserTabWidget *tabs) : QTabBar(tabs), m_tabs(tabs) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const UserTabWidget::UserInput scope(m_tabs);
        // Emitted before the base class handles the press, so listeners run before the press can
        // change the current tab.
        Q_EMIT m_tabs->tabPressed();
        QTabBar::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const UserTabWidget::UserInput scope(m_tabs);
        QTabBar::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const UserTabWidget::UserInput scope(m_tabs);
        QTabBar::keyPressEvent(event);
    }
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override
    {
        const UserTabWidget::UserInput scope(m_tabs);
        QTabBar::wheelEvent(event);
    }
#endif

private:
    UserTabWidget *m_tabs;
};

} // namespace

UserTabWidget::UserTabWidget(QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new UserTabBar(this));
    connect(this, &QTabWidget::currentChanged, this, &UserTabWidget::changed);
}

UserTabWidget::UserInput::UserInput(UserTabWidget *tabs)
    : m_tabs(tabs), m_outerPending(tabs->m_pending)
{
    ++m_tabs->m_userInput;
    m_tabs->m_pending = true;
    Q_EMIT m_tabs->userInput();
}

UserTabWidget::UserInput::~UserInput()
{
    --m_tabs->m_userInput;
    // Restoring the saved flag keeps a nested event from changing what its outer event may still
    // do: the outer event's own change is reported or not, as before.
    m_tabs->m_pending = m_outerPending;
}

void UserTabWidget::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and its kin, from the pages' controls.
    const UserInput scope(this);
    QTabWidget::keyPressEvent(event);
}

void UserTabWidget::changed(int index)
{
    // Example: a click makes tab 2 current, and userChanged(2) clears m_pending. If a handler then
    // sets tab 0, that second change arrives with m_pending false and emits nothing.
    if (m_userInput == 0 || !m_pending)
        return;
    // Further changes while this one is handled are made by code.
    m_pending = false;
    Q_EMIT userChanged(index);
}
