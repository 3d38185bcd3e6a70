/*
 * Sends a document, given as a drawing callback, to the default printer or, without one and if the
 * user agrees, into a PDF file. The callback sees only a print::Printer, so the same drawing code
 * serves both paths. A PrintError from either path becomes a message box and a false result, while
 * other exceptions pass on to the caller.
 */
#include "platform/print/ui/systemprinter.h"

#include "platform/ui/core/dialogs.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace printui {

SystemPrinter::SystemPrinter(const QString& documentName) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw print::PrintError(QStringLiteral("没有可用的打印机。"));
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer_->setDocName(documentName);
    attach(printer_.get(), QStringLiteral("打印机“%1”").arg(info.printerName()));
}

SystemPrinter::~SystemPrinter() {
    // a document never ended goes nowhere
    if (printer_ && printer_->printerState() == QPrinter::Active) printer_->abort();
    // Called here because printer_ is destroyed before the base class destructor runs, and attach
    // gave the base its raw pointer.
    abandon();
}

bool hasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

QString noPrinterQuestion() { return QStringLiteral("没有可用的打印机。是否将报表另存为 PDF 文件？"); }

QString pdfFilter() { return QStringLiteral("PDF 文件 (*.pdf)"); }

bool printDocument(const Drawing& draw, const QString& documentName, const QString& pdfSuggestion) {
    return printDocument(draw, documentName, pdfSuggestion, hasDefaultPrinter());
}

bool printDocument(const Drawing& draw, const QString& documentName, const QString& pdfSuggestion, bool printerInstalled) {
    try {
        if (printerInstalled) {
            SystemPrinter printer(documentName);
            draw(printer);
            return true;
        }
        if (ui::MsgBox(noPrinterQuestion(), ui::vbYesNo | ui::vbQuestion) != ui::vbYes) return false;
        QString path = ui::GetSaveFileName(QStringLiteral("另存为 PDF 文件"), pdfSuggestion, pdfFilter());
        // An empty path counts as a refusal: no file and no message.
        if (path.isEmpty()) return false;
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
        {
            // The inner block destroys the PdfPrinter before the message below reports the file as
            // saved.
            print::PdfPrinter pdf(path, documentName);
            draw(pdf);
        }
        ui::MsgBox(QStringLiteral("报表已另存为 PDF 文件：%1").arg(path), ui::vbInformation);
        return true;
    } catch (const print::PrintError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
        return false;
    }
}

} // namespace printui
