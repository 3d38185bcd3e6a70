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
    auto font = std::find_if(widths_.begin(), widths_.end(), [&](const auto& w) { return w.first == look.metrics; });
    if (font == widths_.end()) font = widths_.insert(widths_.end(), {look.metrics, {}});
    QHash<QString, double>& known = font->second;
    auto hit = known.constFind(shown);
    if (hit == known.constEnd()) {
        // repeats come close together (the lines of a voucher, of an account): a small memory
        // catches them, and the mostly distinct amounts cannot grow it without bound
        if (known.size() >= 20000) known.clear();
        hit = known.insert(shown, look.metrics->horizontalAdvance(shown));
    }
    return *hit + look.indent * 9;
}

void installTextWidthProvider(Application* app) {
    if (app) app->textWidthProvider = [] { return Application::TextWidth(ShownTextWidths()); };
}

} // namespace sheetwindow
