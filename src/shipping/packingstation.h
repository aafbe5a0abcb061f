#pragma once

// The packing station owns the barcode scanner while the shipping window is active.
//
// Where a scan goes is decided here and nowhere else: by the station's own state, never by
// whichever widget happens to hold the keyboard focus. The station keeps one expected box, the
// scan box that the next scan fills. The packer chooses it by putting the focus into a scan
// box (a click, Tab); the steps of the parcel move it on (a loaded merge group expects its
// product barcodes, a shipped parcel expects the next merge number, choosing the barcode tab
// expects its merge number). Cells, buttons, tabs, the log and the marketplace page are never
// scan targets.
//
// Telling a scan from typing. A scanner sends a code's keys a few milliseconds apart and ends
// with Enter; a person types tens of milliseconds apart or more. The station watches every
// key that goes to a widget of the window (an application event filter, on while the window is
// shown; a modal box or a popup over the window takes its keys itself). A printable key
// without Ctrl, Alt or Meta is held back, since at its arrival nobody can know yet whether a
// scan begins:
//   - the next key within Intervals::scanKeyGap of it joins the burst, and is held too;
//   - a key later than that gap, any key a scanner never sends (arrows, Backspace, Tab,
//     Escape, shortcuts, auto-repeat) or a mouse press ends the burst as typing: its held keys
//     are replayed, in order, to the widget that has the focus, then the new key goes its way;
//   - when no key follows for Intervals::scanHold, the held keys are typing too and are
//     replayed; a burst of cutScanKeys keys or more without Enter is a scan cut short and is
//     refused whole;
//   - Enter that closes a burst makes it a scan: its text replaces what the expected box holds
//     and the box's own Enter handling runs; no key of it reaches any other widget.
// Gaps are measured on the keys' own time stamps (the window system stamps each key when it
// is pressed, so keys that waited while a command ran keep their distances); a key made inside
// the program has none and is timed by the program's clock, which tests set. The hold ends on
// the program's clock as well, so a test decides the pace by moving that clock.
//
// A scan is refused visibly (the beep and a red line) and goes nowhere when the window is
// busy with a run or a page (the whole burst, also its keys after the command ended), when
// the expected box cannot take it (hidden behind another tab, closed, read-only), or when it
// arrives split (a burst that starts within the key gap of a burst just ended as typing: its
// head is gone, so its tail is never taken for a whole code).
//
// After every command of the window the focus returns to the expected box, with its text
// selected and its frame drawn, so that neither a button nor a cell holds the keyboard; the
// focus is left in a text box the packer types into by hand (dates, group numbers).

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

class CommandGuard;
class QKeyEvent;
class QWidget;
class ScanBoxes;

class PackingStation : public QObject {
    Q_OBJECT
public:
    // A burst of this many keys that never got its Enter is a scan cut short, not typing.
    static constexpr int cutScanKeys = 4;

    PackingStation(QWidget &window, const CommandGuard &guard, ScanBoxes &scanBoxes);
    ~PackingStation() override;

    // The scan boxes; the first is expected until the packer chooses another.
    void addBoxes(const QList<QLineEdit *> &boxes);
    // Watches the keys while the window is shown.
    void setWatching(bool on);

    // The parcel's step moved on: the next scan goes into box.
    void expect(QLineEdit *box);
    QLineEdit *expectedBox() const { return m_expected; }
    // The expected box when it can take a scan now, else nullptr.
    QLineEdit *usableBox() const;
    // After a command: the focus into the expected box, drawn, its text selected.
    void returnFocus();
    // Keys are held back, not yet known for a scan or for typing.
    bool holdsKeys() const { return !m_held.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey {
        int key = 0;
        int modifiers = 0;
        QString text;
    };

    // The box whose red line tells of a refused scan; nullptr for the window's own line.
    QLineEdit *refusalTarget() const;
    bool inWindow(const QObject *watched) const;
    bool keysAreOurs() const;
    bool keyPress(QKeyEvent *key);
    void holdTimeout();
    // Ends the burst as typing: its keys go to the focused widget.
    void replayAsTyping();
    void dropBurst();
    void deliver(const QString &code);
    // Sends a key the station made; it passes the filter.
    void send(QWidget *target, int key, int modifiers, const QString &text);
    void markExpected();

    QWidget &m_window;
    const CommandGuard &m_guard;
    ScanBoxes &m_scanBoxes;
    QList<QPointer<QLineEdit>> m_boxes;
    QPointer<QLineEdit> m_expected;
    QPointer<QLineEdit> m_marked;
    bool m_watching = false;

    // The burst under way.
    QList<HeldKey> m_held;
    bool m_burst = false;        // a burst is under way (held, or refused and dropped)
    bool m_burstRefused = false; // refused: its keys are dropped up to its end
    qint64 m_lastKeyAt = 0;      // time stamp of its last key
    qint64 m_lastArrival = 0;    // program clock when that key arrived
    qint64 m_typingEndedAt = -1; // time stamp of the last key of a burst replayed as typing
    QSet<int> m_swallowedReleases;
    QTimer m_holdTimer;
    // The keys the station is sending itself.
    QList<const QKeyEvent *> m_sending;
};
