/*
 * Drives the address extraction form through its own click handlers, with a loopback server
 * playing the web site and a scripted answerer taking the message boxes. A test fills the boxes,
 * calls Command3_Click and then compares four traces: the paths the server was asked for, the
 * result box, the count and the last message. Command3_Click returns only when its run is over but
 * lets events through meanwhile, so a test that interrupts a run sets its timer before the call.
 * The pages, the limits and the form are set up anew for each test.
 */
#include "platform/ui/dialogs.h"
#include "service/emailscan.h"
#include "service/ui/form9908.h"
#include "service/ui/launchers.h"
#include "support/loopbackserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using serviceui::Form9908;

namespace {

using PageServer = zt::test::LoopbackServer;

// The form belongs to the ui layer and tool only points at it, so the pointer is dead once the
// form has been closed and its deferred deletion delivered.
struct EmailTool : ::testing::Test {
    ui::ScriptedAnswerer answers;
    PageServer server;
    Form9908* tool = nullptr;

    void SetUp() override {
        serviceui::showEmailTool();
        tool = &ui::form<Form9908>();
        // Two seconds bound a page that never answers; tests that need a shorter or longer wait
        // set their own value after SetUp.
        tool->limits.timeoutMs = 2000;
        tool->demonstrationPauses = false;
        // Each page has one address of its own and one that all share, so n pages yield n + 1
        // different addresses: 2 for one page, 6 for all five.
        for (int p = 30; p <= 34; ++p)
            server.addPage(QStringLiteral("/t-%1-1.html").arg(p),
                           QStringLiteral("<p>第%1页</p><p>联系 user%1@example.com</p><p>又见 common@example.com</p>").arg(p));
    }
    void TearDown() override {
        // A test may have closed the form already, hence the question before the unload.
        if (ui::isLoaded<Form9908>()) ui::form<Form9908>().Unload();
        // No event loop runs between tests, so the deferred deletion is delivered by hand;
        // otherwise the old form could live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Fills the boxes as a user would. The click comes first because its handler empties the box
    // of the prompt; after setText it could take away the address as well.
    void type(const QString& address, bool ticked = false, const QString& first = {}, const QString& last = {}) {
        tool->Text1_Click();
        tool->Text1->setText(address);
        tool->Check1->setChecked(ticked);
        tool->Text3->setText(first);
        tool->Text4->setText(last);
    }
};

} // namespace

TEST_F(EmailTool, OpensWithItsPromptsAndTheMultiPageControlsHidden) {
    EXPECT_EQ(tool->Caption(), QStringLiteral("墨枢网页邮箱提取工具"));
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->Text1->text(), QStringLiteral("请在此粘贴网址"));
    EXPECT_EQ(tool->resultText(), QStringLiteral("提取到的邮箱在此显示\r"));
    EXPECT_FALSE(tool->Text3->isVisible());
    tool->Check1->setChecked(true);
    EXPECT_TRUE(tool->Text3->isVisible() && tool->Text4->isVisible() && tool->Label1->isVisible());
    tool->Text1_Click();
    EXPECT_EQ(tool->Text1->text(), QString());
    // the prompt itself is no address: nothing is asked for
    tool->Text1->setText(Form9908::kAddressPrompt);
    // The message ends right after its colon: the prompt counts as an empty address and is not
    // quoted back.
    tool->Command3_Click();
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("网址无效："));
}

TEST_F(EmailTool, OnePage) {
    type(server.url("/t-30-1.html"));
    tool->Command3_Click();
    EXPECT_EQ(server.requested, QStringList{"/t-30-1.html"});
    // Each address is preceded by a carriage return and the semicolon stands only between two of
    // them, in the order in which the page names them.
    EXPECT_EQ(tool->resultText(), QStringLiteral("\ruser30@example.com;\rcommon@example.com"));
    EXPECT_EQ(tool->Label4->text(), QStringLiteral("  共提取到邮箱数量： 2"));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("完成。  共提取到邮箱数量： 2"));
    // Masking and comparing with the same constant asks for every bit of the flag, whatever other
    // flags the box carries.
    EXPECT_EQ(answers.shown().back().flags & ui::vbSystemModal, ui::vbSystemModal);
    // 复制结果 keeps the carriage returns
    QGuiApplication::clipboard()->setText(QStringLiteral("旧"));
    tool->Command2_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\ruser30@example.com;\rcommon@example.com"));
}

