/*
 * Collects e-mail addresses from one web page or a run of numbered pages and shows them with a
 * count. Command3 has service::planRun turn the input into page addresses, then fetches and scans
 * them one by one. Waiting is done in nested event loops, so clicks and closing arrive in the
 * middle of a run; they only set flags, which the run checks between steps. Every run, the
 * demonstration included, must finish through endRun, which resets the flags and carries out a
 * postponed close.
 */
#include "service/ui/form9908.h"

#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "service/emailscan.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace serviceui {

// Also serves as the mark for "nothing entered": the click handler, the event filter and
// Command3_Click compare the box's text with it.
const QString Form9908::kAddressPrompt = QStringLiteral("请在此粘贴网址");
const QString Form9908::kResultPrompt = QStringLiteral("提取到的邮箱在此显示\r\n");
const QString Form9908::kDemoAddress = QStringLiteral("http://bbs.example.com/thread-1394791-35-1.html");

namespace {

constexpr qint64 kGrey = 0x808080;
// Too large for a signed 32-bit int, hence the 64-bit type.
constexpr qint64 kWindowText = 0x80000008;

QLineEdit* makeBox(QWidget* parent, const QString& name, double left, double top, double width, double height) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    ui::placeTwips(box, left, top, width, height);
    return box;
}

void setTextColour(QWidget* w, qint64 vb) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, ui::vbColor(vb));
    w->setPalette(p);
}

} // namespace

// A scan left running by a stop ends before the window and the fonts it reads with go.
Form9908::~Form9908() { service::PageScan::waitForAll(); }

Form9908::Form9908() : ui::Form(QStringLiteral("Form9908")) {
    setCaption(QStringLiteral("墨枢网页邮箱提取工具"));
    Text1 = makeBox(this, QStringLiteral("Text1"), 240, 240, 7080, 375);
    // QLineEdit has no clicked signal, so clicks are picked up through an event filter.
    Text1->installEventFilter(this);
    Check1 = new QCheckBox(QStringLiteral("多页连续网址"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::placeTwips(Check1, 240, 720, 2400, 300);
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"),
                           QStringLiteral("论坛类多页网址时，复制一个网址粘贴到上方文本框，然后修改对应变化页码位置为：（*） 变量符号，并在下方设置页码起止数值。"),
                           240, 1080, 7080, 600);
    Label1->setWordWrap(true);
    Label2 = ui::makeLabel(this, QStringLiteral("Label2"), QStringLiteral("开始页数"), 240, 1800, 900, 300);
    Text3 = makeBox(this, QStringLiteral("Text3"), 1200, 1755, 1200, 375);
    Label3 = ui::makeLabel(this, QStringLiteral("Label3"), QStringLiteral("结束页数"), 2760, 1800, 900, 300);
    Text4 = makeBox(this, QStringLiteral("Text4"), 3720, 1755, 1200, 375);
    Command3 = ui::makeButton(this, QStringLiteral("Command3"), QStringLiteral("开始提取"), 7560, 200, 1920, 495);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("多页网址操作示范"), 7560, 780, 1920, 495);
    Command2 = ui::makeButton(this, QStringLiteral("Command2"), QStringLiteral("复制结果"), 7560, 1360, 1920, 495);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    ui::placeTwips(Text2, 240, 2280, 9240, 3600);
    Label4 = ui::makeLabel(this, QStringLiteral("Label4"), QStringLiteral("   论坛类连续网页自动处理，自动去重复。"), 240, 6000, 9240, 300);
    setTwipsSize(9720, 6480);
    // Taken once per window; each fetch uses this member and does not ask net::pageLimits() again.
    limits = net::pageLimits();
    // toggled is not emitted for the initial unchecked state, so this call hides the page range
    // fields at the start.
    Check1_Click();
}

void Form9908::Form_Load() {
    Text1->setText(kAddressPrompt);
    setTextColour(Text1, kGrey);
    setResult(kResultPrompt);
    setTextColour(Text2, kGrey);
}

QString Form9908::resultText() const {
    QString t = Text2->toPlainText();
    // The editor returns line feeds, and each becomes a carriage return: "a\nb" is copied as
    // "a\rb".
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t;
}

void Form9908::setResult(const QString& text) {
    QString shown = text;
    // Pairs go first. If single carriage returns were replaced before them, "a\r\nb" would show an
    // empty line between a and b.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text2->setPlainText(shown);
}

