#include "web/ModernFetcher.h"

#include "core/Version.h"
#include "web/ContentDecoder.h"
#include "web/ExchangeHeads.h"
#include "web/FinalAnswer.h"
#include "web/HostKey.h"
#include "web/PageDecoding.h"
#include "web/PageFetcher.h"
#include "web/PageText.h"
#include "web/ReplyReasons.h"
#include "web/TlsTrust.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslError>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

namespace qv {

namespace {

constexpr int maxRedirects = 10;
constexpr qint64 readStep = 256 * 1024;
const QByteArray acceptedTypes =
    QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Such a reply can still carry the status of the redirecting answer, say 302, so the status alone
// would let it pass for a page.
bool isRedirectFailure(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
}

QString decodingFailureOf(const ContentDecoder& decoder, const QNetworkReply& reply)
{
    switch (decoder.verdict()) {
    case ContentDecoder::Verdict::Whole:
        return {};
    case ContentDecoder::Verdict::EndedEarly:
        return QStringLiteral("the answer's compressed body ended early");
    case ContentDecoder::Verdict::Corrupt:
        return QStringLiteral("the answer's compressed body could not be decoded");
    case ContentDecoder::Verdict::Unknown:
        break;
    }
    return QStringLiteral("the answer's body is in a coding the program does not read (%1)")
        .arg(QString::fromLatin1(reply.rawHeader("Content-Encoding").trimmed()));
}

// What a reply buffers of a body that is held back.
constexpr qint64 heldReadBufferBytes = qint64(1) << 20;
constexpr qsizetype headerLineBound = qsizetype(64) << 10;
constexpr qsizetype headerBound = qsizetype(256) << 10;

// Why the answer's header is more than a page's header may be, "" when it
// is not: a line over 64 KiB or 256 KiB in all.
QString headerBoundPassed(const QNetworkReply& reply)
{
    qsizetype total = 0;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        const qsizetype line = name.size() + 2 + value.size();
        if (line > headerLineBound) {
            return QStringLiteral("a header line of the answer is longer than 64 KiB");
        }
        total += line + 2;
    }
    return total > headerBound ? QStringLiteral("the header of the answer is longer than 256 KiB")
                               : QString();
}

FetchResult unchecked(const QString& address, const QString& reason)
{
    FetchResult result;
    result.reason = reason;
    result.finalAddress = address;
    return result;
}

} // namespace

QString defaultUserAgent()
{
    return QStringLiteral("Quorvane/") + versionNumber();
}

// One fetch under way. Its connections use `context`, so they can be cut
// without touching those Qt makes to the reply itself.
struct ModernFetcher::OpenFetch
{
    // The fetch owns its reply. Deleting it inside the reply's own signal must be avoided, which
    // is why ended fetches wait for the reaper.
    ~OpenFetch() { delete reply; }

    QNetworkReply* reply = nullptr;
    QObject context;
    QTimer deadline;
    QByteArray body; // decoded, up to the page bound
    // The body as it came (its content coding kept), while exchanges are
    // kept and it differs from the decoded one.
    QByteArray bodyAsSent;
    qint64 bytesAsSent = 0;
    std::unique_ptr<ContentDecoder> decoder; // from the first bytes of the body on
    QString requestedAddress;
    QDateTime startedAt;
    QStringList redirects;
    QStringList tlsErrors;
    Completion completion;
    bool throughProxy = false;
    bool capped = false;
    bool timedOut = false;
    bool cancelled = false;
    bool completed = false;
    bool held = false;           // the body or the next hop waits; its reader stops
    bool endedWhileHeld = false; // the reply finished meanwhile
    int deadlineLeftMs = 0;      // while held: the time-out stands still
    QNetworkReply::NetworkError redirectRefused = QNetworkReply::NoError;
    QString refusedTarget; // of a redirect from https to http
};

struct ModernFetcher::State
{
    State(ModernFetcher& owner, const ModernFetchSettings& settings);
    ~State();

    QNetworkRequest requestFor(const QUrl& url) const;
    QNetworkAccessManager& managerFor(const QString& address);
    void watch(OpenFetch& fetch);
    void watchReply(OpenFetch& fetch);
    void readBody(OpenFetch& fetch);
    void hold(OpenFetch& fetch);
    bool followRedirect(OpenFetch& fetch);
    void finish(OpenFetch& fetch);
    FetchResult resultOf(OpenFetch& fetch) const;
    QString failureOf(const OpenFetch& fetch, int status) const;
    QString shortBodyReason(const OpenFetch& fetch) const;
    void decodeBody(OpenFetch& fetch, const QByteArray& bytes) const;
    SharedExchange exchangeOf(const OpenFetch& fetch) const;
    void failSoon(const QString& address, const QString& reason, Completion completion);

