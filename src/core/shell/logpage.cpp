/*
 * Shows the log of skipped orders in a read-only memo that is filled from two sources. showLines
 * replaces the whole text with a given list. appendLine adds single lines and also remembers them,
 * so a later showLines puts them back at the end. clearLog empties both, and exportToText writes
 * the lines() view of the memo to a UTF-8 file.
 */
#include "logpage.h"

#include <stdexcept>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStringList>
#include <QVBoxLayout>

#include "controltable.h"
#include "handlerguard.h"
#include "programtitles.h"
#include "prompter.h"

namespace {

const QString title = ProgramTitle::mainProgram();

} // namespace

LogPage::LogPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogPage"));

    // Each row names a member and its object name, and for a button also its caption and click
    // handler. makeMemberControls fills these members before they are used below.
    const MemberControlInfo<LogPage, QPlainTextEdit, QPushButton> controls[] = {
        {&LogPage::m_memo, "Memo1"},
        {&LogPage::m_export, "spSkinButton28", "日志导出Txt", &LogPage::exportToText},
        {&LogPage::m_clear, "spSkinButton29", "清空日志", &LogPage::clearLog},
    };
    makeMemberControls(this, controls);
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_export);
    buttonRow->addWidget(m_clear);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("以下列表中为采集到的重复订单记录并且忽略掉了："), this));
    layout->addWidget(m_memo);
    layout->addLayout(buttonRow);
}

QStringList LogPage::lines() const
{
    const QString text = m_memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList result = text.split(QLatin1Char('\n'));
    // A trailing break leaves an empty last item: "a\nb\n" splits into three items and keeps two
    // lines.
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

void LogPage::showLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // For example, lines ["x"] with appended ["e"] give the text "x\ne".
    m_memo->setPlainText((lines + m_appended).join(QLatin1Char('\n')));
}

void LogPage::appendLine(const QString &line)
{
    m_appended << line;
    m_memo->appendPlainText(line);
}

void LogPage::exportToText()
{
    Prompter &prompter = Prompter::instance();
    QString fileName = prompter.saveFileName(QStringLiteral("日志导出Txt"), QString(),
                                             QStringLiteral("All (*.txt);;txt (*.txt)"));
    // Cancelling the file dialog gives an empty name, which ends here with a notice.
    if (fileName.isEmpty()) {
        prompter.notice(title, QStringLiteral("请输入保存的文件名"));
        return;
    }
    const QStringList memoLines = lines();
    if (memoLines.isEmpty()) {
        prompter.notice(title, QStringLiteral("没有您需要导出的数据！"));
        return;
    }
    // A name without a suffix gets ".txt", so "log" becomes "log.txt", while "log.csv" is kept as
    // it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");

    // A failed write leaves no half-written file behind.
    QSaveFile file(fileName);
    QByteArray bytes;
    for (const QString &line : memoLines)
        bytes += line.toUtf8() + '\n';
    // A short write counts as a failure. The thrown message names the file and gives Qt's error
    // text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(
            QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.errorString()).toStdString());
    }
    prompter.notice(title, QStringLiteral("导出成功！"));
}

void LogPage::clearLog()
{
    // Both stores are cleared, so a later showLines does not bring old appended lines back.
    m_appended.clear();
    m_memo->clear();
}
