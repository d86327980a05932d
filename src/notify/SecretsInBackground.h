#pragma once

#include "notify/SecretStore.h"
#include "notify/TimedProcess.h"

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <sys/types.h>
#include <utility>

namespace qv {

// A read or a save of the secrets for a window, which must keep turning
// while the keyring answers: its helper runs without anyone waiting for it
// (no nested event loop), bounded as a waiting run's is. What needs no
// keyring is answered at once, before read() or save() returns.
//
// One job at a time; a job still running when this goes is ended with its
// process group, and its answer is dropped.
class SecretsInBackground : public QObject
{
    Q_OBJECT

public:
    using ReadDone = std::function<void(const SecretsRead&)>;
    using SaveDone = std::function<void(const SecretsSaved&)>;

    explicit SecretsInBackground(const SecretStore& secrets, QObject* parent = nullptr);
    ~SecretsInBackground() override;

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    void read(bool keptInKeyring, bool mayBeInKeyring, ReadDone done);
    void save(const QStringList& urls, SaveDone done);

private:
    using HelperDone = std::function<void(const ProcessOutcome&)>;
    void runHelper(const SecretStore::KeyringCall& call, HelperDone done);
    void onTimeLimit();
    void onEnded();

    SecretStore m_secrets;
    QProcess m_process;
    QTimer m_timeLimit;
    QTimer m_grace;
    QByteArray m_input;
    pid_t m_group = 0;
    ProcessOutcome m_outcome;
    HelperDone m_done;
};

} // namespace qv
