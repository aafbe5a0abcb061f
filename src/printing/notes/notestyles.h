#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "commands.h"

// One delivery-note style: its two commands, its template and report object, the columns its
// inserts name and the rules in which its jobs differ. Every job of every style runs through
// the one note-job builder (NotePrinting); this table is all that tells them apart.
struct NoteStyle {
    enum class From { FirstLine, LastLine };

    QString name;         // the template's stem: "a4ys"
    Command single;       // single item
    Command batch;        // batch item
    QString reportObject; // the report object the template loads into
    QStringList headerColumns;
    QStringList singleLineColumns;
    QStringList batchLineColumns;
    QString
        singleLineQuery; // the single job's lines of a group (":hbxh", ":sfth", ":sffh", ":cpmc")
    QString batchLineQuery;
    bool singleDatedToday = false;          // fhrq of a single note: today instead of the deal date
    QString batchDateFormat;                // date part of a batch note number
    From batchHeaderFrom = From::FirstLine; // order data of a batch header
    From batchSenderFrom = From::LastLine;  // line whose shop chooses a batch note's sender
    bool lineNumbersThroughJob = false;     // xh runs on over a batch instead of from 1
    bool batchTakesEveryListedGroup = false; // ticked or not
    bool worksOutAmounts = false;            // the standard note's digits and total
    bool writesRemarks = true;               // zbz

    QString fileName() const { return name + QStringLiteral(".rmf"); }
    bool writesColumn(const QString &column) const { return headerColumns.contains(column); }

    // The eight styles: bzdj, a4ys, a4jm, jdjtbz, jdjtfbz, sdg, tcdy, tcdy2.
    static const QList<NoteStyle> &all();
    static const NoteStyle *byName(const QString &name);
};

// The note a waybill is followed by: the single or batch item of the style whose batch caption
// str_myfhd holds, compared exactly; the concise A4 style's items for any other text.
Command noteAfterWaybill(const QString &str_myfhd, bool batch);
