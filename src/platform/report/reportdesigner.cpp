/*
 * Runs the report designer dialog. The canvas, the property panel and the toolbar or context-menu
 * commands all edit one shared TemplateEditor, which starts from a copy of the report's template.
 * Each editor change or selection change goes through updateState, which refreshes the title, the
 * enabled commands and the status line. The Report itself changes only when save copies the
 * editor's layout into it and writes the file, and closing asks to save unsaved edits. Preview
 * works on a temporary Report, so it shows unsaved edits without touching the real one.
 */
#include "reportdesigner.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "designcanvas.h"
#include "pagesetupdialog.h"
#include "prompter.h"
#include "propertypanel.h"
#include "report.h"
#include "reportpreview.h"
#include "templateeditor.h"

namespace {

// Zoom percentages offered in the combo, each stored as its item data so setZoomPercent can find
// it again with findData.
const double ZoomSteps[] = {50, 75, 100, 125, 150, 200, 300};

const QString PictureFilter = QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)");

// Asks for a picture file and returns its bytes; empty when the user cancels or the file is no
// picture (which is told).
QByteArray choosePicture(const QString &caption)
{
    // An empty name means the user cancelled the file dialog, so nothing is reported.
    const QString file = Prompter::instance().openFileName(caption, QString(), PictureFilter);
    if (file.isEmpty())
        return {};
    QFile picture(file);
    QByteArray data;
    // If the file cannot be opened, data stays empty and QImage::fromData returns a null image, so
    // an unreadable file gets the same failure message as a non-picture.
    if (picture.open(QIODevice::ReadOnly))
        data = picture.readAll();
    if (QImage::fromData(data).isNull()) {
        Prompter::instance().failure(QStringLiteral("无法读取图片：%1").arg(file));
        return {};
    }
    return data;
}

} // namespace

// The report may be null; the editor then starts from an empty template and save stays disabled.
ReportDesigner::ReportDesigner(Report *report, QWidget *parent)
    : QDialog(parent), m_report(report), m_editor(new TemplateEditor(this))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    // The editor edits a copy, so the Report keeps its template until save.
    m_editor->setTemplate(report ? report->reportTemplate() : ReportTemplate());
    buildWindow();
    // The connections and the first updateState come after buildWindow because updateState uses
    // the actions and labels that buildWindow creates.
    connect(m_editor, &TemplateEditor::changed, this, [this]() { updateState(); });
    connect(m_editor, &TemplateEditor::selectionChanged, this, [this]() { updateState(); });
    updateState();
}

ReportDesigner::~ReportDesigner() = default;

// Each command becomes a named QAction added to the dialog itself, so its shortcut works while the
// dialog has focus even when the action is on no toolbar.
QAction *ReportDesigner::addCommand(const QString &name, const QString &text,
                                    const QKeySequence &key, const std::function<void()> &command)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    // Commands built with an empty key sequence get no shortcut.
    if (!key.isEmpty())
        action->setShortcut(key);
    connect(action, &QAction::triggered, this, [command]() { command(); });
    addAction(action);
    return action;
}

