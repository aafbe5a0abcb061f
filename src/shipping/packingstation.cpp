#include "packingstation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QWidget>

#include "clock.h"
#include "commandguard.h"
#include "intervals.h"
#include "scanboxes.h"

namespace {

const char *const expectedProperty = "scanTarget";

// When the key was pressed: the window system's stamp, else the program's clock.
qint64 keyTime(const QKeyEvent *key)
{
    if (key->timestamp() != 0)
        return qint64(key->timestamp());
    return Clock::now().toMSecsSinceEpoch();
}

qint64 clockMs()
{
    return Clock::now().toMSecsSinceEpoch();
}

// A key that types a character and could come from a scanner.
bool isScannerCharacter(const QKeyEvent *key)
{
    return !ShippingKeys::isEnter(key) && ShippingKeys::isScannerKey(key) && !key->isAutoRepeat();
}

} // namespace

PackingStation::PackingStation(QWidget &window, const CommandGuard &guard, ScanBoxes &scanBoxes)
    : m_window(window), m_guard(guard), m_scanBoxes(scanBoxes)
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] { holdTimeout(); });
    // The expected box's frame, so that the packer sees where the next scan goes.
    m_window.setStyleSheet(m_window.styleSheet() +
                           QStringLiteral("QLineEdit[scanTarget=\"true\"] { border: 2px solid "
                                          "#1e78d2; border-radius: 2px; padding: 1px; }"));
}

PackingStation::~PackingStation()
{
    setWatching(false);
}

void PackingStation::addBoxes(const QList<QLineEdit *> &boxes)
{
    for (QLineEdit *box : boxes)
        m_boxes.append(box);
    if (!m_expected && !m_boxes.isEmpty())
        expect(m_boxes.constFirst());
}

void PackingStation::setWatching(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    if (on) {
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    // Keys of a window going away go nowhere.
    m_held.clear();
    m_burst = false;
    m_burstRefused = false;
    m_holdTimer.stop();
}

void PackingStation::expect(QLineEdit *box)
{
    m_expected = box;
    markExpected();
}

QLineEdit *PackingStation::usableBox() const
{
    QLineEdit *box = m_expected;
    if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
        return nullptr;
    return box;
}

void PackingStation::returnFocus()
{
    QLineEdit *box = usableBox();
    if (!box)
        return;
    // A text box the packer types into by hand keeps the focus a command gave it (the
    // window's own focus: a box over the window may have just closed).
    QWidget *focus = m_window.focusWidget();
    const bool handBox = qobject_cast<QLineEdit *>(focus) &&
                         !m_boxes.contains(QPointer<QLineEdit>(static_cast<QLineEdit *>(focus)));
    if (handBox)
        return;
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    markExpected();
}

void PackingStation::markExpected()
{
    if (m_marked == m_expected)
        return;
    for (QLineEdit *box : {m_marked.data(), m_expected.data()}) {
        if (!box)
            continue;
        box->setProperty(expectedProperty, box == m_expected);
        box->style()->unpolish(box);
        box->style()->polish(box);
        box->update();
    }
    m_marked = m_expected;
}

QLineEdit *PackingStation::refusalTarget() const
{
    // During a command the boxes take no keys, yet the red line shows where the scan was aimed.
    QLineEdit *box = m_expected;
    return box && box->isVisible() ? box : nullptr;
}

bool PackingStation::inWindow(const QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    return static_cast<const QWidget *>(watched)->window() == &m_window;
}

bool PackingStation::keysAreOurs() const
{
    // A modal box or a popup over the window takes its keys itself.
    if (QApplication::activePopupWidget())
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == &m_window;
}

bool PackingStation::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // The packer's choice: the box that takes the focus is where the next scan goes.
        for (const QPointer<QLineEdit> &box : std::as_const(m_boxes)) {
            if (box == watched) {
                expect(box);
                break;
            }
        }
        return false;
    case QEvent::MouseButtonPress:
        if (m_burst && !m_burstRefused && inWindow(watched))
            replayAsTyping();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (m_sending.contains(key) || !inWindow(watched) || !keysAreOurs())
        return false;
    if (event->type() == QEvent::KeyPress)
        return keyPress(key);
    if (event->type() == QEvent::KeyRelease)
        return m_swallowedReleases.remove(key->key());
    // A shortcut never takes a key that may belong to a scan: the key comes as a key press.
    if (ShippingKeys::isScannerKey(key) && !key->isAutoRepeat()) {
        key->accept();
        return true;
    }
    return false;
}

