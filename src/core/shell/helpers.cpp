/*
 * Holds the key rules of number boxes and a digit-to-capital converter. Every refusal sounds
 * through one replaceable beep held in a function-local static. typesCharacter decides which
 * presses count as typed characters, and both DropsNonDigitKey and NumericKeyFilter let all other
 * presses through.
 */
#include "helpers.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
std::function<void()> &keyBeep()
{
    // The static is built on first use and shared by every caller, so setKeyBeep affects all boxes
    // at once.
    static std::function<void()> beep = [] {
        QApplication::beep();
    };
    return beep;
}
} // namespace

QString DigitToCapital(const QString &digit)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    if (digit.size() != 1 || digit.at(0) < QLatin1Char('0') || digit.at(0) > QLatin1Char('9'))
        return QString();
    // The digit's offset from '0' indexes the table: '6' is 54 − 48 = 6, which gives "陆".
    return QString(capitals.at(digit.at(0).unicode() - '0'));
}

QChar FilterNumericKey(QChar key)
{
    // QChar(8) is the Backspace character, so deleting still works in a number box.
    if (key == QLatin1Char('-') || key == QLatin1Char('.') || key == QChar(8) ||
        (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return key;
    keyBeep()();
    return QChar(0);
}

namespace {

// Shortcuts such as Ctrl+V carry text too but are not typed characters.
bool typesCharacter(const QKeyEvent *key)
{
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

bool DropsNonDigitKey(const QKeyEvent *key, EnterKey enter)
{
    // Enter is tested first because its text is not printable, so typesCharacter would otherwise
    // let it pass.
    if (enter == EnterKey::Dropped &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        keyBeep()();
        return true;
    }
    if (!typesCharacter(key))
        return false;
    const QChar typed = key->text().at(0);
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
        return false;
    keyBeep()();
    return true;
}

void setKeyBeep(std::function<void()> beep)
{
    // An empty function restores the default, so keyBeep() never holds an empty callable.
    keyBeep() = beep ? std::move(beep) : [] {
        QApplication::beep();
    };
}

void KeyBeep()
{
    keyBeep()();
}

void NumericKeyFilter::install(QLineEdit *edit)
{
    // The filter is parented to the edit and is deleted with it.
    edit->installEventFilter(new NumericKeyFilter(edit));
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!typesCharacter(key))
        return false;
    // A null result from FilterNumericKey returns true, which swallows the key press.
    return FilterNumericKey(key->text().at(0)).isNull();
}
