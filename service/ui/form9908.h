#pragma once
// Form9908 墨枢网页邮箱提取工具: reads the text of one web page, or of a run of numbered pages
// of a forum thread, and collects the e-mail addresses in it for the clipboard. Pages are
// read, never shown, and no link on them is followed. While a run waits for a page the window
// stays live: 开始提取 reads 停止提取 and stops the run, and closing the window ends it.

#include "platform/net/net.h"
#include "platform/ui/form.h"
#include "service/emailscan.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace serviceui {

class Form9908 : public ui::Form {
    Q_OBJECT
public:
    Form9908();
    ~Form9908() override;
    QLineEdit* Text1;
    QCheckBox* Check1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text3;
    QLabel* Label3;
    QLineEdit* Text4;
    QPushButton* Command3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPlainTextEdit* Text2;
    QLabel* Label4;

    void Text1_Click();
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    bool running() const { return running_; }
    // A page read is being scanned for addresses.
    bool scanning() const { return scanning_; }
    // Text2's text as the tool keeps it: its line breaks are carriage returns.
    QString resultText() const;

    // Limits of a page read (tests lower them) and the demonstration's pauses (tests skip them).
    net::PageLimits limits;
    bool demonstrationPauses = true;

    static const QString kAddressPrompt;   // "请在此粘贴网址"
    static const QString kResultPrompt;    // "提取到的邮箱在此显示" and a line break
    static const QString kDemoAddress;     // the demonstration's forum page

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setResult(const QString& text);
    void pause(int ms);
    void settle(int times);
    void endRun();
    // The page's addresses added to the run's result while the window stays live; false when
    // 停止提取 or closing came first (the result then is what the caller kept of it).
    bool scanPage(const net::PageResult& page, const QStringList& excluded, service::ScanResult& result);

    bool running_ = false;        // a run or the demonstration
    bool stopAsked_ = false;
    bool closeAsked_ = false;
    bool scanning_ = false;
};

} // namespace serviceui
