#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class DataSet;

// The report datasets by name ("qkdst_s", "qkhdb_s", "qdddb_s", "qftjb_s"), each over a
// DataSet that the data module owns. Templates name their data by these names.
class ReportDataRegistry {
public:
    // Adds or replaces a report dataset. The DataSet is not owned.
    void add(const QString &name, DataSet *dataSet);
    void remove(const QString &name);
    // The DataSet of a name, matched without regard to case; nullptr when unknown or gone.
    DataSet *find(const QString &name) const;
    QStringList names() const;
    // Columns of a report dataset, opening it when closed; empty when it is unknown or cannot
    // be opened.
    QStringList fieldNames(const QString &name) const;

private:
    QList<QPair<QString, QPointer<DataSet>>> m_entries;
};
