#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include "reporttemplate.h"

// An item of a template by its band and its place in the band.
struct ItemRef {
    int band = -1;
    int item = -1;

    bool isValid() const { return band >= 0 && item >= 0; }
    bool operator==(const ItemRef &) const = default;
};

// The editing operations of the designer on a template, with selection and undo, apart from
// any window. On the design page the bands stand one below the other from the top margin;
// positions here are millimetres on that page unless a name says "band".
class TemplateEditor : public QObject {
    Q_OBJECT
public:
    explicit TemplateEditor(QObject *parent = nullptr);

    void setTemplate(const ReportTemplate &layout);
    const ReportTemplate &layout() const { return m_layout; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // Design geometry, in page millimetres.
    QRectF bandRect(int band) const;
    QRectF itemRect(ItemRef ref) const;
    // The topmost item under a point, or an invalid reference.
    ItemRef itemAt(const QPointF &pageMm) const;
    int bandAt(const QPointF &pageMm) const;
    const ReportItem *item(ItemRef ref) const;
    const ReportBand *band(int band) const;

    // Selection: items, or one band with no item.
    QList<ItemRef> selection() const { return m_selection; }
    ItemRef currentItem() const;
    int selectedBand() const { return m_band; }
    void select(ItemRef ref, bool extend = false);
    void selectBand(int band);
    void clearSelection();

    // Edits. Each is one step of undo, except those inside a gesture, which together make one.
    void beginGesture();
    void endGesture();
    // Sets the rectangles of the selected items, given in band millimetres.
    void setSelectionRects(const QList<QRectF> &rects);
    void moveSelection(const QPointF &deltaMm);
    void resizeSelection(const QSizeF &deltaMm);
    void setItemRect(ItemRef ref, const QRectF &bandRectMm);
    void updateItem(ItemRef ref, const ReportItem &item);
    ItemRef addItem(int band, const ReportItem &item);
    ItemRef addItem(int band, ReportItem::Kind kind, const QPointF &bandPosMm);
    void deleteSelection();
    void copySelection();
    bool canPaste() const { return !m_clipboard.isEmpty(); }
    void paste();
    // Puts a band of the type in its place on the page; returns its index, or the index of
    // the band of that type already there.
    int addBand(ReportBand::Type type);
    void removeBand(int band);
    void updateBand(int band, const ReportBand &properties);
    void setBandHeight(int band, double heightMm);
    void setPageSetup(const PageSetup &page);
    void setTitle(const QString &title);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

    // An item moved with its centre into another band belongs to that band from then on.
    void settleSelection();

Q_SIGNALS:
    void changed();
    void selectionChanged();

private:
    struct Snapshot {
        ReportTemplate layout;
        QList<ItemRef> selection;
        int band;
    };
    void remember();
    // Undo and redo: the state goes onto `to` and the last of `from` takes its place.
    void restore(QList<Snapshot> &from, QList<Snapshot> &to);
    void touched();
    ReportItem *mutableItem(ItemRef ref);

    ReportTemplate m_layout;
    QList<ItemRef> m_selection;
    int m_band = -1;
    bool m_modified = false;
    bool m_inGesture = false;
    bool m_gestureRemembered = false;
    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
    QList<ReportItem> m_clipboard;
    int m_clipboardBand = -1;
};
