// The capture program's message-box module: the only part of the program that needs widgets.
#include <memory>
#include <type_traits>

#include <QApplication>

#include "messageboxmodule.h"
#include "messageboxprompter.h"
#include "translations.h"

extern "C" Q_DECL_EXPORT void kestrowShowBoxes(int *argc, char **argv,
                                               const QString *applicationName,
                                               void (*show)(Prompter &boxes, void *context),
                                               void *context)
{
    // Stops the build if this signature drifts from ShowBoxes, the type that load casts the
    // resolved pointer to.
    static_assert(std::is_same_v<MessageBoxModule::ShowBoxes, decltype(&kestrowShowBoxes)>);
    std::unique_ptr<QApplication> app;
    // An application that already exists is used as it is, neither retitled nor given the
    // translations. One made here is destroyed when the function returns, after show has run.
    if (!QCoreApplication::instance()) {
        app = std::make_unique<QApplication>(*argc, argv);
        QApplication::setApplicationName(*applicationName);
        Translations::loadChinese(*app);
    }
    MessageBoxPrompter boxes;
    show(boxes, context);
}
