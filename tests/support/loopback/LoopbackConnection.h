#pragma once

#include "support/loopback/LoopbackSite.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace qv::test {

// One accepted connection of the loopback web: reads one request up to its
// empty line, answers it as the site says and misbehaves as its fault says.
class LoopbackConnection : public QObject
{
    Q_OBJECT

public:
    LoopbackConnection(QTcpSocket* socket, LoopbackSite& site, QObject* parent);
    ~LoopbackConnection() override;

    // The peer or this side has closed; the object may be deleted.
    bool isFinished() const { return m_finished; }

private:
    void readRequest();
    void answer(const LoopbackSite::Answer& answer);
    void sendHalfOf(const QByteArray& bytes);
    void startDrip(const QByteArray& bytes);
    void dripNext();
    void startFlood(const QByteArray& answer);
    void floodMore();
    void onDisconnected();

    QTcpSocket* m_socket;
    LoopbackSite& m_site;
    QByteArray m_request;
    QByteArray m_dripRest;
    int m_dripBytes = 16;
    QTimer m_dripTimer;
    QByteArray m_floodBurst;
    qint64 m_floodLeft = -1; // bytes still to send; -1: no end
    bool m_flooding = false;
    bool m_answered = false;
    bool m_finished = false;
};

} // namespace qv::test
