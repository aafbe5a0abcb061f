#pragma once

#include <QHash>
#include <QList>

class CommandGuard;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QString;
class QWidget;

// The boxes a barcode scanner types into. A refused scan takes no keyboard: a red line beside
// the box and a beep, the focus stays and the next scan goes into the box. A scan that begins
// while a command runs is dropped whole, up to its Enter.
class ScanBoxes {
public:
    explicit ScanBoxes(const CommandGuard &guard);

    // A scan box's red line, made beside the box; hidden until a refusal.
    QLabel *refusalLine(QLineEdit *box, QWidget *parent);
    bool isScanBox(const QObject *box) const { return m_refusalLines.contains(box); }
    // True when the key belongs to a scan that is being dropped: the caller swallows it. The
    // first key of a dropped scan shows the refusal, with why when given.
    bool dropsKey(QObject *box, const QKeyEvent *key, const QString &why = {});

    void showRefusal(QObject *box, const QString &text);
    // The refusal, then the handler ends silently; the refused text is selected for the next.
    [[noreturn]] void refuse(QLineEdit *box, const QString &text);
    // The merge number in source for a scan into box; an empty, 0 or unreadable number refuses
    // the scan.
    qint64 scannedMergeNumber(const QLineEdit *source, QLineEdit *box);
    // A scan the box recorded takes its red line away.
    void clearRefusal(QLineEdit *box);

private:
    const CommandGuard &m_guard;
    QHash<const QObject *, QLabel *> m_refusalLines;
    // Boxes whose keys are dropped up to the next Enter because a scan began during a command.
    QList<const QObject *> m_droppingScans;
};

// Key rules of the window's boxes.
namespace ShippingKeys {
bool isEnter(const QKeyEvent *key);
} // namespace ShippingKeys
