// quorvane-keyring read|write|delete KEY
//
// One job on the desktop's keyring (Secret Service or KWallet, through
// QtKeychain) for the service "Quorvane", in a process of its own: the
// program starts it with a time limit and ends it when the keyring does not
// answer, so a keyring that hangs or a keychain library that fails costs the
// program nothing but the answer. read prints the secret on standard output,
// write reads it from standard input. Exit status: 0 done, 3 no such entry
// (read, delete), 1 any other failure, said on standard error, 2 a usage error.

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const QString KeyringService = QStringLiteral("Quorvane");

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;
constexpr int NotFound = 3;

QByteArray standardInput()
{
    QFile in;
    return in.open(stdin, QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

std::unique_ptr<QKeychain::Job> makeJob(const QString& command, const QString& key)
{
    std::unique_ptr<QKeychain::Job> job;
    if (command == u"read") {
        job = std::make_unique<QKeychain::ReadPasswordJob>(KeyringService);
    } else if (command == u"write") {
        auto write = std::make_unique<QKeychain::WritePasswordJob>(KeyringService);
        write->setTextData(QString::fromUtf8(standardInput()));
        job = std::move(write);
    } else if (command == u"delete") {
        job = std::make_unique<QKeychain::DeletePasswordJob>(KeyringService);
    }
    if (job) {
        // The process ends with the job, which outlives no answer.
        job->setAutoDelete(false);
        job->setKey(key);
        job->setInsecureFallback(false);
    }
    return job;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    const std::unique_ptr<QKeychain::Job> job =
        arguments.size() == 3 ? makeJob(arguments.at(1), arguments.at(2)) : nullptr;
    if (!job) {
        err << "usage: quorvane-keyring read|write|delete KEY\n";
        return Usage;
    }
    QObject::connect(job.get(), &QKeychain::Job::finished, &app, [job = job.get(), &err] {
        if (job->error() == QKeychain::EntryNotFound) {
            QCoreApplication::exit(NotFound);
            return;
        }
        if (job->error() != QKeychain::NoError) {
            err << job->errorString().simplified() << '\n';
            err.flush();
            QCoreApplication::exit(Failed);
            return;
        }
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) {
            QFile out;
            if (!out.open(stdout, QIODevice::WriteOnly) || out.write(read->textData().toUtf8()) < 0 ||
                !out.flush()) {
                QCoreApplication::exit(Failed);
                return;
            }
        }
        QCoreApplication::exit(Done);
    });
    job->start();
    return app.exec();
}
