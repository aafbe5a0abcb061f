// The web engine's side of the browser, built as the module kestrow_webengine: the only file
// that sees Qt WebEngine.

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "enginepage.h"

namespace {

// A page that is not shown keeps running its timers at full speed: captures hide the browser
// while they drive it.
void addChromiumFlags()
{
    // Flags already in the variable are kept. Each switch is added only when it is missing, with a
    // space before it unless the value is empty. For example, "--foo" becomes "--foo
    // --disable-background-timer-throttling --disable-renderer-backgrounding". The variable is
    // written just before the first profile is made.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *flag :
         {"--disable-background-timer-throttling", "--disable-renderer-backgrounding"}) {
        if (!flags.contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + QByteArray(flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// Built when the first page is made, shared by every page after it.
QWebEngineProfile *sharedProfile()
{
    // A QPointer turns null if the profile is destroyed, so a later call builds a new one instead
    // of returning a dangling pointer.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        addChromiumFlags();
        // No storage name: off the record, nothing written to disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
        profile->setSpellCheckEnabled(false);
        QWebEngineSettings *settings = profile->settings();
        // Scripts may open windows, but these arrive only as newWindowRequested. createWindow
        // returns null, so no second page is ever made.
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    }
    return profile;
}

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile *profile, const EnginePage::Hooks *hooks, QObject *parent)
        : QWebEnginePage(profile, parent), hooks(hooks)
    {
    }

    // Points into the owning WebEnginePage's m_hooks. Every override tests it and each member
    // before calling, so a detached page falls back to defaults.
    const EnginePage::Hooks *hooks; // null once detached

protected:
    // Only main-frame navigations go to the hook. Subframes, and pages without a hook, are always
    // allowed. The hook's second argument tells whether the navigation is a redirect.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!hooks || !isMainFrame || !hooks->acceptNavigation)
            return true;
        return hooks->acceptNavigation(url, type == NavigationTypeRedirect);
    }

    void javaScriptAlert(const QUrl &, const QString &message) override
    {
        if (hooks && hooks->alert)
            hooks->alert(message);
    }

    bool javaScriptConfirm(const QUrl &, const QString &message) override
    {
        // With no hook the script sees false, as if Cancel were chosen.
        return hooks && hooks->confirm && hooks->confirm(message);
    }

