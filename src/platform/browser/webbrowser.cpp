#include "webbrowser.h"

#include <algorithm>
#include <stdexcept>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLibrary>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include "boundedfile.h"
#include "enginepage.h"
#include "gbkcodec.h"
#include "handlerguard.h"
#include "intervals.h"
#include "pagescripts.h"
#include "paths.h"
#include "prompter.h"

namespace {

// Title of the boxes that show a page's alert, confirm and prompt dialogs.
const QString pageDialogTitle = QStringLiteral("来自网页的消息");
// Key of the object a script returns when it threw.
const QString scriptErrorKey = QStringLiteral("kestrowScriptError");
// How long a page's own navigation may take before its load begins.
constexpr int navigationStartTimeout = 3000;
// How long a navigate() may take before its load begins; only a request the engine drops
// without a word (none known) waits that long.
constexpr int requestStartTimeout = 30000;

bool sameAddress(const QUrl &a, const QUrl &b)
{
    constexpr auto form =
        QUrl::FullyEncoded | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return a.toString(form) == b.toString(form);
}

void pump(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The engine, loaded once the application object exists, shares its OpenGL contexts only when
// asked before that.
void shareOpenGLContexts()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
Q_CONSTRUCTOR_FUNCTION(shareOpenGLContexts)

// The engine's module: beside the program, or where the build put it.
MakeEnginePage *engineMaker()
{
    static MakeEnginePage *make = nullptr;
    if (make)
        return make;
    QString failure;
    for (const QString &folder :
         {QCoreApplication::applicationDirPath(), QStringLiteral(KESTROW_WEBENGINE_FOLDER)}) {
        QLibrary module(QDir(folder).filePath(QStringLiteral("kestrow_webengine")));
        make = reinterpret_cast<MakeEnginePage *>(module.resolve("makeEnginePage"));
        if (make)
            return make;
        if (failure.isEmpty())
            failure = module.errorString();
    }
    throw std::runtime_error(
        QStringLiteral("The web engine could not be loaded: %1").arg(failure).toStdString());
}

// Arguments as a list of JSON literals. The line and paragraph separators are escaped too,
// since older script engines end a string at them.
QString jsonArguments(const QVariantList &args)
{
    QJsonArray array;
    for (const QVariant &arg : args)
        array.append(QJsonValue::fromVariant(arg));
    QString json = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    json = json.mid(1, json.size() - 2);
    json.replace(QChar(0x2028), QLatin1String("\\u2028"));
    json.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return json;
}

} // namespace

// ElementRef ---------------------------------------------------------------------------------

ElementRef ElementRef::byId(const QString &id)
{
    ElementRef ref;
    ref.m_ref = {{QStringLiteral("kind"), QStringLiteral("id")}, {QStringLiteral("name"), id}};
    return ref;
}

ElementRef ElementRef::byTag(const QString &tagName, int index)
{
    ElementRef ref;
    ref.m_ref = {{QStringLiteral("kind"), QStringLiteral("tag")},
                 {QStringLiteral("name"), tagName},
                 {QStringLiteral("index"), index}};
    return ref;
}

ElementRef ElementRef::byFormField(const QString &form, const QString &field)
{
    ElementRef ref;
    ref.m_ref = {{QStringLiteral("kind"), QStringLiteral("field")},
                 {QStringLiteral("name"), form},
                 {QStringLiteral("field"), field}};
    return ref;
}

ElementRef ElementRef::byFormIndex(int form, int index)
{
    ElementRef ref;
    ref.m_ref = {{QStringLiteral("kind"), QStringLiteral("formIndex")},
                 {QStringLiteral("form"), form},
                 {QStringLiteral("index"), index}};
    return ref;
}

QVariantMap ElementRef::toScriptValue() const
{
    return m_ref;
}

// WebBrowser::Private ------------------------------------------------------------------------

class WebBrowser::Private {
public:
    explicit Private(WebBrowser *browser);
    ~Private();

