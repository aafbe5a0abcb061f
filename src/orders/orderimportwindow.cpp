/*
 * Runs the import dialog for one marketplace's order export. The constructor lays out a staging
 * page (file and shop boxes, buttons, staged-row grid with a count) and a log page, and connects
 * the buttons to their handlers. On first show it loads the shop list and the staged rows. Reading
 * a file and copying the staged rows both run as the one import job, off the window's thread and
 * each on its own connection, while a DatabaseHold and the wait cursor are kept. The end handlers
 * check a QPointer before touching the window, and after a copy the staged rows and the main order
 * list are reopened.
 */
#include "orderimportwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include "clock.h"
#include "databaseerror.h"
#include "datagrid.h"
#include "dataset.h"
#include "handlerguard.h"
#include "importfile.h"
#include "importstore.h"
#include "inputerror.h"
#include "jobservice.h"
#include "offthread.h"
#include "orderdatamodule.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

// Title of this window's notice boxes; the file dialog uses the window's own caption instead.
const QString title = ProgramTitle::mainProgram();

// Reading a file and copying the staged rows: the wait window, with the rows read so far.
const JobType importJob{QStringLiteral("orderimport"),
                        QStringLiteral("订单导入"),
                        {JobLook::Window::Wait, QStringLiteral("请稍候"),
                         QStringLiteral("正在导入订单…"), JobLook::ShowsRows}};

} // namespace

