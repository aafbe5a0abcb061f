#pragma once

#include <stdexcept>

#include <QString>
#include <QStringList>

class OrderDataModule;

// The printed fields of one sender record of tb_fhrxxb. fhrsq is always stored as a copy of
// csmc and brqm as a copy of bzsm; the password mm is set on its own.
struct SenderRecord {
    QString jjr;   // sender
    QString jjrdz; // sender's address
    QString dh;    // phone
    QString sjhm;  // mobile
    QString jbr;   // agent
    QString yzbm;  // postcode
    QString dwmc;  // company
    QString csmc;  // city
    QString strwz; // web site
    QString tbyhm; // the shop's marketplace user name, by which records are found
    QString bzsm;  // remark
};

// The record a change was meant for is not in tb_fhrxxb (deleted since it was shown); the
// message says what was not saved.
class SenderMissingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sender records: one per seller shop, found by the shop's marketplace user name. The
// list window shows the data module's senderRecords.
class SenderStore {
public:
    enum class SaveResult { Saved, CompanyEmpty, ShopEmpty };
    enum class PasswordResult { Saved, Empty, Mismatch };

    explicit SenderStore(OrderDataModule &dataModule);

    // iid of the first record of a shop; 0 when it has none.
    qint64 findShop(const QString &shop) const;
    // senderRecords := every record in iid order.
    void loadList();
    // Reloads senderRecords keeping its current row, or loads it when it is closed.
    void reloadList();
    // Every shop name with a record, sorted.
    QStringList shopNames() const;

    // The current record of senderRecords, and its iid (0 when the list is empty or closed).
    SenderRecord currentRecord() const;
    qint64 currentId() const;

    // Both check that the company and the shop name are filled in and then reload senderRecords.
    // update() throws SenderMissingError when no record has that iid.
    SaveResult insert(const SenderRecord &record);
    SaveResult update(qint64 iid, const SenderRecord &record);
    // Deletes the current record of senderRecords; false when there is none.
    bool deleteCurrent();
    // Writes a pending change of senderRecords's current row.
    void postPending();

    // Stores the password of a record locked under the key setting (never in the clear) and
    // reloads senderRecords. Both entries must be filled in and equal. Throws SenderMissingError
    // when no record has that iid.
    PasswordResult setPassword(qint64 iid, const QString &password, const QString &confirmation);

private:
    OrderDataModule &m_dataModule;
};
