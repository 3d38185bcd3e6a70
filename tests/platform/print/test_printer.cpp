// The printer object: what a text and a line do to the current position, the end of a
// document forgetting every setting, the font table's faces and widths, the PDF back end's
// page and atomic file, and the print command without a printer (asked, saved as PDF, or told
// why not) through the scripted answerer.
#include "platform/print/painterprinter.h"
#include "platform/print/recording.h"
#include "platform/print/ui/systemprinter.h"
#include "platform/ui/core/dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>

using print::Orientation;
using print::PrintOp;
using print::RecordingPrinter;

namespace {

// Compares the exact family name, case included.
bool installed(const QString& family) { return QFontDatabase::families().contains(family); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page box of a one-page PDF, points.
QSizeF mediaBox(const QByteArray& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)")).match(QString::fromLatin1(pdf));
    // The first box in the file is taken. Without a match the default QSizeF is returned, whose
    // sides are -1, so the size checks fail instead of passing by chance.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Draws one page and ends the document itself, so callers set an orientation beforehand and do not
// call endDoc. The position is set again before each item because printing a text moves it.
void drawSample(print::Printer& p) {
    p.setScaleTwips();
    p.setFontName(QStringLiteral("宋体"));
    p.setFontSize(14);
    p.setCurrentX(4876);
    p.setCurrentY(1134);
    p.printText(QStringLiteral("资产负债表"));
    p.setFontName(QStringLiteral("Arial Narrow"));
    p.setFontSize(10);
    p.setCurrentX(2000);
    p.setCurrentY(3000);
    p.printText(QStringLiteral("1,234.56"));
    p.setCurrentX(907);
    p.setCurrentY(2154);
    // Starts at the current position, so this is a horizontal rule from 907 to 10885 twips at
    // height 2154.
    p.line(10885, 2154);
    p.endDoc();
}

} // namespace

TEST(Printer, TextsAndLinesMoveTheCurrentPositionAsInVb) {
    RecordingPrinter p;
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(10);
    p.setCurrentX(1000);
    p.setCurrentY(2000);
    // Asked from the printer because the height depends on the font installed; the later checks
    // are relative to it.
    const double line = p.lineHeight();
    EXPECT_GT(line, 200);   // one line of a 10-point font is taller than its 200-twip size
    EXPECT_LT(line, 300);
    p.printText(QStringLiteral("A"));
    EXPECT_EQ(p.currentX(), 0);
    EXPECT_DOUBLE_EQ(p.currentY(), 2000 + line);
    p.printText(QStringLiteral("B"));   // a second text starts at the left edge, one line lower
    ASSERT_EQ(p.texts().size(), 2u);
    EXPECT_EQ(p.texts()[1].x, 0);
    EXPECT_DOUBLE_EQ(p.texts()[1].y, 2000 + line);
    p.setCurrentX(500);
    p.setCurrentY(600);
    // Runs from the current position (500, 600) and leaves it at the end point (700, 800), where
    // the next line begins.
    p.line(700, 800);
    EXPECT_EQ(p.currentX(), 700);
    EXPECT_EQ(p.currentY(), 800);
    p.line(700, 900);   // lines chain from the last end point
    ASSERT_EQ(p.lines().size(), 2u);
    EXPECT_EQ(p.lines()[1].x, 700);
    EXPECT_EQ(p.lines()[1].y, 800);
    EXPECT_EQ(p.lines()[1].y2, 900);
}

TEST(Printer, EndOfDocumentForgetsEverySetting) {
    RecordingPrinter p;
    p.setOrientation(Orientation::Landscape);
    p.setFontName(QStringLiteral("Arial Narrow"));
    p.setFontSize(14);
    p.setCurrentX(300);
    p.setCurrentY(400);
    p.printText(QStringLiteral("x"));
    // The recorder stores the settings in force with each text, so they can be checked after the
    // printer's own settings have changed.
    EXPECT_EQ(p.texts()[0].orientation, Orientation::Landscape);
    EXPECT_EQ(p.texts()[0].font, QStringLiteral("Arial Narrow"));
    EXPECT_EQ(p.texts()[0].size, 14);
    p.endDoc();
    // From here on these are the defaults a new document starts with: portrait, 宋体 at 10 points,
    // position at the origin.
    EXPECT_EQ(p.orientation(), Orientation::Portrait);
    EXPECT_EQ(p.fontName(), QStringLiteral("宋体"));
    EXPECT_EQ(p.fontSize(), 10);
    EXPECT_EQ(p.currentX(), 0);
    EXPECT_EQ(p.currentY(), 0);
    p.printText(QStringLiteral("y"));
    // The first document's text stays in the list, so the second one is at index 1.
    EXPECT_EQ(p.texts()[1].orientation, Orientation::Portrait);
    // Still one: the second text was printed but its document has not been ended.
    EXPECT_EQ(p.documents(), 1);
}

TEST(Printer, FontNamesMapToInstalledFaces) {
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        {"宋体", "AR PL UMing CN"},
        {"Arial", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"Courier New", "Courier New"},   // names without an entry are taken as they are
    };
    for (const auto& c : cases) {
        // The mapping is only a name lookup, so it is checked whether or not the face is
        // installed. The lower-case "arial narrow" shows that letter case does not matter.
        EXPECT_EQ(print::mappedFamily(QString::fromUtf8(c.name)), QString::fromUtf8(c.family)) << c.name;
        // The next check needs the real face. Without it the system substitutes another, and for a
        // name passed through unmapped nothing here says which.
        if (QString::fromUtf8(c.name) == QStringLiteral("Courier New") || !installed(QString::fromUtf8(c.family))) continue;
        // QFontInfo reports the face that was actually chosen, not the one asked for.
        EXPECT_EQ(QFontInfo(print::twipsFont(QString::fromUtf8(c.name), 10)).family(), QString::fromUtf8(c.family)) << c.name;
    }
}

