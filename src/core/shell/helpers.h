#pragma once

#include <functional>

#include <QChar>
#include <QObject>
#include <QString>

#include "rounding.h"

class QKeyEvent;
class QLineEdit;

// The Chinese capital numeral of one digit ("6" -> "陆"); anything else gives "".
QString DigitToCapital(const QString &digit);

// The key-press rule of number boxes: '-', '.', digits and Backspace pass; any other key
// becomes the null character and the beep sounds. Returns the key to use.
QChar FilterNumericKey(QChar key);

// The key-press rule of digit-only boxes: a typed character other than the digits 0 to 9 is
// dropped with the beep. Backspace and keys that type nothing (moves, Delete, Tab, Enter,
// shortcuts such as Ctrl+V) pass; a box that refuses Enter too says so itself. True when the
// key is dropped. A box that refuses Enter too passes EnterKey::Dropped: Enter is then dropped
// with the beep as well, after any command it starts, so no button of the window takes it.
enum class EnterKey { Passes, Dropped };
bool DropsNonDigitKey(const QKeyEvent *key, EnterKey enter = EnterKey::Passes);

// The beep of refused keys; tests replace it.
void setKeyBeep(std::function<void()> beep);
// Sounds that beep.
void KeyBeep();

// Installs the number-box key rule on a line edit. Keys that carry no text (arrows, Delete,
// Tab, shortcuts) pass untouched.
class NumericKeyFilter : public QObject {
    Q_OBJECT
public:
    static void install(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
