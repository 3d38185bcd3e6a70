#include "platform/sheetwindow/textwidth.h"

#include "platform/sheetwindow/celllook.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <memory>

namespace sheetwindow {

using namespace sheet;

namespace {

// Metrics of a font as the window builds it from the style table, at 96 DPI; one per font.
const QFontMetricsF& metricsOf(const FontSpec& f) {
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);   // 96 DPI
        img.setDotsPerMeterY(3780);
        return img;
    }();
    const QString key = f.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return **it;
    auto m = std::make_shared<QFontMetricsF>(fontOf(f), &device);
    cache.insert(key, m);
    return *m;
}

// The characters that stand beside digits in the numbers, dates and row numbers of a list.
constexpr char16_t kNumberMarks[] = u",.-+:/%() ";

bool numberMark(char16_t ch) {
    for (char16_t m : kNumberMarks)
        if (m && m == ch) return true;
    return false;
}

// Whether the font gives every digit one advance and every pair and run of three of them,
// and every digit beside each number mark, the width "0" has there: then a text whose digits
// stand among digits and marks only measures as the same text with each digit a 0, and a long
// list of distinct amounts, row numbers and voucher numbers is shaped a few dozen times, not
// once per text.
bool plainDigits(const QFontMetricsF& m) {
    auto w = [&](std::initializer_list<char16_t> cs) {
        QString t;
        for (char16_t c : cs) t += QChar(c);
        return m.horizontalAdvance(t);
    };
    const double one = w({u'0'}), two = w({u'0', u'0'}), three = w({u'0', u'0', u'0'});
    for (char16_t a = u'0'; a <= u'9'; ++a) {
        if (w({a}) != one) return false;
        for (char16_t b = u'0'; b <= u'9'; ++b) {
            if (w({a, b}) != two) return false;
            for (char16_t c = u'0'; c <= u'9'; ++c)
                if (w({a, b, c}) != three) return false;
        }
        for (char16_t mark : kNumberMarks) {
            if (!mark) continue;
            if (w({a, mark}) != w({u'0', mark}) || w({mark, a}) != w({mark, u'0'})) return false;
        }
    }
    return true;
}

// plainDigits once per font: trying it shapes over a thousand texts, as long as a few hundred
// short fits take (a ledger export fits two captions and a table for each of its ledgers).
bool plainDigitsOf(const QFontMetricsF& m) {
    static QHash<const QFontMetricsF*, bool> tried;
    auto it = tried.constFind(&m);
    if (it == tried.constEnd()) it = tried.insert(&m, plainDigits(m));
    return *it;
}

bool digit(QChar ch) { return ch.unicode() >= u'0' && ch.unicode() <= u'9'; }

// The text with every digit a 0, into `out` (its room kept), when each digit stands beside
// digits and number marks only, as the font was tried (a voucher number "记-35000" measures as
// "记-00000"); false otherwise.
bool digitsAsZero(const QString& text, QString* out) {
    const qsizetype n = text.size();
    out->resize(n);
    QChar* o = out->data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (digit(ch)) {
            o[i] = QLatin1Char('0');
            continue;
        }
        if (!numberMark(ch.unicode()) && ((i > 0 && digit(text.at(i - 1))) || (i + 1 < n && digit(text.at(i + 1)))))
            return false;
        o[i] = ch;
    }
    return true;
}

} // namespace

double shownTextWidth(Worksheet* ws, int row, int col) {
    const QString text = displayText(ws, row, col);
    if (text.isEmpty()) return 0;
    StyleTable& st = ws->styles();
    std::uint32_t xf = styleAt(ws, row, col);
    if (xf >= st.xfCount()) xf = 0;
    const XfSpec& x = st.xf(xf);
    return metricsOf(st.font(x.fontId)).horizontalAdvance(text) + x.indent * 9;
}

double ShownTextWidths::operator()(Worksheet* ws, int row, int col, const QString& shown) {
    if (shown.isEmpty()) return 0;
    StyleTable& st = ws->styles();
    if (table_ != &st) { table_ = &st; byXf_.clear(); }
    std::uint32_t xf = styleAt(ws, row, col);
    if (xf >= st.xfCount()) xf = 0;
    if (xf >= byXf_.size()) byXf_.resize(std::size_t(xf) + 1);
    Look& look = byXf_[xf];
    if (!look.metrics) {
        const XfSpec& x = st.xf(xf);
        look.metrics = &metricsOf(st.font(x.fontId));
        look.indent = x.indent;
    }
    auto font = std::find_if(widths_.begin(), widths_.end(), [&](const FontWidths& w) { return w.metrics == look.metrics; });
    if (font == widths_.end()) font = widths_.insert(widths_.end(), {look.metrics, plainDigitsOf(*look.metrics), {}});
    QHash<QString, double>& known = font->known;
    const bool asZeros = font->plainDigits && digitsAsZero(shown, &zeros_);
    const QString& key = asZeros ? zeros_ : shown;
    auto hit = known.constFind(key);
    if (hit == known.constEnd()) {
        // repeats come close together (the lines of a voucher, of an account): a small memory
        // catches them, and the mostly distinct texts cannot grow it without bound. The key
        // is a copy of its own: the shown text may be the book's, read where it is kept.
        if (known.size() >= 20000) known.clear();
        hit = known.insert(QString(key.constData(), key.size()), look.metrics->horizontalAdvance(key));
    }
    return *hit + look.indent * 9;
}

void installTextWidthProvider(Application* app) {
    if (app) app->textWidthProvider = [] { return Application::TextWidth(ShownTextWidths()); };
}

} // namespace sheetwindow
