/*
 * Builds a modal log window from a control table: a heading, a read-only list that starts with the
 * table's placeholder text, and Export and Back buttons. showLog replaces the list with the given
 * lines, centres the window on its screen and runs it modally. Export asks for a file name, writes
 * every line of the list as GBK with CR LF endings, and closes the window after a successful
 * write. Each refusal or failure is told in a notice and then leaves the handler by throwing
 * SilentAbort.
 */
#include "capturelogwindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "controltable.h"
#include "gbktext.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString messageTitle = ProgramTitle::mainProgram();

void tell(const QString &text)
{
    Prompter::instance().notice(messageTitle, text);
}

using Control = CaptureLogWindow::Control;
const ControlInfo<CaptureLogWindow, Control> controls[] = {
    {Control::Heading, "spSkinStdLabel36", "系统采集到的相同订单号已忽略掉的记录："},
    // The list starts with the design's placeholder text.
    {Control::Log, "smemo1", "Mmemo1"},
    {Control::Export, "spSkinButton1", "导出Txt", &CaptureLogWindow::exportText},
    {Control::Back, "spSkinButton3", "返回", &CaptureLogWindow::back},
};

} // namespace

CaptureLogWindow::CaptureLogWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formrzb"));
    setWindowTitle(QStringLiteral("订单采集日志表"));
    // No title-bar buttons: the window closes through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(735, 374);

    auto *heading = makeCaptioned<QLabel>(controls, Control::Heading, this);

    m_log = named(controls, Control::Log, new QPlainTextEdit(this));
    m_log->setReadOnly(true);
    // Without wrapping, each log record stays on one visual line, and the always-on horizontal bar
    // reaches the long ones.
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setPlainText(controlCaption(controls, Control::Log));

    auto *exportButton = makeButton(controls, Control::Export, this);
    auto *backButton = makeButton(controls, Control::Back, this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(backButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
}

void CaptureLogWindow::showLog(QWidget *owner, const QStringList &lines)
{
    CaptureLogWindow window(owner);
    // setLines clears the placeholder before appending, so an empty list leaves the log empty and
    // Export then refuses.
    window.setLines(lines);
    // Centred on the desktop.
    if (const QScreen *screen = window.screen()) {
        // A rectangle of the window's size is centred on the screen's available area and its
        // top-left becomes the position; for example, a 735×374 window on a 1920×1040 area lands
        // at (592, 333).
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.exec();
}

void CaptureLogWindow::setLines(const QStringList &lines)
{
    m_log->clear();
    for (const QString &line : lines)
        m_log->appendPlainText(line);
}

void CaptureLogWindow::exportText()
{
    QString fileName = Prompter::instance().saveFileName(
        windowTitle(), QString(), QStringLiteral("All (*.txt);;txt (*.txt)"));
    if (fileName.isEmpty()) {
        tell(QStringLiteral("请输入保存的文件名"));
        throw SilentAbort();
    }
    // The emptiness check comes after the file name was asked, so the user picks a file before
    // learning there is nothing to export.
    if (m_log->toPlainText().isEmpty()) {
        tell(QStringLiteral("没有您需要导出的数据！"));
        throw SilentAbort();
    }
    // A name without a suffix gets ".txt", so "log" becomes "log.txt", while "log.csv" stays as it
    // is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");

    QByteArray bytes;
    // Each text block is encoded to GBK on its own and followed by CR LF, so three lines give
    // three endings, including one after the last line.
    for (QTextBlock block = m_log->document()->begin(); block.isValid(); block = block.next())
        bytes += Gbk::encode(block.text()) + "\r\n";

    // Written whole or not at all: a failed write leaves no half file behind.
    QSaveFile file(fileName);
    // A short write also counts as a failure; commit() is then not reached, and QSaveFile discards
    // its temporary file when destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Told as a notice: the user is at the screen and must see that nothing was saved.
        tell(QStringLiteral("导出失败：") + file.errorString());
        throw SilentAbort();
    }
    tell(QStringLiteral("导出成功！"));
    // Closing after the success notice ends the exec() in showLog, where the window is then
    // destroyed.
    close();
}

void CaptureLogWindow::back()
{
    close();
}