bool Form9908::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1) {
        // a click, or the keyboard's way in (Tab, a first key), clears the prompt
        if (event->type() == QEvent::MouseButtonPress) Text1_Click();
        else if (event->type() == QEvent::KeyPress && Text1->text() == kAddressPrompt) Text1_Click();
        else if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) Text1_Click();
        }
    }
    // The event still reaches Text1, so the key that clears the prompt is also typed into the box.
    return ui::Form::eventFilter(watched, event);
}

void Form9908::Text1_Click() {
    if (Text1->text() == kAddressPrompt) Text1->clear();
    setTextColour(Text1, kWindowText);
}

void Form9908::Check1_Click() {
    const bool on = Check1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4)})
        w->setVisible(on);
}

void Form9908::Command2_Click() {
    if (QClipboard* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(resultText());
    }
}

// Runs the pending events so that changed texts get painted. Clicks are handled here too, so
// stopAsked_ may be set on return.
void Form9908::settle(int times) {
    for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
}

// Waits in an event loop, so the window keeps painting and reacting. A stop before the wait skips
// it; a stop during the wait does not shorten it.
void Form9908::pause(int ms) {
    if (!demonstrationPauses || stopAsked_) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts a run, or stops the one in progress. The second click arrives through a nested event loop
// while the first call is still active, so it only sets the flag and leaves the unwinding to that
// first call.
void Form9908::Command3_Click() {
    if (running_) {
        stopAsked_ = true;
        return;
    }
    setTextColour(Text2, kWindowText);
    Label4->setText(QString());
    // the grey prompt is no address
    const QString address = Text1->text() == kAddressPrompt ? QString() : Text1->text();
    const service::RunPlan plan = service::planRun(address, Check1->isChecked(), Text3->text(), Text4->text());
    if (!plan.stop.isEmpty()) {
        ui::MsgBox(plan.stop, ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal);
        return;
    }
    // Set only once the plan is accepted, so the early returns above need no endRun.
    running_ = true;
    stopAsked_ = false;
    Command3->setText(QStringLiteral("停止提取"));
    Command1->setEnabled(false);
    const QStringList excluded = service::excludedProviders();
    service::ScanResult result;
    QStringList unread;
    for (qsizetype i = 0; i < plan.addresses.size() && !stopAsked_; ++i) {
        if (plan.multiPage) {
            const int page = plan.pages[i];
            Text1->setText(service::pageFromTemplate(plan.templateText, page));
            setResult(QStringLiteral("正在处理页码：  %1").arg(page));
            Label4->setText(service::countText(result.count));
            settle(2);
        }
        // The callback lets the fetch notice a stop while it waits. stopAsked_ is tested again
        // below for a stop that came as the fetch finished.
        const net::PageResult read = net::fetchPage(plan.addresses[i], limits, [this] { return stopAsked_; });
        if (read.stopped || stopAsked_) break;
        if (!read.ok) {
            // A single page that cannot be read ends the run with its reason. In a multi-page run
            // the page is noted, for example as "31（reason）", and the next one is tried.
            if (!plan.multiPage) {
                endRun();
                ui::MsgBox(QStringLiteral("网页未能读取：%1\r\n%2").arg(plan.addresses[i], read.reason),
                           ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal);
                return;
            }
            unread << QStringLiteral("%1（%2）").arg(plan.pages[i]).arg(read.reason);
            continue;
        }
        // what was found before this page is what a stop during its scan shows
        const service::ScanResult before{result.text, result.count, {}};
        // scanPage moves result away, so after a false it has to be restored from before, or the
        // earlier finds would be missing below.
        if (!scanPage(read, excluded, result)) {
            result = before;
            break;
        }
    }
    setResult(result.text);
    settle(plan.multiPage ? 4 : 1);
    Label4->setText(service::countText(result.count));
    if (closeAsked_) {
        endRun();
        return;
    }
    // The text is chosen before endRun, which clears stopAsked_. A stop replaces the whole text,
    // so unread pages are listed only for a run that was not stopped.
    QString done = service::completionText(result.count);
    if (stopAsked_) done = service::stoppedText(result.count);
    else if (!unread.isEmpty()) done += QStringLiteral("\r\n未能读取的页码：") + unread.join(QStringLiteral("、"));
    // the buttons are back before the message: the run is over
    endRun();
    ui::MsgBox(done, ui::vbOKOnly | ui::vbSystemModal);
}

// Hands the finds so far to the scan, waits for it and takes the enlarged result back. Returns
// true only if the scan finished and no stop was asked. On false, result may be moved-from or
// already extended by this page, so the caller must discard it.
bool Form9908::scanPage(const net::PageResult& page, const QStringList& excluded, service::ScanResult& result) {
    scanning_ = true;
    const std::shared_ptr<service::PageScan> scan = service::PageScan::start(page.body, page.contentType, excluded, std::move(result));
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // Checked every 30 ms; the loop ends when the scan is done or a stop is asked, whichever
        // is seen first.
        if (scan->done() || stopAsked_) loop.quit();
    });
    poll.start(30);
    if (!scan->done()) loop.exec();
    scanning_ = false;
    // Decided by the scan and not by stopAsked_, since the scan may have finished while the stop
    // came in.
    if (!scan->done()) {
        // the worker ends by itself; what it finds is dropped with it
        scan->stop();
        return false;
    }
    result = scan->take();
    return !stopAsked_;
}

