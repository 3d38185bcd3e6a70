#include "platform/print/recording.h"
#include "service/printertest.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr double kCm = 566.93;
constexpr double kEps = 0.01;

double cm(double v) { return v * kCm; }

struct Drawn {
    std::vector<print::PrintOp> vertical, horizontal, texts;
    int documents = 0;
};

Drawn draw(service::TestTable table) {
    print::RecordingPrinter p;
    service::drawTestTable(p, table);
    Drawn d;
    for (const print::PrintOp& op : p.lines()) (std::abs(op.x - op.x2) < kEps ? d.vertical : d.horizontal).push_back(op);
    d.texts = p.texts();
    d.documents = p.documents();
    return d;
}

QStringList dataTexts(const Drawn& d) {
    QStringList out;
    for (const print::PrintOp& t : d.texts)
        if (t.text.startsWith(QStringLiteral("Data "))) out << t.text;
    return out;
}

} // namespace

// Four rows of three 3 cm columns from (2 cm, 2 cm): an empty line, then the header at the
// margins; four boundaries drawn row by row (16 lines, each one row high), five rules of 9 cm,
// Data 1 to 12 at the left boundary of their cell's top line, "Arial" 10; one document.
TEST(PrinterTest, FourRowTable) {
    const Drawn d = draw(service::TestTable::FourRows);
    EXPECT_EQ(d.documents, 1);
    ASSERT_GE(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].text, QString());
    EXPECT_EQ(d.texts[1].text, QStringLiteral("Table Header"));
    EXPECT_NEAR(d.texts[1].x, cm(2), kEps);
    EXPECT_NEAR(d.texts[1].y, cm(2), kEps);
    EXPECT_EQ(d.texts[1].font, QStringLiteral("Arial"));
    EXPECT_EQ(d.texts[1].size, 10);

    ASSERT_EQ(d.vertical.size(), 16u);
    for (size_t k = 0; k < d.vertical.size(); ++k) {
        const int r = int(k / 4) + 1;
        EXPECT_NEAR(d.vertical[k].x, cm(2) + cm(3) * double(k % 4), kEps) << k;
        EXPECT_NEAR(d.vertical[k].y, cm(2) + r * cm(0.6), kEps) << k;
        EXPECT_NEAR(d.vertical[k].y2, cm(2) + (r + 1) * cm(0.6), kEps) << k;
    }
    ASSERT_EQ(d.horizontal.size(), 5u);
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_NEAR(d.horizontal[r].x, cm(2), kEps);
        EXPECT_NEAR(d.horizontal[r].x2 - d.horizontal[r].x, cm(9), kEps);
        EXPECT_NEAR(d.horizontal[r].y, cm(2) + double(r + 1) * cm(0.6), kEps);
    }
    ASSERT_EQ(dataTexts(d).size(), 12);
    for (int n = 1; n <= 12; ++n) {
        const print::PrintOp& t = d.texts[size_t(n + 1)];
        EXPECT_EQ(t.text, QStringLiteral("Data %1").arg(n));
        EXPECT_NEAR(t.x, cm(2) + cm(3) * ((n - 1) % 3), kEps) << n;
        EXPECT_NEAR(t.y, cm(2) + ((n - 1) / 3 + 1) * cm(0.6), kEps) << n;
    }
}

// Twenty rows of eight columns from (1.6 cm, 2 cm): nine boundaries over the whole height,
// 21 rules of 17.6 cm, six texts a row 0.12 cm below its top line in the columns of 2 cm or
// more (1, 3, 4, 5, 7, 8), Data 1 to 120; the 0.8 cm columns stay empty.
TEST(PrinterTest, TwentyRowTable) {
    const Drawn d = draw(service::TestTable::TwentyRows);
    EXPECT_EQ(d.documents, 1);
    EXPECT_EQ(d.texts[1].text, QStringLiteral("Table Header"));
    EXPECT_NEAR(d.texts[1].x, cm(1.6), kEps);
    EXPECT_NEAR(d.texts[1].y, cm(2), kEps);
    const std::vector<double> bounds = {0, 3.6, 4.4, 6.6, 8.8, 12.4, 13.2, 15.4, 17.6};
    ASSERT_EQ(d.vertical.size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(d.vertical[k].x, cm(1.6) + cm(bounds[k]), kEps) << k;
        EXPECT_NEAR(d.vertical[k].y, cm(2) + cm(0.6), kEps);
        EXPECT_NEAR(d.vertical[k].y2, cm(2) + 21 * cm(0.6), kEps);
    }
    ASSERT_EQ(d.horizontal.size(), 21u);
    for (const print::PrintOp& h : d.horizontal) EXPECT_NEAR(h.x2 - h.x, cm(17.6), kEps);
    const QStringList data = dataTexts(d);
    ASSERT_EQ(data.size(), 120);
    const std::vector<double> textColumns = {0, 4.4, 6.6, 8.8, 13.2, 15.4};
    for (int n = 1; n <= 120; ++n) {
        const print::PrintOp& t = d.texts[size_t(n + 1)];
        EXPECT_EQ(t.text, QStringLiteral("Data %1").arg(n));
        EXPECT_NEAR(t.x, cm(1.6) + cm(textColumns[size_t((n - 1) % 6)]), kEps) << n;
        EXPECT_NEAR(t.y, cm(2) + ((n - 1) / 6 + 1) * cm(0.6) + cm(0.12), kEps) << n;
    }
}

// booktool printer-test writes the drawing into a PDF without windows or printer; a file that
// cannot be written is its message and exit 1.
TEST(PrinterTest, BooktoolWritesThePdf) {
    zt::test::ScratchDir dir;
    QString out;
    ASSERT_EQ(zt::test::runTool("booktool", {"printer-test", "1", dir.file("t1.pdf")}, &out), 0) << out.toStdString();
    ASSERT_EQ(zt::test::runTool("booktool", {"printer-test", "2", dir.file("t2.pdf")}, &out), 0) << out.toStdString();
    QFile pdf(dir.file("t1.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(zt::test::runTool("booktool", {"printer-test", "1", dir.file("no/such/folder/t.pdf")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("无法写入"))) << out.toStdString();
    EXPECT_EQ(zt::test::runTool("booktool", {"printer-test", "3", dir.file("t3.pdf")}, &out), 2);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const auto& [file, want] : {std::pair{"t1.pdf", "Data 12"}, std::pair{"t2.pdf", "Data 120"}}) {
        QProcess p;
        p.start(pdftotext, {dir.file(file), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(zt::test::kProcessWaitMs));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("Table Header"))) << file;
        EXPECT_TRUE(text.contains(QString::fromLatin1(want))) << file;
    }
}
