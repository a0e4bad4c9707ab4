// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/postgres_cluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavro::testing {

namespace {

// The macro is a string literal that the build supplies. Programs are taken from that folder and
// not from PATH, so the tools and the server belong to one installation.
QString bin(const QString& program) { return QStringLiteral(TAVRO_POSTGRES_BIN "/") + program; }

// initdb and the server refuse to run as root: under root they run as postgres.
bool asRoot() { return ::geteuid() == 0; }

}  // namespace

// Only prepares the folder. The cluster itself is made by the first start().
PostgresCluster::PostgresCluster(const QString& folder)
    : folder_(QDir(folder).filePath(QStringLiteral("postgres"))), data_(QDir(folder_).filePath(QStringLiteral("data")))
{
    QDir().mkpath(folder_);
    if (asRoot()) {
        // The server's user reaches its folder through the test's.
        ::chmod(QFile::encodeName(folder).constData(), 0711);
        // The postgres user must own this folder, since initdb, the server and its log write into
        // it under that user.
        if (const passwd* pw = ::getpwnam("postgres"))
            if (::chown(QFile::encodeName(folder_).constData(), pw->pw_uid, pw->pw_gid) != 0)
                ::perror("chown");
    }
}

PostgresCluster::~PostgresCluster() { stop(); }

// Runs one program to its end and tells whether it exited with code 0. The output, with errors
// mixed in, is handed over even if the program failed, but not if it never finished.
bool PostgresCluster::run(const QString& program, const QStringList& arguments, QString* output) const
{
    QProcess p;
    // setpriv changes user and groups, then runs the program in its own place. The "--" keeps it
    // from reading the program's options as its own.
    if (asRoot()) {
        p.setProgram(QStringLiteral("setpriv"));
        p.setArguments(QStringList{QStringLiteral("--reuid=postgres"), QStringLiteral("--regid=postgres"),
                                   QStringLiteral("--init-groups"), QStringLiteral("--"), bin(program)} +
                       arguments);
    } else {
        p.setProgram(bin(program));
        p.setArguments(arguments);
    }
    p.setWorkingDirectory(folder_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // False after 60 seconds, and also if the program could not be started. The second wait
    // collects the killed process before p is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    const QString out = QString::fromUtf8(p.readAll());
    if (output)
        *output = out;
    // Both are needed, as the exit code means nothing after a crash.
    const bool done = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!done) {
        QFile f(QDir(folder_).filePath(QStringLiteral("commands.log")));
        if (f.open(QIODevice::Append))
            f.write((program + QLatin1Char(' ') + arguments.join(u' ') + QLatin1Char('\n') + out).toUtf8());
    }
    return done;
}

bool PostgresCluster::start()
{
    // Only the first call makes the cluster. Later ones, such as after stop() or crash(), start
    // the server on the data already there.
    if (!made_) {
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), data_, QStringLiteral("-U"),
                                            QStringLiteral("postgres"), QStringLiteral("--auth-local=trust"),
                                            QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8")}))
            return false;
        QFile hba(QDir(data_).filePath(QStringLiteral("pg_hba.conf")));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // The first matching line counts. In the other order postgres would be asked for a
        // password, and initdb gave it none.
        hba.write("local all postgres trust\nlocal all all scram-sha-256\n");
        hba.close();
        QFile conf(QDir(data_).filePath(QStringLiteral("postgresql.conf")));
        if (!conf.open(QIODevice::Append))
            return false;
        // Appended, because the last setting of a name wins. The server listens on no network
        // address, only on a socket in its own folder, so clusters in different folders can share
        // the port number.
        conf.write(QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\nport = 5432\n"
                                  "max_connections = 200\nfsync = on\n")
                       .arg(folder_)
                       .toUtf8());
        conf.close();
        // Set before the nested start(), which would otherwise run initdb again on a folder that
        // is already filled.
        made_ = true;
        if (!start())
            return false;
        bool role = false, database = false;
        // The role comes first, as the database names it as owner. The two are separate calls
        // because psql runs several statements of one -c as one transaction, where CREATE DATABASE
        // is refused.
        sql(QStringLiteral("CREATE ROLE tavro NOLOGIN"), &role);
        sql(QStringLiteral("CREATE DATABASE tavro OWNER tavro"), &database);
        // From here on sql() connects to tavro instead of postgres.
        databaseMade_ = database;
        return role && database;
    }
    // With -w, pg_ctl returns once the server accepts connections, or fails after 60 seconds.
    running_ =
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), data_, QStringLiteral("-l"), QDir(folder_).filePath(QStringLiteral("server.log")),
             QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")});
    return running_;
}

void PostgresCluster::stop()
{
    if (running_)
        run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("fast"),
                                       QStringLiteral("-w"), QStringLiteral("stop")});
    running_ = false;
}

// Unlike the fast mode of stop(), immediate ends the server without a checkpoint, so the next
// start() has to recover from the write-ahead log.
void PostgresCluster::crash()
{
    if (running_)
        run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), data_, QStringLiteral("-m"), QStringLiteral("immediate"),
                                       QStringLiteral("-w"), QStringLiteral("stop")});
    running_ = false;
}

// Role and password go into the SQL unchanged, so the role must be a plain lower-case name and the
// password free of single quotes. Returns the path of the password file.
QString PostgresCluster::addGateway(const QString& role, const QString& password)
{
    // Whatever a gateway makes belongs to the group, so that the others may use it.
    sql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE tavro; ALTER ROLE %1 SET role = 'tavro';")
            .arg(role, password));
    const QString file = QDir(folder_).filePath(role + QStringLiteral(".password"));
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Narrowed before the password is written, so it never lies in a file that others may read.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(password.toUtf8() + '\n');
    return file;
}

// A host that begins with a slash is a socket folder to libpq. The password is left out and comes
// from the file of addGateway().
QString PostgresCluster::connection(const QString& role) const
{
    return QStringLiteral("host=%1 port=5432 dbname=tavro user=%2").arg(folder_, role);
}

// Runs as postgres and returns bare values without headers or alignment. A failure gives an empty
// string, so only ok tells it from a statement without a result.
QString PostgresCluster::sql(const QString& statements, bool* ok) const
{
    QString out;
    const bool done =
        run(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), folder_,
             QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"),
             databaseMade_ ? QStringLiteral("tavro") : QStringLiteral("postgres"), QStringLiteral("-c"), statements},
            &out);
    if (ok)
        *ok = done;
    return done ? out.trimmed() : QString();
}

QString PostgresCluster::log() const
{
    QString out;
    // A file that does not exist yet is skipped, so this also works before the first start.
    for (const char* name : {"server.log", "commands.log"}) {
        QFile f(QDir(folder_).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::ReadOnly))
            out += QString::fromUtf8(f.readAll());
    }
    return out;
}

}  // namespace tavro::testing
