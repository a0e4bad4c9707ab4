#include "apps/notify/sms_sender.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <curl/curl.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

extern char** environ;

namespace tavro::notify {

namespace {

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Replaces "{to}", "{text}" and "{id}" in one pass from left to right: what a value brings along
// (a panel text holding "{id}") stays as it is.
QString expandPlaceholders(const QString& argument, const QString& to, const QString& text, const QString& id)
{
    const std::pair<QLatin1String, const QString*> placeholders[] = {
        {QLatin1String("{to}"), &to}, {QLatin1String("{text}"), &text}, {QLatin1String("{id}"), &id}};
    QString out;
    qsizetype i = 0;
    while (i < argument.size()) {
        bool replaced = false;
        for (const auto& [name, value] : placeholders) {
            if (QStringView(argument).mid(i).startsWith(name)) {
                out += *value;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += argument[i++];
    }
    return out;
}

// The command starts as from a fresh login shell's point of view: standard input, output and
// error on /dev/null and nothing else open (not the broker's socket, not libmosquitto's
// socketpair), no signal blocked (the gateway blocks its stop signals for sigwait) and every
// signal at its default action (the gateway ignores SIGPIPE).
struct CleanSpawn {
    CleanSpawn()
    {
        posix_spawn_file_actions_init(&files);
        for (int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&files, 3);
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~CleanSpawn()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    CleanSpawn(const CleanSpawn&) = delete;
    CleanSpawn& operator=(const CleanSpawn&) = delete;
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
};

}  // namespace

SendResult HttpSmsSender::send(const Delivery& d)
{
    if (!curl_)
        curl_.reset(curl_easy_init());
    if (!curl_)
        return {SendResult::Outcome::Retry, QStringLiteral("cannot start an SMS transfer")};
    // A reset keeps the open connection for the next request to the same endpoint.
    curl_easy_reset(curl_.get());
    QJsonObject o;
    o.insert(QLatin1String("to"), d.plan.recipient);
    o.insert(QLatin1String("text"), d.plan.body);
    o.insert(QLatin1String("id"), d.key);
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    const QByteArray url = settings_.url.toUtf8(), ca = settings_.caFile.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("Idempotency-Key: " + d.key.toUtf8()).constData());
    if (!settings_.token.isEmpty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + settings_.token.toUtf8()).constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);
    CURL* c = curl_.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const QString why = QString::fromUtf8(curl_easy_strerror(rc));
        // The whole request went out and no answer came back: the gateway may have sent the SMS.
        curl_off_t uploaded = 0;
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // The next request opens a connection of its own, not one in a state nobody knows.
        curl_.reset();
        if (status == 0 && uploaded >= body.size())
            return {SendResult::Outcome::Unconfirmed,
                    QStringLiteral("%1 after the whole request was sent; the SMS may have gone out").arg(why)};
        return {SendResult::Outcome::Retry, why};
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300)
        return {SendResult::Outcome::Sent, QString()};
    const QString why = QStringLiteral("the SMS gateway answered HTTP %1").arg(status);
    if (status >= 400 && status < 500 && status != 408 && status != 429)
        return {SendResult::Outcome::Permanent, why};
    return {SendResult::Outcome::Retry, why};
}

SendResult CommandSmsSender::send(const Delivery& d)
{
    if (command_.isEmpty())
        return {SendResult::Outcome::Permanent, QStringLiteral("no SMS gateway configured")};
    const QString& id = d.key;
    std::vector<QByteArray> arguments;
    for (const QString& a : command_)
        arguments.push_back(expandPlaceholders(a, d.plan.recipient, d.plan.body, id).toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    int rc = 0;
    {
        const CleanSpawn spawn;
        rc = posix_spawnp(&child, argv[0], &spawn.files, &spawn.attributes, argv.data(), environ);
    }
    if (rc != 0)
        return {SendResult::Outcome::Retry, QStringLiteral("cannot run the SMS command %1: %2")
                                                .arg(command_.front(), QString::fromLocal8Bit(strerror(rc)))};
    const std::int64_t started = clock_.nowMs();
    int status = 0;
    while (true) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0)
            return {SendResult::Outcome::Retry, QStringLiteral("lost the SMS command %1").arg(command_.front())};
        if (clock_.nowMs() - started > timeoutSeconds_ * 1000LL) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            // It had the whole SMS and may have handed it on before it hung.
            return {SendResult::Outcome::Unconfirmed,
                    QStringLiteral("the SMS command %1 ran past %2 s; it may have sent")
                        .arg(command_.front())
                        .arg(timeoutSeconds_)};
        }
        QThread::msleep(10);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {SendResult::Outcome::Sent, QString()};
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        const QString why = QStringLiteral("the SMS command %1 ended with %2").arg(command_.front()).arg(code);
        return {code == 65 || code == 67 ? SendResult::Outcome::Permanent : SendResult::Outcome::Retry, why};
    }
    return {SendResult::Outcome::Retry,
            QStringLiteral("the SMS command %1 was ended by signal %2").arg(command_.front()).arg(WTERMSIG(status))};
}

}  // namespace tavro::notify
