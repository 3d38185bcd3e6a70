// Fetching a missing file: the installed template folder first, then the download server.
#include "platform/net/net.h"
#include "support/loopbackserver.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Creates the parent folders first, so a test can name a file in a subfolder directly. A failed
// open is a fatal failure that returns from this helper only; the calling test runs on. The file
// is closed, and its bytes written out, when the helper returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scratch template folder and no server, restored afterwards.
class Fetch : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("ZHANGTAO_TEMPLATES");
        qputenv("ZHANGTAO_TEMPLATES", templates_.path().toUtf8());
        net::setServerAddress(QString());
    }
    void TearDown() override {
        qputenv("ZHANGTAO_TEMPLATES", saved_);
        net::setServerAddress(QString());
        // The timeout is process-wide and one test lowers it to 300 ms, so it is raised again for
        // the tests that follow.
        net::setTimeoutMs(60000);
    }
    zt::test::ScratchDir templates_, dest_;
    QByteArray saved_;
};

// Serves the download folder /files of a loopback server.
struct TinyServer : zt::test::LoopbackServer {
    // The key is the request path: a file added as a.xlsm is served at /files/a.xlsm, which is
    // base() plus a slash and the name.
    void add(const QString& name, const QByteArray& body) { files[QStringLiteral("/files/") + name] = body; }
    QString base() const { return LoopbackServer::base() + QStringLiteral("/files"); }
};

TEST_F(Fetch, TakesTheInstalledTemplateFirst) {
    writeFile(templates_.file("01reruzirizedudo2010.xlsm"), "template");
    TinyServer server;
    // Both sources offer the same name with different bytes, so the content of the copy tells
    // which one was used.
    server.add("01reruzirizedudo2010.xlsm", "from the server");
    net::setServerAddress(server.base());
    const net::FetchResult r = net::fetch("01reruzirizedudo2010.xlsm", dest_.path(), "01墨枢财务基础数据表20250101120000.xlsm");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.path, dest_.file("01墨枢财务基础数据表20250101120000.xlsm"));
    EXPECT_EQ(readFile(r.path), QByteArray("template"));
    EXPECT_EQ(r.source, templates_.file("01reruzirizedudo2010.xlsm"));
}

TEST_F(Fetch, KeepsTheFileNameWhenNoLocalNameAndFindsSubfolders) {
    writeFile(templates_.file("moshu/dayinmuban/pingzhengdayin.xlsm"), "print");
    // The name comes with backslashes and has to be found under subfolders written with slashes.
    // Without a local name only the last part is kept, so the copy lands directly in the
    // destination.
    const net::FetchResult r = net::fetch("moshu\\dayinmuban\\pingzhengdayin.xlsm", dest_.path());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.path, dest_.file("pingzhengdayin.xlsm"));
    EXPECT_EQ(readFile(r.path), QByteArray("print"));
}

TEST_F(Fetch, NeverOverwritesAnExistingFile) {
    writeFile(templates_.file("shilizhangtao.mdb"), "new");
    writeFile(dest_.file("示例账套.mdb"), "the user's books");
    const net::FetchResult r = net::fetch("shilizhangtao.mdb", dest_.path(), "示例账套.mdb");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("已经存在"));
    // The refusal alone is not enough: the file already there must still hold its old bytes.
    EXPECT_EQ(readFile(dest_.file("示例账套.mdb")), QByteArray("the user's books"));
}

TEST_F(Fetch, SaysPlainlyWhenNeitherHasTheFile) {
    // SetUp left the template folder empty and the server address cleared, so both sources fail.
    const net::FetchResult r = net::fetch("jc.rar", dest_.path());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("jc.rar"));
    EXPECT_TRUE(r.message.contains("没有设置下载服务器"));
    EXPECT_FALSE(QFile::exists(dest_.file("jc.rar")));
}

