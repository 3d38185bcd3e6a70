/*
 * Draws one of two test tables, chosen by the argument 1 or 2, into a PDF and reports the result
 * through the exit code: 2 for bad usage, 1 for a print error.
 */
#include "printertest.h"

#include "platform/print/painterprinter.h"
#include "service/printertest.h"

#include <cstdio>

namespace booktool {

int printerTestCommand(const QStringList& args) {
    if (args.size() != 3 || (args[1] != QLatin1String("1") && args[1] != QLatin1String("2"))) {
        std::fprintf(stderr, "用法：booktool printer-test 1|2 OUT.pdf\n");
        return 2;
    }
    const auto table = args[1] == QLatin1String("1") ? service::TestTable::FourRows : service::TestTable::TwentyRows;
    try {
        // The printer lives only inside the try block, so it is destroyed before the saved message
        // appears.
        print::PdfPrinter pdf(args[2], QStringLiteral("打印测试"));
        service::drawTestTable(pdf, table);
    } catch (const print::PrintError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("已保存：%s\n", qPrintable(args[2]));
    return 0;
}

} // namespace booktool
