#pragma once

#include <QString>

class OrderDataModule;

// Backs the order database up as wgmry.mdb into the folder "backup" beside the program or a
// folder the user chose, and records the day in tb_rqb.
//
// The snapshot is taken with VACUUM INTO (a consistent, compacted copy even while the capture
// program has the file open) into tmp/wgmry.mdb, then copied into the target folder under a
// temporary name and renamed over the previous backup, so a failed backup never destroys the
// one before it. The day is recorded only when the backup file is in place.
class BackupService {
public:
    enum class Outcome {
        Done,         // "备份成功！"
        InUse,        // another program holds the database's write lock
        CopyFailed,   // no snapshot could be taken
        BackupFailed, // the snapshot could not be put into the target folder
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message; // what the user is told
    };

    enum class FolderCheck {
        Ok,
        NotWritable,    // missing, not a folder or not writable
        DatabaseFolder, // the folder of the order database itself
    };

    static constexpr auto fileName = "wgmry.mdb";

    // dataModule, when given, is closed for the backup and, when asked, opened again.
    explicit BackupService(OrderDataModule *dataModule = nullptr);

    // The default target: the folder "backup" beside the program.
    static QString defaultFolder();
    // Whether a folder chosen for backups may take them.
    static FolderCheck checkFolder(const QString &folder);

    // Backs up into targetFolder, an absolute path. The snapshot and the copy are made on a
    // thread of its own while the caller's event loop goes on turning; the call returns when
    // they are done. The data module's connection is closed throughout, and a DatabaseHold
    // stands meanwhile so that timers leave the database alone; with reconnect it is opened again
    // afterwards on every way out and the order list is reopened with its statement when it was
    // open. Database errors of the last-backup day throw DatabaseError (after reconnecting).
    Result backup(const QString &targetFolder, bool reconnect);

private:
    Result takeBackup(const QString &targetFolder);

    OrderDataModule *m_dataModule;
};