TEST(Printer, NarrowAmountsMeasureAboutWhatTheWidthTableSays) {
    if (!installed(QStringLiteral("Liberation Sans Narrow"))) GTEST_SKIP() << "fonts-liberation is not installed";
    RecordingPrinter p;
    p.setFontName(QStringLiteral("Arial Narrow"));
    p.setFontSize(10);
    // 1,234.56 is 1.122222222 cm wide by the statements' table, 636 twips
    const double narrow = p.textWidth(QStringLiteral("1,234.56"));
    // 566.93 is the number of twips in a centimetre (1440 / 2.54). The product is about 636 twips
    // and the tolerance of 6 percent about 38.
    EXPECT_NEAR(narrow, 566.93 * 1.122222222, 566.93 * 1.122222222 * 0.06);
    p.setFontName(QStringLiteral("Arial"));
    const double wide = p.textWidth(QStringLiteral("1,234.56"));
    // Fails when both names end up in the same face, which the previous check alone might not
    // show.
    EXPECT_GT(wide, narrow * 1.1);
    p.setFontSize(20);   // widths follow the size
    // Twice the size must give twice the width; 2 percent is left for rounding in the font
    // metrics.
    EXPECT_NEAR(p.textWidth(QStringLiteral("1,234.56")), 2 * wide, wide * 0.02);
}

TEST(PdfPrinter, WritesAnA4PageOnlyWhenTheDocumentEnds) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("表.pdf"));
    {
        print::PdfPrinter pdf(path, QStringLiteral("资产负债表"));
        drawSample(pdf);
    }
    ASSERT_TRUE(QFile::exists(path));
    // The page is written under this temporary name first, and nothing of it may remain once the
    // document has ended.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    const QSizeF box = mediaBox(readAll(path));
    // A4 is 210 by 297 mm, which at 72 points to 25.4 mm is 595.3 by 841.9 points.
    EXPECT_NEAR(box.width(), 595.3, 1);
    EXPECT_NEAR(box.height(), 841.9, 1);
    // the printable area is 0.5 cm inside the paper's edges
    EXPECT_NEAR(print::pdfPrintableWidth(Orientation::Portrait), 20.0 * 566.93, 1);
    // A4 is 21.0 by 29.7 cm; half a centimetre off each edge leaves 20.0 by 28.7. Landscape swaps
    // the two, so its height equals the portrait width, about 11339 twips.
    EXPECT_NEAR(print::pdfPrintableHeight(Orientation::Landscape), 20.0 * 566.93, 1);
    EXPECT_NEAR(print::pdfPrintableWidth(Orientation::Landscape), 28.7 * 566.93, 1);
}

