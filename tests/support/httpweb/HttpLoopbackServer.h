#pragma once

#include <QObject>
#include <QString>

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
    void serve(QTcpSocket* socket);
    void answerRequests(QTcpSocket* socket, QByteArray& pending);

    HttpLoopbackWeb& m_web;
};

} // namespace qv::test
