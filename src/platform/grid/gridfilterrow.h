#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class DataSet;
class QLineEdit;
class QWidget;

// The filter row of a grid: one edit per field on a strip under the titles, the texts typed
// into them and the filter they put on the data set, which SQLite applies. Fields are matched in
// any case.
class GridFilterRow : public QObject {
    Q_OBJECT
public:
    // The edits are made on `strip` and go with it.
    explicit GridFilterRow(QWidget *strip, QObject *parent = nullptr);
    ~GridFilterRow() override;

    // While hidden the row has no edits; the texts stay.
    void setVisible(bool on);
    bool isVisible() const { return m_visible; }
    // Local: apply() filters the data set; otherwise it only tells.
    void setLocal(bool on) { m_local = on; }
    bool isLocal() const { return m_local; }

    // The fields that get an edit while the row is shown; edits of other fields go.
    void setFields(const QStringList &fields);
    QLineEdit *edit(const QString &field) const; // nullptr while hidden
    void setText(const QString &field, const QString &text);
    QString text(const QString &field) const;

    // Puts each field's edit on its cell of the strip: the first non-empty cell listed for the
    // field; a field without one hides its edit.
    void place(const QList<QPair<QString, QRect>> &cells);

    // When local: filters `set` to the rows whose value, as the cells show it, holds every
    // non-empty text, ignoring the case of Latin letters; without any text the filter goes.
    void apply(DataSet *set);
    // After a reset of the data set: when someone else dropped the filter, the texts no
    // longer tell the truth and are emptied.
    void dataSetReset(const DataSet &set);

Q_SIGNALS:
    void applyRequested(); // Enter in an edit

private:
    void makeEdits();
    void dropEdits();

    QPointer<QWidget> m_strip;
    bool m_visible = false;
    bool m_local = false;
    bool m_active = false; // our filter is set on the data set
    QStringList m_fields;
    QHash<QString, QString> m_texts;             // by lower-case field
    QHash<QString, QPointer<QLineEdit>> m_edits; // by lower-case field
};
