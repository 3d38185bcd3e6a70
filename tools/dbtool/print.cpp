#include "tools/dbtool/print.h"

#include "app/core/attach.h"
#include "database/vouchers/print.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/answerer.h"
#include "sheetlayout/voucherprint.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>

namespace dbtool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：dbtool print-vouchers 账套文件 年 月 输出文件(.pdf|.xlsm) [--vouchers 记-1,记-5]\n");
    return 2;
}

} // namespace

int printVouchersCommand(const QStringList& args) {
    if (args.size() != 5 && args.size() != 7) return usage();
    bool okYear = false, okMonth = false;
    const int year = args[2].toInt(&okYear), month = args[3].toInt(&okMonth);
    const QString out = args[4];
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (!okYear || !okMonth || month < 1 || month > 12 || (suffix != QLatin1String("pdf") && suffix != QLatin1String("xlsm")))
        return usage();
    QStringList listed;
    if (args.size() == 7) {
        if (args[5] != QLatin1String("--vouchers")) return usage();
        for (const QString& v : args[6].split(QLatin1Char(','), Qt::SkipEmptyParts)) listed << v.trimmed();
        if (listed.isEmpty()) return usage();
    }
    // messages printed; the generation asks no question, any would be declined
    booktool::ConsoleAnswerer console(ui::vbNo);
    try {
        const QString mdb = args[1];
        // the same words for a missing file, a folder or a foreign file as every command
        if (const QString why = db::checkDatabaseFile(mdb); !why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        // the listed vouchers of the month, else all of them, read by their keys as 打印 of
        // the query page reads them; each listed one is named as the other voucher commands
        // name a voucher (记-30, or 30 where one word holds it), and one the month does not
        // hold stops the print rather than drop out of it unsaid
        std::vector<dbvouchers::VoucherKey> keys = dbvouchers::monthVoucherKeys(mdb, year, month);
        if (!listed.isEmpty()) {
            QStringList held;
            for (const dbvouchers::VoucherKey& k : keys) held << k.voucherNo.trimmed();
            QStringList chosen, missing;
            for (const QString& given : listed) {
                const cli::VoucherChoice c = cli::chooseVoucher(year, month, given, held);
                if (!c.several.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(c.message));
                    return 1;
                }
                if (c.number.isEmpty()) missing << given;
                else if (!chosen.contains(c.number)) chosen << c.number;
            }
            if (!missing.isEmpty()) {
                std::fprintf(stderr, "%s没有打印任何凭证。\n", qPrintable(cli::missingVoucherText(year, month, missing.join(QStringLiteral("、")))));
                return 1;
            }
            std::erase_if(keys, [&](const dbvouchers::VoucherKey& k) { return !chosen.contains(k.voucherNo.trimmed()); });
        }
        if (keys.empty()) {
            std::fprintf(stderr, "提示：%d 年 %d 月没有要打印的凭证。\n", year, month);
            return 1;
        }
        // the print workbook opens in the program's one spreadsheet application and stays
        // out of the attachment; the list's 200 lines bound a selection, not a month printed here
        sheet::Workbook* book =
            dbvouchers::printVouchers(app::spreadsheetApplication(), mdb, keys, ui::facadeTalk(), dbvouchers::kNoPrintLineLimit).book();
        if (!book) return 1;
        sheet::Worksheet* sheet = book->findSheet(layout::kPrintSheet);
        if (!sheet) return 1;
        if (suffix == QLatin1String("pdf")) std::printf("%d 页\n", sheetwindow::printSheetToPdf(sheet, out));
        else cli::saveAs(*book, out);
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

} // namespace dbtool
