/*
 * Runs the SecretStore steps without blocking, driving the keyring helper with a QProcess, two
 * timers and callbacks. Start, exit and time-out each fill in part of m_outcome, and onEnded hands
 * it to the stored callback. Process, outcome and callback are single members, so a new helper may
 * be started only after the last has ended.
 */
#include "notify/SecretsInBackground.h"

#include "notify/NotifierStop.h"

#include <csignal>
#include <unistd.h>

namespace qv {

SecretsInBackground::SecretsInBackground(const SecretStore& secrets, QObject* parent)
    : QObject(parent), m_secrets(secrets)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Makes the helper the leader of its own process group, so its process ID also names the group
    // and a signal reaches its children.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_timeLimit.setSingleShot(true);
    m_grace.setSingleShot(true);
    m_grace.setInterval(NotifierGraceMs);
    connect(&m_timeLimit, &QTimer::timeout, this, &SecretsInBackground::onTimeLimit);
    connect(&m_grace, &QTimer::timeout, this,
            [this] { m_outcome.killedAfterGrace = notifierStop::signalGroup(m_group, SIGKILL); });
    connect(&m_process, &QProcess::started, this, [this] {
        m_outcome.started = true;
        m_group = pid_t(m_process.processId());
        m_process.write(m_input);
        // Closing the channel gives the helper an end of input, even when there was nothing to
        // write.
        m_process.closeWriteChannel();
    });
    connect(&m_process, &QProcess::finished, this, &SecretsInBackground::onEnded);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A failed start emits no finished signal, so it must be ended here. Other errors are left
        // to finished, or to the time limit.
        if (error == QProcess::FailedToStart) {
            onEnded();
        }
    });
}

SecretsInBackground::~SecretsInBackground()
{
    // Disconnecting comes first, as waiting could otherwise emit finished and run a callback while
    // the object is being destroyed.
    m_process.disconnect(this);
    if (isRunning() || m_grace.isActive()) {
        notifierStop::signalGroup(m_group, SIGKILL);
        m_process.waitForFinished(NotifierGraceMs);
    }
}

// The callback may run before this returns, when no keyring is needed, so a caller must be ready
// for it beforehand.
void SecretsInBackground::read(bool keptInKeyring, bool mayBeInKeyring, ReadDone done)
{
    if (std::optional<SecretsRead> read = m_secrets.readWithoutKeyring(keptInKeyring, mayBeInKeyring)) {
        done(*read);
        return;
    }
    runHelper(SecretStore::readCall(), [this, done = std::move(done)](const ProcessOutcome& helper) {
        done(m_secrets.readFromKeyring(helper));
    });
}

void SecretsInBackground::save(const QStringList& urls, SaveDone done)
{
    if (std::optional<SecretsSaved> saved = m_secrets.saveWithoutKeyring(urls)) {
        done(*saved);
        return;
    }
    runHelper(SecretStore::saveCall(urls),
              [this, urls, done = std::move(done)](const ProcessOutcome& helper) {
                  done(m_secrets.saveAfterKeyring(urls, helper));
              });
}

void SecretsInBackground::runHelper(const SecretStore::KeyringCall& call, HelperDone done)
{
    m_outcome = {};
    // A grace period left from a timed-out run would otherwise kill this run's group.
    m_grace.stop();
    m_group = 0;
    m_done = std::move(done);
    m_input = call.input;
    // Timer and callback are set before the start because a failed start can call onEnded at once,
    // which stops the one and uses the other.
    m_timeLimit.start(m_secrets.keyringWaitSeconds() * 1000);
    m_process.start(m_secrets.keyringHelper(), call.arguments);
}

void SecretsInBackground::onTimeLimit()
{
    // The callback is not called here but when the helper ends; the flag makes that end read as a
    // time-out.
    m_outcome.timedOut = true;
    notifierStop::signalGroup(m_group, SIGTERM);
    m_grace.start();
}

void SecretsInBackground::onEnded()
{
    m_timeLimit.stop();
    // After a time-out the grace runs on for what may outlive the helper.
    if (!m_outcome.timedOut && m_outcome.started) {
        // A crash becomes -1, which keyringAnswer takes for neither success nor a missing entry.
        m_outcome.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    m_outcome.errorOutput = m_process.readAllStandardError().right(300);
    m_outcome.output = m_process.readAllStandardOutput();
    // m_done is emptied before the call, so the callback can start another run without its own
    // callback being wiped afterwards.
    if (HelperDone done = std::exchange(m_done, {})) {
        done(m_outcome);
    }
}

} // namespace qv
