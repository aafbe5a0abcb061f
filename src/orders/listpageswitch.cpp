#include "listpageswitch.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include "dataset.h"
#include "dbhouse.h"
#include "dbware.h"
#include "formmain.h"

ListPageSwitch::ListPageSwitch(TFormmain &window, Tdbhouse &dbhouse, QObject *parent)
    : QObject(parent), m_window(window), m_dbhouse(dbhouse)
{
    m_pages = window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    Q_ASSERT(m_pages);
    connect(qApp, &QApplication::focusChanged, this, &ListPageSwitch::focusChanged);
}

void ListPageSwitch::focusChanged(QWidget *, QWidget *now)
{
    // The focus entered the page control or a control on its pages (the status tabs too).
    if (now && (now == m_pages || m_pages->isAncestorOf(now)))
        dbware().listTabsEntered = true;
}

void ListPageSwitch::PageControl1Change()
{
    if (!dbware().listTabsEntered)
        return;
    const QWidget *page = m_pages->currentWidget();
    const QString name = page ? page->objectName() : QString();
    const TFormmain::Hooks &hooks = m_window.hooks();
    if (name == QLatin1String("tabs1"))
        enterListPage();
    else if (name == QLatin1String("tabs2") && hooks.enterSingleOrderPage)
        hooks.enterSingleOrderPage();
    else if (name == QLatin1String("tabs3") && hooks.enterCapturePage)
        hooks.enterCapturePage();
    else if (name == QLatin1String("tabs4") && hooks.enterLogPage)
        hooks.enterLogPage();
    else if (name == QLatin1String("tabs5") && hooks.enterSettingsPage)
        hooks.enterSettingsPage();
}

void ListPageSwitch::enterListPage()
{
    m_window.AssignMergeNumbers();
    // A failed refresh ends here: there is no list to return to a row in.
    m_window.BitBtn12Click();
    const QString text = m_window.editiid()->text();
    if (text.isEmpty())
        return;
    bool ok = false;
    const qint64 iid = text.toLongLong(&ok);
    // No row with that number: the list stays on its first row.
    if (ok)
        m_dbhouse.qalldd()->locate(QStringLiteral("iid"), iid);
}
