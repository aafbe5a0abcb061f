/*
 * Small input helpers: a digit-to-capital conversion, decimal rounding, and a key filter that lets
 * only numeric keys into a line edit. Refused keys sound a beep that callers can replace.
 */
#include "helpers.h"

#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
std::function<void()> &keyBeep()
{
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
    // For example, "7" gives the eighth character of capitals.
    return QString(capitals.at(digit.at(0).unicode() - '0'));
}

double RoundTo(int decimals, double value)
{
    // Clamped so that the factor stays within 10^9.
    decimals = qBound(0, decimals, 9);
    qint64 factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    const long double product = static_cast<long double>(value) * factor;
    // llrintl rounds in the current mode, which is to nearest with ties to even.
    const long long rounded = std::llrint(product);
    // For example, RoundTo(1, 0.25) rounds 2.5 to 2 and gives 0.2, while RoundTo(1, 0.75) rounds
    // 7.5 to 8 and gives 0.8.
    return static_cast<double>(static_cast<long double>(rounded) / factor);
}

QChar FilterNumericKey(QChar key)
{
    // Backspace (character 8) passes as well, so editing keys are not refused.
    if (key == QLatin1Char('-') || key == QLatin1Char('.') || key == QChar(8) ||
        (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return key;
    keyBeep()();
    return QChar(0);
}

void setKeyBeep(std::function<void()> beep)
{
    // An empty function brings back the system beep, so keyBeep() never holds an empty function.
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
    edit->installEventFilter(new NumericKeyFilter(edit));
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Shortcuts such as Ctrl+V carry text too but are not typed characters.
    if (text.size() != 1 || !text.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A null result means the key was refused; returning true swallows the key press.
    return FilterNumericKey(text.at(0)).isNull();
}
