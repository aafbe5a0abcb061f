#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include "connection.h"
#include "dataset.h"
#include "reportdataregistry.h"

// A temporary SQLite database with the staging tables the report datasets read, the four
// report datasets over them and their registry.
class ReportData {
public:
    ReportData();
    ~ReportData();
    ReportData(const ReportData &) = delete;
    ReportData &operator=(const ReportData &) = delete;

    // One waybill staging row; the goods text and attribute text as given.
    void addWaybill(const QString &receiver, const QString &address, const QString &goods,
                    const QString &attributes, double quantity);
    // A note header and a note line, dates as "yyyy-MM-dd".
    void addNote(const QString &buyer, const QString &date, const QString &number);
    void addLine(const QString &buyer, const QString &date, const QString &product, double quantity,
                 double amount);
    // Three note headers and seven lines; two headers share the buyer "alice" on two dates.
    void addNoteFixture();

    // Makes the line dataset follow the header dataset on "tbyhm;rq".
    void linkLinesToHeaders();

    QString path() const;
    Connection database() const;
    ReportDataRegistry *registry() { return &m_registry; }

    DataSet waybills{QStringLiteral("qkdst")};
    DataSet headers{QStringLiteral("qkh")};
    DataSet lines{QStringLiteral("qdd")};
    DataSet statistics{QStringLiteral("qfhls")};

    // Folder of the template fixtures.
    static QString fixture(const QString &name);

private:
    void exec(const QString &sql, const QVariantList &values = {});

    QTemporaryDir m_dir;
    Connection m_db; // after m_dir: the file lies in it
    ReportDataRegistry m_registry;
};
