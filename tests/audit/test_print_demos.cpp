// The audit window's print demonstrations on the recording printer: where the table's texts
// and lines stand, the three text lines' spacing, one document per press.

#include "audit/printdemos.h"
#include "platform/print/recording.h"

#include <QSet>
#include <gtest/gtest.h>

namespace audittest {
namespace {

// Millimetres in twips.
double mm(double v) { return v * 1440.0 / 25.4; }

TEST(PrintDemos, TheTableStandsAtItsMillimetres) {
    print::RecordingPrinter p;
    audit::drawTableDemo(p);
    EXPECT_EQ(p.documents(), 1);
    const double h = mm(4), w = mm(30), x0 = mm(100), y0 = mm(5), tolerance = 0.01;
    const print::PrintOp* header = p.findText(QStringLiteral("Table Header"));
    ASSERT_NE(header, nullptr);
    EXPECT_NEAR(header->x, x0, tolerance);
    EXPECT_NEAR(header->y, y0, tolerance);
    EXPECT_EQ(header->font, QStringLiteral("Arial"));
    EXPECT_EQ(header->size, 10);
    int data = 0;
    for (const print::PrintOp& t : p.texts())
        if (t.text.startsWith(QStringLiteral("Data "))) ++data;
    EXPECT_EQ(data, 12);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const print::PrintOp* cell = p.findText(QStringLiteral("Data %1").arg(3 * i + j + 1));
            ASSERT_NE(cell, nullptr) << i << "," << j;
            EXPECT_NEAR(cell->x, x0 + j * w, tolerance) << cell->text.toStdString();
            EXPECT_NEAR(cell->y, y0 + (i + 1) * h, tolerance) << cell->text.toStdString();
        }
    // three vertical lines reaching the fourth row's bottom, four horizontal ones across
    QSet<qint64> verticals, horizontals;
    double deepest = 0;
    for (const print::PrintOp& l : p.lines()) {
        if (l.x == l.x2) {
            verticals << qRound64(l.x);
            EXPECT_NEAR(l.y, y0, tolerance);
            deepest = std::max(deepest, l.y2);
        } else {
            ASSERT_EQ(l.y, l.y2);
            horizontals << qRound64(l.y);
            EXPECT_NEAR(l.x, x0, tolerance);
            EXPECT_NEAR(l.x2, x0 + 3 * w, tolerance);
        }
    }
    EXPECT_EQ(verticals, (QSet<qint64>{qRound64(x0), qRound64(x0 + w), qRound64(x0 + 2 * w)}));
    EXPECT_EQ(horizontals, (QSet<qint64>{qRound64(y0 + h), qRound64(y0 + 2 * h), qRound64(y0 + 3 * h), qRound64(y0 + 4 * h)}));
    EXPECT_NEAR(deepest, y0 + 4 * h, tolerance);
}

TEST(PrintDemos, ThreeLinesOneLinePlusTheGapApart) {
    EXPECT_EQ(audit::demoGapTwips(), 454.0);   // 22.68 pt = 453.6 twips
    print::RecordingPrinter p;
    audit::drawTextDemo(p);
    const std::vector<print::PrintOp> texts = p.texts();
    ASSERT_EQ(texts.size(), 3u);
    const char* words[] = {"这是第一行文字", "这是第二行文字", "这是第三行文字"};
    print::RecordingPrinter measure;
    const double line = measure.lineHeight();   // the defaults: 宋体 10 pt
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[std::size_t(i)].text, QString::fromUtf8(words[i]));
        EXPECT_EQ(texts[std::size_t(i)].font, QStringLiteral("宋体"));
        EXPECT_EQ(texts[std::size_t(i)].x, i == 0 ? 100.0 : 0.0);
        EXPECT_DOUBLE_EQ(texts[std::size_t(i)].y, 100 + i * (line + 454));
    }
}

TEST(PrintDemos, EachDrawingIsADocumentOfItsOwn) {
    print::RecordingPrinter p;
    audit::drawTableDemo(p);
    audit::drawTableDemo(p);
    audit::drawTextDemo(p);
    EXPECT_EQ(p.documents(), 3);
    // the text demonstration after the table starts from the defaults, not from Arial
    EXPECT_EQ(p.texts().back().font, QStringLiteral("宋体"));
}

} // namespace
} // namespace audittest