// Pages 30 to 34 with either placeholder: five requests in order, the addresses of all of them
// without repeats, Text1 left on the last page.
TEST_F(EmailTool, NumberedPages) {
    // The second round has to type the template again, since the first leaves a real page address
    // in Text1.
    for (const QString& mark : {QStringLiteral("(*)"), QStringLiteral("（*）")}) {
        server.requested.clear();
        type(server.url("/t-" + mark + "-1.html"), true, "30", "34");
        tool->Command3_Click();
        EXPECT_EQ(server.requested, (QStringList{"/t-30-1.html", "/t-31-1.html", "/t-32-1.html", "/t-33-1.html", "/t-34-1.html"}));
        EXPECT_EQ(tool->Text1->text(), server.url("/t-34-1.html"));
        // The shared address stands once, after user30 where it was first met; the later pages add
        // only their own, which makes 5 + 1 = 6.
        EXPECT_EQ(tool->resultText(), QStringLiteral("\ruser30@example.com;\rcommon@example.com;\ruser31@example.com;\ruser32@example.com;"
                                                     "\ruser33@example.com;\ruser34@example.com"));
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("完成。  共提取到邮箱数量： 6"));
    }
}

// What refuses before anything is read, and what one page that cannot be read says; the
// result box keeps what it held.
TEST_F(EmailTool, RefusalsAndUnreadPages) {
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    // The last field, when true, holds the request open without an answer, so only the client's
    // time limit ends it.
    server.pages["/silent"] = PageServer::Page{"", 200, "", true};
    server.pages["/moved"] = PageServer::Page{"", 302, "Location: /t-31-1.html\r\n", false};
    server.pages["/big"] = PageServer::Page{QByteArray(4000, 'x'), 200, "", false};
    server.pages["/loop"] = PageServer::Page{"", 302, "Location: /loop\r\n", false};
    struct Case {
        const char* name;
        QString address;
        bool ticked;
        QString first, last;
        QStringList requests;
        QString message;   // starts with
    };
    // The bounds are inclusive: 1 to 101 is 101 pages, one over the limit of 100. The redirect
    // loop costs six requests, the first and the five redirects that are allowed.
    const std::vector<Case> cases = {
        {"reversed pages", server.url("/t-(*)-1.html"), true, "34", "30", {}, QStringLiteral("错误提示：录入的开始页码大于结束页码，请重新输入。")},
        {"101 pages", server.url("/t-(*)-1.html"), true, "1", "101", {}, QStringLiteral("一次最多提取 100 页，请缩小页码范围。")},
        {"file address", QStringLiteral("file:///etc/hosts"), false, "", "", {}, QStringLiteral("网址无效：file:///etc/hosts")},
        {"unticked: one request as typed", server.url("/t-(*)-1.html"), false, "30", "34", {"/t-(*)-1.html"},
         QStringLiteral("网页未能读取：") + server.url("/t-(*)-1.html") + QStringLiteral("\r\nHTTP 404")},
        {"no answer", server.url("/silent"), false, "", "", {"/silent"}, QStringLiteral("网页未能读取：") + server.url("/silent") + QStringLiteral("\r\n超过")},
        {"endless redirects", server.url("/loop"), false, "", "", QStringList(6, QStringLiteral("/loop")),
         QStringLiteral("网页未能读取：") + server.url("/loop") + QStringLiteral("\r\n重定向超过 5 次")},
        {"too large", server.url("/big"), false, "", "", {"/big"}, QStringLiteral("网页未能读取：") + server.url("/big") + QStringLiteral("\r\n网页大于")},
    };
    tool->limits.timeoutMs = 300;
    // Below the 4000 bytes of /big but well above the small pages, so the redirect check at the
    // end still reads its page under the same limits.
    tool->limits.maxBytes = 1000;
    for (const Case& c : cases) {
        server.requested.clear();
        // Stands for an earlier result; finding it unchanged afterwards shows that the failed run
        // did not touch the box.
        tool->Text2->setPlainText(QStringLiteral("上次的结果"));
        type(c.address, c.ticked, c.first, c.last);
        tool->Command3_Click();
        if (c.requests.size() > 1) {
            // the loop is cut on the client's side; the network layer resends a request whose
            // kept-alive connection the server closed, so the server may count more
            EXPECT_GE(server.requested.size(), c.requests.size()) << c.name;
            EXPECT_EQ(server.requested.mid(0, c.requests.size()), c.requests) << c.name;
            // Any surplus must be the same path again. This holds for the loop, whose expected
            // requests are all alike; a case with differing paths would fail here.
            EXPECT_EQ(server.requested.count(c.requests.front()), server.requested.size()) << c.name;
        } else {
            EXPECT_EQ(server.requested, c.requests) << c.name;
        }
        EXPECT_TRUE(answers.lastMessage().startsWith(c.message)) << c.name << ": " << answers.lastMessage().toStdString();
        EXPECT_EQ(tool->resultText(), QStringLiteral("上次的结果")) << c.name;
        EXPECT_FALSE(tool->running()) << c.name;
        EXPECT_EQ(tool->Command3->text(), QStringLiteral("开始提取")) << c.name;
    }
    // a redirect is followed
    server.requested.clear();
    type(server.url("/moved"));
    tool->Command3_Click();
    EXPECT_EQ(server.requested, (QStringList{"/moved", "/t-31-1.html"}));
    EXPECT_EQ(tool->resultText(), QStringLiteral("\ruser31@example.com;\rcommon@example.com"));
}

