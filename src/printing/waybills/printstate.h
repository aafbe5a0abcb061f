#pragma once

#include <QString>

// What a print job tells the rest of the program while its preview is open: whether a waybill
// job is running and the courier its write-back records.
struct PrintState {
    enum class Kind { None = 0, Waybill = 1 };

    Kind kind = Kind::None;
    QString courierName;

    bool waybillJobRunning() const { return kind == Kind::Waybill; }
    // A delivery-note job starts: no waybill job, no courier.
    void beginNoteJob()
    {
        kind = Kind::None;
        courierName.clear();
    }
};

// Marks a waybill job for its lifetime: the kind goes back to None however the job ends.
class WaybillJobScope {
public:
    WaybillJobScope(PrintState &state, const QString &courier) : m_state(state)
    {
        m_state.kind = PrintState::Kind::Waybill;
        m_state.courierName = courier;
    }
    ~WaybillJobScope() { m_state.kind = PrintState::Kind::None; }
    WaybillJobScope(const WaybillJobScope &) = delete;
    WaybillJobScope &operator=(const WaybillJobScope &) = delete;

private:
    PrintState &m_state;
};
