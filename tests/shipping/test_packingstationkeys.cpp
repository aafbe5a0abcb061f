// The packing station's reading of keys: a scanner's burst ending in Enter is a scan and fills
// the expected scan box; a person's keys reach the widget that has the focus. A plain window
// with one scan box and one box typed into by hand, keys timed on the program's clock or
// stamped as the window system stamps them.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "clock.h"
#include "commandguard.h"
#include "helpers.h"
#include "intervals.h"
#include "packingstation.h"
#include "scanboxes.h"
#include "testwaits.h"

namespace {

// One key of a sequence: the key, its text, its modifiers and its time after the one before.
struct Key {
    int key = 0;
    QString text;
    int modifiers = Qt::NoModifier;
    int afterMs = 0;
};
using Keys = QList<Key>;

Keys characters(const QString &text, int gapMs)
{
    Keys keys;
    for (const QChar c : text)
        keys.append(
            {QKeySequence(QString(c.toUpper()))[0].key(), QString(c), Qt::NoModifier, gapMs});
    return keys;
}

Key enter(int afterMs)
{
    return {Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, afterMs};
}

} // namespace

Q_DECLARE_METATYPE(Keys)

class TestPackingStationKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void keysAreReadByTheirPace_data();
    void keysAreReadByTheirPace();
    void stampedKeysOfASplitScanAreRefused();

private:
    // Sends the keys to the widget that has the keyboard, each after its pause on the clock.
    void press(const Keys &keys)
    {
        for (const Key &k : keys) {
            Clock::advance(k.afterMs);
            QWidget *keyboard = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Click, keyboard, Qt::Key(k.key), k.text,
                                Qt::KeyboardModifiers(k.modifiers));
        }
    }

    QDialog *m_window = nullptr;
    QLineEdit *m_scanBox = nullptr;
    QLineEdit *m_handBox = nullptr;
    CommandGuard *m_guard = nullptr;
    ScanBoxes *m_boxes = nullptr;
    PackingStation *m_station = nullptr;
    QStringList m_scanned; // the scan box's text at each Enter it took
    QStringList m_handEnters;
    int m_beeps = 0;
};

void TestPackingStationKeys::init()
{
    Clock::setFixed(QDateTime(QDate(2013, 5, 28), QTime(10, 0)));
    m_window = new QDialog;
    auto *layout = new QVBoxLayout(m_window);
    m_guard = new CommandGuard;
    m_boxes = new ScanBoxes(*m_guard);
    m_scanBox = new QLineEdit(m_window);
    m_scanBox->setObjectName(QStringLiteral("scanBox"));
    m_handBox = new QLineEdit(m_window);
    layout->addWidget(m_scanBox);
    layout->addWidget(m_boxes->refusalLine(m_scanBox, m_window));
    layout->addWidget(m_handBox);
    layout->addWidget(m_boxes->strayLine(m_window));
    m_station = new PackingStation(*m_window, *m_guard, *m_boxes);
    m_station->addBoxes({m_scanBox});
    connect(m_scanBox, &QLineEdit::returnPressed, this, [this] { m_scanned << m_scanBox->text(); });
    connect(m_handBox, &QLineEdit::returnPressed, this,
            [this] { m_handEnters << m_handBox->text(); });
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_station->setWatching(true);
    m_handBox->setFocus();
    m_scanned.clear();
    m_handEnters.clear();
    m_beeps = 0;
    setKeyBeep([this] { ++m_beeps; });
}

void TestPackingStationKeys::cleanup()
{
    setKeyBeep({});
    delete m_station;
    delete m_window;
    delete m_boxes;
    delete m_guard;
    Clock::setFixed({});
}