// Among numbered pages one that cannot be read does not end the run: the completion message
// names it with its reason.
TEST_F(EmailTool, AnUnreadPageAmongSeveral) {
    // The server answers 404 for a path it does not hold. Pages 30 and 32 remain, giving user30,
    // the shared address and user32: 3.
    server.pages.remove("/t-31-1.html");
    type(server.url("/t-(*)-1.html"), true, "30", "32");
    tool->Command3_Click();
    EXPECT_EQ(server.requested.size(), 3);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("完成。  共提取到邮箱数量： 3\r\n未能读取的页码：31（HTTP 404）"));
}

// 停止提取 aborts the page in hand and shows what was found so far; closing the window during
// a run ends the run and then the window.
TEST_F(EmailTool, StopAndCloseDuringARun) {
    // Page 30 is answered and page 31 hangs, so the run is sure to be waiting on its second page
    // when the timer fires.
    server.pages["/t-31-1.html"] = PageServer::Page{"", 200, "", true};
    type(server.url("/t-(*)-1.html"), true, "30", "34");
    // Both start at the value the checks reject, so a timer that never fired fails the test.
    bool sawStop = false, command1Enabled = true;
    // 300 ms leaves time for page 30 and stays below the 2000 ms limit, which would otherwise end
    // page 31 before the stop does.
    QTimer::singleShot(300, tool, [&] {
        sawStop = tool->Command3->text() == QStringLiteral("停止提取");
        command1Enabled = tool->Command1->isEnabled();
        tool->Command3->click();
    });
    tool->Command3_Click();
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(command1Enabled);
    EXPECT_EQ(server.requested, (QStringList{"/t-30-1.html", "/t-31-1.html"}));
    EXPECT_EQ(tool->resultText(), QStringLiteral("\ruser30@example.com;\rcommon@example.com"));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("已停止。  共提取到邮箱数量： 2"));
    EXPECT_EQ(tool->Command3->text(), QStringLiteral("开始提取"));
    EXPECT_TRUE(tool->Command1->isEnabled());

    // Text1 holds the page in hand now: the template is typed again
    EXPECT_EQ(tool->Text1->text(), server.url("/t-31-1.html"));
    type(server.url("/t-(*)-1.html"), true, "30", "34");
    answers.clear();
    server.requested.clear();
    QTimer::singleShot(300, tool, [&] { tool->close(); });
    tool->Command3_Click();
    EXPECT_EQ(server.requested, (QStringList{"/t-30-1.html", "/t-31-1.html"}));
    EXPECT_TRUE(answers.messages().isEmpty());
    // Delivers the form's deferred deletion; tool must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ui::isLoaded<Form9908>());
}

