/*
 * Plays one accepted connection from request to close. Arriving bytes gather in m_request up to
 * the empty line; the site then composes an answer, and the fault it carries picks how the bytes
 * leave: at once, by half, on a timer or refilled as the socket drains. m_answered and m_finished
 * record how far that got, so whichever comes first, the disconnected signal or the destructor,
 * makes the closing pacing calls.
 */
#include "support/loopback/LoopbackConnection.h"

#include <QTcpSocket>

namespace qv::test {

LoopbackConnection::LoopbackConnection(QTcpSocket* socket, LoopbackSite& site, QObject* parent)
    : QObject(parent), m_socket(socket), m_site(site)
{
    m_socket->setParent(this);
    m_dripTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dripTimer, &QTimer::timeout, this, &LoopbackConnection::dripNext);
    connect(m_socket, &QTcpSocket::readyRead, this, &LoopbackConnection::readRequest);
    connect(m_socket, &QTcpSocket::disconnected, this, &LoopbackConnection::onDisconnected);
    // Bytes that came before readyRead was connected may not raise it again, so they are read
    // here.
    if (m_socket->bytesAvailable() > 0) {
        readRequest();
    }
}

// This server ends every answer by closing: the answer is over once the
// connection is, before the client can have read its end.
LoopbackConnection::~LoopbackConnection()
{
    if (!m_finished) {
        m_site.pacing.closed();
        if (m_answered) {
            m_site.pacing.answered();
        }
    }
    // abort() can emit disconnected; still connected, onDisconnected would run during destruction
    // and report the close a second time.
    m_socket->disconnect(this);
    m_socket->abort();
}

void LoopbackConnection::readRequest()
{
    const QByteArray arrived = m_socket->readAll();
    // One request per connection: later bytes are drained and dropped.
    if (m_answered) {
        return;
    }
    m_request += arrived;
    if (!m_request.contains("\r\n\r\n")) {
        return;
    }
    m_answered = true;
    m_site.pacing.answering();
    m_request.squeeze(); // the log keeps it: not the read buffer's whole capacity
    const int delay = m_site.pacing.answerDelayFor(m_request);
    // A delayed answer is composed when the delay ends, so page changes made meanwhile count. With
    // this as the timer's context, a deleted connection is never answered.
    if (delay > 0) {
        QTimer::singleShot(delay, this, [this] { answer(m_site.answer(m_request)); });
    } else {
        answer(m_site.answer(m_request));
    }
}

void LoopbackConnection::answer(const LoopbackSite::Answer& answer)
{
    switch (answer.fault) {
    case Fault::None:
        m_socket->write(answer.bytes);
        // Closes only after the queued bytes have gone out.
        m_socket->disconnectFromHost();
        break;
    case Fault::Stall:
        break;
    case Fault::PartialThenStall:
        sendHalfOf(answer.bytes);
        break;
    case Fault::PartialThenClose:
        sendHalfOf(answer.bytes);
        m_socket->disconnectFromHost();
        break;
    case Fault::CloseAtOnce:
        m_socket->disconnectFromHost();
        break;
    case Fault::Drip:
        startDrip(answer.bytes);
        break;
    case Fault::NeverClose:
        m_socket->write(answer.bytes);
        break;
    case Fault::Flood:
        startFlood(answer.bytes);
        break;
    }
}

namespace {

// Each burst waits until less than this is still queued for the socket.
constexpr qint64 FloodQueue = 1 << 20;

} // namespace

void LoopbackConnection::startFlood(const QByteArray& answer)
{
    const LoopbackSite::Flood flood = m_site.flood();
    // An empty filler would never grow by doubling. The default 6 bytes double 14 times, to 98304.
    QByteArray filler = flood.filler.isEmpty() ? QByteArrayLiteral(" ") : flood.filler;
    while (filler.size() < (64 << 10)) {
        filler += filler;
    }
    m_floodBurst = filler;
    m_floodLeft = flood.totalBytes > 0 ? flood.totalBytes : -1;
    m_flooding = true;
    connect(m_socket, &QTcpSocket::bytesWritten, this, &LoopbackConnection::floodMore);
    // The total includes the answer: with 100 in all and an answer of 40, 60 remain for filler; a
    // longer answer is cut.
    const QByteArray first = m_floodLeft >= 0 ? answer.left(m_floodLeft) : answer;
    m_socket->write(first);
    if (m_floodLeft >= 0) {
        m_floodLeft -= first.size();
    }
    floodMore();
}

// Runs once from startFlood, then on each bytesWritten. With 100000 bytes left and a burst of
// 98304 it writes 98304, then 1696, then closes; -1 never reaches that end.
void LoopbackConnection::floodMore()
{
    while (m_flooding && m_socket->state() == QAbstractSocket::ConnectedState &&
           m_socket->bytesToWrite() < FloodQueue) {
        if (m_floodLeft == 0) {
            m_flooding = false;
            m_socket->disconnectFromHost();
            return;
        }
        const qint64 size =
            m_floodLeft < 0 ? m_floodBurst.size() : qMin<qint64>(m_floodLeft, m_floodBurst.size());
        m_socket->write(m_floodBurst.constData(), size);
        if (m_floodLeft > 0) {
            m_floodLeft -= size;
        }
    }
}

void LoopbackConnection::sendHalfOf(const QByteArray& bytes)
{
    m_socket->write(bytes.left(bytes.size() / 2));
    m_socket->flush();
}

void LoopbackConnection::startDrip(const QByteArray& bytes)
{
    const LoopbackSite::DripPace pace = m_site.dripPace();
    m_dripRest = bytes;
    // At least one byte a tick, or the rest would never shrink and the timer never stop.
    m_dripBytes = qMax(1, pace.bytes);
    m_dripTimer.start(qMax(0, pace.intervalMs));
}

// 40 bytes at 16 a tick leave as 16, 16 and 8, the close following the last write at once.
void LoopbackConnection::dripNext()
{
    m_socket->write(m_dripRest.left(m_dripBytes));
    m_socket->flush();
    m_dripRest.remove(0, qMin(m_dripBytes, m_dripRest.size()));
    if (m_dripRest.isEmpty()) {
        m_dripTimer.stop();
        m_socket->disconnectFromHost();
    }
}

void LoopbackConnection::onDisconnected()
{
    m_dripTimer.stop();
    m_flooding = false;
    // A client that left without sending anything is not logged.
    if (!m_answered && !m_request.isEmpty()) {
        m_site.logIncomplete(m_request);
    }
    if (!m_finished) {
        m_site.pacing.closed();
        if (m_answered) {
            m_site.pacing.answered();
        }
    }
    m_finished = true;
}

} // namespace qv::test
