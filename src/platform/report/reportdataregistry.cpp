/*
 * Keeps report datasets as name and guarded-pointer pairs, and every lookup ignores case. An entry
 * whose DataSet has been destroyed stays in the list but reads as null.
 */
#include "reportdataregistry.h"

#include <cstdio>

#include "databaseerror.h"
#include "dataset.h"

void ReportDataRegistry::add(const QString &name, DataSet *dataSet)
{
    // Removing first lets names that differ only in case replace each other; for example, adding
    // "Orders" drops "orders".
    remove(name);
    m_entries.append({name, dataSet});
}

void ReportDataRegistry::remove(const QString &name)
{
    m_entries.removeIf(
        [&name](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

DataSet *ReportDataRegistry::find(const QString &name) const
{
    for (const auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second.data();
    }
    return nullptr;
}

QStringList ReportDataRegistry::names() const
{
    QStringList names;
    for (const auto &entry : m_entries) {
        // Skips entries whose DataSet is gone, so the list matches what find can still return.
        if (entry.second)
            names << entry.first;
    }
    return names;
}

QStringList ReportDataRegistry::fieldNames(const QString &name) const
{
    DataSet *dataSet = find(name);
    if (!dataSet)
        return {};
    if (!dataSet->isOpen()) {
        try {
            // A dataset opened here stays open afterwards.
            dataSet->open();
        } catch (const DatabaseError &error) {
            // The designer then lists no fields for it; the reason goes to the log.
            std::fprintf(stderr, "%s\n", error.what());
            return {};
        }
    }
    return dataSet->fieldNames();
}
