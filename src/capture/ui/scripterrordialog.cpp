/*
 * Builds a non-modal script-error window with a plain-text label and one OK button, and rewrites
 * the label with the error's line, message and source on each showError. Its title is the
 * watchdog's script-error title, which the watchdog matches in order to answer the window with
 * Return.
 */
#include "scripterrordialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "watchdog.h"

ScriptErrorDialog::ScriptErrorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScriptErrorDialog"));
    setWindowTitle(Watchdog::scriptErrorTitle());
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("scriptErrorText"));
    m_text->setWordWrap(true);
    // Plain text shows any markup in a message or URL exactly as it was written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(360);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("确定"));
    // As the default button, OK accepts on Return.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

void ScriptErrorDialog::showError(const QString &message, int line, const QString &source)
{
    // The line number fills %1 first; message and source then fill %2 and %3 in one pass, so a %
    // sequence inside the message is not replaced again.
    m_text->setText(QStringLiteral("当前页的脚本发生错误。\n行：%1\n错误：%2\nURL：%3\n"
                                   "页面上的脚本将继续运行。")
                        .arg(line)
                        .arg(message, source));
    // show returns at once; raise and activateWindow bring the window to the front, which makes it
    // the active window the watchdog checks for.
    show();
    raise();
    activateWindow();
}

QString ScriptErrorDialog::text() const
{
    return m_text->text();
}
