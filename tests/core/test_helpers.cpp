/*
 * Tests helpers for numeric input and formatting. DigitToCapital maps one ASCII digit to its
 * capital numeral. RoundTo rounds ties to the even neighbour at a given number of decimals. Key
 * filters drop keys that number boxes refuse and beep. The beep goes through setKeyBeep, so each
 * key test installs a counting lambda and resets it to nullptr before returning, because the
 * lambda captures a local counter that goes out of scope. Each _data function feeds the slot of
 * the same name, which fetches its columns row by row.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "helpers.h"

class TestHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void digitToCapital_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QString>("capital");
        // Character i of this string is the capital for digit i, so row "3" expects the fourth
        // character.
        const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
        for (int i = 0; i < 10; ++i)
            QTest::addRow("%d", i) << QString::number(i) << QString(capitals.at(i));
        // Only a single ASCII digit maps: two digits, letters, empty text, a full-width digit and
        // a trailing blank all give an empty string.
        QTest::newRow("two digits") << QStringLiteral("10") << QString();
        QTest::newRow("letter") << QStringLiteral("a") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("full-width digit") << QStringLiteral("６") << QString();
        QTest::newRow("digit and blank") << QStringLiteral("6 ") << QString();
    }
    void digitToCapital()
    {
        QFETCH(QString, digit);
        QFETCH(QString, capital);
        QCOMPARE(DigitToCapital(digit), capital);
    }

    void roundTo_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        QTest::newRow("2.5 to even") << 0 << 2.5 << 2.0;
        QTest::newRow("3.5 to even") << 0 << 3.5 << 4.0;
        QTest::newRow("-2.5 to even") << 0 << -2.5 << -2.0;
        QTest::newRow("0.125") << 2 << 0.125 << 0.12;
        QTest::newRow("0.375") << 2 << 0.375 << 0.38;
        // The double nearest 1.005 lies slightly below it, so this apparent tie rounds down to
        // 1.0.
        QTest::newRow("1.005 stored below") << 2 << 1.005 << 1.0;
        QTest::newRow("plain") << 2 << 12.3456 << 12.35;
        // A negative count acts as 0, so 7.5 rounds to the even 8.
        QTest::newRow("negative decimals as 0") << -3 << 7.5 << 8.0;
        // After clamping, 0.1 is still 0.1; QCOMPARE compares doubles fuzzily, so binary noise
        // doesn't fail the row.
        QTest::newRow("large decimals clamped") << 12 << 0.1 << 0.1;
    }
    void roundTo()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(RoundTo(decimals, value), rounded);
    }

    void numberBoxRefusesLettersWithOneBeep()
    {
        int beeps = 0;
        // The lambda holds beeps by reference, so the callback must be cleared before this
        // function returns, as at the end.
        setKeyBeep([&beeps] { ++beeps; });
        QLineEdit edit;
        NumericKeyFilter::install(&edit);
        edit.show();
        // Of "12a.5-", only 'a' is refused: this box lets '.' and '-' through, and one refused key
        // gives one beep.
        QTest::keyClicks(&edit, QStringLiteral("12a.5-"));
        QCOMPARE(edit.text(), QStringLiteral("12.5-"));
        QCOMPARE(beeps, 1);

        // Editing keys that carry no typed character are never refused.
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12."));
        QCOMPARE(beeps, 1);
        setKeyBeep(nullptr);
    }

    void digitRule_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("dropped");
        // Each row gives key code, event text, modifiers and whether the plain digit rule drops
        // the key. Printable non-digits are dropped; backspace, Return and Ctrl+V's control
        // character pass.
        QTest::newRow("digit") << int(Qt::Key_7) << "7" << 0 << false;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << 0 << true;
        // Unlike the box filter above, the digit rule refuses minus.
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << 0 << true;
        QTest::newRow("space") << int(Qt::Key_Space) << " " << 0 << true;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << 0 << false;
        QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << 0 << false;
        QTest::newRow("keypad enter")
            << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier) << false;
        QTest::newRow("paste") << int(Qt::Key_V) << "\x16" << int(Qt::ControlModifier) << false;
        // A key that carries no text, such as Left, is never dropped.
        QTest::newRow("left") << int(Qt::Key_Left) << "" << 0 << false;
    }

    void digitRule()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, dropped);
        int beeps = 0;
        setKeyBeep([&beeps] { ++beeps; });
        // The event is built directly rather than sent to a widget, so only DropsNonDigitKey
        // itself is exercised.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(DropsNonDigitKey(&event), dropped);
        // A dropped key beeps exactly once; a passed key doesn't beep.
        QCOMPARE(beeps, dropped ? 1 : 0);
        setKeyBeep(nullptr);
    }

    // Boxes that refuse Enter too: Enter and keypad Enter are dropped with the beep, every
    // other key as in the plain rule.
    void digitRuleDroppingEnter_data() { digitRule_data(); }

    void digitRuleDroppingEnter()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, dropped);
        // Return and keypad Enter both count, so the expected result is the plain rule's result
        // with these two added.
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        int beeps = 0;
        setKeyBeep([&beeps] { ++beeps; });
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(DropsNonDigitKey(&event, EnterKey::Dropped), dropped || enter);
        QCOMPARE(beeps, dropped || enter ? 1 : 0);
        setKeyBeep(nullptr);
    }

    void filterKeepsBackspace()
    {
        // An empty callback keeps the beep silent; beeps aren't counted here.
        setKeyBeep([] {});
        // Backspace, character 8, passes unchanged, while a refused character comes back as
        // QChar(0).
        QCOMPARE(FilterNumericKey(QChar(8)), QChar(8));
        QCOMPARE(FilterNumericKey(QLatin1Char('x')), QChar(0));
        setKeyBeep(nullptr);
    }
};

// QTEST_MAIN creates a widget application here, which the QLineEdit test needs.
QTEST_MAIN(TestHelpers)
#include "test_helpers.moc"
