#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class CommandGuard;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

// The boxes a barcode scanner types into. A refused scan takes no keyboard: a red line beside
// the box and a beep, the focus stays and the next scan goes into the box. A scan that begins
// while a command runs or a question is up is dropped whole, up to its Enter, and so is a scan
// that reaches no scan box; the drop ends with the scan, so that every later scan is recorded
// or refused aloud.
class ScanBoxes {
public:
    // Why the packing station refused a whole scan.
    enum class Refusal {
        Busy,  // it came while a run or a page wait was under way
        NoBox, // the box it was meant for cannot take it now
        Cut,   // it never sent its Enter
        Split, // its first keys went out as typing
    };

    explicit ScanBoxes(const CommandGuard &guard);

    // A scan box's red line, made beside the box; hidden until a refusal.
    QLabel *refusalLine(QLineEdit *box, QWidget *parent);
    // The red line of scans that reach no scan box; hidden until one does.
    QLabel *strayLine(QWidget *parent);
    bool isScanBox(const QObject *box) const;
    // True when the key belongs to a scan that is being dropped: the caller swallows it. The
    // first key of a dropped scan shows the refusal.
    bool dropsKey(QObject *box, const QKeyEvent *key);
    // A scanner's key that no box took (it reached the window): its scan is dropped and
    // refused on the stray line.
    void dropStrayKey(const QKeyEvent *key);
    // A key that came while a run's question was up, which only a click answers: the scan is
    // refused beside the box that had the focus, or on the stray line.
    void refuseDuringQuestion(QObject *focus, const QKeyEvent *key);
    // The question was answered: the drops end and the question's red lines go.
    void questionEnded();

    // A whole scan refused: the red line beside box (the window's own line when nullptr) and
    // the beep.
    void refuseScan(const QObject *box, Refusal why);
    // A scan is about to fill box: whatever was being dropped there is over.
    void scanArrived(const QObject *box);
    // The command ended: the red lines telling that one was under way go.
    void commandEnded();

    void showRefusal(const QObject *box, const QString &text);
    // The refusal, then the handler ends silently; the refused text is selected for the next.
    [[noreturn]] void refuse(QLineEdit *box, const QString &text);
    // The merge number in source for a scan into box; an empty, 0 or unreadable number refuses
    // the scan.
    qint64 scannedMergeNumber(const QLineEdit *source, QLineEdit *box);
    // A scan the box recorded takes its red line away.
    void clearRefusal(QLineEdit *box);

private:
    enum class Drop { None, Started, Continued };
    // Drops the key when its scan is being dropped, or starts the drop (with its refusal) when
    // mayStart and the key types something.
    Drop dropKey(const QObject *target, const QKeyEvent *key, bool mayStart, const QString &why);
    void hideLine(const QObject *target);

    const CommandGuard &m_guard;
    // The target of scans that reach no box.
    const QObject m_noBox;
    QHash<const QObject *, QLabel *> m_refusalLines;
    // Targets whose keys are dropped up to the next Enter, with the time of the last key.
    QHash<const QObject *, qint64> m_drops;
    // Targets whose red line tells to answer the question first.
    QSet<const QObject *> m_questionLines;
};

// Key rules of the window's boxes.
namespace ShippingKeys {
bool isEnter(const QKeyEvent *key);
// A key a barcode scanner sends: Enter or a printable character without Ctrl, Alt or Meta.
bool isScannerKey(const QKeyEvent *key);
} // namespace ShippingKeys