TEST(PdfPrinter, LandscapeTurnsOnlyItsOwnDocument) {
    zt::test::ScratchDir dir;
    // Landscape goes first, so an orientation that leaked into the next printer would turn the
    // portrait page.
    for (const Orientation o : {Orientation::Landscape, Orientation::Portrait}) {
        const QString path = dir.file(o == Orientation::Landscape ? QStringLiteral("l.pdf") : QStringLiteral("p.pdf"));
        print::PdfPrinter pdf(path);
        pdf.setOrientation(o);
        drawSample(pdf);
        // The printer is still alive here, so the finished file must already be in place after
        // endDoc, without waiting for the destructor.
        const QSizeF box = mediaBox(readAll(path));
        EXPECT_EQ(box.width() > box.height(), o == Orientation::Landscape) << path.toStdString();
    }
}

TEST(PdfPrinter, AnUnwritableTargetIsNamedAndLeavesNothing) {
    zt::test::ScratchDir dir;
    // The parent folder does not exist and must not be created either, as the listing at the end
    // confirms.
    const QString path = dir.file(QStringLiteral("没有的文件夹/表.pdf"));
    try {
        // Construction and drawing are both inside the try, so the test holds whichever of them
        // reports the error.
        print::PdfPrinter pdf(path);
        drawSample(pdf);
        FAIL() << "no error";
    } catch (const print::PrintError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(PdfPrinter, ADocumentNeverEndedLeavesNoFileAndKeepsTheOldOne) {
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("表.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // Destroyed at the end of this block without endDoc, so the half-drawn page has to be
        // dropped and must not replace the file already there.
        print::PdfPrinter pdf(path);
        pdf.setCurrentX(100);
        pdf.printText(QStringLiteral("half"));
    }
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

TEST(PdfPrinter, TextsAreFoundByPdftotext) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The tool is optional on a test computer, so its absence skips the test instead of failing
    // it.
    if (tool.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("t.pdf"));
    {
        print::PdfPrinter pdf(path);
        drawSample(pdf);
    }
    QProcess run;
    // The final dash sends the text to standard output, so there is no second file to read.
    run.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(zt::test::kProcessWaitMs));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("资产负债表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,234.56"))) << text.toStdString();
}

namespace {

// The painting back end on a printer device of another resolution (1200 dpi, where the PDF
// back end paints at 1440), written to a PDF file with the same margins.
class PrinterDevicePdf : public print::PainterPrinter {
public:
    explicit PrinterDevicePdf(const QString& path) {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(path);
        // The margins are 5 mm on each side, the same half centimetre as in the PDF back end, so
        // equal twips must land on equal points of the paper. The layout is set before the device
        // is attached and painting starts.
        printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                           QPageLayout::Millimeter));
        attach(&printer_, QStringLiteral("打印机“测试”"));
    }
    // printer_ belongs to this class and is destroyed before the base class destructor runs, so
    // the base has to let go of the device here.
    ~PrinterDevicePdf() override { abandon(); }

private:
    QPrinter printer_{QPrinter::HighResolution};
};

// Where pdftotext finds a word: left and top, points from the paper's corner.
std::optional<QPointF> wordAt(const QString& pdftotext, const QString& pdf, const QString& word) {
    QProcess run;
    run.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!run.waitForFinished(zt::test::kProcessWaitMs)) return std::nullopt;
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    // Takes the left and top of each word's box and skips its right and bottom. Only a whole-word
    // match counts, which suits the amount because it has no spaces; the first match wins, and a
    // word that is not found gives nullopt.
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(3) == word) return QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return std::nullopt;
}

} // namespace

