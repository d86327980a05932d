#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QTcpSocket;

namespace qv::test {

class HttpLoopbackWeb;

// The listening side of the HTTP loopback web; lives on its thread.
class HttpLoopbackServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpLoopbackServer(HttpLoopbackWeb& web);

    quint16 listenPlain(quint16 port);
    quint16 listenTls(const QString& certificateFile, const QString& keyFile, quint16 port);

private:
    // One connection's requests whose answers are not over: begun, and of
    // those, the ones whose bytes are queued on the socket.
    struct AnswersInProgress
    {
        int begun = 0;
        int written = 0;
    };

    void serve(QTcpSocket* socket);
    void answerRequests(QTcpSocket* socket, QByteArray& pending,
                        const std::shared_ptr<AnswersInProgress>& answers);

    HttpLoopbackWeb& m_web;
};

} // namespace qv::test
