/*
 * Turns a page's bytes into text, cuts its HTML into units and takes at most one address from
 * each. PageScan runs that chain on a pool thread: start moves the collected result in, the caller
 * polls done, and take moves the result out. The text and the stretches of a ScanResult have to
 * grow together, because the duplicate test relies on both. Separately, planRun turns the window's
 * boxes into the list of addresses to read, or into a message that stops the run.
 */
#include "service/emailscan.h"

#include "platform/net/net.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QThreadPool>
#include <QVariant>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace service {
namespace {

// ASCII only, so a Chinese character standing directly before an address ends its prefix.
bool addressChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// A document that loads nothing: an image or style sheet named by the page stays out.
class InertDocument : public QTextDocument {
protected:
    QVariant loadResource(int type, const QUrl& name) override {
        Q_UNUSED(type);
        Q_UNUSED(name);
        return QVariant();
    }
};

// Latin-1 maps each byte to one character, so the ASCII charset name can be found whatever the
// encoding of the bytes. The name is lowered because decodePage and decoderName compare it with
// lower-case names.
QByteArray charsetOf(const QByteArray& text) {
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

// GB2312 and GBK pages are read with their superset.
QByteArray decoderName(const QByteArray& charset) {
    if (charset == "gb2312" || charset == "gbk" || charset == "x-gbk" || charset == "cp936") return "GB18030";
    return charset;
}

// Where the ".com" or ".COM" that a candidate whose "@" stands at `at` would end with ends:
// the last letter of the first one after it; -1 when none.
qsizetype comEnd(QStringView t, qsizetype at) {
    const qsizetype c = t.indexOf(u".com", at + 1), C = t.indexOf(u".COM", at + 1);
    // With both found the nearer one counts; otherwise max picks the one that is not -1, or -1
    // when both are missing.
    const qsizetype dot = (c >= 0 && C >= 0) ? std::min(c, C) : std::max(c, C);
    return dot < 0 ? -1 : dot + 3;
}

constexpr qsizetype kLongestCandidate = 31;   // e - s at most 30
constexpr qsizetype kLongestPrefix = 15;

// Whether the result's text holds the candidate. A candidate that stands in the text lies
// inside one collected address (the separators hold a carriage return, which no candidate
// from a page's text does), with its "@" on one of that address's and its end on the first
// ".com" after it: one of the stretches noted when the address was added.
bool holds(const ScanResult& r, const QString& candidate) {
    if (candidate.contains(QLatin1Char('\r'))) return r.text.contains(candidate);
    const auto found = r.stretches.constFind(qHash(candidate));
    // A missing hash proves absence, because add notes each stretch a candidate could match. A
    // hash that is found proves nothing yet, so the text itself is compared next.
    if (found == r.stretches.cend()) return false;
    if (QStringView(r.text).mid(*found, candidate.size()) == candidate) return true;
    return r.text.contains(candidate);   // two stretches of one hash
}

void add(ScanResult& r, const QString& address) {
    r.text += r.text.isEmpty() ? QStringLiteral("\r") : QStringLiteral(";\r");
    // Taken after the separator is appended, so that from + start is a position in r.text.
    const qsizetype from = r.text.size();
    r.text += address;
    ++r.count;
    const QStringView t(address);
    for (qsizetype at = t.indexOf(QLatin1Char('@')); at >= 0; at = t.indexOf(QLatin1Char('@'), at + 1)) {
        const qsizetype end = comEnd(t, at);
        // When no ending follows this "@", none can follow a later one.
        if (end < 0) break;
        for (qsizetype start = at; start >= 0 && at - start <= kLongestPrefix; --start) {
            if (start < at && !addressChar(t.at(start))) break;
            // scanUnit turns down candidates over 31 characters, so longer stretches need no
            // entry. The limits here and there must stay equal, or holds would miss duplicates.
            if (end - start + 1 > kLongestCandidate) continue;
            r.stretches.insert(qHash(t.mid(start, end - start + 1)), from + start);
        }
    }
}

} // namespace

void scanUnit(const QString& t, const QStringList& excluded, ScanResult& result) {
    // 1-based positions, as the scan is defined
    const qsizetype a = t.indexOf(QLatin1Char('@')) + 1;
    // 0 means there is no "@", and 1 means nothing stands before it.
    if (a < 2) return;
    const qsizetype low = std::max<qsizetype>(a - 15, 1);
    qsizetype s = low;
    for (qsizetype p = a - 1; p >= low; --p) {
        if (!addressChar(t.at(p - 1))) {
            s = p + 1;
            break;
        }
    }
    const qsizetype c = t.indexOf(QStringLiteral(".com")) + 1;
    const qsizetype C = t.indexOf(QStringLiteral(".COM")) + 1;
    const qsizetype dot = (c && C) ? std::min(c, C) : std::max(c, C);
    // Covers a unit without an ending, where dot is 0, as well as an ending that starts within the
    // first five characters.
    if (dot <= 5) return;
    const qsizetype e = dot + 3;
    if (e - s > 30 || e < a) return;
    const QString candidate = t.mid(s - 1, e - s + 1);
    for (const QString& x : excluded)
        if (!x.isEmpty() && candidate.contains(x)) return;
    if (holds(result, candidate)) return;
    add(result, candidate);
}

QStringList parseExcludedProviders(const QString& setting) {
    QStringList out;
    static const QRegularExpression sep(QStringLiteral("[;,\\s；，]+"));
    for (const QString& part : setting.split(sep, Qt::SkipEmptyParts)) {
        // Entries without a leading "@", or with nothing after it, are dropped and do not count
        // towards the three.
        if (!part.startsWith(QLatin1Char('@')) || part.size() < 2) continue;
        out << part;
        if (out.size() == 3) break;
    }
    return out;
}

QStringList excludedProviders() { return parseExcludedProviders(qEnvironmentVariable("ZHANGTAO_EMAIL_EXCLUDE")); }

QString decodePage(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty()) {
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        // Only the first 4096 bytes are searched for the meta charset.
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(4096)));
        if (m.hasMatch()) charset = m.captured(1).toLatin1().toLower();
    }
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QStringDecoder decoder(decoderName(charset).constData());
        // An unknown charset name, or bytes that do not fit the named charset, fall through to
        // UTF-8 below.
        if (decoder.isValid()) {
            const QString text = decoder.decode(body);
            if (!decoder.hasError()) return text;
        }
    }
    return QString::fromUtf8(body);
}

