#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "commands.h"

// One courier template: its four menu commands, its file in report/, the courier written to
// the orders when it prints, and the staging columns its jobs fill beyond the common ones.
struct WaybillTemplate {
    // Columns beyond the common ones, in steps: each level adds to the one before.
    enum class Extras {
        None,      // the common columns only
        City,      // + fhrsq
        Signature, // + brqm
        Postcodes, // + yzbm, fhryzbm
    };

    Command print;     // single job
    Command batch;     // batch job
    Command edit;      // opens the template in the designer
    Command batchEdit; // presses edit
    QString fileName;  // in report/
    QString courier;
    Extras extras;
    // The single job reads the buyer's remark into the attribute text, as batch jobs do.
    bool singleReadsRemark = false;

    // The staging columns the insert names beyond the common ones, in insert order.
    QStringList extraColumns() const;
};

namespace WaybillTemplates {

// The nineteen templates, in menu order.
const QList<WaybillTemplate> &all();
// The template whose print, batch or edit command it is; nullptr for another command.
const WaybillTemplate *forCommand(Command command);

} // namespace WaybillTemplates
