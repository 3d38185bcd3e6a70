#include "platform/sheetwindow/textwidth.h"

#include "platform/sheetwindow/celllook.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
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

void installTextWidthProvider(Application* app) {
    if (app) app->textWidthProvider = &shownTextWidth;
}

} // namespace sheetwindow