void ReportDesigner::buildWindow()
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    m_save = addCommand(QStringLiteral("saveAction"), QStringLiteral("保存"), QKeySequence::Save,
                        [this]() { save(); });
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_undo = addCommand(QStringLiteral("undoAction"), QStringLiteral("撤销"), QKeySequence::Undo,
                        [this]() { m_editor->undo(); });
    m_redo = addCommand(QStringLiteral("redoAction"), QStringLiteral("重做"), QKeySequence::Redo,
                        [this]() { m_editor->redo(); });
    auto *addText = addCommand(QStringLiteral("addTextAction"), QStringLiteral("文本"), {},
                               [this]() { addItem(int(ReportItem::Kind::Text)); });
    addText->setToolTip(QStringLiteral("添加固定文字，文字中可用 [数据集.字段] 插入数据"));
    auto *addField = addCommand(QStringLiteral("addFieldAction"), QStringLiteral("字段"), {},
                                [this]() { addItem(int(ReportItem::Kind::Field)); });
    addField->setToolTip(QStringLiteral("添加一个数据字段"));
    auto *addLine = addCommand(QStringLiteral("addLineAction"), QStringLiteral("线条"), {},
                               [this]() { addItem(int(ReportItem::Kind::Line)); });
    auto *addFrame = addCommand(QStringLiteral("addFrameAction"), QStringLiteral("边框"), {},
                                [this]() { addItem(int(ReportItem::Kind::Frame)); });
    auto *addImage = addCommand(QStringLiteral("addImageAction"), QStringLiteral("图片"), {},
                                [this]() { addItem(int(ReportItem::Kind::Image)); });
    m_delete = addCommand(QStringLiteral("deleteAction"), QStringLiteral("删除"), {},
                          [this]() { m_editor->deleteSelection(); });
    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_copy = addCommand(QStringLiteral("copyAction"), QStringLiteral("复制"), QKeySequence::Copy,
                        [this]() { m_editor->copySelection(); });
    m_paste = addCommand(QStringLiteral("pasteAction"), QStringLiteral("粘贴"), QKeySequence::Paste,
                         [this]() { m_editor->paste(); });
    m_removeBand = addCommand(QStringLiteral("removeBandAction"), QStringLiteral("删除栏"), {},
                              [this]() { removeSelectedBand(); });
    auto *pageSetup = addCommand(QStringLiteral("pageSetupAction"), QStringLiteral("页面设置"), {},
                                 [this]() { editPageSetup(); });
    auto *background = addCommand(QStringLiteral("backgroundAction"), QStringLiteral("背景图…"), {},
                                  [this]() { chooseBackground(); });
    background->setToolTip(QStringLiteral("载入快递单的扫描图片作为底图，底图不会打印"));
    // The lambda reads m_canvas only when triggered, which happens after buildWindow has created
    // the canvas further down.
    m_showBackground =
        addCommand(QStringLiteral("showBackgroundAction"), QStringLiteral("显示背景"), {},
                   [this]() { m_canvas->setShowBackground(m_showBackground->isChecked()); });
    m_showBackground->setCheckable(true);
    m_showBackground->setChecked(true);
    auto *previewAction = addCommand(QStringLiteral("previewAction"), QStringLiteral("预览"),
                                     QKeySequence(Qt::Key_F5), [this]() { preview(); });
    previewAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto *close = addCommand(QStringLiteral("closeAction"), QStringLiteral("关闭"), {},
                             [this]() { reject(); });
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    m_bandMenu = new QMenu(QStringLiteral("添加栏"), this);
    // Builds one menu entry per band type from Title through PageFooter, so the enum values in
    // that range must be contiguous; each entry is named addBand plus the type's integer.
    for (int type = int(ReportBand::Type::Title); type <= int(ReportBand::Type::PageFooter);
         ++type) {
        QAction *action = m_bandMenu->addAction(ReportBand::typeCaption(ReportBand::Type(type)),
                                                this, [this, type]() { addBand(type); });
        action->setObjectName(QStringLiteral("addBand%1").arg(type));
    }
    auto *bandButton = new QToolButton;
    bandButton->setObjectName(QStringLiteral("addBandButton"));
    bandButton->setText(QStringLiteral("添加栏"));
    bandButton->setMenu(m_bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);

    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("zoomCombo"));
    for (double percent : ZoomSteps)
        m_zoom->addItem(QString::number(percent) + QLatin1Char('%'), percent);
    // Starts at 100 %, which matches the unscaled pixels-per-millimetre set on the canvas below.
    m_zoom->setCurrentIndex(m_zoom->findData(100.0));
    // activated fires only on a user choice, not on setCurrentIndex, so the setCurrentIndex call
    // inside setZoomPercent does not loop back here.
    connect(m_zoom, &QComboBox::activated, this,
            [this]() { setZoomPercent(m_zoom->currentData().toDouble()); });

    auto *bar = new QToolBar;
    bar->setObjectName(QStringLiteral("designerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    bar->addAction(m_save);
    bar->addAction(m_undo);
    bar->addAction(m_redo);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" 添加：")));
    bar->addAction(addText);
    bar->addAction(addField);
    bar->addAction(addLine);
    bar->addAction(addFrame);
    bar->addAction(addImage);
    bar->addAction(m_delete);
    bar->addSeparator();
    bar->addWidget(bandButton);
    bar->addAction(m_removeBand);
    bar->addSeparator();
    bar->addAction(pageSetup);
    bar->addAction(background);
    bar->addAction(m_showBackground);
    bar->addSeparator();
    bar->addWidget(m_zoom);
    bar->addAction(previewAction);
    // The expanding spacer pushes the close action to the far right of the bar.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(close);

    m_canvas = new DesignCanvas(m_editor);
    connect(m_canvas, &DesignCanvas::cursorMoved, this, [this](const QPointF &mm) {
        m_position->setText(
            QStringLiteral("光标 %1, %2 毫米").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });
    connect(m_canvas, &DesignCanvas::contextMenuWanted, this,
            [this](const QPoint &pos, const QPointF &mm) { showContextMenu(pos, mm); });
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("designScroll"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #8a96a6; }"));
    // Logical DPI divided by 25.4 millimetres per inch gives pixels per millimetre at 100 %; for
    // example, 96 dpi gives about 3.78.
    m_canvas->setPixelsPerMm(logicalDpiX() / 25.4);

    // Without a report the panel gets no registry.
    m_panel = new PropertyPanel(m_editor, m_report ? m_report->dataRegistry() : nullptr);
    // Activating an item on the canvas moves the cursor into its text in the panel.
    connect(m_canvas, &DesignCanvas::itemActivated, m_panel, [this]() { m_panel->focusText(); });
    connect(m_panel, &PropertyPanel::pageSetupRequested, this, [this]() { editPageSetup(); });
    connect(m_panel, &PropertyPanel::imageRequested, this, [this]() { chooseImage(); });

    auto *splitter = new QSplitter;
    splitter->addWidget(m_scroll);
    splitter->addWidget(m_panel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The canvas gets any extra width; the panel keeps its preferred size.
    splitter->setSizes({820, 320});

    m_selectionLabel = new QLabel;
    m_selectionLabel->setObjectName(QStringLiteral("selectionLabel"));
    m_position = new QLabel;
    auto *status = new QHBoxLayout;
    status->setContentsMargins(8, 3, 8, 3);
    status->addWidget(m_selectionLabel, 1);
    status->addWidget(m_position);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addLayout(status);

    // The page and the whole property panel need the screen: the designer opens maximised.
    // The geometry is set as well, for a desktop without a window manager to maximise it.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    else
        resize(1200, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Recomputes every piece of state that depends on the editor; it is called after each change and
// each selection change.
void ReportDesigner::updateState()
{
    QString title = QStringLiteral("报表设计");
    if (m_report && !m_report->fileName().isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(m_report->fileName()).fileName();
    if (m_editor->isModified())
        title += QStringLiteral(" *");
    setWindowTitle(title);
    // Save is possible only with a known file, since the designer offers no other file to save to.
    m_save->setEnabled(m_report && !m_report->fileName().isEmpty());
    m_undo->setEnabled(m_editor->canUndo());
    m_redo->setEnabled(m_editor->canRedo());
    m_delete->setEnabled(!m_editor->selection().isEmpty());
    m_copy->setEnabled(!m_editor->selection().isEmpty());
    m_paste->setEnabled(m_editor->canPaste());
    // Remove-band is offered only when a band is selected and no items are, so deleting items and
    // deleting a band never share one selection.
    m_removeBand->setEnabled(m_editor->selection().isEmpty() && m_editor->selectedBand() >= 0);
    const ItemRef current = m_editor->currentItem();
    // The status line shows the current item first, then the selected band, and otherwise the
    // paper size.
    if (const ReportItem *item = m_editor->item(current)) {
        const QRectF r = item->rectMm;
        QString text = QStringLiteral("选中：%1    左 %2  上 %3  宽 %4  高 %5 毫米")
                           .arg(item->name)
                           .arg(r.x(), 0, 'f', 1)
                           .arg(r.y(), 0, 'f', 1)
                           .arg(r.width(), 0, 'f', 1)
                           .arg(r.height(), 0, 'f', 1);
        // With more than one item selected, the count is appended to the current item's geometry.
        if (m_editor->selection().size() > 1)
            text += QStringLiteral("    （共选中 %1 项）").arg(m_editor->selection().size());
        m_selectionLabel->setText(text);
    } else if (const ReportBand *band = m_editor->band(m_editor->selectedBand())) {
        m_selectionLabel->setText(QStringLiteral("选中栏：%1    高 %2 毫米")
                                      .arg(ReportBand::typeCaption(band->type))
                                      .arg(band->heightMm, 0, 'f', 1));
    } else {
        const QSizeF page = m_editor->layout().page.pageSizeMm();
        m_selectionLabel->setText(
            QStringLiteral("纸张 %1 × %2 毫米").arg(page.width()).arg(page.height()));
    }
}

// Chooses the band for new items: the selected band, else the first MasterData band, else the
// first band, else -1. For example, with bands PageHeader, MasterData, PageFooter and nothing
// selected, it returns 1.
int ReportDesigner::targetBand() const
{
    if (m_editor->selectedBand() >= 0)
        return m_editor->selectedBand();
    const ReportTemplate &layout = m_editor->layout();
    for (int i = 0; i < layout.bands.size(); ++i) {
        if (layout.bands.at(i).type == ReportBand::Type::MasterData)
            return i;
    }
    return layout.bands.isEmpty() ? -1 : 0;
}

void ReportDesigner::addItem(int kind)
{
    int band = targetBand();
    // A template with no bands gets a MasterData band so the item has somewhere to go.
    if (band < 0)
        band = m_editor->addBand(ReportBand::Type::MasterData);
    const ReportItem::Kind itemKind = ReportItem::Kind(kind);
    // Pictures need their bytes before the item exists, so they follow their own path: pick the
    // file, check it, and add an item with a fixed 30 by 30 mm frame at (5, 2).
    if (itemKind == ReportItem::Kind::Image) {
        const QString file =
            Prompter::instance().openFileName(QStringLiteral("选择图片"), QString(), PictureFilter);
        if (file.isEmpty())
            return;
        QFile picture(file);
        if (!picture.open(QIODevice::ReadOnly) ||
            QImage::fromData(picture.peek(1 << 26)).isNull()) {
            Prompter::instance().failure(QStringLiteral("无法读取图片：%1").arg(file));
            return;
        }
        ReportItem item;
        item.kind = itemKind;
        item.imageData = picture.readAll();
        item.rectMm = QRectF(5, 2, 30, 30);
        m_editor->addItem(band, item);
        return;
    }
    // Other kinds are placed at (5, 2) mm inside the band, and the focus moves to the text so
    // typing goes straight into the new item.
    m_editor->addItem(band, itemKind, QPointF(5, 2));
    m_panel->focusText();
}

void ReportDesigner::addBand(int type)
{
    m_editor->addBand(ReportBand::Type(type));
}

void ReportDesigner::removeSelectedBand()
{
    const ReportBand *band = m_editor->band(m_editor->selectedBand());
    if (!band)
        return;
    // Confirmation is asked only when the band holds items; an empty band is removed at once.
    if (!band->items.isEmpty() &&
        !Prompter::instance().ask(QStringLiteral("询问"),
                                  QStringLiteral("“%1”栏中有 %2 个项目，确定删除这一栏吗？")
                                      .arg(ReportBand::typeCaption(band->type))
                                      .arg(band->items.size())))
        return;
    m_editor->removeBand(m_editor->selectedBand());
}

void ReportDesigner::editPageSetup()
{
    PageSetupDialog dialog(m_editor->layout().page, this);
    // The dialog edits its own copy of the page set-up, which reaches the editor only on
    // acceptance.
    if (dialog.exec() == QDialog::Accepted)
        m_editor->setPageSetup(dialog.pageSetup());
}

void ReportDesigner::chooseBackground()
{
    const QByteArray data = choosePicture(QStringLiteral("选择快递单底图"));
    if (data.isEmpty())
        return;
    PageSetup page = m_editor->layout().page;
    // The background is stored as raw bytes in the page set-up, so it travels with the template.
    page.backgroundImage = data;
    m_editor->setPageSetup(page);
    // setChecked does not emit triggered, so the canvas is switched on directly to keep it in step
    // with the check state.
    m_showBackground->setChecked(true);
    m_canvas->setShowBackground(true);
}

void ReportDesigner::chooseImage()
{
    const ItemRef ref = m_editor->currentItem();
    const ReportItem *current = m_editor->item(ref);
    // Acts only when the current item is a picture; otherwise the request is ignored.
    if (!current || current->kind != ReportItem::Kind::Image)
        return;
    const QByteArray data = choosePicture(QStringLiteral("选择图片"));
    if (data.isEmpty())
        return;
    // Works on a copy of the item and hands the whole item to updateItem.
    ReportItem item = *current;
    item.imageData = data;
    m_editor->updateItem(ref, item);
}

void ReportDesigner::preview()
{
    // A temporary Report with the same registry carries the editor's current, possibly unsaved,
    // layout.
    Report report(m_report ? m_report->dataRegistry() : nullptr);
    report.setTemplate(m_editor->layout());
    // A preview from the designer belongs to no print job: it has no print hook.
    ReportPreview::showReport(&report, {}, this);
}

void ReportDesigner::setZoomPercent(double percent)
{
    // Scales the 100 % pixels-per-millimetre; for example, 150 % at 96 dpi gives about 5.67.
    m_canvas->setPixelsPerMm(logicalDpiX() / 25.4 * percent / 100);
    // A percent not in the list leaves the combo showing its previous entry.
    const int index = m_zoom->findData(percent);
    if (index >= 0)
        m_zoom->setCurrentIndex(index);
}

bool ReportDesigner::save()
{
    if (!m_report || m_report->fileName().isEmpty())
        return false;
    // If writing fails, the report goes back to its previous in-memory template, so it never holds
    // a layout that failed to save.
    const ReportTemplate before = m_report->reportTemplate();
    m_report->setTemplate(m_editor->layout());
    if (!m_report->save()) {
        m_report->setTemplate(before);
        Prompter::instance().failure(m_report->lastError().text());
        return false;
    }
    // The modified flag is cleared only after a successful write, which drops the asterisk and the
    // question when closing.
    m_editor->setModified(false);
    return true;
}

void ReportDesigner::showContextMenu(const QPoint &globalPos, const QPointF &pageMm)
{
    QMenu menu(this);
    // The band under the click decides whether the add-here entries appear at all.
    const int band = m_editor->bandAt(pageMm);
    // The click position is made relative to the band's top-left and captured by value, because
    // the actions run after this function has computed it.
    const QPointF bandPos = band >= 0 ? pageMm - m_editor->bandRect(band).topLeft() : QPointF();
    if (band >= 0) {
        auto addHere = [&](const QString &text, ReportItem::Kind kind) {
            menu.addAction(text, this, [this, band, kind, bandPos]() {
                m_editor->addItem(
                    band, kind,
                    QPointF(std::round(bandPos.x() * 2) / 2, std::round(bandPos.y() * 2) / 2));
            });
        };
        addHere(QStringLiteral("在此添加文本"), ReportItem::Kind::Text);
        addHere(QStringLiteral("在此添加字段"), ReportItem::Kind::Field);
        addHere(QStringLiteral("在此添加线条"), ReportItem::Kind::Line);
        addHere(QStringLiteral("在此添加边框"), ReportItem::Kind::Frame);
        menu.addSeparator();
    }
    // Reuses the dialog's shared actions, so the enabled states set by updateState apply here too.
    menu.addAction(m_copy);
    menu.addAction(m_paste);
    menu.addAction(m_delete);
    menu.addSeparator();
    menu.addMenu(m_bandMenu);
    menu.addAction(m_removeBand);
    // exec blocks until the menu closes, so the local menu outlives its actions' use.
    menu.exec(globalPos);
}

// Every way of closing ends here, including the close action, Escape and the window's close
// button. Edits are offered for saving only when the report has a file.
void ReportDesigner::done(int result)
{
    if (m_editor->isModified() && m_report && !m_report->fileName().isEmpty()) {
        // If the user agrees but the save fails, the dialog stays open; declining closes it
        // without saving.
        if (Prompter::instance().ask(QStringLiteral("询问"),
                                     QStringLiteral("报表模板已修改，是否保存？")) &&
            !save())
            return;
    }
    QDialog::done(result);
}
