#include "apps/notify/acknowledgement_server.h"

#include "apps/notify/gateway_log.h"
#include "src/shared/failure.h"

#include <QEventLoop>
#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QThread>
#include <QUrlQuery>

#include <future>

namespace tavro::notify {

namespace {

using Result = EscalationStore::Acknowledgement::Result;
using Status = QHttpServerResponse::StatusCode;

QString resultWord(Result r)
{
    switch (r) {
    case Result::Acknowledged: return QStringLiteral("acknowledged");
    case Result::AlreadyAcknowledged: return QStringLiteral("already acknowledged");
    case Result::Used: return QStringLiteral("used");
    case Result::Expired: return QStringLiteral("expired");
    case Result::Unknown: break;
    }
    return QStringLiteral("unknown");
}

Status statusOf(Result r)
{
    switch (r) {
    case Result::Acknowledged:
    case Result::AlreadyAcknowledged: return Status::Ok;
    case Result::Used:
    case Result::Expired: return Status::Gone;
    case Result::Unknown: break;
    }
    return Status::NotFound;
}

QHttpServerResponse page(const QString& title, const QString& body, Status status)
{
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width\">"
                                        "<title>%1</title></head><body><h1>%1</h1>%2</body></html>\n")
                             .arg(title.toHtmlEscaped(), body);
    QHttpServerResponse r(QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(), status);
    // The token is in the address: neither a cache nor the next page's Referer may keep it.
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    r.addHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
    r.addHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    return r;
}

QHttpServerResponse answerPage(const EscalationStore::Acknowledgement& a, bool confirming)
{
    const QString what = a.subject.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(a.subject.toHtmlEscaped());
    switch (a.result) {
    case Result::Acknowledged:
        if (confirming)
            return page(QStringLiteral("Acknowledge this notification?"),
                        what +
                            QStringLiteral("<form method=\"post\"><button type=\"submit\">Acknowledge</button></form>"),
                        Status::Ok);
        return page(QStringLiteral("Acknowledged"),
                    what + QStringLiteral("<p>Acknowledged as %1 at %2.</p>").arg(a.by.toHtmlEscaped(), isoUtc(a.atMs)),
                    Status::Ok);
    case Result::AlreadyAcknowledged:
        return page(QStringLiteral("Already acknowledged"),
                    what + QStringLiteral("<p>Acknowledged as %1 at %2.</p>").arg(a.by.toHtmlEscaped(), isoUtc(a.atMs)),
                    Status::Ok);
    case Result::Used: return page(QStringLiteral("This link was used already"), what, Status::Gone);
    case Result::Expired: return page(QStringLiteral("This link has expired"), what, Status::Gone);
    case Result::Unknown: break;
    }
    return page(QStringLiteral("No such notification"), QString(), Status::NotFound);
}

bool sameSecret(const QByteArray& given, const QByteArray& expected)
{
    // Compared as their HMACs, so that the comparison takes the same time wherever they differ.
    const QByteArray key = QByteArrayLiteral("tavro-notify webhook");
    return QMessageAuthenticationCode::hash(given, key, QCryptographicHash::Sha256) ==
           QMessageAuthenticationCode::hash(expected, key, QCryptographicHash::Sha256);
}

}  // namespace

AcknowledgementServer::AcknowledgementServer(const AcknowledgementSettings& settings, const OutboxSettings& outbox,
                                             const Clock& clock, Acknowledged acknowledged)
{
    std::promise<QString> started;
    auto problem = started.get_future();
    thread_.reset(QThread::create([&settings, outbox, &clock, acknowledged = std::move(acknowledged), &started] {
        QEventLoop loop;
        std::unique_ptr<EscalationStore> store;
        QHttpServer server;
        try {
            store = openEscalationStore(outbox, clock);
        } catch (const Failure& f) {
            started.set_value(f.description());
            return;
        }
        const QByteArray webhookToken = settings.webhookToken.toUtf8();
        const auto answer = [&](const EscalationStore::Acknowledgement& a) {
            if (a.result == Result::Acknowledged)
                acknowledged(a);
        };
        const auto guarded = [](auto&& work) -> QHttpServerResponse {
            try {
                return work();
            } catch (const Failure& f) {
                logLine(QStringLiteral("acknowledgement: %1").arg(f.description()));
                return QHttpServerResponse(Status::ServiceUnavailable);
            }
        };
        server.route(QStringLiteral("/ack/<arg>"), QHttpServerRequest::Method::Get, [&](const QString& token) {
            return guarded([&] { return answerPage(store->lookUp(token), true); });
        });
        server.route(QStringLiteral("/ack/<arg>"), QHttpServerRequest::Method::Post, [&](const QString& token) {
            return guarded([&] {
                const auto a = store->acknowledgeByToken(token);
                answer(a);
                return answerPage(a, false);
            });
        });
        server.route(
            QStringLiteral("/sms/reply"), QHttpServerRequest::Method::Post, [&](const QHttpServerRequest& request) {
                return guarded([&] {
                    if (webhookToken.isEmpty() || !sameSecret(request.value(QByteArrayLiteral("Authorization")),
                                                              QByteArrayLiteral("Bearer ") + webhookToken))
                        return QHttpServerResponse(Status::Unauthorized);
                    QString from, text;
                    const QJsonDocument json = QJsonDocument::fromJson(request.body());
                    if (json.isObject()) {
                        from = json.object().value(QLatin1String("from")).toString();
                        text = json.object().value(QLatin1String("text")).toString();
                    } else {
                        const QUrlQuery form(QString::fromUtf8(request.body()));
                        from = form.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded);
                        text = form.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
                    }
                    const auto a = store->acknowledgeByReply(from, text);
                    answer(a);
                    return QHttpServerResponse(QJsonObject{{QStringLiteral("result"), resultWord(a.result)}},
                                               statusOf(a.result));
                });
            });
        QHostAddress address;
        if (settings.host == QLatin1String("localhost"))
            address = QHostAddress(QHostAddress::LocalHost);
        else if (!address.setAddress(settings.host)) {
            started.set_value(QStringLiteral("the acknowledgement endpoint listens on an IP address or localhost, "
                                             "not %1")
                                  .arg(settings.host));
            return;
        }
        if (server.listen(address, static_cast<quint16>(settings.port)) == 0) {
            started.set_value(QStringLiteral("the acknowledgement endpoint cannot listen on %1:%2")
                                  .arg(settings.host)
                                  .arg(settings.port));
            return;
        }
        started.set_value(QString());
        loop.exec();
    }));
    thread_->start();
    const QString failed = problem.get();
    if (!failed.isEmpty()) {
        thread_->wait();
        throw Failure(CannotCreateObject, failed, QStringLiteral("Tavro.Notify"));
    }
}

AcknowledgementServer::~AcknowledgementServer()
{
    // The loop is the thread's own: quitting the thread's event dispatcher ends it.
    thread_->quit();
    thread_->wait();
}

}  // namespace tavro::notify