TEST(PainterPrinter, TwipsCountFromThePrintableAreaOnEveryDevice) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    zt::test::ScratchDir dir;
    const QString a = dir.file(QStringLiteral("pdf.pdf")), b = dir.file(QStringLiteral("printer.pdf"));
    {
        print::PdfPrinter pdf(a);
        drawSample(pdf);
        PrinterDevicePdf printer(b);
        // The same drawing goes through both devices, so a difference in position can come only
        // from how each one scales twips and places its origin.
        drawSample(printer);
    }
    // 5 mm is about 14.17 points, so the amount is expected near 114.17 from the left and 164.17
    // from the top.
    const double margin = 5 / 25.4 * 72;   // points
    for (const QString& path : {a, b}) {
        // the amount at (2000, 3000) twips: 100 and 150 points inside the margins, its top at
        // the font's ascent above the baseline
        const std::optional<QPointF> at = wordAt(tool, path, QStringLiteral("1,234.56"));
        ASSERT_TRUE(at) << path.toStdString();
        EXPECT_NEAR(at->x(), margin + 100, 1.0) << path.toStdString();
        EXPECT_NEAR(at->y(), margin + 150, 1.5) << path.toStdString();
    }
}

// ---- the print command without a printer -----------------------------------------------

namespace {

struct Drawn {
    int count = 0;
    // The returned function keeps a pointer to this object, so the object must outlive it. The
    // count shows whether the print command ran the drawing, and how often.
    printui::Drawing drawing() {
        return [this](print::Printer& p) {
            ++count;
            drawSample(p);
        };
    }
};

} // namespace

TEST(PrintCommand, WithoutAPrinterTheUserMaySaveAsPdf) {
    zt::test::ScratchDir dir;
    const struct {
        const char* name;
        int answer;            // to the question
        // Empty stands for a cancelled save dialog.
        QString file;          // from the save dialog
        bool printed;
        QString written;       // the file that exists afterwards
        // A part of the last message shown. Where nothing more is said after the question, that is
        // the question itself.
        const char* lastMessage;
    } cases[] = {
        {"declined", ui::vbNo, QString(), false, QString(), "没有可用的打印机"},
        {"save dialog cancelled", ui::vbYes, QString(), false, QString(), "没有可用的打印机"},
        {"saved", ui::vbYes, dir.file(QStringLiteral("a.pdf")), true, dir.file(QStringLiteral("a.pdf")), "a.pdf"},
        {"suffix added", ui::vbYes, dir.file(QStringLiteral("b")), true, dir.file(QStringLiteral("b.pdf")), "b.pdf"},
        {"unwritable folder", ui::vbYes, dir.file(QStringLiteral("无/c.pdf")), false, QString(), "无法写入 PDF 文件"},
    };
    for (const auto& c : cases) {
        ui::ScriptedAnswerer answers;
        // Answers are queued before the command runs: first the one to the question, then the one
        // to the save dialog. When the question is declined the second is not needed.
        answers.pushMessage(c.answer);
        answers.pushFile(c.file);
        Drawn drawn;
        EXPECT_EQ(printui::printDocument(drawn.drawing(), QStringLiteral("表"), dir.file(QStringLiteral("建议.pdf")), false), c.printed)
            << c.name;
        // Fatal, because front() on an empty list would be undefined.
        ASSERT_FALSE(answers.shown().empty()) << c.name;
        EXPECT_EQ(answers.shown().front().text, printui::noPrinterQuestion()) << c.name;
        EXPECT_TRUE(answers.shown().front().text.startsWith(QStringLiteral("没有可用的打印机"))) << c.name;
        EXPECT_TRUE(answers.lastMessage().contains(QString::fromUtf8(c.lastMessage))) << c.name << ": "
                                                                                        << answers.lastMessage().toStdString();
        // The drawing runs once as soon as the user says yes and names a file. The unwritable
        // folder therefore counts 1 although the command returns false: the error comes from
        // writing, not from the choice.
        EXPECT_EQ(drawn.count, c.answer == ui::vbYes && !c.file.isEmpty() ? 1 : 0) << c.name;
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QFile::exists(c.written)) << c.name;
        }
        // A declined question opens no save dialog, so the second entry is checked only when there
        // is one; its answer is empty exactly when the dialog was cancelled.
        if (answers.shown().size() > 1) {
            EXPECT_EQ(answers.shown()[1].kind, ui::ShownDialog::SaveFile) << c.name;
            EXPECT_EQ(answers.shown()[1].answer.isEmpty(), c.file.isEmpty()) << c.name;
        }
    }
    // This path is only the suggestion passed to the command; no case picks it, so no file may
    // appear there.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("建议.pdf"))));
}
