#pragma once

#include <QString>

#include "connection.h"

class CaptureRunView;
class ProgramSettings;

// One tick of the PaiPai sold-deal capture: the greeting's shop, one page of the
// deals awaiting shipment, each deal stored as one unit, then the deal pages of the deals
// stored, and back to the PaiPai home page. The run ends on a page without deals, on the
// marketplace's login request, on the stop button, or after three failed ticks in a row.
class PaipaiCapture {
public:
    PaipaiCapture(CaptureRunView &view, ProgramSettings &settings, const Connection &db);

    void runTick();

    // Ticks in a row that may fail before the run ends.
    static constexpr int failedTicksLimit = 3;

private:
    enum class TickEnd { GoOn, RunOver };
    TickEnd tick(QString &message);
    void visitDealPages(const QStringList &dealNumbers);

    CaptureRunView &m_view;
    ProgramSettings &m_settings;
    Connection m_db;
    bool m_inTick = false;
};
