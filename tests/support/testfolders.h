#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Temporary folders for a test: the program folder, the Program Files folder and the registry
// file. Points KESTROW_HOME, KESTROW_PROGRAM_FILES and KESTROW_REGISTRY_FILE at them for the
// test process (clearing any Registry::setFileName()) and puts the former values back on
// destruction, so no test touches the real home folder. Ends the test process when no
// temporary folder can be made.
class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders &) = delete;
    TestFolders &operator=(const TestFolders &) = delete;

    QString root() const { return m_root.path(); }
    QString home() const;         // the program folder
    QString programFiles() const; // the "Program Files" folder
    QString registryFile() const; // not created until something is written

    // A path inside the program folder.
    QString homeFile(const QString &relative) const;
    // Writes a file inside the program folder and returns its path; ends the test process
    // when it cannot be written.
    QString writeHomeFile(const QString &relative, const QByteArray &bytes) const;

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    void point(const char *name, const QString &path);

    QTemporaryDir m_root;
    Saved m_saved[3];
    int m_savedCount = 0;
};