    bool javaScriptPrompt(const QUrl &, const QString &message, const QString &defaultValue,
                          QString *result) override
    {
        // Prompts reuse the confirm hook and never let the user type anything. If the hook
        // accepts, the page gets the default value unchanged, so prompt("Name?", "x") returns "x".
        // Otherwise the result is false, as if cancelled.
        if (!hooks || !hooks->confirm || !hooks->confirm(message))
            return false;
        *result = defaultValue;
        return true;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override
    {
        // Only error-level messages beginning with "Uncaught" pass. Uncaught exceptions reach the
        // hook with their line and source, while other error-level output does not.
        if (!hooks || !hooks->uncaughtError || level != ErrorMessageLevel ||
            !message.startsWith(QLatin1String("Uncaught")))
            return;
        hooks->uncaughtError(message, line, source);
    }

    // New windows are taken over from newWindowRequested; nothing else is created.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

class View : public QWebEngineView {
public:
    View(const EnginePage::Hooks *hooks, QWidget *parent) : QWebEngineView(parent), hooks(hooks) {}

    const EnginePage::Hooks *hooks; // null once detached

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // The standard menu may be null, so an empty menu is made instead; the hook always gets a
        // menu to extend. popup does not block, so WA_DeleteOnClose frees the menu once it closes.
        QMenu *menu = createStandardContextMenu();
        if (!menu)
            menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (hooks && hooks->extendContextMenu)
            hooks->extendContextMenu(menu);
        menu->popup(event->globalPos());
    }
};

// The view owns the page (it is the page's parent), so deleting the view deletes the page. Page,
// View and every lambda point at m_hooks, so this object must stay where it was allocated.
class WebEnginePage : public EnginePage {
public:
    WebEnginePage(QWidget *parent, const Hooks &hooks) : m_hooks(hooks)
    {
        // The view is made first so it can be the page's parent.
        m_view = new View(&m_hooks, parent);
        m_page = new Page(sharedProfile(), &m_hooks, m_view);
        m_view->setPage(m_page);
        // The lambdas capture a pointer to m_hooks, not this. With m_view as the context object,
        // the connections end when the view is deleted; detach() ends them sooner.
        const Hooks *h = &m_hooks;
        QObject::connect(m_page, &QWebEnginePage::loadStarted, m_view, [h] {
            if (h->loadStarted)
                h->loadStarted();
        });
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, [h](bool ok) {
            if (h->loadFinished)
                h->loadFinished(ok);
        });
        QObject::connect(
            m_page, &QWebEnginePage::loadingChanged, m_view,
            [h](const QWebEngineLoadingInfo &info) {
                if (!h->loadingChanged)
                    return;
                const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
                // Only errors in the HTTP status domain give a status code; every other domain
                // gives 0. A load ending with HTTP code 404 reaches the hook as started false,
                // succeeded false, httpStatus 404, together with its error text.
                const int httpStatus =
                    info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
                        ? info.errorCode()
                        : 0;
                const bool succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                // The error string is sent only for loads that neither started nor succeeded;
                // otherwise it is empty.
                h->loadingChanged(info.url(), started, succeeded, httpStatus,
                                  started || succeeded ? QString() : info.errorString());
            });
        QObject::connect(m_page, &QWebEnginePage::urlChanged, m_view, [h](const QUrl &url) {
            if (h->urlChanged)
                h->urlChanged(url);
        });
        QObject::connect(m_page, &QWebEnginePage::titleChanged, m_view, [h](const QString &title) {
            if (h->titleChanged)
                h->titleChanged(title);
        });
        QObject::connect(m_page, &QWebEnginePage::linkHovered, m_view, [h](const QString &url) {
            if (h->linkHovered)
                h->linkHovered(url);
        });
        QObject::connect(m_page, &QWebEnginePage::loadProgress, m_view, [h](int percent) {
            if (h->loadProgress)
                h->loadProgress(percent);
        });
        QObject::connect(m_page, &QWebEnginePage::newWindowRequested, m_view,
                         [h](QWebEngineNewWindowRequest &request) {
                             // The request is neither accepted nor opened here; only its URL
                             // reaches the hook.
                             if (h->newWindowRequested)
                                 h->newWindowRequested(request.requestedUrl());
                         });
    }

    ~WebEnginePage() override
    {
        // Detaching first means nothing the page reports while it is torn down reaches the owner.
        // Deleting the view then deletes the page too.
        detach();
        delete m_view;
    }

    QWidget *view() override { return m_view; }
    void load(const QUrl &url) override { m_page->load(url); }
    void runJavaScript(const QString &script,
                       const std::function<void(const QVariant &)> &done) override
    {
        m_page->runJavaScript(script, done);
    }
    QUrl url() const override { return m_page->url(); }
    QString title() const override { return m_page->title(); }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    void goBack() override { m_page->triggerAction(QWebEnginePage::Back); }

    // The page may still report while the view goes; it must no longer reach its owner.
    void detach() override
    {
        // Both raw pointers are cleared and every connection from page to view is cut. m_hooks is
        // reset to empty functions, so any lambda still running finds nothing to call.
        m_page->hooks = nullptr;
        m_view->hooks = nullptr;
        QObject::disconnect(m_page, nullptr, m_view, nullptr);
        m_hooks = Hooks();
    }

private:
    Hooks m_hooks;
    View *m_view;
    Page *m_page;
};

} // namespace

// C linkage gives the exported symbol an unmangled name. The caller owns the returned object, and
// deleting it also deletes the view.
extern "C" Q_DECL_EXPORT EnginePage *makeEnginePage(QWidget *parent, const EnginePage::Hooks &hooks)
{
    return new WebEnginePage(parent, hooks);
}
