#include "formrzb.h"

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

} // namespace

TFormrzb::TFormrzb(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formrzb"));
    setWindowTitle(QStringLiteral("订单采集日志表"));
    // No title-bar buttons: the window closes through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(735, 374);

    auto *heading = new QLabel(QStringLiteral("系统采集到的相同订单号已忽略掉的记录："), this);
    heading->setObjectName(QStringLiteral("spSkinStdLabel36"));

    m_smemo1 = new QPlainTextEdit(this);
    m_smemo1->setObjectName(QStringLiteral("smemo1"));
    m_smemo1->setReadOnly(true);
    m_smemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_smemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_smemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_smemo1->setPlainText(QStringLiteral("Mmemo1"));

    auto *exportButton = new QPushButton(QStringLiteral("导出Txt"), this);
    exportButton->setObjectName(QStringLiteral("spSkinButton1"));
    exportButton->setAutoDefault(false);
    auto *backButton = new QPushButton(QStringLiteral("返回"), this);
    backButton->setObjectName(QStringLiteral("spSkinButton3"));
    backButton->setAutoDefault(false);
    connectGuarded(exportButton, &QPushButton::clicked, this, &TFormrzb::spSkinButton1Click);
    connectGuarded(backButton, &QPushButton::clicked, this, &TFormrzb::spSkinButton3Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(backButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_smemo1, 1);
    layout->addLayout(buttons);
}

void TFormrzb::showLog(QWidget *owner, const QStringList &lines)
{
    TFormrzb window(owner);
    window.setLines(lines);
    // Centred on the desktop.
    if (const QScreen *screen = window.screen()) {
        QRect frame(QPoint(), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.exec();
}

void TFormrzb::setLines(const QStringList &lines)
{
    m_smemo1->clear();
    for (const QString &line : lines)
        m_smemo1->appendPlainText(line);
}

void TFormrzb::spSkinButton1Click()
{
    QString fileName = Prompter::instance().saveFileName(
        windowTitle(), QString(), QStringLiteral("All (*.txt);;txt (*.txt)"));
    if (fileName.isEmpty()) {
        tell(QStringLiteral("请输入保存的文件名"));
        throw SilentAbort();
    }
    if (m_smemo1->toPlainText().isEmpty()) {
        tell(QStringLiteral("没有您需要导出的数据！"));
        throw SilentAbort();
    }
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".txt");

    QByteArray bytes;
    for (QTextBlock block = m_smemo1->document()->begin(); block.isValid(); block = block.next())
        bytes += Gbk::encode(block.text()) + "\r\n";

    // Written whole or not at all: a failed write leaves no half file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Told as a notice: the user is at the screen and must see that nothing was saved.
        tell(QStringLiteral("导出失败：") + file.errorString());
        throw SilentAbort();
    }
    tell(QStringLiteral("导出成功！"));
    close();
}

void TFormrzb::spSkinButton3Click()
{
    close();
}