bool PackingStation::keyPress(QKeyEvent *key)
{
    // A scanner presses Shift for capitals as a keyboard does: a modifier alone ends nothing.
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        break;
    }
    const bool enter = ShippingKeys::isEnter(key);
    if (!enter && !isScannerCharacter(key)) {
        // No scanner sends it: the burst was typing, and this key is the packer's own.
        if (m_burst && !m_burstRefused)
            replayAsTyping();
        else if (m_burst)
            dropBurst();
        return false;
    }
    const qint64 at = keyTime(key);
    const qint64 gap = Intervals::current().scanKeyGap;
    if (m_burst && (at < m_lastKeyAt || at - m_lastKeyAt > gap)) {
        if (m_burstRefused)
            dropBurst();
        else
            replayAsTyping();
    }
    if (enter) {
        if (!m_burst)
            return false; // Enter pressed by hand
        m_swallowedReleases.insert(key->key());
        const bool refused = m_burstRefused;
        QString code;
        for (const HeldKey &held : std::as_const(m_held))
            code += held.text;
        dropBurst();
        if (refused)
            return true;
        if (m_guard.busy()) {
            m_scanBoxes.refuseScan(refusalTarget(), ScanBoxes::Refusal::Busy);
            return true;
        }
        deliver(code);
        return true;
    }

    m_swallowedReleases.insert(key->key());
    if (!m_burst) {
        m_burst = true;
        // The tail of a code whose head went out as typing is never taken for a whole one.
        if (m_typingEndedAt >= 0 && at >= m_typingEndedAt && at - m_typingEndedAt <= gap) {
            m_burstRefused = true;
            m_scanBoxes.refuseScan(refusalTarget(), ScanBoxes::Refusal::Split);
        }
    }
    if (!m_burstRefused) {
        m_held.append({key->key(), int(key->modifiers()), key->text()});
        // Two keys at a scanner's pace during a command: a scan the window cannot take now.
        if (m_held.size() >= 2 && m_guard.busy()) {
            m_burstRefused = true;
            m_held.clear();
            m_scanBoxes.refuseScan(refusalTarget(), ScanBoxes::Refusal::Busy);
        }
    }
    m_lastKeyAt = at;
    m_lastArrival = clockMs();
    m_holdTimer.start(Intervals::current().scanHold);
    return true;
}

void PackingStation::holdTimeout()
{
    if (!m_burst)
        return;
    const qint64 hold = Intervals::current().scanHold;
    const qint64 waited = clockMs() - m_lastArrival;
    if (waited >= 0 && waited < hold) {
        m_holdTimer.start(int(hold - waited));
        return;
    }
    if (m_burstRefused) {
        dropBurst();
        return;
    }
    if (m_held.size() >= cutScanKeys) {
        dropBurst();
        m_scanBoxes.refuseScan(refusalTarget(), ScanBoxes::Refusal::Cut);
        return;
    }
    replayAsTyping();
}

void PackingStation::dropBurst()
{
    m_held.clear();
    m_burst = false;
    m_burstRefused = false;
    m_holdTimer.stop();
}

void PackingStation::replayAsTyping()
{
    const QList<HeldKey> keys = m_held;
    m_typingEndedAt = m_lastKeyAt;
    dropBurst();
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != &m_window)
        return;
    for (const HeldKey &held : keys) {
        // The focus may move while a key is handled; each key goes where the keyboard is.
        focus = QApplication::focusWidget();
        if (!focus || focus->window() != &m_window)
            return;
        send(focus, held.key, held.modifiers, held.text);
    }
}

void PackingStation::send(QWidget *target, int key, int modifiers, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    const QPointer<QWidget> guardTarget(target);
    m_sending.append(&press);
    QApplication::sendEvent(target, &press);
    m_sending.removeOne(&press);
    if (!guardTarget)
        return;
    m_sending.append(&release);
    QApplication::sendEvent(guardTarget, &release);
    m_sending.removeOne(&release);
}

void PackingStation::deliver(const QString &code)
{
    m_typingEndedAt = -1;
    QLineEdit *box = usableBox();
    if (!box) {
        m_scanBoxes.refuseScan(nullptr, ScanBoxes::Refusal::NoBox);
        return;
    }
    m_scanBoxes.scanArrived(box);
    box->setFocus(Qt::OtherFocusReason);
    // A scan replaces what the box held; it never adds to a leftover number.
    box->setText(code);
    const QPointer<QLineEdit> target(box);
    send(box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    if (target)
        returnFocus();
}