    bool idle() const
    {
        return openLoads == 0 && expectLoad.hasExpired() &&
               (requests.isEmpty() || requestsExpire.hasExpired());
    }
    void request(const QUrl &url);
    // A load (or a jump inside the page) to url began: it settles its request and the older
    // ones, which were superseded. A load that began under another address settles the oldest.
    void settleRequest(const QUrl &url);
    // A load to url ended (one that superseded a load still running reports no start of its
    // own) or was vetoed: it settles its own request and the older ones, and no other: a stopped
    // load ends under its own address.
    void settleOwnRequest(const QUrl &url);
    bool requested(const QUrl &url) const;
    // The view and its page are made when first needed, so a program whose browsers stay
    // unused never starts WebEngine.
    void makeView();
    EnginePage *ensurePage()
    {
        if (!page)
            makeView();
        return page.get();
    }
    QVariant evaluate(const QString &script, bool mayNavigate, QString *error);
    QVariant call(const QString &function, const QVariantList &args, bool mayNavigate,
                  QString *error = nullptr);
    QVariant element(const ElementRef &ref, const QString &op, const QVariant &arg = {},
                     bool mayNavigate = false);
    void addEntriesTo(QMenu *menu);
    void openNewWindow(const QUrl &url);

    WebBrowser *q;
    std::unique_ptr<EnginePage> page;

