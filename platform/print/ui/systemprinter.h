#pragma once
// The system's default printer as a printer object (Qt print support, so on the widget side),
// and the one way a command prints a document: at once on the default printer, with no
// dialog; without a printer the user is told and may save the document as a PDF file.

#include "platform/print/painterprinter.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;

namespace printui {

// The default printer with its default paper; throws print::PrintError when there is none.
class SystemPrinter : public print::PainterPrinter {
public:
    explicit SystemPrinter(const QString& documentName);
    ~SystemPrinter() override;

private:
    std::unique_ptr<QPrinter> printer_;
};

using Drawing = std::function<void(print::Printer&)>;

// Whether a default printer is installed.
bool hasDefaultPrinter();

// Draws the document on the default printer. Without one: "没有可用的打印机" and the offer
// to save it as PDF (the save dialog proposes `pdfSuggestion`). A failing printer or file is
// told with its message. True when the document went to the printer or into a file.
bool printDocument(const Drawing& draw, const QString& documentName, const QString& pdfSuggestion);
// The same with the printer's presence given (tests, and callers that already asked).
bool printDocument(const Drawing& draw, const QString& documentName, const QString& pdfSuggestion, bool printerInstalled);

// The question and the save dialog's filter of the no-printer path.
QString noPrinterQuestion();
QString pdfFilter();

} // namespace printui
