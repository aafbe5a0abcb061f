#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "connection.h"
#include "printgroupstore.h"

class SqlStatement;

// The order data a note header takes: from the order list's current row (single notes) or from
// a line of the group (batch notes).
struct NoteOrder {
    QString tbyhm, sjh, dhhm, sfrxm, mcdp, sfrdz;
    QVariant sjcjrq; // stored date form; null when the row has none
    QVariant dcjrq;
};

// An order row read by a line query; the columns a query does not select stay empty.
struct NoteLine {
    NoteOrder order;
    QString ddh, cpmc, ys, cm, bz, hh, tcmc, mfbz;
    double gmsl = 0, xsdj = 0, hjje = 0, zzk = 0, kdfy = 0;
};

// The sender record columns a note prints.
struct NoteSender {
    QString jbr, dwmc, sjhm, dh, bzsm, strwz;
};

// The SQL of the delivery-note jobs: the staging tables tb_khb, tb_mxb and tb_hbxhb, the
// guards, the lines of a group and the sender record. Every value is bound.
class NoteStore : public PrintGroupStore {
public:
    explicit NoteStore(const Connection &db);
    ~NoteStore();

    void clearNotes(); // tb_khb, then tb_mxb

    // Reads the printable lines of groups by one of the styles' line queries, prepared once.
    class LineReader {
    public:
        LineReader(const Connection &db, const QString &lineQuery);
        ~LineReader();
        QList<NoteLine> lines(qint64 hbxh);

    private:
        std::unique_ptr<SqlStatement> m_select;
        QList<int> m_columns; // by NoteLine field, -1 when the query lacks it
    };
    // The first sender record of a shop; empty columns when there is none.
    NoteSender sender(const QString &shop) const;

    QList<qint64> batchNumbers() const; // by iid
    // Drops headers without a buyer, whose lines no note shows.
    void dropBuyerlessHeaders();

    // Inserts headers and lines naming exactly the columns given; each statement is prepared
    // once and bound from a map of stored values by column name.
    class Writer {
    public:
        Writer(const Connection &db, const QStringList &headerColumns,
               const QStringList &lineColumns);
        ~Writer();
        void insertLine(const QVariantMap &values);
        void insertHeader(const QVariantMap &values);

    private:
        QStringList m_headerColumns;
        QStringList m_lineColumns;
        std::unique_ptr<SqlStatement> m_header;
        std::unique_ptr<SqlStatement> m_line;
    };

    // The insert texts of the staging tables, as two lines each.
    static QString headerInsert(const QStringList &columns);
    static QString lineInsert(const QStringList &columns);
};