// m_stagedRowsSource is made from m_stagedRows, which is declared, and so initialised, first.
OrderImportWindow::OrderImportWindow(Marketplace marketplace, OrderDataModule &dataModule,
                                     const QString &currentShop, QWidget *parent)
    : QDialog(parent), m_marketplace(marketplace), m_dataModule(dataModule),
      m_stagedRows(
          dataModule.makeAttached(QStringLiteral("qlsdy"), QStringLiteral("导入订单临时表"), this)),
      m_stagedRowsSource(OrderDataModule::makeSource(m_stagedRows, this)),
      m_currentShop(currentShop)
{
    // Any marketplace other than Taobao gets the 拍拍 object name, captions and buyer column title.
    const bool taobao = marketplace == Marketplace::Taobao;
    // A file of a hundred thousand rows stages as many: the staged rows are read by page, as
    // the order list's are, so that showing them never holds the window, and the count
    // follows them in.
    m_stagedRows->setPagedRows(true);
    // Both signals refresh the count, so it grows as pages of rows arrive and settles on the total
    // once all are read.
    connect(m_stagedRows, &DataSet::rowsAppended, this, &OrderImportWindow::showCount);
    connect(m_stagedRows, &DataSet::allRowsRead, this, &OrderImportWindow::showCount);
    // The grid below takes this name as its owner class name, so it is set before the grid is
    // built.
    setObjectName(taobao ? QStringLiteral("TFormdddy") : QStringLiteral("TFormtbdy"));
    const QString caption =
        taobao ? QStringLiteral("淘宝订单导入") : QStringLiteral("拍拍订单导入");
    setWindowTitle(caption);
    resize(1000, 620);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // The staging page.
    auto *stagingPage = new QWidget;
    stagingPage->setObjectName(QStringLiteral("TabSheet2"));
    auto *fileLabel = new QLabel(taobao ? QStringLiteral("淘宝订单文件据在位置：")
                                        : QStringLiteral("拍拍订单文件据所在位置："));
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("edit1"));
    // Filled only by chooseAndReadFile with the chosen path.
    m_file->setReadOnly(true);
    auto *shopLabel = new QLabel(QStringLiteral("卖出店铺："));
    m_shop = new QComboBox;
    m_shop->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a shop not in the list can be typed; chooseAndReadFile refuses an empty one.
    m_shop->setEditable(true);
    m_shop->setMinimumWidth(160);
    auto *read = new QPushButton(taobao ? QStringLiteral("选择淘宝订单文件")
                                        : QStringLiteral("选择拍拍订单文件"));
    read->setObjectName(QStringLiteral("spSkinButton1"));
    auto *copy = new QPushButton(QStringLiteral("开始导入"));
    copy->setObjectName(QStringLiteral("spSkinButton2"));
    auto *clear = new QPushButton(QStringLiteral("清除"));
    clear->setObjectName(QStringLiteral("spSkinButton3"));
    auto *back = new QPushButton(QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("spSkinButton6"));
    auto *reload = new QPushButton(QStringLiteral("BitBtn1"));
    reload->setObjectName(QStringLiteral("BitBtn1"));
    // Hidden but still connected to reloadOrderList.
    reload->setVisible(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(shopLabel);
    fileRow->addWidget(m_shop);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(read);
    buttonRow->addWidget(copy);
    buttonRow->addWidget(clear);
    buttonRow->addWidget(back);
    buttonRow->addWidget(reload);
    buttonRow->addStretch(1);

    auto *gridHint = new QLabel(taobao ? QStringLiteral("提示：以下为导入订单临时表")
                                       : QStringLiteral("提示：以下为拍拍导入订单临时表"));
    m_grid = new DataGrid;
    m_grid->setObjectName(QStringLiteral("DBGridEh6"));
    m_grid->setOwnerClassName(objectName());
    m_grid->setRowNumbers(true);
    m_grid->setModel(m_stagedRowsSource);
    m_grid->setColumns({
        DataGrid::Column::of("ddh", "订单号", 150),
        DataGrid::Column::of("tbyhm", taobao ? "买家店铺名" : "QQ号/昵称", 110),
        DataGrid::Column::of("sfrxm", "收货人姓名", 80),
        DataGrid::Column::of("kdfy", "快递费用", 60),
        DataGrid::Column::of("gmsl", "数量", 45),
        DataGrid::Column::of("hjje", "售价", 60),
        DataGrid::Column::of("ddzt", "订单状态", 150),
        DataGrid::Column::of("bz", "买方备注", 100),
        DataGrid::Column::of("mjxz", "买家选择", 80),
        DataGrid::Column::of("dhhm", "电话", 100),
        DataGrid::Column::of("sjh", "手机", 100),
        DataGrid::Column::of("cjrq", "付款时间", 130),
        DataGrid::Column::of("cpmc", "产品名称", 160),
        DataGrid::Column::of("kddh", "快递单号", 110),
        DataGrid::Column::of("kdmc", "快递名称", 80),
        DataGrid::Column::of("mfbz", "卖方备注", 100),
        DataGrid::Column::of("mcdp", "卖出店铺名", 90),
        DataGrid::Column::of("sfrdz", "收货人地址", 200),
    });

    auto *statusBar = new QStatusBar;
    statusBar->setObjectName(QStringLiteral("sb1"));
    statusBar->setSizeGripEnabled(false);
    m_countLabel = new QLabel(QStringLiteral("总记录数:"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("sb1Count"));
    m_count->setMinimumWidth(80);
    statusBar->addWidget(m_countLabel);
    statusBar->addWidget(m_count);

    auto *stagingLayout = new QVBoxLayout(stagingPage);
    stagingLayout->addLayout(fileRow);
    stagingLayout->addLayout(buttonRow);
    stagingLayout->addWidget(gridHint);
    stagingLayout->addWidget(m_grid, 1);
    stagingLayout->addWidget(statusBar);
    m_pages->addTab(stagingPage, caption);

    // The log page.
    auto *logPage = new QWidget;
    logPage->setObjectName(QStringLiteral("TabSheet5"));
    auto *logHint = new QLabel(
        QStringLiteral("提示：请到导入订单临时表先核对数据后，再点“开始导入”按钮！！！"));
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    // No wrapping: long log lines scroll sideways, and showStaged resets that scroll bar to the
    // left.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *exportLog = new QPushButton(QStringLiteral("导出文本文件"));
    exportLog->setObjectName(QStringLiteral("spSkinButton4"));
    auto *clearLog = new QPushButton(QStringLiteral("清除日志"));
    clearLog->setObjectName(QStringLiteral("spSkinButton5"));
    auto *logButtons = new QHBoxLayout;
    logButtons->addWidget(exportLog);
    logButtons->addWidget(clearLog);
    logButtons->addStretch(1);
    auto *logLayout = new QVBoxLayout(logPage);
    logLayout->addWidget(logHint);
    logLayout->addWidget(m_memo, 1);
    logLayout->addLayout(logButtons);
    m_pages->addTab(logPage, QStringLiteral("导入日志报告"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connectGuarded(read, &QPushButton::clicked, this, &OrderImportWindow::chooseAndReadFile);
    connectGuarded(copy, &QPushButton::clicked, this, &OrderImportWindow::startImport);
    connectGuarded(clear, &QPushButton::clicked, this, &OrderImportWindow::clearStaged);
    connectGuarded(exportLog, &QPushButton::clicked, this, &OrderImportWindow::exportLogText);
    connectGuarded(clearLog, &QPushButton::clicked, this, &OrderImportWindow::clearLog);
    connectGuarded(reload, &QPushButton::clicked, this, &OrderImportWindow::reloadOrderList);
    // Closing goes through closeEvent, which closes the staged rows.
    connect(back, &QPushButton::clicked, this, &QDialog::close);
}

OrderImportWindow::~OrderImportWindow()
{
    // Closed also when the window goes by Esc, which sends no close event.
    m_stagedRows->close();
    // The grid lets go of the model before the window's child objects, the model among them, are
    // deleted.
    m_grid->setModel(nullptr);
}

void OrderImportWindow::open(Marketplace marketplace, OrderDataModule &dataModule,
                             const QString &currentShop, QWidget *parent)
{
    // Stack instance: exec() blocks until the dialog closes, and the window is freed on return.
    OrderImportWindow window(marketplace, dataModule, currentShop, parent);
    window.exec();
}

void OrderImportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing again after the first time reloads nothing.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { prepareOnFirstShow(); });
}

void OrderImportWindow::closeEvent(QCloseEvent *event)
{
    m_stagedRows->close();
    QDialog::closeEvent(event);
}

QString OrderImportWindow::countText() const
{
    return m_count->text();
}

void OrderImportWindow::showCount()
{
    m_count->setText(QString::number(m_stagedRows->rowCount()));
}

void OrderImportWindow::prepareOnFirstShow()
{
    const ImportStore store(m_dataModule.database());
    m_shop->clear();
    m_shop->addItems(store.shops());
    // setCurrentText on the editable box shows the current shop even when the list lacks it.
    m_shop->setCurrentText(m_currentShop);
    ImportStore::openStaging(*m_stagedRows);
    showCount();
}

void OrderImportWindow::chooseAndReadFile()
{
    // refuse() tells the user and returns true while a read or copy is running.
    if (JobService::instance().refuse(importJob))
        return;
    Prompter &prompter = Prompter::instance();
    // The shop is required because it is passed into the read and stored on every staged row.
    if (m_shop->currentText().isEmpty()) {
        prompter.notice(title, QStringLiteral("请您先选择卖店铺名称！"));
        m_shop->setFocus();
        return;
    }
    const QString path = prompter.openFileName(windowTitle(), QString(), QString());
    // A cancelled file dialog gives an empty path and reads nothing.
    if (path.isEmpty())
        return;
    m_file->setText(path);
    readFile(path);
}

bool OrderImportWindow::jobRunning() const
{
    const Job *job = JobService::instance().running(importJob.id);
    // A running import job owned by another import window does not count as this window's.
    return job && job->owner() == this;
}

void OrderImportWindow::readFile(const QString &path)
{
    JobService &jobs = JobService::instance();
    // Checked again here because readFile is also called directly, not only after the file dialog.
    if (jobs.refuse(importJob))
        return;
    // No edits of staged rows while the file's rows go in beside them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->setEnabled(false);
    // The staging transaction stays open for the whole file: timers wait meanwhile.
    auto hold = std::make_shared<DatabaseHold>();
    // The job may end after the dialog is gone; the QPointer turns null then.
    const QPointer<OrderImportWindow> window(this);
    // Rows are staged as they are read, in one transaction, on a connection of the job's own:
    // a file that cannot be read to its end stages nothing.
    jobs.run<ImportFileResult>(
        importJob, this,
        [databasePath = m_dataModule.database().path(), path, marketplace = m_marketplace,
         shop = m_shop->currentText(), today = Clock::today(),
         limits = m_limits](const JobContext &job) {
            // The worker reads no widgets: the path, shop, date and limits were copied into the
            // lambda, and the connection is opened from the database path on the job's thread.
            const Connection own = Connection::open(databasePath);
            return ImportFile::read(own, path, marketplace, shop, today, limits, job.progress());
        },
        [window, hold](JobResult<ImportFileResult> &result) mutable {
            // The hold and the override cursor are released even when the window is gone, since
            // both outlast it.
            hold.reset();
            QApplication::restoreOverrideCursor();
            if (!window)
                return;
            window->m_grid->setEnabled(true);
            window->showStaged(result);
        },
        {QStringLiteral("文件“%1”的订单没有导入临时表。").arg(path)});
}

void OrderImportWindow::showStaged(JobResult<ImportFileResult> &read)
{
    // Format and spreadsheet errors are shown here and marked with told(); any other error is left
    // to the failure text given to run.
    if (read.failed()) {
        try {
            std::rethrow_exception(read.error());
        } catch (const ImportFormatError &refused) {
            read.told();
            Prompter::instance().notice(InputError::noticeTitle(), refused.message());
        } catch (const SpreadsheetError &refused) {
            // The file the user chose is refused (too large, or not a sheet it can read):
            // told, nothing staged.
            read.told();
            Prompter::instance().notice(InputError::noticeTitle(), refused.userText());
        } catch (...) {
            // Told by the job's end, in the failure box.
        }
        return;
    }
    // A result that neither failed nor succeeded shows nothing.
    if (!read.succeeded())
        return;
    const ImportFileResult &result = *read;

    // One log line per row in sheet order: defaults, refused inserts, rows not taken. The
    // log opens at the start of its lines, where "出错信息：" stands, not at the end of the
    // last one.
    m_memo->setPlainText(result.log.join(QLatin1Char('\n')));
    // Cursor and sideways scroll go back to the start so the first log line is what shows.
    m_memo->moveCursor(QTextCursor::Start);
    m_memo->horizontalScrollBar()->setValue(0);

    // Reopened so the grid and the count show the rows just staged.
    ImportStore::openStaging(*m_stagedRows);
    showCount();
    // Switches to the log page (index 1) only when the read logged something.
    if (!m_memo->toPlainText().isEmpty())
        m_pages->setCurrentIndex(1);
}

void OrderImportWindow::startImport()
{
    JobService &jobs = JobService::instance();
    if (jobs.refuse(importJob))
        return;
    Prompter &prompter = Prompter::instance();
    // The question names the shop so the user can check it before the copy.
    if (!prompter.ask(QStringLiteral("询问"), QStringLiteral("要导入卖出店铺名称为：") +
                                                  m_shop->currentText() +
                                                  QStringLiteral("的数据吗？")))
        return;
    // Edits still pending in the staging grid go in first.
    DataSet *staging = m_stagedRows;
    // A row still being edited in the grid is posted before the copy reads the table.
    if (staging->isOpen() && staging->state() != DataSet::State::Browse)
        staging->post();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->setEnabled(false);
    // The copy writes in one long transaction: timers wait meanwhile.
    auto hold = std::make_shared<DatabaseHold>();
    const QPointer<OrderImportWindow> window(this);
    // Copy, emptying and numbering land together or not at all, on a thread and a connection
    // of their own while the window paints. Nothing of a failed copy landed: the staged rows
    // wait for the next try.
    jobs.run<void>(
        importJob, this,
        [databasePath = m_dataModule.database().path()](const JobContext &) {
            ImportStore(Connection::open(databasePath)).copyToOrders();
        },
        [window, hold](JobResult<void> &result) mutable {
            hold.reset();
            QApplication::restoreOverrideCursor();
            if (window) {
                window->m_grid->setEnabled(true);
                // A failed copy shows nothing here; its message is the failure text passed to run.
                if (result.succeeded())
                    window->showCopied();
            }
        },
        {QStringLiteral("导入失败：订单没有导入，临时表里的记录都还在。")});
}

void OrderImportWindow::showCopied()
{
    // The copy empties the staging table in its transaction, so after reopening the count shows 0.
    ImportStore::openStaging(*m_stagedRows);
    showCount();
    reloadOrderList();
    Prompter::instance().notice(title, QStringLiteral("数据导入成功！"));
}

void OrderImportWindow::reloadOrderList()
{
    // The main order list is reopened on today's recent orders so the copied rows appear in it.
    ImportStore::openRecentOrders(*m_dataModule.orderList(), Clock::today());
}

void OrderImportWindow::clearStaged()
{
    if (JobService::instance().refuse(importJob))
        return;
    if (!Prompter::instance().ask(QStringLiteral("询问"), QStringLiteral("您确定要清除数据吗？")))
        return;
    DataSet *staging = m_stagedRows;
    // A pending grid edit is dropped, not posted, before the table is emptied.
    if (staging->isOpen() && staging->state() != DataSet::State::Browse)
        staging->cancel();
    ImportStore(m_dataModule.database()).clearStaging();
    ImportStore::openStaging(*staging);
    showCount();
}

void OrderImportWindow::exportLogText()
{
    Prompter &prompter = Prompter::instance();
    QString fileName = prompter.saveFileName(QStringLiteral("导出文本文件"), QString(),
                                             QStringLiteral("All (*.txt);;txt (*.txt)"));
    if (fileName.isEmpty()) {
        // An empty name means the save dialog was cancelled; the notice asks for a name and
        // nothing is written.
        prompter.notice(title, QStringLiteral("请输入保存的文件名"));
        return;
    }
    const QString text = m_memo->toPlainText();
    // Nothing is exported while the log is empty.
    if (text.isEmpty()) {
        prompter.notice(title, QStringLiteral("没有您需要导出的数据！"));
        return;
    }
    // A name without a suffix gets ".txt": "log" becomes "log.txt", while "log.csv" is kept as
    // typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");
    // A failed write leaves no half-written file behind.
    QSaveFile file(fileName);
    QByteArray bytes;
    // Each line is written as UTF-8 and ends with a newline, the last one included.
    for (const QString &line : text.split(QLatin1Char('\n')))
        bytes += line.toUtf8() + '\n';
    // Any failure of open, a short write or the commit throws with the file name and the device's
    // error text; QSaveFile leaves the target untouched then.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(
            QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.errorString()).toStdString());
    }
    prompter.notice(title, QStringLiteral("导出成功！"));
}

void OrderImportWindow::clearLog()
{
    m_memo->clear();
}
