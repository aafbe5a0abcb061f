#pragma once

#include <functional>

#include <QString>
#include <QUrl>
#include <QVariant>

class QMenu;
class QWidget;

// One page of the web engine and the view that shows it, as WebBrowser drives it. The engine
// lives in a module of its own (kestrow_webengine), loaded when the first page is made: its
// libraries are the largest the program has, and a run that never opens a page never loads them.
class EnginePage {
public:
    // What the page reports. Called on the window's thread; none is called after detach().
    struct Hooks {
        // The main frame is about to go to url (redirect: a server's redirect); false stays.
        std::function<bool(const QUrl &url, bool redirect)> acceptNavigation;
        std::function<void()> loadStarted;
        std::function<void(bool ok)> loadFinished;
        // A load of url began (started) or ended; httpStatus is the server's error status (0
        // when it gave none), error why a load failed, empty after a success.
        std::function<void(const QUrl &url, bool started, bool succeeded, int httpStatus,
                           const QString &error)>
            loadingChanged;
        std::function<void(const QUrl &url)> urlChanged;
        std::function<void(const QString &title)> titleChanged;
        std::function<void(const QString &url)> linkHovered;
        std::function<void(int percent)> loadProgress;
        std::function<void(const QUrl &url)> newWindowRequested;
        // An uncaught script error of the page.
        std::function<void(const QString &message, int line, const QString &source)> uncaughtError;
        // The page's alert and confirm dialogs; a prompt is a confirm that takes the proposed
        // value.
        std::function<void(const QString &message)> alert;
        std::function<bool(const QString &message)> confirm;
        // Adds the caller's entries to the view's context menu.
        std::function<void(QMenu *menu)> extendContextMenu;
    };

    virtual ~EnginePage() = default;

    // The view, a child of the parent the page was made for; deleted with the page.
    virtual QWidget *view() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void runJavaScript(const QString &script,
                               const std::function<void(const QVariant &)> &done) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    // No hook is called from here on.
    virtual void detach() = 0;
};

// The module's one entry point, exported under the name "makeEnginePage".
using MakeEnginePage = EnginePage *(QWidget *parent, const EnginePage::Hooks &hooks);
