/*
 * Builds the browser-settings window from a table of controls; each entry pairs a control with its
 * object name, its caption and, for most, a handler. The two version buttons and the two pop-up
 * menu items share the same two handlers. These store the text "8" or "6" under the registry's IE
 * value and set the matching number in dbware. Back carries no handler and only closes the window.
 * Every outcome is told in a notice. Adding closes the window only after registration returned 0,
 * while removing closes it whenever the user confirmed.
 */
#include "browsersettingsdialog.h"

#include <cstdio>

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "browserversion.h"
#include "captureinstall.h"
#include "controltable.h"
#include "dbware.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"
#include "registry.h"

namespace {

void tell(const QString &text)
{
    Prompter::instance().notice(ProgramTitle::mainProgram(), text);
}

using Control = BrowserSettingsDialog::Control;
// Back and Hint carry no handler: the constructor connects Back to close by hand, and Hint only
// supplies the label's caption.
const ControlInfo<BrowserSettingsDialog, Control> controls[] = {
    {Control::AddMenuEntry, "spSkinButton12", "加载IE右键菜单",
     &BrowserSettingsDialog::addMenuEntry},
    {Control::RemoveMenuEntry, "spSkinButton1", "删除IE右键菜单",
     &BrowserSettingsDialog::removeMenuEntry},
    {Control::NewerVersion, "spSkinButton3", "设置为IE7以上",
     &BrowserSettingsDialog::setNewerVersion},
    {Control::OlderVersion, "spSkinButton4", "设置为IE7以下",
     &BrowserSettingsDialog::setOlderVersion},
    {Control::Back, "spSkinButton2", "返回"},
    {Control::Hint, "hint",
     "提示：如果您选择在发货页，只能采集到一个订单，那么请您根据您的\n"
     "IE版本点击上面两上对应的按钮进行设置！"},
    {Control::NewerVersionItem, "IE71", "修改注册表为IE7以上",
     &BrowserSettingsDialog::setNewerVersion},
    {Control::OlderVersionItem, "IE61", "修改注册表为IE6以下",
     &BrowserSettingsDialog::setOlderVersion},
};

// A button of the table; Enter in the window presses the default one, as before.
QPushButton *tableButton(Control control, BrowserSettingsDialog *window)
{
    auto *button = makeCaptioned<QPushButton>(controls, control, window);
    connectClick(controls, control, button, window);
    return button;
}

// A pop-up menu item of the table, through the handler guard.
QAction *menuItem(Control control, BrowserSettingsDialog *window)
{
    auto *item = makeCaptioned<QAction>(controls, control, window);
    connectGuarded(item, &QAction::triggered, window, controlInfo(controls, control).handler);
    return item;
}

} // namespace

BrowserSettingsDialog::BrowserSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormIESZ"));
    setWindowTitle(QStringLiteral("IE菜单设置"));
    auto *grid = new QGridLayout;
    grid->addWidget(tableButton(Control::AddMenuEntry, this), 0, 0);
    grid->addWidget(tableButton(Control::RemoveMenuEntry, this), 0, 1);
    grid->addWidget(tableButton(Control::NewerVersion, this), 1, 0);
    grid->addWidget(tableButton(Control::OlderVersion, this), 1, 1);
    QPushButton *back = tableButton(Control::Back, this);
    // Closing a window that runs in exec() ends that modal loop, so open() returns.
    connect(back, &QPushButton::clicked, this, &QDialog::close);
    grid->addWidget(back, 2, 1);
    auto *hint = makeCaptioned<QLabel>(controls, Control::Hint, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);

    // The pop-up menu offers the version settings too.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Qt::ActionsContextMenu shows the widget's actions as its context menu, so these two items
    // appear on a right click anywhere in the window.
    addAction(menuItem(Control::NewerVersionItem, this));
    addAction(menuItem(Control::OlderVersionItem, this));
}

void BrowserSettingsDialog::open(QWidget *owner)
{
    // The window lives on the stack and is destroyed when exec() returns, whichever way it was
    // closed.
    BrowserSettingsDialog window(owner);
    window.exec();
}

void BrowserSettingsDialog::addMenuEntry()
{
    // A newer capture program reaches the capture folder only this way.
    CaptureInstall::copyProgram(true);
    CaptureInstall::writeMenuEntry();
    QString error;
    // A non-zero result is a failure. When no error text came back, the number itself is told; for
    // example, result 5 with empty text gives the notice with 5 in it.
    const int result = CaptureInstall::registerLibrary(&error);
    if (result != 0) {
        tell(error.isEmpty() ? QStringLiteral("右键菜单注册失败（返回值 %1）。").arg(result)
                             : QStringLiteral("右键菜单注册失败：") + error);
        return;
    }
    tell(QStringLiteral("添加成功！"));
    // Only a successful registration closes the window; after a failure it stays open for another
    // try.
    close();
}

void BrowserSettingsDialog::removeMenuEntry()
{
    // Declining changes nothing and leaves the window open.
    if (!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("您确定要删除吗?")))
        return;
    try {
        CaptureInstall::deleteMenuEntry();
    } catch (const RegistryError &error) {
        // The entry goes with the next try; the library is still asked to let go.
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
    }
    CaptureInstall::unregisterLibrary();
    // The success notice and the close follow even when deleting the entry threw, since that error
    // was only written to stderr.
    tell(QStringLiteral("删除成功！"));
    close();
}

void BrowserSettingsDialog::setNewerVersion()
{
    // The registry gets the text "8" and the running program gets the number 8.0.
    setBrowserVersion(QStringLiteral("8"), 8.0);
}

void BrowserSettingsDialog::setOlderVersion()
{
    setBrowserVersion(QStringLiteral("6"), 6.0);
}

void BrowserSettingsDialog::setBrowserVersion(const QString &text, double version)
{
    try {
        // A failed registry write is told and returns before dbware's version changes, so the
        // in-memory value is left as it was.
        Registry::setValue(QString::fromLatin1(BrowserVersionKey), QStringLiteral("IE"), text);
    } catch (const RegistryError &error) {
        tell(QStringLiteral("浏览器版本没有设置：") + error.message());
        return;
    }
    // captureShownPage reads dbware().ieVersion through LayoutForBrowserVersion on each page, so
    // the next captured page uses the new layout.
    dbware().ieVersion = version;
    tell(QStringLiteral("设置成功！"));
}