QStringList scanUnits(const QString& html) {
    InertDocument doc;
    doc.setHtml(html);
    QStringList units;
    // scanUnit takes one address per unit, so the smaller units that follow can yield addresses
    // the whole text hides behind its first one. What they repeat is turned down by holds.
    units << doc.toPlainText();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString blockText = b.text();
        if (blockText.isEmpty()) continue;
        units << blockText;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A block made of a single fragment would otherwise be listed twice.
            if (f.isValid() && f.text() != blockText) units << f.text();
        }
    }
    return units;
}

namespace {

// Counts the scans that are queued or running. The lock guards count, and ended is signalled
// whenever a scan finishes.
struct Running {
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};

Running& running() {
    static Running* r = new Running;   // outlives the statics a late scan could still reach
    return *r;
}

} // namespace

void PageScan::waitForAll() {
    Running& r = running();
    std::unique_lock<std::mutex> hold(r.lock);
    r.ended.wait(hold, [&] { return r.count == 0; });
}

std::shared_ptr<PageScan> PageScan::start(QByteArray body, QByteArray contentType, QStringList excluded, ScanResult result) {
    auto scan = std::make_shared<PageScan>();
    scan->body_ = std::move(body);
    scan->contentType_ = std::move(contentType);
    scan->excluded_ = std::move(excluded);
    scan->result_ = std::move(result);
    // A function-local static, so the quit handler is connected once, on the first start. The
    // application object has to exist by then, or no handler is connected at all.
    static const bool waitsAtQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { PageScan::waitForAll(); });
        return true;
    }();
    Q_UNUSED(waitsAtQuit);
    {
        Running& r = running();
        const std::lock_guard<std::mutex> hold(r.lock);
        // Counted before the scan is queued, so a waitForAll that comes before a pool thread picks
        // it up still waits for it.
        ++r.count;
    }
    // the pool's own reference keeps the scan alive after a stop has left it
    QThreadPool::globalInstance()->start([scan] {
        scan->run();
        Running& r = running();
        const std::lock_guard<std::mutex> hold(r.lock);
        --r.count;
        r.ended.notify_all();
    });
    return scan;
}