    ModernFetcher& owner;
    // One manager per server: each reads its answers on a thread of its
    // own, so an answer that holds its reader (a header that never ends,
    // read a byte at a time) holds up the fetches of that server only.
    std::map<QString, std::unique_ptr<QNetworkAccessManager>> managers;
    QNetworkProxy proxy = QNetworkProxy::NoProxy;

    QString caProblem; // before tls, which sets it
    QSslConfiguration tls;
    QString userAgent;
    int timeOutMs;
    bool keepExchanges = false;
    std::vector<std::unique_ptr<OpenFetch>> open;
    // Ended fetches, deleted by the reaper once their reply's signals are
    // over: a reply must not be deleted inside its own finished signal.
    std::vector<std::unique_ptr<OpenFetch>> ended;
    std::vector<std::unique_ptr<QNetworkReply>> retired; // the replies of redirects followed
    QTimer reaper;
    BodyRoom bodyRoom;
    HopGate hopGate;
};

ModernFetcher::State::State(ModernFetcher& owner, const ModernFetchSettings& settings)
    : owner(owner), tls(tlsConfigurationWith(settings.extraCaFile, caProblem)),
      userAgent(settings.userAgent.isEmpty() ? defaultUserAgent() : settings.userAgent),
      timeOutMs(settings.timeOutMs)
{
    reaper.setSingleShot(true);
    reaper.setInterval(0);
    QObject::connect(&reaper, &QTimer::timeout, [this] {
        ended.clear();
        retired.clear();
    });
}

ModernFetcher::State::~State()
{
    for (auto& fetch : open) {
        // Disconnected first, because abort() emits finished: finish() would otherwise take
        // entries out of the list during this loop and call completions while the fetcher is being
        // destroyed.
        QObject::disconnect(fetch->reply, nullptr, &fetch->context, nullptr);
        fetch->reply->abort();
    }
}

QNetworkAccessManager& ModernFetcher::State::managerFor(const QString& address)
{
    std::unique_ptr<QNetworkAccessManager>& manager = managers[hostKeyOf(address)];
    if (!manager) {
        manager = std::make_unique<QNetworkAccessManager>();
        manager->setProxy(proxy);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *manager;
}

QNetworkRequest ModernFetcher::State::requestFor(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Asked for here, Qt leaves the body as it came and keeps its
    // Content-Length: the body is decoded (and bounded) as it arrives.
    request.setRawHeader("Accept", acceptedTypes);
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setSslConfiguration(tls);
    return request;
}

void ModernFetcher::State::watch(OpenFetch& fetch)
{
    watchReply(fetch);
    fetch.deadline.setSingleShot(true);
    fetch.deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fetch.deadline, &QTimer::timeout, &fetch.context, [&fetch] {
        fetch.timedOut = true;
        fetch.reply->abort();
    });
    fetch.deadline.start(timeOutMs);
}

