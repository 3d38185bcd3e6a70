#pragma once
// The e-mail tool's computing side: a page's bytes to text, the text cut into scan units as a
// browser lists a page's elements (containers before their content), the scan of one unit for
// an address, and the plan of a run from the window's boxes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace service {

// What a run has collected: the addresses in the order found, the first after a carriage
// return, each further one after ";" and a carriage return.
struct ScanResult {
    QString text;
    int count = 0;
    // Every stretch of `text` that a candidate could be, by hash, with where it starts: a
    // candidate is an "@" with up to 15 letters, digits or "_" before it and the text up to
    // the first ".com" or ".COM" after it, so the test whether `text` holds one costs the
    // candidate's length and not the length of `text`.
    QHash<size_t, qsizetype> stretches;
};

// Looks for one address in a unit's text (the first "@" and the first ".com" or ".COM" only)
// and adds it unless an excluded provider's fragment or the result already holds it (anywhere
// in its text, a part of an address collected before included).
void scanUnit(const QString& unit, const QStringList& excluded, ScanResult& result);

// The providers whose addresses are left out: up to three "@name" entries of the setting
// ZHANGTAO_EMAIL_EXCLUDE (separated by ";", "," or blanks); none by default.
QStringList excludedProviders();
QStringList parseExcludedProviders(const QString& setting);

// The page's text: decoded by the answer's charset, else the page's own meta charset, else
// UTF-8.
QString decodePage(const QByteArray& body, const QByteArray& contentType);

// The scan units of an HTML text, read without running scripts or loading anything: the
// whole text, then each block (paragraph, table cell, list item) followed by its fragments
// (a link, a bold run).
QStringList scanUnits(const QString& html);

// The scan of one page on a worker thread, so that the window stays live however large the
// page and a stop acts at once: the run's result goes in and comes back with the page's
// addresses added. A stopped scan is left to end by itself (the reading of the page's HTML
// cannot be cut short) and hands nothing back.
class PageScan {
public:
    static std::shared_ptr<PageScan> start(QByteArray body, QByteArray contentType, QStringList excluded, ScanResult result);
    bool done() const { return done_.load(std::memory_order_acquire); }
    void stop() { stop_.store(true, std::memory_order_relaxed); }
    // The result, once done.
    ScanResult take() { return std::move(result_); }
    // Waits for every scan still running, stopped ones too: the document a scan reads the
    // page into takes fonts from the window system, which must outlive it (run at the
    // program's quit and when the window goes).
    static void waitForAll();

private:
    void run();
    QByteArray body_, contentType_;
    QStringList excluded_;
    ScanResult result_;
    std::atomic<bool> stop_{false}, done_{false};
};

// A run as the window's boxes ask for it.
struct RunPlan {
    bool multiPage = false;
    QString templateText;     // the address with its page placeholder (multi-page)
    QList<int> pages;         // multi-page: first to last
    QStringList addresses;    // the addresses to read, in order, made fit to read
    QString stop;             // the message when nothing is to be read
};
inline constexpr int kMaxPagesPerRun = 100;
inline constexpr int kMaxPageNumber = 32767;

bool hasPagePlaceholder(const QString& address);
// The template with its placeholder replaced by the page number: every "(*)", or, when there
// is none, every "（*）".
QString pageFromTemplate(const QString& templateText, int page);
// A box's leading number rounded to a whole number as VB's Val and CInt do; 0 without one.
double leadingNumber(const QString& text);
RunPlan planRun(const QString& address, bool multiPageTicked, const QString& firstPage, const QString& lastPage);

// The texts of a run's ends.
QString countText(int count);                 // Label4: "  共提取到邮箱数量： N"
QString completionText(int count);            // "完成。  共提取到邮箱数量： N"
QString stoppedText(int count);               // "已停止。  共提取到邮箱数量： N"

} // namespace service
