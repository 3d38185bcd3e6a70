#pragma once
// A small HTTP server on the loopback interface for the tests of downloads and page reads: GET
// of a path it holds answers the bytes (`files`) or a page of its own status and headers
// (`pages`, which may never answer), anything else 404. Every path asked is recorded, and
// `onRequest` runs when a request arrives (to look at the program while it waits). Link
// Qt6::Network.

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace zt::test {

class LoopbackServer : public QTcpServer {
public:
    struct Page {
        QByteArray body;
        int status = 200;
        QByteArray headers;   // extra header lines, each ending in \r\n
        bool silent = false;  // never answers
    };
    QMap<QString, QByteArray> files;   // path ("/a.ocx") -> body
    QMap<QString, Page> pages;         // path -> answer, asked before `files`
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
                    const Page page = pages.contains(path) ? pages.value(path)
                                      : files.contains(path) ? Page{files.value(path), 200, {}, false}
                                                             : Page{{}, 404, {}, false};
                    if (page.silent) return;
                    s->write("HTTP/1.1 " + QByteArray::number(page.status) + (page.status == 404 ? " Not Found" : " OK") +
                             "\r\nContent-Length: " + QByteArray::number(page.body.size()) + "\r\n" + page.headers +
                             "Connection: close\r\n\r\n" + page.body);
                    s->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QString url(const QString& path) const { return base() + path; }
    void addPage(const QString& path, const QString& html, const QByteArray& headers = "Content-Type: text/html; charset=utf-8\r\n") {
        pages[path] = Page{html.toUtf8(), 200, headers, false};
    }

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
