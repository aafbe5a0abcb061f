/*
 * Builds a full setup for testing waybill printing: a main window fixture with given or default
 * settings, a fixed clock, report templates copied into the home report folder, an open database
 * with one sender row, and the window's WaybillPrinting object. Tests add orders, show the list,
 * tick rows and press commands. Handlers registered beforehand through whenShown answer the
 * dialogs and the preview that a command opens, each matched by name. These handlers record
 * counters, the last template, the prepared pages and the in-preview job flag for later checks.
 * orderValue and stagingRows read the results back from tb_ddb and tb_fhzb.
 */
#include "waybillfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QtTest>

#include "clock.h"
#include "dataset.h"
#include "handlerguard.h"
#include "mainwindow.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderrows.h"
#include "printstate.h"
#include "query.h"
#include "report.h"
#include "reportpreview.h"
#include "sqlvalue.h"
#include "testfolders.h"
#include "waybillprinting.h"
#include "whenshown.h"

const QDate WaybillFixture::today(2026, 12, 13);

WaybillFixture::WaybillFixture(const QByteArray &settingsText)
{
    // An empty settingsText selects the default settings, which set str_dylx=1 where the
    // screenshot program passes 0.
    m_main = std::make_unique<MainWindowFixture>(
        today,
        settingsText.isEmpty() ? QByteArray("[judge]\ncbdpxz=1\nstr_dylx=1\n") : settingsText);
    // An hour of one digit shows that dysj does not pad it.
    Clock::setFixed(QDateTime(today, QTime(9, 5, 7)));
    m_pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    // The scripted print dialog is handed m_pdf, a path inside the fixture's own folder m_dir.
    m_printDialog = std::make_unique<ScriptedPrintDialog>(m_pdf);

    const QString reportFolder = m_main->folders()->homeFile(QStringLiteral("report"));
    QDir().mkpath(reportFolder);
    // templateFile with an empty name gives the source report folder itself. QFile::copy leaves an
    // existing file alone, so a template already in the home folder is not replaced.
    const QDir source(templateFile(QString()));
    for (const QString &name : source.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        QFile::copy(source.filePath(name), reportFolder + QLatin1Char('/') + name);

    // The sender row is inserted after openDatabase and before makeWindow.
    m_main->openDatabase();
    Query sender(db());
    sender.setSql(QStringLiteral(
        "insert into tb_fhrxxb (tbyhm,jjr,jjrdz,dh,sjhm,jbr,dwmc,yzbm,bzsm,brqm,csmc,fhrsq,strwz) "
        "values ('店A','张寄件','杭州市西湖区文三路1号','0571-88880000','13900000001','李经办',"
        "'杭州衣衣服饰','310000','易碎勿压','易碎勿压','杭州','杭州','shop.example')"));
    sender.exec();
    // A missing window or WaybillPrinting child stops the whole run with qFatal, since every later
    // step uses both.
    if (!m_main->makeWindow())
        qFatal("the main window was not made");
    m_printing = m_main->window()->findChild<WaybillPrinting *>();
    if (!m_printing)
        qFatal("waybill printing is not installed");
}

WaybillFixture::~WaybillFixture()
{
    // QPointer turns null for a timer already destroyed, and deleting null does nothing, so only
    // pending timers are removed.
    for (const QPointer<QTimer> &timer : m_timers)
        delete timer.data();
}

QString WaybillFixture::templateFile(const QString &name)
{
    return qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/report/") + name;
}

DataSet *WaybillFixture::orders() const
{
    return m_main->dataModule()->orderList();
}

qint64 WaybillFixture::addOrder(qint64 group, const QString &ddh, const QVariantMap &more)
{
    // Every order starts from these defaults. QVariantMap::insert overwrites, so entries in more
    // replace defaults of the same name or add new columns.
    QVariantMap fields = {
        {QStringLiteral("ddh"), SqlValue::text(ddh)},
        {QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("连衣裙"))},
        {QStringLiteral("gmsl"), SqlValue::number(2)},
        {QStringLiteral("kdfy"), SqlValue::currency(8)},
        {QStringLiteral("sfrxm"), SqlValue::text(QStringLiteral("王收件"))},
        {QStringLiteral("sfrdz"), SqlValue::text(QStringLiteral("北京市朝阳区建国路88号"))},
        {QStringLiteral("sfsf"), SqlValue::text(QStringLiteral("北京"))},
        {QStringLiteral("sfsq"), SqlValue::text(QStringLiteral("北京市"))},
        {QStringLiteral("sfdq"), SqlValue::text(QStringLiteral("朝阳区"))},
        {QStringLiteral("sjh"), SqlValue::text(QStringLiteral("13800000002"))},
        {QStringLiteral("dhhm"), SqlValue::text(QStringLiteral("010-66668888"))},
        {QStringLiteral("yzbm"), SqlValue::text(QStringLiteral("100020"))},
        {QStringLiteral("mcdp"), SqlValue::text(QStringLiteral("店A"))},
        {QStringLiteral("sffh"), SqlValue::text(QStringLiteral("否"))},
        {QStringLiteral("sfth"), SqlValue::boolean(false)},
        {QStringLiteral("sfdy"), SqlValue::boolean(false)},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        fields.insert(it.key(), it.value());
    // The buyer name is built from the group, so orders of one group share a buyer, and every
    // order is dated today.
    return OrderRows::insertOrder(db(), QStringLiteral("买家%1").arg(group), today, group, fields);
}

void WaybillFixture::showList(bool mergeView)
{
    OrderListPage *page = m_main->orderList()->page();
    // Both date boxes are set to today, the day addOrder gives every order.
    page->dateFromBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    page->dateToBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    // The mode button toggles the view, so it is clicked only when the current view differs from
    // the one asked for.
    if (page->mergeView() != mergeView)
        page->modeButton()->click();
    m_main->window()->refreshOrders();
}

void WaybillFixture::tick(qint64 iid)
{
    Query query(db());
    query.setSql(QStringLiteral("update tb_ddb set sfxz= :on where iid= :iid"));
    query.bindBool(QStringLiteral("on"), true);
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
}

void WaybillFixture::press(Command command)
{
    m_main->window()->command(command)->trigger();
}

// Each handler's timer is kept so that the destructor can remove those that never fired.
void WaybillFixture::whenShown(const QString &name, std::function<void(QWidget *)> action)
{
    m_timers << whenTopLevelShown(name, std::move(action));
}

void WaybillFixture::onPreview(std::function<void(ReportPreview &)> inPreview)
{
    // The handler counts the preview and records whether a waybill job is running while the
    // preview is up, along with the template file name. It then prepares every page so lastPages
    // holds them before the caller's callback runs. reject closes the preview afterwards, so
    // callbacks must do their work while it is still open.
    whenShown(QStringLiteral("ReportPreview"), [this, inPreview](QWidget *widget) {
        auto *preview = static_cast<ReportPreview *>(widget);
        ++previewsShown;
        flagInPreview = m_printing->printState().waybillJobRunning();
        lastTemplate = m_printing->report()->fileName();
        preview->prepareAll();
        lastPages = preview->preparedReport();
        if (inPreview)
            inPreview(*preview);
        preview->reject();
    });
}

void WaybillFixture::answerSingle(const QString &number)
{
    // An empty number presses BitBtn2 without typing anything. Otherwise Edit1 gets the number and
    // BitBtn1 is clicked. singleDialogs counts both kinds of answer.
    whenShown(QStringLiteral("TFormdgts"), [this, number](QWidget *dialog) {
        ++singleDialogs;
        if (number.isEmpty()) {
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
            return;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(number);
        dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
}

void WaybillFixture::answerRun(const QString &start, const QString &increment)
{
    // An empty start presses BitBtn2 and ignores the increment. Otherwise both fields are filled
    // before BitBtn1 is clicked.
    whenShown(QStringLiteral("TFormlxts"), [this, start, increment](QWidget *dialog) {
        ++runDialogs;
        if (start.isEmpty()) {
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
            return;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(start);
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(increment);
        dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
}

void WaybillFixture::print(ReportPreview &preview)
{
    // Meant to be called from an onPreview callback, before the handler rejects the preview.
    preview.printReport();
}

QVariant WaybillFixture::orderValue(qint64 iid, const QString &column) const
{
    Query query(db());
    query.setSql(QStringLiteral("select * from tb_ddb where iid= :iid"));
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
    // An iid with no row gives a default QVariant.
    return query.next() ? query.value(column) : QVariant();
}

// Rows come back ordered by iid, each as a map from every column name to its value.
QList<QVariantMap> WaybillFixture::stagingRows() const
{
    Query query(db());
    query.setSql(QStringLiteral("select * from tb_fhzb order by iid"));
    query.exec();
    QList<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        for (const QString &field : query.fieldNames())
            row.insert(field, query.value(field));
        rows << row;
    }
    return rows;
}
