#pragma once

#include <memory>

#include <QString>

class DatabaseHold;
class OrderDataModule;

// Backs the order database up as wgmry.mdb into the folder "backup" beside the program or a
// folder the user chose, and records the day in tb_rqb.
//
// The snapshot is taken with VACUUM INTO (a consistent, compacted copy even while the capture
// program has the file open) into tmp/wgmry.mdb, then copied into the target folder under a
// temporary name and renamed over the previous backup, so a failed backup never destroys the
// one before it. The snapshot holds the buyers' data: it is removed when the backup ends. The day
// is recorded only when the backup file is in place.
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
    ~BackupService();

    // The default target: the folder "backup" beside the program.
    static QString defaultFolder();
    // Whether a folder chosen for backups may take them.
    static FolderCheck checkFolder(const QString &folder);

    // A backup in three steps, so that the snapshot and the copy can run on a thread of their
    // own (a job of the window) while the window goes on painting. prepare() closes the data
    // module's connection, on its thread, and a DatabaseHold stands from then on so that
    // timers leave the database alone; take() backs up into targetFolder, an absolute path, on
    // any thread, on a connection of its own; finish() ends the hold and, with reconnect,
    // opens the connection again and reopens the order list with its statement when it was
    // open. finish() is called on every way out of take(); it throws DatabaseError when the
    // database cannot be opened again.
    void prepare();
    static Result take(const QString &targetFolder);
    void finish(bool reconnect);

    // Removes the snapshot that a backup that was killed left in tmp/; at the program's start,
    // when no backup runs.
    static void removeLeftovers();

    // The three steps in one, on the calling thread. Database errors of the last-backup day
    // throw DatabaseError (after reconnecting).
    Result backup(const QString &targetFolder, bool reconnect);

private:
    OrderDataModule *m_dataModule;
    std::unique_ptr<DatabaseHold> m_hold;
    bool m_wasOpen = false;
    bool m_listWasOpen = false;
};
