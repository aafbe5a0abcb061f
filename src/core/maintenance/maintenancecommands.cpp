/*
 * Registers the maintenance commands on the main window: each command lambda either runs the
 * template import or opens its dialog modally on the stack, and one more lambda fills the close
 * hook that offers the backup. The lambdas capture the main window by reference, so it must
 * outlive its commands.
 */
#include "maintenancecommands.h"

#include <QFileInfo>

#include "backupwindow.h"
#include "initialisationwindow.h"
#include "mainwindow.h"
#include "paths.h"
#include "programtitles.h"
#include "prompter.h"
#include "supportwindow.h"
#include "templateimport.h"

namespace {

// Computed once, when the program's statics are initialised.
const QString title = ProgramTitle::mainProgram();

// Asks for an .rmf file, copies it into the "report" folder beside the program, and tells the user
// the outcome, with the reason on failure.
void importTemplate(const QString &success, const QString &failure)
{
    Prompter &prompter = Prompter::instance();
    QString source = prompter.openFileName(QStringLiteral("打开"), QString(),
                                           QStringLiteral("All (*.rmf);;rmf (*.rmf)"));
    // An empty name means the user cancelled the dialog.
    if (source.isEmpty())
        return;
    // Example: the name "a" without a suffix, with no file "a" present, becomes "a.rmf"; an
    // existing file without a suffix keeps its name.
    if (QFileInfo(source).suffix().isEmpty() && !QFileInfo::exists(source))
        source += QStringLiteral(".rmf");
    QString error;
    // copyInto returns an empty path on failure and leaves the reason in error.
    if (TemplateImport::copyInto(source, Paths::programFile(QStringLiteral("report")), &error)
            .isEmpty()) {
        prompter.notice(title, failure + QLatin1Char('\n') + error);
        return;
    }
    prompter.notice(title, success);
}

} // namespace

namespace MaintenanceCommands {

void install(MainWindow &frame)
{
    // "导入快递模板", "导入单据模板"
    frame.setCommand(Command::ImportWaybillTemplate, [] {
        importTemplate(QStringLiteral("快递模板导入成功！"), QStringLiteral("快递模板导入失败！"));
    });
    frame.setCommand(Command::ImportNoteTemplate, [] {
        importTemplate(QStringLiteral("收据模板导入成功！"), QStringLiteral("收据模板导入失败！"));
    });
    // "数据备份压缩": the program goes on after the backup.
    frame.setCommand(Command::BackUpDatabase, [&frame] {
        BackupWindow window(frame.dataModule(), BackupWindow::Opened::FromMenu, &frame);
        window.exec();
    });
    // "系统初始化"
    frame.setCommand(Command::InitialiseSystem, [&frame] {
        InitialisationWindow window(frame.dataModule(), &frame);
        window.exec();
    });
    // "淘宝店铺/在线帮助"
    frame.setCommand(Command::OpenOnlineHelp, [&frame] {
        SupportWindow window(&frame);
        window.exec();
    });
    // The backup window at close, when a backup is due.
    frame.hooks().showBackupWindow = [&frame] {
        // showAtExit runs the backup window modally, so closing waits until it is done.
        BackupWindow::showAtExit(frame.dataModule(), &frame);
    };
}

} // namespace MaintenanceCommands
