#include "scanboxes.h"

#include <limits>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "clock.h"
#include "commandguard.h"
#include "handlerguard.h"
#include "helpers.h"

namespace {

// A scanner types a code's keys within milliseconds of each other; a longer pause means the
// scan being dropped was cut short (it never sent its Enter) and the key begins another.
const qint64 scanKeyGapMs = 300;

const QString busyRefusal =
    QStringLiteral("正在发货或打开网页，这次扫描没有记录，请稍后重新扫描！");
const QString questionRefusal =
    QStringLiteral("请先用鼠标回答发货的询问，这次扫描没有记录，请回答后重新扫描！");
const QString cutRefusal = QStringLiteral("这次扫描不完整，没有记录，请重新扫描！");
const QString strayRefusal =
    QStringLiteral("这次扫描没有进入扫描框，没有记录，请先点一下扫描框再重新扫描！");

// When the key came: the window system stamps each key as it arrives, so keys that waited
// while a command ran keep their distance; a key made inside the program has no stamp.
qint64 keyTime(const QKeyEvent *key)
{
    if (key->timestamp() != 0)
        return qint64(key->timestamp());
    return Clock::now().toMSecsSinceEpoch();
}

} // namespace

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

QLabel *ScanBoxes::strayLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(QStringLiteral("strayScanRefusal"));
    line->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    line->hide();
    m_refusalLines.insert(&m_noBox, line);
    return line;
}

bool ScanBoxes::isScanBox(const QObject *box) const
{
    return box != &m_noBox && m_refusalLines.contains(box);
}

ScanBoxes::Drop ScanBoxes::dropKey(const QObject *target, const QKeyEvent *key, bool mayStart,
                                   const QString &why)
{
    const qint64 at = keyTime(key);
    auto drop = m_drops.find(target);
    if (drop != m_drops.end() && (at < *drop || at - *drop > scanKeyGapMs)) {
        m_drops.erase(drop);
        drop = m_drops.end();
    }
    Drop result = Drop::Continued;
    if (drop == m_drops.end()) {
        if (!mayStart || (!ShippingKeys::isEnter(key) && key->text().isEmpty()))
            return Drop::None;
        drop = m_drops.insert(target, at);
        showRefusal(target, why);
        result = Drop::Started;
    }
    *drop = at;
    if (ShippingKeys::isEnter(key))
        m_drops.erase(drop);
    return result;
}

bool ScanBoxes::dropsKey(QObject *box, const QKeyEvent *key)
{
    if (!isScanBox(box))
        return false;
    // A scan that began during a command is dropped whole, up to its Enter, so that no part of
    // a number is taken and no key lands elsewhere; the packer sees and hears it.
    if (dropKey(box, key, m_guard.busy(), busyRefusal) != Drop::None)
        return true;
    // Scans reach a box again.
    hideLine(&m_noBox);
    return false;
}

void ScanBoxes::dropStrayKey(const QKeyEvent *key)
{
    dropKey(&m_noBox, key, true, strayRefusal);
}

void ScanBoxes::refuseDuringQuestion(QObject *focus, const QKeyEvent *key)
{
    const QObject *target = isScanBox(focus) ? focus : &m_noBox;
    if (dropKey(target, key, true, questionRefusal) == Drop::Started)
        m_questionLines.insert(target);
}

void ScanBoxes::questionEnded()
{
    m_drops.clear();
    for (const QObject *target : std::as_const(m_questionLines))
        hideLine(target);
    m_questionLines.clear();
}

void ScanBoxes::refuseScan(const QObject *box, Refusal why)
{
    const QObject *target = box && isScanBox(box) ? box : &m_noBox;
    switch (why) {
    case Refusal::Busy:
        showRefusal(target, busyRefusal);
        return;
    case Refusal::NoBox:
        showRefusal(target, strayRefusal);
        return;
    case Refusal::Cut:
    case Refusal::Split:
        showRefusal(target, cutRefusal);
        return;
    }
}

void ScanBoxes::scanArrived(const QObject *box)
{
    m_drops.remove(box);
    hideLine(&m_noBox);
}

void ScanBoxes::commandEnded()
{
    for (auto it = m_refusalLines.cbegin(); it != m_refusalLines.cend(); ++it) {
        if (it.value()->text() == busyRefusal)
            hideLine(it.key());
    }
}

void ScanBoxes::showRefusal(const QObject *box, const QString &text)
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

void ScanBoxes::hideLine(const QObject *target)
{
    if (QLabel *line = m_refusalLines.value(target)) {
        line->clear();
        line->hide();
    }
}

void ScanBoxes::clearRefusal(QLineEdit *box)
{
    hideLine(box);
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

bool isScannerKey(const QKeyEvent *key)
{
    if (isEnter(key))
        return true;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace ShippingKeys