TEST_F(Fetch, RefusesNamesThatLeaveTheFolder) {
    // a.xlsm really exists in the template folder, so the rows that ask for it by its plain name
    // can fail only because of the local name.
    writeFile(templates_.file("a.xlsm"), "x");
    // Covers a parent step, an absolute path, an empty name and a drive letter in the requested
    // name, then a parent step and a subfolder in the local name. Rows with an empty local name
    // test the requested name alone.
    const struct { const char* name; const char* local; } cases[] = {
        {"../a.xlsm", ""}, {"/etc/passwd", ""}, {"", ""}, {"a.xlsm", "../a.xlsm"}, {"a.xlsm", "sub/a.xlsm"}, {"c:/a.xlsm", ""},
    };
    for (const auto& c : cases) {
        const net::FetchResult r = net::fetch(QString::fromUtf8(c.name), dest_.path(), QString::fromUtf8(c.local));
        EXPECT_FALSE(r.ok) << c.name << " " << c.local;
        EXPECT_TRUE(r.message.contains("无效")) << r.message.toStdString();
    }
    EXPECT_TRUE(QDir(dest_.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Fetch, DownloadsFromTheServerWhenNotInstalled) {
    TinyServer server;
    // The name has a space and Chinese characters, which cannot stand as they are in a URL, and
    // the body is large enough that a cut-off download would show in the comparison.
    server.add("wpsvba 安装.exe", QByteArray(300000, 'z'));
    net::setServerAddress(server.base());
    const net::FetchResult r = net::fetch("wpsvba 安装.exe", dest_.path());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(readFile(r.path), QByteArray(300000, 'z'));
    EXPECT_TRUE(r.source.startsWith(server.base()));
}

TEST_F(Fetch, AMissingFileOnTheServerLeavesNothingBehind) {
    TinyServer server;
    // The server runs but holds no files, so the failure is its answer and not a refused
    // connection. The address ends in a slash here, unlike in the other tests.
    net::setServerAddress(server.base() + "/");
    const net::FetchResult r = net::fetch("missing.xlsm", dest_.path());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("missing.xlsm"));
    // Hidden files are listed as well, so a partial download under a dotted name would be found.
    EXPECT_TRUE(QDir(dest_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Fetch, ServerThatNeverAnswersTimesOut) {
    // Listening is enough for the system to complete the connection, but nothing here accepts or
    // answers it, so only the timeout can end the wait.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    net::setServerAddress(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    net::setTimeoutMs(300);
    const net::FetchResult r = net::fetch("a.xlsm", dest_.path());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("超时")) << r.message.toStdString();
    EXPECT_TRUE(QDir(dest_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(Fetch, RejectsAServerAddressThatIsNotWeb) {
    // The template folder is empty, so the fetch gets as far as the address; the message must name
    // the form that is accepted.
    net::setServerAddress("ftp://example.org/files");
    const net::FetchResult r = net::fetch("a.xlsm", dest_.path());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("http://")) << r.message.toStdString();
}


// A server on its own thread that answers one request with a page that never ends, as fast
// as the reader takes it (or a chunk every `pauseMs`), chunked or without a length, until the
// reader goes or `cap` bytes are out. It counts what it sent.
class EndlessPage {
public:
    // The cap of 1 GiB is a backstop: a reader that ignores its limits still comes to an end, and
    // the test then fails on the count instead of hanging.
    EndlessPage(bool chunked, int pauseMs = 0, qint64 cap = qint64(1) << 30) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname reads it back
        // below.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 1);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket is listening and the port is known. The constructor's
        // parameters are copied into the lambda because the constructor returns while the thread
        // still uses them.
        thread_ = std::thread([=, this] {
            const int c = ::accept(fd_, nullptr, nullptr);
            // Reached when the destructor shuts the listening socket down before any reader has
            // connected.
            if (c < 0) return;
            char request[4096];
            (void)::recv(c, request, sizeof request, 0);
            // Without a chunked encoding or a length, the body ends only when the connection
            // closes, so the reader cannot know the size in advance.
            const QByteArray head = QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n") +
                                    (chunked ? "Transfer-Encoding: chunked\r\n" : "") + "Connection: close\r\n\r\n";
            const QByteArray block(64 * 1024, 'x');
            // A chunk is its size in hexadecimal, a line end, the data and a line end: 65536 bytes
            // are announced as 10000. The zero-size chunk that would finish the answer is never
            // sent.
            const QByteArray piece = chunked ? QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n" : block;
            // MSG_NOSIGNAL makes a send to a reader that has gone return an error; otherwise
            // SIGPIPE would end the whole test program.
            bool ok = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            while (ok && sent_ < cap && !quit_) {
                ok = ::send(c, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) == piece.size();
                // Counts body bytes without the chunk framing, as handed to the system, so it
                // includes data in socket buffers that the reader never took.
                if (ok) sent_ += block.size();
                if (pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            ::close(c);
        });
    }
    ~EndlessPage() {
        // The order matters: the flag stops the sending loop, the shutdown wakes a waiting accept,
        // and the descriptor is closed only after the join, when the thread can no longer use it.
        quit_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/page").arg(port_); }
    qint64 sent() const { return sent_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    // Atomic because the sending thread writes it while the test reads it; quit_ crosses the
    // threads the other way.
    std::atomic<qint64> sent_{0};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

// A page read stops at its size limit and at its time limit however the answer is sent: a
// chunked answer that never pauses was read into memory whole, with neither limit acting.
TEST(PageRead, LimitsHoldWhateverTheTransferEncoding) {
    struct Case {
        const char* name;
        bool chunked;
        int pauseMs;
        const char* reason;
    };
    const Case cases[] = {
        {"chunked flood", true, 0, "网页大于"},
        {"flood without a length", false, 0, "网页大于"},
        {"chunked trickle", true, 200, "超过"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessPage server(c.chunked, c.pauseMs);
        net::PageLimits limits;
        limits.maxBytes = 1024 * 1024;
        // Each case must meet its own limit first. The trickle sends 64 KiB every 200 ms, so 1 MiB
        // would take about 3 seconds and the 1000 ms limit comes before it. The floods get 8
        // seconds, so the size limit stops them.
        limits.timeoutMs = c.pauseMs ? 1000 : 8000;
        const net::PageResult r = net::fetchPage(server.url(), limits);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.reason.startsWith(QString::fromUtf8(c.reason))) << r.reason.toStdString();
        EXPECT_TRUE(r.body.isEmpty());
        // what the reader let the server send stays near the limit, not the whole flood
        EXPECT_LT(server.sent(), 64 * 1024 * 1024) << server.sent();
    }
}

} // namespace
