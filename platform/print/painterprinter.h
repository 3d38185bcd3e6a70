#pragma once
// The back ends that paint: a QPainter on a paged device, opened at the first output with the
// document's orientation, scaled so that one unit is one twip from the top-left corner of the
// printable area. PdfPrinter writes an A4 file beside its target and renames it at the end.

#include "platform/print/printer.h"

#include <QPainter>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;

namespace print {

class PainterPrinter : public Printer {
public:
    ~PainterPrinter() override;

protected:
    // `device` is not owned; `name` names it in messages ("打印机“…”", "PDF 文件“…”");
    // `cannotBegin` is the message when the device does not start (by default from the name).
    void attach(QPagedPaintDevice* device, const QString& name, const QString& cannotBegin = QString());
    void drawText(double x, double y, const QString& text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void finishDocument() override;
    // Called once the painter has ended the document.
    virtual void documentEnded() {}
    const QString& deviceName() const { return name_; }
    // Ends an unfinished document before its device goes away.
    void abandon();

private:
    void begin();

    QPagedPaintDevice* device_ = nullptr;
    QString name_, cannotBegin_;
    QPainter painter_;
};

class PdfPrinter : public PainterPrinter {
public:
    explicit PdfPrinter(const QString& path, const QString& title = QString());
    ~PdfPrinter() override;

    const QString& path() const { return path_; }

protected:
    void documentEnded() override;

private:
    QString path_, temp_;
    std::unique_ptr<QPdfWriter> writer_;
};

// The printable area of the PDF back end: A4 with 0.5 cm margins, in twips.
double pdfPrintableWidth(Orientation o);
double pdfPrintableHeight(Orientation o);

} // namespace print
