#pragma once

#include <QObject>

#include "connection.h"

class ProgramSettings;

// The capture program. It has no window: it connects to the order database of the main
// program's folder (str_exepath of its settings), reads the browser version, captures the
// page dump once the event loop runs (captureDump), numbers the new merge groups, starts the
// main program of str_exepath for that folder and ends. Its boxes carry the application title
// "nvzzcj". Every way it ends asks the application to end with an exit code: 0 after the run or one
// of its early stops, 1 after a database that cannot be used (the file and why are told) or an
// error, which is shown in the failure box first.
class CaptureProgram : public QObject {
    Q_OBJECT
public:
    explicit CaptureProgram(ProgramSettings &settings, QObject *parent = nullptr);
    ~CaptureProgram() override;

    // Starts the program's work once the event loop runs; it runs once only.
    void start();

private:
    void startOnce();
    bool connectToDatabase();
    // The capture of the page dump; ends the program.
    void captureDump();
    void runCapture();
    void startMainProgram();
    void closeDatabase();
    void endProgram(int exitCode);

    ProgramSettings &m_settings;
    Connection m_db;
    double m_ieVersion = 8.0;
    bool m_started = false;
};

// The program's entry: the application titled "nvzzcj", the single-instance test, the
// settings (written back when the program ends) and the run. Returns the exit code.
int RunCaptureProgram(int &argc, char **argv);