    // Loads that began and have not finished. A stopped or superseded load ends after the next
    // one began at times, so its finish must not end the wait for the next.
    int openLoads = 0;
    // The addresses asked for by navigate() (empty: any, for goBack()) whose load has not begun,
    // oldest first. A load that begins settles its own request and the older ones, which were
    // superseded; until the newest has begun, a wait goes on whatever finished before.
    QList<QUrl> requests;
    QDeadlineTimer requestsExpire;
    QDeadlineTimer expectLoad; // a load the page started may still begin until this expires
    bool lastLoadOk = true;
    int lastHttpStatus = 0;
    QString lastLoadError;
    bool waitAborted = false;
    int scriptTimeout = 15000;
    int navigationGrace = 250;
    int uncaughtErrors = 0;
    QString lastUncaughtError;
    QPointer<WebBrowser> newWindowBrowser;
    struct MenuEntry {
        QString name;
        std::function<void(const PageDump &)> callback;
        std::function<bool()> offered; // empty: always
    };
    QList<MenuEntry> menuEntries;
    QList<const MenuEntry *> offeredEntries() const;
};

WebBrowser::Private::Private(WebBrowser *browser) : q(browser) {}

void WebBrowser::Private::makeView()
{
    EnginePage::Hooks hooks;
    hooks.acceptNavigation = [this](const QUrl &url, bool redirect) {
        bool cancel = false;
        Q_EMIT q->beforeNavigate(url, &cancel);
        if (cancel) {
            expectLoad = QDeadlineTimer();
            settleOwnRequest(url);
            return false;
        }
        // The page's own navigations get a while to begin; navigate()'s wait for their start.
        if (!redirect && !requested(url))
            expectLoad = QDeadlineTimer(navigationStartTimeout);
        return true;
    };
    hooks.alert = [](const QString &message) {
        Prompter::instance().notice(pageDialogTitle, message);
    };
    // The prompter asks no free text: a page's prompt takes its proposed value on Yes.
    hooks.confirm = [](const QString &message) {
        return Prompter::instance().ask(pageDialogTitle, message);
    };
    hooks.uncaughtError = [this](const QString &message, int line, const QString &source) {
        ++uncaughtErrors;
        lastUncaughtError = message;
        Q_EMIT q->scriptError(message, line, source);
    };
    hooks.extendContextMenu = [this](QMenu *menu) {
        addEntriesTo(menu);
    };
    hooks.loadStarted = [this] {
        ++openLoads;
        expectLoad = QDeadlineTimer();
    };
    hooks.loadFinished = [this](bool ok) {
        openLoads = std::max(0, openLoads - 1);
        lastLoadOk = ok;
        Q_EMIT q->documentComplete(page->url(), ok);
    };
    hooks.loadingChanged = [this](const QUrl &url, bool started, bool succeeded, int httpStatus,
                                  const QString &error) {
        if (started) {
            settleRequest(url);
            lastHttpStatus = 0;
            lastLoadError.clear();
            return;
        }
        settleOwnRequest(url);
        if (httpStatus != 0)
            lastHttpStatus = httpStatus;
        if (!succeeded)
            lastLoadError = error;
    };
    hooks.urlChanged = [this](const QUrl &url) {
        // A jump inside the page (a fragment, history.pushState) commits without a load.
        if (openLoads == 0) {
            expectLoad = QDeadlineTimer();
            settleRequest(url);
        }
        Q_EMIT q->navigateComplete(url);
    };
    hooks.titleChanged = [this](const QString &title) {
        Q_EMIT q->titleChanged(title);
    };
    hooks.linkHovered = [this](const QString &url) {
        Q_EMIT q->statusTextChanged(url);
    };
    hooks.loadProgress = [this](int percent) {
        Q_EMIT q->progressChanged(percent);
    };
    hooks.newWindowRequested = [this](const QUrl &url) {
        openNewWindow(url);
    };

    page.reset(engineMaker()(q, hooks));
    QWidget *view = page->view();
    q->layout()->addWidget(view);
    q->setFocusProxy(view);
    if (q->isVisible())
        view->show();
}

WebBrowser::Private::~Private()
{
    if (page)
        page->detach();
}

QVariant WebBrowser::Private::evaluate(const QString &script, bool mayNavigate, QString *error)
{
    struct Pending {
        bool done = false;
        QVariant value;
        QEventLoop *loop = nullptr;
    };
    auto pending = std::make_shared<Pending>();
    const int errorsBefore = uncaughtErrors;
    // The try block's completion value is the script's; a throw becomes a marked object.
    const QString wrapped = QLatin1String("try {\n") + script +
                            QLatin1String("\n} catch (kestrowError) { ({\"") + scriptErrorKey +
                            QLatin1String("\": String(kestrowError)}) }");
    ensurePage()->runJavaScript(wrapped, [pending](const QVariant &value) {
        pending->done = true;
        pending->value = value;
        if (pending->loop)
            pending->loop->quit();
    });
    if (!pending->done) {
        QPointer<WebBrowser> alive(q);
        QEventLoop loop;
        pending->loop = &loop;
        QTimer::singleShot(scriptTimeout, &loop, &QEventLoop::quit);
        loop.exec();
        pending->loop = nullptr;
        if (!alive) {
            if (error)
                *error = QStringLiteral("The browser was closed.");
            return {};
        }
    }
    if (mayNavigate && expectLoad.hasExpired() && openLoads == 0)
        expectLoad = QDeadlineTimer(navigationGrace);

    QString message;
    if (!pending->done) {
        message = QStringLiteral("The page did not answer the script.");
    } else if (pending->value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = pending->value.toMap();
        if (map.size() == 1 && map.contains(scriptErrorKey))
            message = map.value(scriptErrorKey).toString();
    } else if (!pending->value.isValid() && uncaughtErrors != errorsBefore) {
        message = lastUncaughtError; // the script did not parse
    }
    if (error)
        *error = message;
    return message.isEmpty() ? pending->value : QVariant();
}

QVariant WebBrowser::Private::call(const QString &function, const QVariantList &args,
                                   bool mayNavigate, QString *error)
{
    return evaluate(QLatin1Char('(') + function + QLatin1String(")(") + jsonArguments(args) +
                        QLatin1Char(')'),
                    mayNavigate, error);
}

QVariant WebBrowser::Private::element(const ElementRef &ref, const QString &op, const QVariant &arg,
                                      bool mayNavigate)
{
    return call(PageScripts::element(), {ref.toScriptValue(), op, arg}, mayNavigate);
}

QList<const WebBrowser::Private::MenuEntry *> WebBrowser::Private::offeredEntries() const
{
    QList<const MenuEntry *> entries;
    for (const MenuEntry &entry : menuEntries) {
        if (!entry.offered || entry.offered())
            entries.append(&entry);
    }
    return entries;
}

void WebBrowser::Private::addEntriesTo(QMenu *menu)
{
    const QList<const MenuEntry *> entries = offeredEntries();
    if (entries.isEmpty())
        return;
    if (!menu->isEmpty())
        menu->addSeparator();
    for (const MenuEntry *entry : entries) {
        QAction *action = menu->addAction(entry->name);
        const auto callback = entry->callback;
        connectGuarded(action, &QAction::triggered, q,
                       [this, callback] { callback(q->pageDump()); });
    }
}

void WebBrowser::Private::openNewWindow(const QUrl &url)
{
    WebBrowser *target = newWindowBrowser ? newWindowBrowser.data() : q;
    target->navigate(url);
    Q_EMIT q->newWindowRequested(url);
}

// WebBrowser ---------------------------------------------------------------------------------

WebBrowser::WebBrowser(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Private::request(const QUrl &url)
{
    // Requests given up on are forgotten.
    if (requestsExpire.hasExpired())
        requests.clear();
    requests << url;
    requestsExpire = QDeadlineTimer(requestStartTimeout);
}

void WebBrowser::Private::settleRequest(const QUrl &url)
{
    if (requests.isEmpty())
        return;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (requests.at(i).isEmpty() || sameAddress(requests.at(i), url)) {
            requests.remove(0, i + 1);
            return;
        }
    }
    // An address the engine spells otherwise answers the oldest request.
    requests.removeFirst();
}

void WebBrowser::Private::settleOwnRequest(const QUrl &url)
{
    for (qsizetype i = requests.size() - 1; i >= 0; --i) {
        if (!requests.at(i).isEmpty() && sameAddress(requests.at(i), url)) {
            requests.remove(0, i + 1);
            return;
        }
    }
}

bool WebBrowser::Private::requested(const QUrl &url) const
{
    return std::any_of(requests.cbegin(), requests.cend(),
                       [&url](const QUrl &request) { return sameAddress(request, url); });
}

void WebBrowser::navigate(const QUrl &url)
{
    d->request(url);
    d->ensurePage()->load(url);
}

void WebBrowser::navigate(const QString &address)
{
    navigate(QUrl(address, QUrl::TolerantMode));
}

bool WebBrowser::waitUntilComplete(int maxPolls)
{
    QPointer<WebBrowser> alive(this);
    d->waitAborted = false;
    for (int polls = 0;; ++polls) {
        if (d->idle())
            return true;
        if (d->waitAborted) {
            d->waitAborted = false;
            return false;
        }
        if (maxPolls >= 0 && polls >= maxPolls)
            return false;
        pump(Intervals::current().pagePoll);
        if (!alive)
            return false;
    }
}

void WebBrowser::abortWait()
{
    d->waitAborted = true;
}

bool WebBrowser::busy() const
{
    return !d->idle();
}

bool WebBrowser::lastLoadSucceeded() const
{
    return d->lastLoadOk;
}

int WebBrowser::lastHttpStatus() const
{
    return d->lastHttpStatus;
}

QString WebBrowser::lastLoadError() const
{
    return d->lastLoadError;
}

QUrl WebBrowser::url() const
{
    return d->page ? d->page->url() : QUrl();
}

QString WebBrowser::title() const
{
    return d->page ? d->page->title() : QString();
}

bool WebBrowser::hasDocument() const
{
    return d->page && !d->page->url().isEmpty();
}

bool WebBrowser::isHtmlDocument()
{
    return hasDocument() && d->call(PageScripts::isHtml(), {}, false).toBool();
}

QString WebBrowser::pageText()
{
    if (!hasDocument())
        return {};
    QString text = d->call(PageScripts::text(), {QVariant()}, false).toString();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString WebBrowser::html()
{
    if (!hasDocument())
        return {};
    return d->call(PageScripts::html(), {}, false).toString();
}

PageDump WebBrowser::pageDump()
{
    return {url(), pageText(), html()};
}

bool WebBrowser::exists(const ElementRef &element)
{
    return d->element(element, QStringLiteral("exists")).toBool();
}

QString WebBrowser::value(const ElementRef &element)
{
    return d->element(element, QStringLiteral("value")).toString();
}

bool WebBrowser::setValue(const ElementRef &element, const QString &value)
{
    return d->element(element, QStringLiteral("setValue"), value).toBool();
}

bool WebBrowser::click(const ElementRef &element)
{
    return d->element(element, QStringLiteral("click"), {}, true).toBool();
}

QString WebBrowser::innerText(const ElementRef &element)
{
    QString text = d->element(element, QStringLiteral("text")).toString();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString WebBrowser::attribute(const ElementRef &element, const QString &name)
{
    return d->element(element, QStringLiteral("attribute"), name).toString();
}

QString WebBrowser::tagName(const ElementRef &element)
{
    return d->element(element, QStringLiteral("tagName")).toString();
}

QList<FormElement> WebBrowser::formElements()
{
    QList<FormElement> elements;
    if (!hasDocument())
        return elements;
    const QVariantList list = d->call(PageScripts::formElements(), {}, false).toList();
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        FormElement element;
        element.form = map.value(QStringLiteral("form")).toInt();
        element.index = map.value(QStringLiteral("index")).toInt();
        element.formName = map.value(QStringLiteral("formName")).toString();
        element.tagName = map.value(QStringLiteral("tagName")).toString();
        element.type = map.value(QStringLiteral("type")).toString();
        element.name = map.value(QStringLiteral("name")).toString();
        element.id = map.value(QStringLiteral("id")).toString();
        elements.append(element);
    }
    return elements;
}

QVariant WebBrowser::runScript(const QString &script, QString *error)
{
    return d->evaluate(script, true, error);
}

QVariant WebBrowser::runScriptWithArgs(const QString &function, const QVariantList &args,
                                       QString *error)
{
    return d->call(function, args, true, error);
}

void WebBrowser::stop()
{
    d->expectLoad = QDeadlineTimer();
    d->requests.clear();
    if (d->page)
        d->page->stop();
}

void WebBrowser::goBack()
{
    if (!d->page || !d->page->canGoBack())
        return;
    d->request(QUrl());
    d->page->goBack();
}

QString WebBrowser::SavePageText()
{
    const QString path = Paths::programFilesFile(QStringLiteral("nvsoft/nv.txt"));
    savePageTextTo(path);
    return path;
}

QString WebBrowser::SavePageText2()
{
    const QString path = Paths::programFilesFile(QStringLiteral("nvsoft/nv2.txt"));
    savePageTextTo(path);
    return path;
}

void WebBrowser::savePageTextTo(const QString &filePath)
{
    const QString where = QDir::toNativeSeparators(filePath);
    const int polls = Intervals::current().pageWaitPolls;
    if (!waitUntilComplete(polls)) {
        throw std::runtime_error(QStringLiteral("The page did not finish loading within %1 "
                                                "seconds; its text was not saved to %2.")
                                     .arg(polls * Intervals::current().pagePoll / 1000)
                                     .arg(where)
                                     .toStdString());
    }
    const QByteArray bytes =
        hasDocument() ? Gbk::encode(pageText() + QLatin1String("\r\n")) : QByteArray();
    // The capture would refuse to read a larger file.
    if (bytes.size() > BoundedFile::handOverLimit) {
        throw std::runtime_error(
            QStringLiteral("The page text is larger than %1 bytes; it was not saved to %2.")
                .arg(BoundedFile::handOverLimit)
                .arg(where)
                .toStdString());
    }

    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder %1.").arg(folder).toStdString());
    // Written beside and then put in place: whatever stood at the path (a FIFO too) is
    // replaced without being opened, and a reader never sees half a page.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(where, file.errorString()).toStdString());
}

void WebBrowser::addContextMenuEntry(const QString &name,
                                     const std::function<void(const PageDump &)> &callback,
                                     const std::function<bool()> &offered)
{
    d->menuEntries.append({name, callback, offered});
}

QStringList WebBrowser::contextMenuEntries() const
{
    QStringList names;
    for (const Private::MenuEntry *entry : d->offeredEntries())
        names.append(entry->name);
    return names;
}

void WebBrowser::setNewWindowBrowser(WebBrowser *browser)
{
    d->newWindowBrowser = browser;
}

void WebBrowser::setScriptTimeout(int msecs)
{
    d->scriptTimeout = msecs;
}

void WebBrowser::setNavigationGrace(int msecs)
{
    d->navigationGrace = msecs;
}

void WebBrowser::showEvent(QShowEvent *event)
{
    // An engine that cannot be loaded is told here; the next use of the page tells it again.
    guarded([this] { d->ensurePage(); });
    QWidget::showEvent(event);
}
