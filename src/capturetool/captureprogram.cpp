#include "capturetool/captureprogram.h"

#include <cstdio>
#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "capture/browserversion.h"
#include "capture/dumpfile.h"
#include "capturetool/dumpcapture.h"
#include "core/dbhouse.h"
#include "core/dbware.h"
#include "core/formmain.h"
#include "core/global.h"
#include "core/orderlistpage.h"
#include "core/settingspage.h"
#include "platform/clock.h"
#include "platform/data/databaseerror.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridsetup.h"
#include "platform/handlerguard.h"
#include "platform/intervals.h"
#include "platform/prompter.h"
#include "platform/shell.h"

namespace {

constexpr int offScreenTop = -3000;

template <typename T> T *control(const QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (!widget)
        throw std::logic_error(std::string("the main window has no control ") + name);
    return widget;
}

QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

CaptureProgram::CaptureProgram(TFormmain &window, Tdbhouse &dbhouse, TGlobal &settings,
                               QObject *parent)
    : QObject(parent), m_window(window), m_dbhouse(dbhouse), m_settings(settings)
{
    m_tzzcj = new QTimer(&m_window);
    m_tzzcj->setObjectName(QStringLiteral("tzzcj"));
    m_tzzcj->setSingleShot(true);
    m_tzzcj->setInterval(Intervals::current().captureStart);
    connect(m_tzzcj, &QTimer::timeout, this, [this] { tzzcjTimer(); });

    m_window.hooks().firstShowing = [this] {
        FormShow();
    };
}

QString CaptureProgram::caption()
{
    return QStringLiteral("淘宝订单自动采集");
}

void CaptureProgram::FormCreate()
{
    // Shown as usual, so that the first showing runs, but never drawn on any screen.
    m_window.setAttribute(Qt::WA_DontShowOnScreen);
    m_window.setWindowState(Qt::WindowNoState);
    m_window.move(m_window.x(), offScreenTop);
}

void CaptureProgram::start()
{
    QTimer::singleShot(0, &m_window, [this] { m_window.show(); });
}

void CaptureProgram::FormShow()
{
    // 1. The order database of the main program's folder.
    try {
        m_dbhouse.open(m_settings.str_exepath);
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    QStringLiteral("data error"));
        endProgram(1);
        return;
    }
    // A program that cannot finish its showing would stay on invisibly and turn every later
    // capture away as a second copy: after the error box it ends.
    if (!guarded([this] { showSettingsAndLists(); }))
        endProgram(1);
}

void CaptureProgram::showSettingsAndLists()
{
    // 2.
    DataSet *orders = m_dbhouse.qalldd();
    orders->close();
    orders->setSql(QStringLiteral("select * from tb_ddb order by  tbyhm,iid"));
    orders->open();
    // 3.
    dbware().ieVersion = BrowserVersionNumber(ReadIEVersion());
    // 4.
    dbware().mainWindowShown = true;
    // 5.
    OrderListPage *list = m_window.orderListPage();
    control<QTabWidget>(m_window, "PageControl1")->setCurrentIndex(0);
    list->setActiveTab(StatusTab::All);
    // 6.
    DataGrid *first = list->grid(StatusTab::All);
    SetupGrid(first, false);
    first->setCurrentColumn(2);
    first->view()->horizontalScrollBar()->setValue(0);
    for (DataGrid *grid : list->grids()) {
        for (const char *field : {"kdfy", "gmsl", "hjje"})
            SetGridFooter(grid, QString::fromLatin1(field), 2, 1);
    }
    // 7.
    SettingsPage *settings = m_window.settingsPage();
    settings->cbkdgs()->setCurrentText(m_settings.str_mykd);
    settings->cbfhd()->setCurrentText(m_settings.str_myfhd);
    settings->cbdylx()->setChecked(m_settings.noteAfterWaybill());
    // 8.
    first->setEditButton(QStringLiteral("ddzt"), true);
    // 9.
    const QDate today = Clock::today();
    list->editrq1()->setText(dateText(today.addDays(-730)));
    list->editrq2()->setText(dateText(today));
    // 10. to 12.
    m_window.loadNavigatorLists();
    // 13.
    control<QCheckBox>(m_window, "cbdpxz")->setChecked(m_settings.senderByOrderShop());
    settings->cbcs2()->setChecked(m_settings.stableCapture());
    // 14. The watchdog has nothing to close here: this program's boxes wait for the user.
    m_window.Timer2()->start(Intervals::current().watchdog);
    // 15., 16.
    m_window.setWindowTitle(caption());
    m_tzzcj->start();
}

void CaptureProgram::tzzcjTimer()
{
    m_tzzcj->stop();
    BitBtn18Click();
}

void CaptureProgram::BitBtn18Click()
{
    // After an error the rows stored so far stay, but nothing is numbered and the main program
    // is not started; the program ends rather than lingering unseen.
    if (!guarded([this] { runCapture(); }))
        endProgram(1);
}

void CaptureProgram::runCapture()
{
    // 2. to 4.
    DumpCapture capture(DumpFile::read(DumpFile::path()));
    switch (capture.check()) {
    case DumpCapture::Outcome::TooFewParts:
        endProgram(0);
        return;
    case DumpCapture::Outcome::NotLogisticsList:
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    DumpCapture::wrongPageMessage());
        endProgram(0);
        return;
    default:
        break;
    }
    // 7. The rows of this run take the shop of the captured page, even when it has none.
    const QString nick = capture.shopNick();
    auto *shopBox = control<QComboBox>(m_window, "cbmcdp");
    shopBox->setCurrentText(nick);
    m_settings.str_dcdp = nick;
    // 8. to 11.
    if (capture.store(m_dbhouse.database(), shopBox->currentText(), dbware().ieVersion) ==
        DumpCapture::Outcome::NoOrderLabel) {
        Prompter::instance().notice(QCoreApplication::applicationName(),
                                    DumpCapture::wrongPageMessage());
        endProgram(0);
        return;
    }
    // 12.
    control<QTabWidget>(m_window, "PageControl1")->setCurrentIndex(0);
    m_window.AssignMergeNumbers();
    m_window.BitBtn12Click();
    // 13. to 15.
    m_dbhouse.close();
    ShellOpen(QDir(m_settings.str_exepath).filePath(QStringLiteral("Kestrow")));
    endProgram(0);
}

void CaptureProgram::endProgram(int exitCode)
{
    m_tzzcj->stop();
    m_window.Timer2()->stop();
    m_dbhouse.close();
    QCoreApplication::exit(exitCode);
}