void TestPackingStationKeys::keysAreReadByTheirPace_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QStringList>("scanned");   // what the scan box took
    QTest::addColumn<QString>("typed");         // what reached the box with the focus
    QTest::addColumn<QStringList>("handEnter"); // its text at each Enter it got
    QTest::addColumn<int>("beeps");

    const int gap = Intervals().scanKeyGap;
    QTest::newRow("a scanner's keys and Enter")
        << characters(QStringLiteral("YD01"), 5) + Keys{enter(5)} << QStringList{"YD01"}
        << QString() << QStringList() << 0;
    QTest::newRow("keys at the gap's edge")
        << characters(QStringLiteral("YD01"), gap) + Keys{enter(gap)} << QStringList{"YD01"}
        << QString() << QStringList() << 0;
    QTest::newRow("keys just over the gap are typing")
        << characters(QStringLiteral("YD01"), gap + 1) + Keys{enter(gap + 1)} << QStringList()
        << QStringLiteral("YD01") << QStringList{"YD01"} << 0;
    QTest::newRow("a person's keys and Enter")
        << characters(QStringLiteral("ab7"), 80) + Keys{enter(120)} << QStringList()
        << QStringLiteral("ab7") << QStringList{"ab7"} << 0;
    QTest::newRow("a person's keys without Enter")
        << characters(QStringLiteral("ab7"), 100) << QStringList() << QStringLiteral("ab7")
        << QStringList() << 0;
    // Capitals come with Shift pressed and released around them.
    Keys capitals;
    for (const QChar c : QStringLiteral("YD")) {
        capitals.append({Qt::Key_Shift, QString(), Qt::NoModifier, 2});
        capitals.append({QKeySequence(QString(c))[0].key(), QString(c), Qt::ShiftModifier, 2});
    }
    capitals += characters(QStringLiteral("77"), 5) + Keys{enter(5)};
    QTest::newRow("a scanner's capitals with Shift")
        << capitals << QStringList{"YD77"} << QString() << QStringList() << 0;
    QTest::newRow("a single digit and Enter at a scanner's pace")
        << characters(QStringLiteral("7"), 5) + Keys{enter(5)} << QStringList{"7"} << QString()
        << QStringList() << 0;
    // Two keys close together are a quick hand, not a scan without its end.
    QTest::newRow("two quick keys without Enter")
        << characters(QStringLiteral("ab"), 10) << QStringList() << QStringLiteral("ab")
        << QStringList() << 0;
    QTest::newRow("a scan cut short before its Enter")
        << characters(QStringLiteral("YD0123"), 5) << QStringList() << QString() << QStringList()
        << 1;
    // A key no scanner sends ends the burst: the keys before it were typed.
    QTest::newRow("quick keys, then Backspace")
        << characters(QStringLiteral("abc"), 5) +
               Keys{{Qt::Key_Backspace, QString(), Qt::NoModifier, 5}}
        << QStringList() << QStringLiteral("ab") << QStringList() << 0;
    QTest::newRow("Enter alone") << Keys{enter(200)} << QStringList() << QString()
                                 << QStringList{QString()} << 0;
}

void TestPackingStationKeys::keysAreReadByTheirPace()
{
    QFETCH(Keys, keys);
    QFETCH(QStringList, scanned);
    QFETCH(QString, typed);
    QFETCH(QStringList, handEnter);
    QFETCH(int, beeps);
    m_scanBox->setText(QStringLiteral("OLD"));
    m_handBox->setFocus();

    press(keys);
    // The last keys are known for typing once the clock has moved past the hold.
    Clock::advance(Intervals::current().scanHold);
    QTRY_COMPARE_WITH_TIMEOUT(m_handBox->text(), typed, TestWaits::eventMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_beeps, beeps, TestWaits::eventMs);
    QCOMPARE(m_scanned, scanned);
    QCOMPARE(m_handEnters, handEnter);
    // A scan replaced what the box held; else the box is as it was.
    QCOMPARE(m_scanBox->text(), scanned.isEmpty() ? QStringLiteral("OLD") : scanned.constLast());
    if (!scanned.isEmpty())
        QCOMPARE(QApplication::focusWidget(), m_scanBox);
}

void TestPackingStationKeys::stampedKeysOfASplitScanAreRefused()
{
    // The window system stamps each key when it is pressed. The first two keys of a code went
    // out as typing (the program was held up past the hold); the rest, stamped a few
    // milliseconds later, is no whole code.
    const auto send = [](int key, const QString &text, ulong stamp) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        press.setTimestamp(stamp);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        release.setTimestamp(stamp + 1);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    };
    send(Qt::Key_Y, QStringLiteral("Y"), 1000);
    send(Qt::Key_D, QStringLiteral("D"), 1005);
    Clock::advance(Intervals::current().scanHold);
    QTRY_COMPARE_WITH_TIMEOUT(m_handBox->text(), QStringLiteral("YD"), TestWaits::eventMs);
    send(Qt::Key_0, QStringLiteral("0"), 1010);
    send(Qt::Key_1, QStringLiteral("1"), 1015);
    send(Qt::Key_Return, QStringLiteral("\r"), 1020);
    QCOMPARE(m_scanned, QStringList());
    QCOMPARE(m_handBox->text(), QStringLiteral("YD"));
    QCOMPARE(m_beeps, 1);
    // The next whole code, stamped well apart, is taken.
    int stamp = 3000;
    for (const QChar c : QStringLiteral("YD02"))
        send(QKeySequence(QString(c))[0].key(), QString(c), ulong(stamp += 5));
    send(Qt::Key_Return, QStringLiteral("\r"), ulong(stamp + 5));
    QCOMPARE(m_scanned, QStringList{"YD02"});
}

QTEST_MAIN(TestPackingStationKeys)
#include "test_packingstationkeys.moc"
