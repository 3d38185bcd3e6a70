#pragma once
// A small HTTP server on the loopback interface for the tests of downloads: GET of a path it
// holds answers the bytes, anything else 404. Every path asked is recorded, and `onRequest`
// runs when a request arrives (to look at the program while it waits). Link Qt6::Network.

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace zt::test {

class LoopbackServer : public QTcpServer {
public:
    QMap<QString, QByteArray> files;   // path ("/a.ocx") -> body
    QStringList requested;             // paths asked, in order
    std::function<void(const QString& path)> onRequest;

    LoopbackServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.split(' ').value(1)));
                    requested << path;
                    if (onRequest) onRequest(path);
                    if (files.contains(path)) {
                        const QByteArray body = files.value(path);
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body);
                    } else {
                        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    }
                    s->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // An address on the loopback interface where nothing listens (a server that is down).
    static QString downAddress() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
};

} // namespace zt::test