void ModernFetcher::State::watchReply(OpenFetch& fetch)
{
    QNetworkReply* reply = fetch.reply;
    reply->setReadBufferSize(heldReadBufferBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, &fetch.context, [this, &fetch] { readBody(fetch); });
    QObject::connect(reply, &QNetworkReply::sslErrors, &fetch.context,
                     [&fetch](const QList<QSslError>& errors) {
                         for (const QSslError& error : errors) {
                             fetch.tlsErrors.append(error.errorString());
                         }
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &fetch.context, [&fetch] {
        if (!headerBoundPassed(*fetch.reply).isEmpty()) {
            fetch.reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &fetch.context, [this, &fetch] { finish(fetch); });
}

// Follows a redirect answer with a request of our own for its target, on
// the target server's manager: Qt's own following, with several fetches
// open, now and then sent a request twice. Whether the fetch goes on.
bool ModernFetcher::State::followRedirect(OpenFetch& fetch)
{
    QNetworkReply& reply = *fetch.reply;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply.rawHeader("Location");
    if (fetch.cancelled || fetch.timedOut || !isRedirectStatus(status) || location.isEmpty()) {
        return false;
    }
    const QUrl target = reply.url().resolved(QUrl::fromEncoded(location));
    if (!isWebAddress(target)) {
        return false;
    }
    if (fetch.redirects.size() == maxRedirects) {
        fetch.redirectRefused = QNetworkReply::TooManyRedirectsError;
        return false;
    }
    if (reply.url().scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http")) {
        fetch.redirectRefused = QNetworkReply::InsecureRedirectError;
        fetch.refusedTarget = target.toString();
        return false;
    }
    if (hopGate && !hopGate(fetch.requestedAddress, target.toString())) {
        hold(fetch); // asked again at resumeHeld
        fetch.endedWhileHeld = true;
        return true;
    }
    fetch.redirects.append(target.toString());
    QObject::disconnect(fetch.reply, nullptr, &fetch.context, nullptr);
    retired.emplace_back(fetch.reply);
    reaper.start();
    fetch.body.clear();
    fetch.bodyAsSent.clear();
    fetch.bytesAsSent = 0;
    fetch.decoder.reset();
    fetch.capped = false;
    fetch.reply = managerFor(target.toString()).get(requestFor(target));
    watchReply(fetch);
    return true;
}

// The body's bytes as they came count against the page bound as well as
// the decoded ones: a stream that decodes to little is bounded too.
void ModernFetcher::State::readBody(OpenFetch& fetch)
{
    QNetworkReply& reply = *fetch.reply;
    while (!fetch.capped && reply.bytesAvailable() > 0) {
        const qint64 coming =
            std::min({reply.bytesAvailable(), PageFetcher::MaxPageBytes - fetch.bytesAsSent, readStep});
        if (bodyRoom && !fetch.cancelled && !bodyRoom(fetch.requestedAddress, coming)) {
            hold(fetch);
            return;
        }
        const QByteArray bytes = reply.read(coming);
        fetch.bytesAsSent += bytes.size();
        decodeBody(fetch, bytes);
        const bool moreToCome = reply.bytesAvailable() > 0 || !reply.isFinished();
        if (fetch.decoder->reachedBound() || (fetch.bytesAsSent >= PageFetcher::MaxPageBytes && moreToCome)) {
            dropCutUtf8Sequence(fetch.body);
            fetch.capped = true;
            reply.abort();
        }
    }
}

void ModernFetcher::State::decodeBody(OpenFetch& fetch, const QByteArray& bytes) const
{
    if (!fetch.decoder) {
        fetch.decoder = std::make_unique<ContentDecoder>(fetch.reply->rawHeader("Content-Encoding"),
                                                         PageFetcher::MaxPageBytes);
    }
    fetch.decoder->feed(bytes, fetch.body);
    if (keepExchanges && fetch.decoder->coding() != ContentDecoder::Coding::Identity) {
        fetch.bodyAsSent.append(bytes);
    }
}

// Reads no more of the body until resumeHeld: what is not read stays in the
// reply's bounded buffer, and the server waits behind it.
void ModernFetcher::State::hold(OpenFetch& fetch)
{
    if (fetch.held) {
        return;
    }
    fetch.held = true;
    fetch.deadlineLeftMs = std::max(1, fetch.deadline.remainingTime());
    fetch.deadline.stop();
}

// Why the fetch came to no answer, or to one that broke off; "" when the
// answer came whole (or was cut at the page bound, which is no failure).
QString ModernFetcher::State::failureOf(const OpenFetch& fetch, int status) const
{
    if (fetch.cancelled) {
        return QStringLiteral("stopped");
    }
    if (fetch.timedOut) {
        return QStringLiteral("time-out after %1 s").arg(timeOutMs / 1000.0);
    }
    if (fetch.redirectRefused != QNetworkReply::NoError) {
        return failureReasonOf(fetch.redirectRefused, {}, {}, fetch.throughProxy);
    }
    const QNetworkReply& reply = *fetch.reply;
    if (const QString tooLong = headerBoundPassed(reply); !tooLong.isEmpty()) {
        return tooLong;
    }
    if (status > 0 && !fetch.capped && fetch.decoder) {
        const QString decoding = decodingFailureOf(*fetch.decoder, reply);
        if (!decoding.isEmpty()) {
            return decoding;
        }
    }
    const QNetworkReply::NetworkError error = reply.error();
    if (fetch.capped || error == QNetworkReply::NoError || isErrorOfStatus(error, status)) {
        return {};
    }
    if (status >= 300 && status < 400 && error == QNetworkReply::ProtocolUnknownError) {
        return {}; // a redirect to no http or https address: the status says it
    }
    // A redirect's status stays when the hop it leads to gets no answer.
    if (status == 0 || (status >= 300 && status < 400) || isRedirectFailure(error)) {
        return failureReasonOf(error, reply.errorString(), fetch.tlsErrors, fetch.throughProxy);
    }
    return brokenAnswerReasonOf(error, reply.errorString(), fetch.tlsErrors, fetch.throughProxy);
}

// An answer that ended before the length it announced, though the
// connection seemed to end well. The length counts the body as it came.
QString ModernFetcher::State::shortBodyReason(const OpenFetch& fetch) const
{
    if (fetch.capped) {
        return {};
    }
    const qint64 announced = announcedLength(fetch.reply->rawHeader("Content-Length"));
    if (announced < 0 || fetch.bytesAsSent >= announced) {
        return {};
    }
    return QStringLiteral("the answer ended after %1 of the %2 bytes it announced")
        .arg(fetch.bytesAsSent)
        .arg(announced);
}

FetchResult ModernFetcher::State::resultOf(OpenFetch& fetch) const
{
    QNetworkReply& reply = *fetch.reply;
    FetchResult result;
    result.finalAddress = reply.url().toString();
    result.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (result.status > 0) {
        result.statusLine = statusLineOf(reply, result.status);
    }
    result.reason = failureOf(fetch, result.status);
    if (!fetch.refusedTarget.isEmpty()) {
        result.finalAddress = fetch.refusedTarget;
    }
    if (result.reason.isEmpty() && (result.status == 404 || result.status == 410)) {
        result.outcome = FetchOutcome::Absent;
        return result;
    }
    if (result.reason.isEmpty()) {
        result.reason =
            unfinishedStatusReason(result.status, result.statusLine.mid(result.statusLine.indexOf(' ') + 1));
    }
    if (result.reason.isEmpty()) {
        result.reason = shortBodyReason(fetch);
    }
    if (result.reason.isEmpty()) {
        result.outcome = FetchOutcome::Page;
        result.text =
            decodedPageText(fetch.body, reply.header(QNetworkRequest::ContentTypeHeader).toByteArray());
    }
    if (keepExchanges && result.status > 0 && !fetch.cancelled && !fetch.timedOut) {
        result.exchange = exchangeOf(fetch);
    }
    return result;
}

// Qt sends a request of its own making: the request head is rebuilt from
// the headers this fetch set. The body is kept as it came, its content
// coding kept and its chunking undone.
SharedExchange ModernFetcher::State::exchangeOf(const OpenFetch& fetch) const
{
    const QNetworkReply& reply = *fetch.reply;
    auto exchange = std::make_shared<FetchedExchange>();
    exchange->requestedAddress = fetch.requestedAddress;
    exchange->finalAddress = reply.url().toString();
    exchange->redirects = fetch.redirects;
    exchange->fetchedAt = fetch.startedAt;
    exchange->ipAddress = literalAddressOf(reply.url(), fetch.throughProxy);
    exchange->requestHead = requestHeadOf(reply.url(), reply.request(), fetch.throughProxy);
    exchange->requestRebuilt = true;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    exchange->statusLine = statusLineOf(reply, status).toUtf8();
    exchange->responseHeaders = reply.rawHeaderPairs();
    const bool coded = fetch.decoder && fetch.decoder->coding() != ContentDecoder::Coding::Identity;
    exchange->body = coded ? fetch.bodyAsSent : fetch.body;
    exchange->bodyCut = fetch.capped;
    return exchange;
}

void ModernFetcher::State::finish(OpenFetch& fetch)
{
    if (fetch.completed) {
        return;
    }
    if (!fetch.capped && fetch.reply->isOpen() && !fetch.cancelled && !fetch.timedOut) {
        readBody(fetch);
        if (fetch.held) {
            fetch.endedWhileHeld = true;
            return;
        }
    }
    if (followRedirect(fetch)) {
        return;
    }
    fetch.completed = true;
    fetch.deadline.stop();

    QObject::disconnect(fetch.reply, nullptr, &fetch.context, nullptr);
    const FetchResult result = resultOf(fetch);
    const Completion completion = std::move(fetch.completion);
    const auto at =
        std::find_if(open.begin(), open.end(), [&](const auto& item) { return item.get() == &fetch; });
    ended.push_back(std::move(*at));
    open.erase(at);
    reaper.start();
    completion(result);
}

void ModernFetcher::State::failSoon(const QString& address, const QString& reason, Completion completion)
{
    // Tied to the fetcher: if it is destroyed first, the completion is dropped.
    QTimer::singleShot(0, &owner, [result = unchecked(address, reason), completion = std::move(completion)] {
        completion(result);
    });
}

ModernFetcher::ModernFetcher(const ModernFetchSettings& settings, QObject* parent)
    : QObject(parent), m_state(std::make_unique<State>(*this, settings))
{}

ModernFetcher::~ModernFetcher() = default;

void ModernFetcher::setProxy(const QString& host, quint16 port)
{
    const QNetworkProxy proxy = host.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                               : QNetworkProxy(QNetworkProxy::HttpProxy, host, port);
    // Setting a manager's proxy drops its connections, and the requests open
    // on them are sent again on new ones: only a change is passed on.
    if (proxy == m_state->proxy) {
        return;
    }
    m_state->proxy = proxy;
    for (auto& [key, manager] : m_state->managers) {
        manager->setProxy(m_state->proxy);
    }
}

void ModernFetcher::setTimeOut(int milliseconds)
{
    // The deadline of a fetch already open keeps running as it was started.
    m_state->timeOutMs = milliseconds;
}

void ModernFetcher::keepExchanges(bool keep)
{
    m_state->keepExchanges = keep;
}

void ModernFetcher::start(const QString& address, Completion completion)
{
    State& s = *m_state;
    const QUrl url(address);
    if (!isWebAddress(url)) {
        s.failSoon(address, QStringLiteral("not an http or https address"), std::move(completion));
        return;
    }
    if (url.scheme() == QLatin1String("https") && !s.caProblem.isEmpty()) {
        s.failSoon(address, s.caProblem, std::move(completion));
        return;
    }
    auto fetch = std::make_unique<OpenFetch>();
    fetch->completion = std::move(completion);
    fetch->requestedAddress = address;
    fetch->startedAt = QDateTime::currentDateTimeUtc();
    fetch->throughProxy = s.proxy.type() == QNetworkProxy::HttpProxy;
    fetch->reply = s.managerFor(address).get(s.requestFor(url));
    OpenFetch& started = *fetch;
    s.open.push_back(std::move(fetch));
    s.watch(started);
}

void ModernFetcher::cancelAll()
{
    // A copy is needed because abort() runs finish(), which erases from the open list. The
    // pointers stay valid, as ended fetches are kept until the reaper runs, and a fetch started by
    // a completion is not in the copy and goes on.
    std::vector<OpenFetch*> fetches;
    for (const auto& fetch : m_state->open) {
        fetches.push_back(fetch.get());
    }
    for (OpenFetch* fetch : fetches) {
        fetch->cancelled = true;
        fetch->reply->abort();
    }
}

qsizetype ModernFetcher::bytesInFlight() const
{
    qsizetype bytes = 0;
    for (const auto& fetch : m_state->open) {
        bytes += fetch->body.size() + fetch->bodyAsSent.size();
    }
    return bytes;
}

void ModernFetcher::setBodyRoom(BodyRoom room)
{
    m_state->bodyRoom = std::move(room);
}

void ModernFetcher::setHopGate(HopGate gate)
{
    m_state->hopGate = std::move(gate);
}

void ModernFetcher::resumeHeld()
{
    std::vector<OpenFetch*> held;
    for (const auto& fetch : m_state->open) {
        if (fetch->held) {
            held.push_back(fetch.get());
        }
    }
    for (OpenFetch* fetch : held) {
        if (!fetch->held || fetch->completed) {
            continue; // ended or resumed by a completion called meanwhile
        }
        fetch->held = false;
        fetch->deadline.start(fetch->deadlineLeftMs);
        if (fetch->endedWhileHeld) {
            m_state->finish(*fetch);
        } else {
            m_state->readBody(*fetch);
        }
    }
}

int ModernFetcher::openFetchCount() const
{
    return static_cast<int>(m_state->open.size());
}

QString ModernFetcher::caProblem() const
{
    return m_state->caProblem;
}

} // namespace qv
