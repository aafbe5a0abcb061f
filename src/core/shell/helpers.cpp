#include "helpers.h"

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
    return QString(capitals.at(digit.at(0).unicode() - '0'));
}

QChar FilterNumericKey(QChar key)
{
    if (key == QLatin1Char('-') || key == QLatin1Char('.') || key == QChar(8) ||
        (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return key;
    keyBeep()();
    return QChar(0);
}

void setKeyBeep(std::function<void()> beep)
{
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
    return FilterNumericKey(text.at(0)).isNull();
}
