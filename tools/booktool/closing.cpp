#include "tools/booktool/closing.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/panelcommands.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/answerer.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/layout/layout.h"
#include "workbook/vouchers/closing.h"
#include "workbook/vouchers/depreciation.h"
#include "workbook/vouchers/entry.h"
#include "workbook/vouchers/numbering.h"

#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool close 账套文件 年 月 输出文件 [--items] [--word 转]\n"
                         "  booktool depreciate 账套文件 年 月 输出文件 [--word 转]\n"
                         "  booktool assets 账套文件 insert|delete 起始行 结束行 输出文件\n");
    return 2;
}

sheet::Workbook* open(const QString& file) {
    if (!QFileInfo::exists(file)) throw sheet::SheetError(QStringLiteral("找不到账套文件“%1”。").arg(file));
    sheet::Workbook* wb = app::spreadsheetApplication().Open(file);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    return wb;
}

bool period(const QString& y, const QString& m, int* year, int* month) {
    bool okY = false, okM = false;
    *year = y.toInt(&okY);
    *month = m.toInt(&okM);
    if (okY && okM && *year >= 1900 && *year <= 9999 && *month >= 1 && *month <= 12) return true;
    std::fprintf(stderr, "期间“%s 年 %s 月”无效：年为四位数字，月为 1 到 12。\n", qPrintable(y), qPrintable(m));
    return false;
}

// The options after the fixed arguments: --items (when allowed) and --word 转.
bool options(const QStringList& rest, bool itemsAllowed, bool* items, bool* transfer) {
    for (int i = 0; i < rest.size(); ++i) {
        if (itemsAllowed && rest[i] == QLatin1String("--items")) *items = true;
        else if (rest[i] == QLatin1String("--word") && i + 1 < rest.size() && rest[i + 1] == QStringLiteral("转")) *transfer = true, ++i;
        else return false;
    }
    return true;
}

int saved(sheet::Workbook* wb, const QString& out, const QString& what) {
    wb->SaveAs(out);
    std::printf("%s\n已保存：%s\n", qPrintable(what), qPrintable(out));
    return 0;
}


} // namespace

int closeCommand(const QStringList& args) {
    if (args.size() < 5) return usage();
    bool items = false, transfer = false;
    if (!options(args.mid(5), true, &items, &transfer)) return usage();
    int year = 0, month = 0;
    if (!period(args[2], args[3], &year, &month)) return 2;
    try {
        sheet::Workbook* wb = open(args[1]);
        vouchers::closing::Request rq;
        rq.yearText = args[2];
        rq.monthText = args[3];
        rq.items = items;
        rq.transfer = transfer;
        rq.word = vouchers::numbering::configuredWord(*wb);
        const vouchers::closing::Outcome o = vouchers::closing::runClosing(rq);
        if (!o.written) {
            std::fprintf(stderr, "没有生成结转凭证，未写出 %s。\n", qPrintable(args[4]));
            return 1;
        }
        return saved(wb, args[4], QStringLiteral("结转凭证 %1 写在凭证表第 %2 行起。").arg(o.number).arg(o.firstRow));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}

int depreciateCommand(const QStringList& args) {
    if (args.size() < 5) return usage();
    bool items = false, transfer = false;
    if (!options(args.mid(5), false, &items, &transfer)) return usage();
    int year = 0, month = 0;
    if (!period(args[2], args[3], &year, &month)) return 2;
    try {
        sheet::Workbook* wb = open(args[1]);
        // the typing aids name the accounts of the new lines, as in the program
        vouchers::registerProcedures(app::spreadsheetApplication());
        sheet::Worksheet* assets = wb->findSheet(layout::kFixedAssetSheet);
        if (!assets) throw sheet::SheetError(QStringLiteral("账套文件中没有工作表“固定资产表”。"));
        const sheet::Range l2 = assets->Cells(2, 12);
        const sheet::Protection protection = assets->protection();
        if (protection.on) assets->Unprotect(layout::kFixedAssetPassword);
        l2.setDate(vb::LastDayOfMonth(year, month));
        if (protection.on) assets->restoreProtection(protection);
        const QString word = transfer ? vouchers::numbering::kTransferWord : vouchers::depreciation::loadWord(*wb);
        vouchers::depreciation::Outcome o;
        if (!ui::runCommand([&] { o = vouchers::depreciation::bookDepreciation(*wb, word); })) {
            std::fprintf(stderr, "没有生成折旧凭证，未写出 %s。\n", qPrintable(args[4]));
            return 1;
        }
        return saved(wb, args[4], o.message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}

int assetsCommand(const QStringList& args) {
    if (args.size() != 6) return usage();
    const bool insert = args[2] == QLatin1String("insert");
    if (!insert && args[2] != QLatin1String("delete")) return usage();
    bool okF = false, okL = false;
    const int first = args[3].toInt(&okF), last = args[4].toInt(&okL);
    if (!okF || !okL || first < 1 || last < first) {
        std::fprintf(stderr, "行号“%s-%s”无效。\n", qPrintable(args[3]), qPrintable(args[4]));
        return 2;
    }
    try {
        sheet::Workbook* wb = open(args[1]);
        sheet::Worksheet* assets = wb->findSheet(layout::kFixedAssetSheet);
        if (!assets) throw sheet::SheetError(QStringLiteral("账套文件中没有工作表“固定资产表”。"));
        assets->setSelection({first, 1, last, 16384}, {first, 1});
        const YesAnswerer yes;
        bool done = false;
        ui::runCommand([&] {
            if (insert) app::panel::insertAssetRows(*wb);
            done = insert || app::panel::deleteAssetRows(*wb);
        });
        if (!done) {
            std::fprintf(stderr, "固定资产表没有改动，未写出 %s。\n", qPrintable(args[5]));
            return 1;
        }
        return saved(wb, args[5], QStringLiteral("固定资产表“合计”行现在在第 %1 行。").arg(app::panel::assetTotalRow(*wb)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}

} // namespace booktool
