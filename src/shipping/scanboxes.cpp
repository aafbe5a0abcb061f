#include "scanboxes.h"

#include <limits>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "commandguard.h"
#include "handlerguard.h"
#include "helpers.h"

ScanBoxes::ScanBoxes(const CommandGuard &guard) : m_guard(guard) {}

QLabel *ScanBoxes::refusalLine(QLineEdit *box, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(box->objectName() + QStringLiteral("Refusal"));
    line->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    line->hide();
    m_refusalLines.insert(box, line);
    return line;
}

bool ScanBoxes::dropsKey(QObject *box, const QKeyEvent *key, const QString &why)
{
    if (!isScanBox(box))
        return false;
    // A scan that began during a command is dropped whole, up to its Enter, so that no part of
    // a number is taken and no key lands elsewhere; the packer sees and hears it.
    if (m_guard.busy() && !m_droppingScans.contains(box) &&
        (ShippingKeys::isEnter(key) || !key->text().isEmpty())) {
        m_droppingScans.append(box);
        showRefusal(box,
                    why.isEmpty()
                        ? QStringLiteral("正在发货或打开网页，这次扫描没有记录，请稍后重新扫描！")
                        : why);
    }
    if (!m_droppingScans.contains(box))
        return false;
    if (ShippingKeys::isEnter(key))
        m_droppingScans.removeAll(box);
    return true;
}

void ScanBoxes::showRefusal(QObject *box, const QString &text)
{
    if (QLabel *line = m_refusalLines.value(box)) {
        line->setText(text);
        line->show();
    }
    KeyBeep();
}

void ScanBoxes::refuse(QLineEdit *box, const QString &text)
{
    showRefusal(box, text);
    // The next scan replaces the refused text.
    box->selectAll();
    box->setFocus();
    throw SilentAbort();
}

void ScanBoxes::clearRefusal(QLineEdit *box)
{
    if (QLabel *line = m_refusalLines.value(box)) {
        line->clear();
        line->hide();
    }
}

qint64 ScanBoxes::scannedMergeNumber(const QLineEdit *source, QLineEdit *box)
{
    bool ok = true;
    const qint64 number = source->text().isEmpty() ? 0 : source->text().toLongLong(&ok);
    if (!ok || number < 0 || number > std::numeric_limits<qint32>::max())
        refuse(box,
               QStringLiteral("智能序号“") + source->text() + QStringLiteral("”不是有效的数字！"));
    if (number == 0)
        refuse(box, QStringLiteral("智能序号不能为空！"));
    return number;
}

namespace ShippingKeys {

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace ShippingKeys