// 停止提取 during the scan of a large page ends the run there, without waiting for the scan:
// the result is what the pages before it gave.
TEST_F(EmailTool, StopDuringTheScanOfALargePage) {
    QString big = QStringLiteral("<html><body>");
    // 64000 different addresses in about 2.2 million characters keep the scan going long enough
    // for a 5 ms poll to catch it.
    for (int i = 0; i < 64000; ++i) big += QStringLiteral("<p>联系 user%1@example.com 谢谢</p>\n").arg(i);
    server.addPage(QStringLiteral("/t-31-1.html"), big + QStringLiteral("</body></html>"));
    // Loading so large a page may take longer than the usual two seconds, and a timeout would end
    // it before any scan.
    tool->limits.timeoutMs = 20000;
    type(server.url("/t-(*)-1.html"), true, "30", "32");
    bool sawScan = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, tool, [&] {
        // Page 30 is scanned too; a stop there would lose its addresses, so the poll waits until
        // Text1 shows page 31.
        if (!tool->scanning() || tool->Text1->text() != server.url("/t-31-1.html")) return;
        sawScan = true;
        // The poll stops before the click: once the run has ended the same button starts a new
        // one, so a second click would do harm.
        poll.stop();
        tool->Command3->click();
    });
    poll.start(5);
    tool->Command3_Click();
    EXPECT_TRUE(sawScan);
    EXPECT_EQ(server.requested, (QStringList{"/t-30-1.html", "/t-31-1.html"}));
    EXPECT_EQ(tool->resultText(), QStringLiteral("\ruser30@example.com;\rcommon@example.com"));
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("已停止。  共提取到邮箱数量： 2"));
    EXPECT_FALSE(tool->running());
    EXPECT_FALSE(tool->scanning());
}

// The demonstration fills the boxes as its steps say, without reading any page.
TEST_F(EmailTool, Demonstration) {
    // SetUp switched the pauses off, so the whole demonstration runs within this one call.
    tool->Command1_Click();
    EXPECT_EQ(answers.messages(),
              (QStringList{QStringLiteral("第一步，点击选中 多网页地址 选项，示例如下："),
                           QStringLiteral("第二步：复制多页网址中的任一页的网址到上方文本框，示例如下（程序将自动操作）："),
                           QStringLiteral("第三步：确认网址中的哪一位置为点击下一页时，变化的页码部分，然后选中此部分修改为：（*）  使用中文或英文括号不限。示例如下：（程序自动操作演示）"),
                           QStringLiteral("第三步：在下方开始结束页码位置输入开始结束页码。示例如下：（程序自动操作演示）"),
                           QStringLiteral("最后，点击本窗体中的  开始提取 按钮完成提取。不再演示此部分")}));
    EXPECT_TRUE(tool->Check1->isChecked());
    EXPECT_TRUE(tool->Text3->isVisible());
    EXPECT_EQ(tool->Text1->text(), QStringLiteral("http://bbs.example.com/thread-1394791-(*)-1.html"));
    EXPECT_EQ(tool->Text3->text(), QStringLiteral("30"));
    EXPECT_EQ(tool->Text4->text(), QStringLiteral("34"));
    // Still the opening prompt: the last step only speaks of the start button and extracts
    // nothing.
    EXPECT_EQ(tool->resultText(), QStringLiteral("提取到的邮箱在此显示\r"));
    EXPECT_TRUE(server.requested.isEmpty());
    EXPECT_TRUE(tool->Command3->isEnabled());
}