void PageScan::run() {
    const auto stopped = [this] { return stop_.load(std::memory_order_relaxed); };
    const QString html = decodePage(body_, contentType_);
    body_.clear();
    if (!stopped()) {
        const QStringList units = scanUnits(html);
        // The stop flag is looked at between units, so a stopped scan may leave result_ partly
        // extended.
        for (qsizetype i = 0; i < units.size() && !stopped(); ++i) scanUnit(units[i], excluded_, result_);
    }
    // Also set after a stop. The release store pairs with the acquire load in done(): a caller
    // that sees true also sees the finished result_, and therefore take() must wait for it.
    done_.store(true, std::memory_order_release);
}

bool hasPagePlaceholder(const QString& address) {
    return address.contains(QStringLiteral("(*)")) || address.contains(QStringLiteral("（*）"));
}

QString pageFromTemplate(const QString& templateText, int page) {
    QString out = templateText;
    const QString number = QString::number(page);
    if (out.contains(QStringLiteral("(*)"))) return out.replace(QStringLiteral("(*)"), number);
    return out.replace(QStringLiteral("（*）"), number);
}

// Reads the number at the start and ignores what follows: "12abc" gives 12, "2.5" gives 2 and
// "3.5" gives 4. It stays a double, so that planRun can check the range of a huge entry before
// converting it to int.
double leadingNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[ \\t]*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return 0;
    return std::nearbyint(m.captured(1).toDouble());   // to even on a half, as CInt does
}

RunPlan planRun(const QString& address, bool ticked, const QString& firstPage, const QString& lastPage) {
    RunPlan plan;
    // If one of these is missing, the address is read as a single page, just as it was typed.
    plan.multiPage = hasPagePlaceholder(address) && ticked && !firstPage.isEmpty() && !lastPage.isEmpty();
    if (!plan.multiPage) {
        const QString fit = net::pageAddress(address);
        if (fit.isEmpty()) plan.stop = QStringLiteral("网址无效：") + address;
        else plan.addresses << fit;
        return plan;
    }
    const double first = leadingNumber(firstPage), last = leadingNumber(lastPage);
    if (first < 0 || last < 0 || first > kMaxPageNumber || last > kMaxPageNumber) {
        plan.stop = QStringLiteral("页码应在 0 到 32767 之间。");
        return plan;
    }
    if (last < first) {
        plan.stop = QStringLiteral("错误提示：录入的开始页码大于结束页码，请重新输入。");
        return plan;
    }
    // Both ends count: 1 to 100 is accepted, 1 to 101 is refused.
    if (last - first + 1 > kMaxPagesPerRun) {
        plan.stop = QStringLiteral("一次最多提取 100 页，请缩小页码范围。");
        return plan;
    }
    plan.templateText = address;
    for (int page = int(first); page <= int(last); ++page) {
        const QString pageAddress = pageFromTemplate(address, page);
        const QString fit = net::pageAddress(pageAddress);
        if (fit.isEmpty()) {
            // One unusable address drops the whole plan, so a plan with a stop message carries no
            // pages or addresses.
            plan = RunPlan{};
            plan.multiPage = true;
            plan.stop = QStringLiteral("网址无效：") + pageAddress;
            return plan;
        }
        // pages and addresses grow in step, so the same index in both means the same page.
        plan.pages << page;
        plan.addresses << fit;
    }
    return plan;
}

QString countText(int count) { return QStringLiteral("  共提取到邮箱数量： %1").arg(count); }
QString completionText(int count) { return QStringLiteral("完成。  共提取到邮箱数量： %1").arg(count); }
QString stoppedText(int count) { return QStringLiteral("已停止。  共提取到邮箱数量： %1").arg(count); }

} // namespace service
