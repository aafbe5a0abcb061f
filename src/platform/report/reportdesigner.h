#pragma once

#include <QDialog>

class DesignCanvas;
class PropertyPanel;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class Report;
class TemplateEditor;

// The modal report designer on a loaded template: the page drawn to scale with the form's
// picture underneath, items selected, moved and resized with the mouse, a property panel, and
// commands to add and delete items and bands, set up the page and save to the same file.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesigner(Report *report, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    TemplateEditor *editor() const { return m_editor; }
    DesignCanvas *canvas() const { return m_canvas; }

    // Commands of the window.
    bool save();
    void addItem(int kind);
    void addBand(int type);
    void removeSelectedBand();
    void editPageSetup();
    void chooseBackground();
    void chooseImage();
    void preview();
    void setZoomPercent(double percent);

    void done(int result) override;

private:
    QAction *addCommand(const QString &name, const QString &text, const QKeySequence &key,
                        const std::function<void()> &command);
    void buildWindow();
    void updateState();
    void showContextMenu(const QPoint &globalPos, const QPointF &pageMm);
    int targetBand() const;

    Report *m_report;
    TemplateEditor *m_editor;
    DesignCanvas *m_canvas;
    PropertyPanel *m_panel;
    QScrollArea *m_scroll;
    QComboBox *m_zoom;
    QLabel *m_position;
    QLabel *m_selectionLabel;
    QMenu *m_bandMenu;
    QAction *m_save;
    QAction *m_undo;
    QAction *m_redo;
    QAction *m_delete;
    QAction *m_copy;
    QAction *m_paste;
    QAction *m_removeBand;
    QAction *m_showBackground;
};
