/*
 * Turns drawing calls in twips into QPainter output on a paged device, and into a PDF file in
 * particular. A derived class hands over its device through attach before anything is drawn. Both
 * drawing calls and finishDocument go through begin, which starts the painter once; finishDocument
 * then ends it and lets documentEnded deliver the result. Failures leave as PrintError.
 */
#include "platform/print/painterprinter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace print {

namespace {

constexpr double kPdfMarginMm = 5.0;
constexpr double kTwipsPerMm = kTwipsPerInch / 25.4;

QPageLayout::Orientation qtOrientation(Orientation o) {
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// A derived class's members are gone by now, so one that owns its device must call abandon in its
// own destructor.
PainterPrinter::~PainterPrinter() { abandon(); }

void PainterPrinter::abandon() {
    if (painter_.isActive()) painter_.end();
}

void PainterPrinter::attach(QPagedPaintDevice* device, const QString& name, const QString& cannotBegin) {
    device_ = device;
    name_ = name;
    cannotBegin_ = cannotBegin.isEmpty() ? QStringLiteral("%1无法开始打印。").arg(name) : cannotBegin;
}

void PainterPrinter::begin() {
    if (painter_.isActive()) return;
    // the orientation in force at the first output holds for the document
    device_->setPageOrientation(qtOrientation(orientation()));
    if (!painter_.begin(device_)) throw PrintError(cannotBegin_);
    const double perTwip = device_->logicalDpiX() / kTwipsPerInch;
    // Scaling follows the device: at 600 dpi one twip becomes 600/1440, about 0.417 device units.
    painter_.scale(perTwip, device_->logicalDpiY() / kTwipsPerInch);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black);
    pen.setWidthF(0);   // the device's thinnest line, as the printer's default pen
    pen.setCosmetic(true);
    painter_.setPen(pen);
}

void PainterPrinter::drawText(double x, double y, const QString& text) {
    begin();
    const QFont f = currentFont();
    painter_.setFont(f);
    // QPainter places text by its baseline, so adding the ascent makes y the top of the line.
    painter_.drawText(QPointF(x, y + QFontMetricsF(f).ascent()), text);
}

void PainterPrinter::drawLine(double x1, double y1, double x2, double y2) {
    begin();
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PainterPrinter::finishDocument() {
    // A document without any output still has to be started here, or end() would fail on an
    // inactive painter.
    begin();
    if (!painter_.end()) throw PrintError(QStringLiteral("%1未能完成打印。").arg(name_));
    documentEnded();
}

PdfPrinter::PdfPrinter(const QString& path, const QString& title) : path_(path), temp_(path + QStringLiteral(".part")) {
    writer_ = std::make_unique<QPdfWriter>(temp_);
    // With one dot per twip, the scale set in begin comes out as 1.
    writer_->setResolution(int(kTwipsPerInch));
    writer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                       QPageLayout::Millimeter));
    writer_->setCreator(QStringLiteral("墨枢小灵雀财务软件"));
    if (!title.isEmpty()) writer_->setTitle(title);
    attach(writer_.get(), QStringLiteral("PDF 文件“%1”").arg(path), QStringLiteral("无法写入 PDF 文件“%1”。").arg(path));
}

PdfPrinter::~PdfPrinter() {
    // a document never ended leaves no file behind
    abandon();
    writer_.reset();
    if (QFile::exists(temp_)) QFile::remove(temp_);
}

void PdfPrinter::documentEnded() {
    if (!QFile::exists(temp_)) throw PrintError(QStringLiteral("无法写入 PDF 文件“%1”。").arg(path_));
    // QFile::rename does not replace an existing file, so the target has to go first.
    QFile::remove(path_);
    if (!QFile::rename(temp_, path_)) {
        QFile::remove(temp_);
        throw PrintError(QStringLiteral("无法写入 PDF 文件“%1”。").arg(path_));
    }
}

double pdfPrintableWidth(Orientation o) {
    // Portrait: (210 - 10) mm at about 56.69 twips per mm gives about 11339.
    return ((o == Orientation::Portrait ? 210.0 : 297.0) - 2 * kPdfMarginMm) * kTwipsPerMm;
}

double pdfPrintableHeight(Orientation o) {
    return ((o == Orientation::Portrait ? 297.0 : 210.0) - 2 * kPdfMarginMm) * kTwipsPerMm;
}

} // namespace print
