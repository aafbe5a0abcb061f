/*
 * Lets the user edit a PageSetup: paper name and size, orientation, four margins and a print
 * offset, with each length in a one-decimal millimetre spin box. The constructor fills every
 * control from the given setup before any change signal is connected, so loading the values
 * triggers no syncing. After that, choosing a paper copies its size into the width and height
 * boxes, and typing a size selects the paper it matches or the custom entry. Each side blocks the
 * other's signals while it writes. pageSetup() reads the controls back into a copy of the setup
 * the dialog was given.
 */
#include "pagesetupdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds one length box with one decimal and steps of 0.5. setValue runs after setRange, so a
// value outside the range is clamped to it: a stored 2500 mm width shows as 2000.
QDoubleSpinBox *millimetres(const QString &name, double minimum, double maximum, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setValue(value);
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup &page, QWidget *parent)
    : QDialog(parent), m_page(page)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("页面设置"));

    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("paper"));
    // Each entry shows the paper name, with the custom entry translated, and keeps the
    // untranslated name as its item data; findData and pageSetup() work with that data rather than
    // the shown text.
    for (const QString &name : PageSetup::paperNames())
        m_paper->addItem(name == QLatin1String("Custom") ? QStringLiteral("自定义") : name, name);
    m_width = millimetres(QStringLiteral("paperWidth"), 10, 2000, page.widthMm);
    m_height = millimetres(QStringLiteral("paperHeight"), 10, 2000, page.heightMm);
    m_portrait = new QRadioButton(QStringLiteral("纵向"));
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向"));
    m_landscape->setObjectName(QStringLiteral("landscape"));
    (page.orientation == PageSetup::Orientation::Landscape ? m_landscape : m_portrait)
        ->setChecked(true);
    // The stored paper name is matched without regard to case, and a name not in the list falls
    // back to the last entry. Width and height keep their stored values either way, because
    // paperChosen is not connected yet.
    const int paper = m_paper->findData(page.paper, Qt::UserRole, Qt::MatchFixedString);
    m_paper->setCurrentIndex(paper >= 0 ? paper : m_paper->count() - 1);

    auto *paperBox = new QGroupBox(QStringLiteral("纸张"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("纸张："), m_paper);
    paperForm->addRow(QStringLiteral("宽度："), m_width);
    paperForm->addRow(QStringLiteral("高度："), m_height);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch();
    paperForm->addRow(QStringLiteral("方向："), orientation);

    m_left = millimetres(QStringLiteral("marginLeft"), 0, 500, page.marginsMm.left());
    m_top = millimetres(QStringLiteral("marginTop"), 0, 500, page.marginsMm.top());
    m_right = millimetres(QStringLiteral("marginRight"), 0, 500, page.marginsMm.right());
    m_bottom = millimetres(QStringLiteral("marginBottom"), 0, 500, page.marginsMm.bottom());
    auto *marginBox = new QGroupBox(QStringLiteral("页边距"));
    auto *margins = new QGridLayout(marginBox);
    margins->addWidget(new QLabel(QStringLiteral("左：")), 0, 0);
    margins->addWidget(m_left, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("右：")), 0, 2);
    margins->addWidget(m_right, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("上：")), 1, 0);
    margins->addWidget(m_top, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("下：")), 1, 2);
    margins->addWidget(m_bottom, 1, 3);

    m_offsetX = millimetres(QStringLiteral("offsetX"), -100, 100, page.offsetMm.x());
    m_offsetY = millimetres(QStringLiteral("offsetY"), -100, 100, page.offsetMm.y());
    auto *offsetBox = new QGroupBox(QStringLiteral("打印偏移（对准预印的快递单）"));
    auto *offset = new QGridLayout(offsetBox);
    offset->addWidget(new QLabel(QStringLiteral("向右：")), 0, 0);
    offset->addWidget(m_offsetX, 0, 1);
    offset->addWidget(new QLabel(QStringLiteral("向下：")), 0, 2);
    offset->addWidget(m_offsetY, 0, 3);
    auto *hint = new QLabel(QStringLiteral("负数表示向左或向上移动。"));
    hint->setStyleSheet(QStringLiteral("color: #5a6b80;"));
    offset->addWidget(hint, 1, 0, 1, 4);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(marginBox);
    layout->addWidget(offsetBox);
    layout->addWidget(buttons);

    // These are connected last so that the setValue and setCurrentIndex calls above do not run
    // paperChosen, which would replace the stored size with the listed size of the paper.
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this]() { paperChosen(); });
    connect(m_width, &QDoubleSpinBox::valueChanged, this, [this]() { sizeEdited(); });
    connect(m_height, &QDoubleSpinBox::valueChanged, this, [this]() { sizeEdited(); });
}

void PageSetupDialog::paperChosen()
{
    // When the chosen name yields an empty size, the width and height boxes keep whatever they
    // hold.
    const QSizeF size = PageSetup::paperSizeMm(m_paper->currentData().toString());
    if (size.isEmpty())
        return;
    // Without the blockers, setting the width would run sizeEdited against the old height. That
    // could switch the combo to the custom entry and in turn run paperChosen again.
    const QSignalBlocker blockWidth(m_width);
    const QSignalBlocker blockHeight(m_height);
    m_width->setValue(size.width());
    m_height->setValue(size.height());
}

void PageSetupDialog::sizeEdited()
{
    // A size typed by hand is a custom paper unless it is a known one.
    const QSizeF typed(m_width->value(), m_height->value());
    // The 0.05 mm tolerance absorbs rounding to the boxes' one decimal: a paper listed as 210 ×
    // 297 matches a typed 210.0 × 297.0 but not 210.1 × 297.0. Width and height are compared as
    // typed, not swapped. The blocker keeps the selection change from running paperChosen.
    for (const QString &name : PageSetup::paperNames()) {
        const QSizeF size = PageSetup::paperSizeMm(name);
        if (!size.isEmpty() && std::abs(size.width() - typed.width()) < 0.05 &&
            std::abs(size.height() - typed.height()) < 0.05) {
            const QSignalBlocker block(m_paper);
            m_paper->setCurrentIndex(m_paper->findData(name));
            return;
        }
    }
    // No listed size matched. If no entry carries the name Custom, findData gives -1 and the combo
    // shows no selection.
    const QSignalBlocker block(m_paper);
    m_paper->setCurrentIndex(m_paper->findData(QStringLiteral("Custom")));
}

PageSetup PageSetupDialog::pageSetup() const
{
    // Starting from the stored copy keeps every field this dialog does not edit. The paper is
    // stored by its item data, which is the untranslated name.
    PageSetup page = m_page;
    page.paper = m_paper->currentData().toString();
    page.widthMm = m_width->value();
    page.heightMm = m_height->value();
    page.orientation = m_landscape->isChecked() ? PageSetup::Orientation::Landscape
                                                : PageSetup::Orientation::Portrait;
    page.marginsMm =
        QMarginsF(m_left->value(), m_top->value(), m_right->value(), m_bottom->value());
    page.offsetMm = QPointF(m_offsetX->value(), m_offsetY->value());
    return page;
}
