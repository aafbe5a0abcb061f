/*
 * Builds a test harness around the main window: a fixture window with a frozen clock and given
 * settings, every report template copied into the home report folder, two sender rows inserted,
 * and the note printing object found among the window's children. Tests add order rows straight
 * into the database, then call showList to reread the list and press to trigger a window command.
 * A preview is handled by a one-shot hook armed beforehand with onPreview, which prepares the
 * pages, stores them in lastPages, counts the preview and rejects it so the pressed command can
 * return. The timers behind these hooks are kept so the destructor can delete any that are still
 * alive.
 */
#include "notefixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

#include "clock.h"
#include "dataset.h"
#include "mainwindow.h"
#include "noteprinting.h"
#include "orderdatamodule.h"
#include "orderlistcontroller.h"
#include "orderlistpage.h"
#include "orderrows.h"
#include "query.h"
#include "reportpreview.h"
#include "sqlvalue.h"
#include "testfolders.h"
#include "whenshown.h"

// The fixture's day: the frozen clock's date, the default capture date of addOrder and the upper
// end of the date range showList sets.
const QDate NoteFixture::today(2026, 12, 15);

namespace {

// Runs the SQL and copies each result row into a map keyed by field name, so tests compare plain
// values without holding a query open; rows come in the order the SQL asks for, and no rows gives
// an empty list.
QList<QVariantMap> rowsOf(const Connection &db, const QString &sql)
{
    Query query(db);
    query.setSql(sql);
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

} // namespace

NoteFixture::NoteFixture(const QByteArray &settingsText)
{
    // An empty settings text picks settings with cbdpxz and str_dylx both 1; tests that need other
    // values pass their own text.
    m_main = std::make_unique<MainWindowFixture>(
        today,
        settingsText.isEmpty() ? QByteArray("[judge]\ncbdpxz=1\nstr_dylx=1\n") : settingsText);
    // Freezes the clock at half past ten on today, so every dated value a job writes comes out the
    // same on each run.
    Clock::setFixed(QDateTime(today, QTime(10, 30, 0)));
    // The PDF path lies in the temporary directory, which goes away with the fixture.
    m_pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    m_printDialog = std::make_unique<ScriptedPrintDialog>(m_pdf);

    // Copies every .rmf file from the source report folder into the home report folder;
    // templateFile with an empty name gives that source folder. QFile::copy does not overwrite a
    // file that already exists.
    const QString reportFolder = m_main->folders()->homeFile(QStringLiteral("report"));
    QDir().mkpath(reportFolder);
    const QDir source(templateFile(QString()));
    for (const QString &name : source.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        QFile::copy(source.filePath(name), reportFolder + QLatin1Char('/') + name);

    // The database must be open before the sender rows go in and before the window is made.
    m_main->openDatabase();
    OrderRows::exec(
        db(), QStringLiteral(
                  "insert into tb_fhrxxb (tbyhm,jjr,dh,sjhm,jbr,dwmc,bzsm,strwz) values "
                  "('店A','张寄件','0571-88880000','13900000001','李经办','杭州衣衣服饰','"
                  "七天无理由退换',"
                  "'shop-a.example'),"
                  "('店B','赵寄件','021-66660000','13900000002','钱经办','上海鞋鞋商行','易碎勿压',"
                  "'shop-b.example')"));
    // qFatal ends the whole run at once, since no test can go on without the window or the note
    // printing object.
    if (!m_main->makeWindow())
        qFatal("the main window was not made");
    m_printing = m_main->window()->findChild<NotePrinting *>();
    if (!m_printing)
        qFatal("note printing is not installed");
}

NoteFixture::~NoteFixture()
{
    // A QPointer to a timer that has already been destroyed reads as null, and deleting null does
    // nothing, so only timers still alive are removed.
    for (const QPointer<QTimer> &timer : m_timers)
        delete timer.data();
}

QString NoteFixture::templateFile(const QString &name)
{
    // The path starts from the KESTROW_SOURCE_DIR environment variable; when it is unset the
    // result starts at /report/.
    return qEnvironmentVariable("KESTROW_SOURCE_DIR") + QStringLiteral("/report/") + name;
}

DataSet *NoteFixture::orders() const
{
    return m_main->dataModule()->orderList();
}

qint64 NoteFixture::addOrder(qint64 group, const QString &ddh, const QVariantMap &more,
                             const QDate &captured)
{
    // Default column values for one order; each key in more then replaces its default or adds a
    // column the defaults lack.
    QVariantMap fields = {
        {QStringLiteral("ddh"), SqlValue::text(ddh)},
        {QStringLiteral("cpmc"), SqlValue::text(QStringLiteral("连衣裙"))},
        {QStringLiteral("ys"), SqlValue::text(QStringLiteral("红色"))},
        {QStringLiteral("cm"), SqlValue::text(QStringLiteral("M"))},
        {QStringLiteral("hh"), SqlValue::text(QStringLiteral("LY-01"))},
        {QStringLiteral("gmsl"), SqlValue::number(1)},
        {QStringLiteral("xsdj"), SqlValue::currency(99)},
        {QStringLiteral("hjje"), SqlValue::currency(99)},
        {QStringLiteral("zzk"), SqlValue::number(1)},
        {QStringLiteral("kdfy"), SqlValue::currency(8)},
        {QStringLiteral("sfrxm"), SqlValue::text(QStringLiteral("王收件"))},
        {QStringLiteral("sfrdz"), SqlValue::text(QStringLiteral("北京市朝阳区建国路88号"))},
        {QStringLiteral("sjh"), SqlValue::text(QStringLiteral("13800000002"))},
        {QStringLiteral("dhhm"), SqlValue::text(QStringLiteral("010-66668888"))},
        {QStringLiteral("mcdp"), SqlValue::text(QStringLiteral("店A"))},
        {QStringLiteral("dcjrq"), SqlValue::date(QDate(2026, 12, 10))},
        {QStringLiteral("sffh"), SqlValue::text(QStringLiteral("否"))},
        {QStringLiteral("sfth"), SqlValue::boolean(false)},
        {QStringLiteral("sfdy"), SqlValue::boolean(false)},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        fields.insert(it.key(), it.value());
    // tbyhm is taken out of the field map, not inserted as a column, because insertOrder receives
    // the buyer on its own; without it the buyer is 买家 plus the group, so group 57 gives 买家57.
    const QString buyer = fields.contains(QStringLiteral("tbyhm"))
                              ? fields.take(QStringLiteral("tbyhm")).toString()
                              : QStringLiteral("买家%1").arg(group);
    return OrderRows::insertOrder(db(), buyer, captured, group, fields);
}

void NoteFixture::showList()
{
    // Sets the list's range from the first of the month to today and switches merge view off when
    // it is on, so the list holds one row per order before it is reread.
    OrderListPage *page = m_main->orderList()->page();
    page->dateFromBox()->setText(QDate(2026, 12, 1).toString(QStringLiteral("yyyy-MM-dd")));
    page->dateToBox()->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    if (page->mergeView())
        page->modeButton()->click();
    m_main->window()->refreshOrders();
}

void NoteFixture::tick(qint64 iid)
{
    Query query(db());
    // Writes sfxz in the table directly, past the list, so the list shows the tick only after a
    // reread; tests therefore tick before showList.
    query.setSql(QStringLiteral("update tb_ddb set sfxz= :on where iid= :iid"));
    query.bindBool(QStringLiteral("on"), true);
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
}

void NoteFixture::select(const QString &ddh)
{
    // locate moves the list's current row onto the match; a ddh not in the list ends the run.
    if (!orders()->locate(QStringLiteral("ddh"), ddh))
        qFatal("no list row of the order number");
}

void NoteFixture::press(Command command)
{
    m_main->window()->command(command)->trigger();
}

void NoteFixture::whenShown(const QString &name, std::function<void(QWidget *)> action)
{
    // The timer is kept so the destructor can remove a hook that never fired.
    m_timers << whenTopLevelShown(name, std::move(action));
}

void NoteFixture::onPreview(std::function<void(ReportPreview &)> inPreview)
{
    // The hook fires once, so a test that expects a second preview must arm it from inside the
    // first.
    whenShown(QStringLiteral("ReportPreview"), [this, inPreview](QWidget *widget) {
        auto *preview = static_cast<ReportPreview *>(widget);
        ++previewsShown;
        // Pages are prepared before the callback so lastPages holds them even when the callback
        // does not print; reject closes the preview so the command that opened it can return.
        preview->prepareAll();
        lastPages = preview->preparedReport();
        if (inPreview)
            inPreview(*preview);
        preview->reject();
    });
}

QList<QVariantMap> NoteFixture::headers() const
{
    // rowid order is insertion order, so rows come back in the order the job wrote them.
    return rowsOf(db(), QStringLiteral("select * from tb_khb order by rowid"));
}

QList<QVariantMap> NoteFixture::lines() const
{
    return rowsOf(db(), QStringLiteral("select * from tb_mxb order by rowid"));
}

QVariant NoteFixture::orderValue(qint64 iid, const QString &column) const
{
    Query query(db());
    query.setSql(QStringLiteral("select * from tb_ddb where iid= :iid"));
    query.bindInteger(QStringLiteral("iid"), iid);
    query.exec();
    // An iid with no row gives a null QVariant rather than failing.
    return query.next() ? query.value(column) : QVariant();
}