void Form9908::endRun() {
    // Must be cleared before Unload, because Form_QueryUnload refuses to close while running_ is
    // set.
    running_ = false;
    stopAsked_ = false;
    Command3->setText(QStringLiteral("开始提取"));
    Command1->setEnabled(true);
    if (closeAsked_) {
        closeAsked_ = false;
        Unload();
    }
}

void Form9908::Command1_Click() {
    if (running_) return;
    // The demonstration counts as a run, so closing the window during it is postponed in the same
    // way. Command3 is disabled meanwhile.
    running_ = true;
    stopAsked_ = false;
    Command3->setEnabled(false);
    const int flags = ui::vbOKOnly | ui::vbSystemModal;
    // Tests for a stop on both sides of the message, because the window may be closed while the
    // box is open. False ends the demonstration.
    auto step = [this](const QString& message, int flags_) {
        if (stopAsked_) return false;
        ui::MsgBox(message, flags_);
        return !stopAsked_;
    };
    // Called on the spot, so that a return from any step still reaches the cleanup after it.
    [&] {
        if (!step(QStringLiteral("第一步，点击选中 多网页地址 选项，示例如下："), flags)) return;
        pause(1000);
        Check1->setChecked(true);
        Check1_Click();
        settle(3);
        pause(1000);
        if (!step(QStringLiteral("第二步：复制多页网址中的任一页的网址到上方文本框，示例如下（程序将自动操作）："), flags)) return;
        pause(1000);
        setTextColour(Text1, kWindowText);
        Text1->setText(kDemoAddress);
        Text1->setFocus();
        settle(2);
        pause(1000);
        if (!step(QStringLiteral("第三步：确认网址中的哪一位置为点击下一页时，变化的页码部分，然后选中此部分修改为：（*）  使用中文或英文括号不限。示例如下：（程序自动操作演示）"), flags)) return;
        pause(1000);
        Text1->setFocus();
        // "-35-" is found at index 37; adding 1 skips the hyphen, and a length of 2 selects just
        // "35".
        Text1->setSelection(int(kDemoAddress.indexOf(QStringLiteral("-35-"))) + 1, 2);
        settle(3);
        pause(2000);
        QString templ = kDemoAddress;
        templ.replace(QStringLiteral("-35-"), QStringLiteral("-(*)-"));
        Text1->setText(templ);
        Text1->setFocus();
        Text1->setSelection(int(templ.indexOf(QStringLiteral("(*)"))), 3);
        settle(2);
        pause(2000);
        if (!step(QStringLiteral("第三步：在下方开始结束页码位置输入开始结束页码。示例如下：（程序自动操作演示）"), flags)) return;
        pause(1000);
        Text3->setText(QStringLiteral("30"));
        Text3->setFocus();
        Text3->selectAll();
        pause(1000);
        Text4->setText(QStringLiteral("34"));
        Text4->setFocus();
        Text4->selectAll();
        settle(3);
        step(QStringLiteral("最后，点击本窗体中的  开始提取 按钮完成提取。不再演示此部分"), flags);
    }();
    Command3->setEnabled(true);
    endRun();
}

void Form9908::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(unloadMode);
    // With no run in hand the close goes ahead. Otherwise it is refused for now, and endRun
    // repeats it through closeAsked_.
    if (!running_) return;
    // the run in hand unwinds first; the window goes when it has
    stopAsked_ = true;
    closeAsked_ = true;
    hide();
    cancel = 1;
}

} // namespace serviceui
