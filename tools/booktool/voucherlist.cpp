/*
 * Prints the voucher list, shows one voucher, or searches the voucher sheet from the command line.
 * Each command checks its arguments first and returns 2 for bad ones before the workbook is
 * opened. It then opens and attaches the workbook, hands the work to the vouchers functions and
 * prints what they return. Results go to stdout, while timings and error texts go to stderr, so
 * the output can be piped. The list command can instead write its rows to a sheet and save that
 * under another name.
 */
#include "tools/booktool/voucherlist.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheetwindow/textwidth.h"
#include "tools/booktool/openbook.h"
#include "tools/cli/outputs.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/voucherlist.h"

#include <QElapsedTimer>
#include <cstdio>

namespace booktool {

namespace {

// Returns the status itself, so a caller can end with "return usage();". The 2 tells bad arguments
// apart from the 1 of work that failed.
int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool vouchers 账套文件 [--lines 文字 | --vouchers 文字] [--export 输出文件]\n"
                         "  booktool voucher 账套文件 YYYY-MM 凭证号\n"
                         "  booktool search 账套文件 行 列 文字 [--number]\n"
                         ZT_VOUCHER_NUMBER_FORM "。\n");
    return 2;
}

// The text width provider goes in before the file is opened, so it is already in place while the
// workbook loads. The workbook is attached before any command touches it. The commands here use
// the returned pointer without deleting it.
sheet::Workbook* open(const QString& file) {
    sheetwindow::installTextWidthProvider(&app::spreadsheetApplication());
    sheet::Workbook* wb = openExisting(file);
    app::attachWorkbook(wb);
    return wb;
}

// The grid header after the load and after a rebuild.
QStringList header() {
    // The titles stand in the order of the grid columns, because the export looks them up by the
    // same column index as the cells. The first column has an empty title, so the date is column
    // 1.
    return {QString(), QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘    要"), QStringLiteral("科目代码"),
            QStringLiteral("科目名称"), QStringLiteral("借   方"), QStringLiteral("贷   方")};
}

// Only the variable's presence counts, not its value: BOOKTOOL_TIMING=0 turns the timings on too.
bool timing() { return qEnvironmentVariableIsSet("BOOKTOOL_TIMING"); }

} // namespace

int vouchersCommand(const QStringList& args) {
    if (args.size() < 2) return usage();
    QString lines, vouchersText, out;
    for (int i = 2; i < args.size(); ++i) {
        // An option takes the next argument as its value, whatever that looks like, and ++i steps
        // over it. An option that stands last has no value, fails the size test and ends in the
        // usage text.
        if (args[i] == QLatin1String("--lines") && i + 1 < args.size()) lines = args[++i];
        else if (args[i] == QLatin1String("--vouchers") && i + 1 < args.size()) vouchersText = args[++i];
        else if (args[i] == QLatin1String("--export") && i + 1 < args.size()) out = args[++i];
        else return usage();
    }
    // The two filters exclude each other. An empty filter text counts as none, so --lines "" gives
    // the full list.
    if (!lines.isEmpty() && !vouchersText.isEmpty()) return usage();
    try {
        QElapsedTimer timer;
        timer.start();
        sheet::Workbook* wb = open(args[1]);
        if (timing()) std::fprintf(stderr, "打开：%lld ms\n", timer.elapsed());
        timer.restart();
        const vouchers::ListKind kind = !lines.isEmpty()          ? vouchers::ListKind::Lines
                                        : !vouchersText.isEmpty() ? vouchers::ListKind::Vouchers
                                                                  : vouchers::ListKind::Full;
        // The full list stays lines (a filter's rows are few): each grid text is made when it
        // is printed or written.
        vouchers::LoadedList list;
        vouchers::LoadedLines full;
        // Points into whichever of full and list gets loaded, so the checks below serve both. Both
        // objects are declared outside the branches to outlive it.
        const vouchers::TreeResult* tree = nullptr;
        if (kind == vouchers::ListKind::Full) {
            full = vouchers::loadLines(*wb);
            tree = &full.tree;
        } else {
            list = vouchers::loadList(*wb, kind, !lines.isEmpty() ? lines : vouchersText);
            tree = &list.tree;
        }
        if (tree->failedRow) {
            std::fprintf(stderr, "%s\n", qPrintable(tree->message));
            return 1;
        }
        if (timing()) std::fprintf(stderr, "列表：%lld ms（%d 个节点）\n", timer.elapsed(), int(tree->nodes.size()));
        // The nodes are needed only for the failure check and the count above, so their memory is
        // released before the rows are printed or exported. From here on tree points at an emptied
        // result and must not be read for nodes.
        full.tree = {};
        list.tree = {};
        const bool asLines = kind == vouchers::ListKind::Full;
        std::vector<QStringList>& rows = list.rows;
        const int count = asLines ? full.lines.size() : int(rows.size());
        // An export's result is the file: the list goes to stdout only when nothing is exported.
        if (out.isEmpty()) {
            const std::vector<int>& bands = asLines ? full.bands : list.bands;
            // Band rows count from 1, since row 0 is the header, while the printed lines count
            // from 0. The extra element lets a row number serve as the index: line i = 0 looks at
            // banded[1]. Row numbers outside 1 to count are ignored.
            std::vector<bool> banded(std::size_t(count) + 1, false);
            for (int r : bands)
                if (r >= 1 && r <= count) banded[std::size_t(r)] = true;
            // The lines go out in large writes: a million lines are a million small ones otherwise.
            QString text;
            QByteArray pending;
            for (int i = 0; i < count; ++i) {
                if (asLines) full.lines.joinTo(i, QLatin1Char('\t'), &text);
                else text = rows[std::size_t(i)].join(QLatin1Char('\t'));
                const QByteArray bytes = text.toLocal8Bit();
                // as printf's %s: a text ends at a NUL
                const qsizetype nul = bytes.indexOf('\0');
                pending.append(nul < 0 ? bytes : bytes.left(nul));
                // A banded row ends in a tab and "#", the others in a bare tab, so the mark is a
                // last column of its own.
                pending.append(banded[std::size_t(i) + 1] ? "\t#\n" : "\t\n");
                // Flushes once at least 1 MiB (1 << 20 bytes) has gathered. What is left after the
                // last row is written below the loop.
                if (pending.size() >= (1 << 20)) {
                    std::fwrite(pending.constData(), 1, std::size_t(pending.size()), stdout);
                    pending.clear();
                }
            }
            std::fwrite(pending.constData(), 1, std::size_t(pending.size()), stdout);
            std::fflush(stdout);
            if (timing()) std::fprintf(stderr, "打印：%lld ms\n", timer.elapsed());
            return 0;
        }
        const QStringList head = header();
        timer.restart();
        QString error;
        // The sheet gets one row more than the list because row 0 is the header; sheet row 1 is
        // therefore list row 0, hence the r - 1 in the callback.
        const bool exported = vouchers::exportRows(
            *wb, count + 1,
            [&](int r, int c) {
                // value() gives an empty text for a column past the end, where [] would be out of
                // bounds.
                if (r == 0) return head.value(c);
                if (!asLines) return rows[std::size_t(r - 1)].value(c);
                // the lines outlive the write, and the sheet copies the text: none is made
                const QStringView v = full.lines.view(r - 1, c);
                return QString::fromRawData(reinterpret_cast<const QChar*>(v.data()), v.size());
            },
            &error);
        if (!exported) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (timing()) std::fprintf(stderr, "导出：%lld ms\n", timer.elapsed());
        rows = {};              // the sheet holds the texts now
        // the kept lines stay to the end: the cells were handed their texts without a copy
        timer.restart();
        // A failed save throws, so the message below is printed only once the file is written.
        cli::saveAs(*wb, out);
        if (timing()) std::fprintf(stderr, "保存：%lld ms\n", timer.elapsed());
        std::fprintf(stderr, "已保存：%s\n", qPrintable(out));
        return 0;
    } catch (const vouchers::VoucherListError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

int voucherCommand(const QStringList& args) {
    if (args.size() != 4) return usage();
    const QString ym = args[2];
    bool ok1 = false, ok2 = false;
    const int year = ym.left(4).toInt(&ok1), month = ym.mid(5).toInt(&ok2);
    // The length is tested before at(4), which needs at least five characters. Both parts must be
    // numbers and the month 1 to 12: "2024-03" gives 2024 and 3, while "2024-3" has six characters
    // and is refused.
    if (ym.size() != 7 || ym.at(4) != QLatin1Char('-') || !ok1 || !ok2 || month < 1 || month > 12) {
        std::fprintf(stderr, "年月“%s”无效：请写作 YYYY-MM。\n", qPrintable(ym));
        return 2;
    }
    try {
        sheet::Workbook* wb = open(args[1]);
        QElapsedTimer timer;
        timer.start();
        const readers::SheetColumns table = vouchers::readVoucherTable(*wb, vouchers::listColumns());
        // Turns what the user typed into a number the month really holds, so a bare 30 can stand
        // for 记-30. An empty number means that none or several matched, and the message says
        // which.
        const cli::VoucherChoice chosen = cli::chooseVoucher(year, month, args[3], vouchers::monthVoucherNumbers(table, year, month));
        if (chosen.number.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(chosen.message));
            return 1;
        }
        const vouchers::ViewerContent v = vouchers::buildViewer(table, year, month, chosen.number);
        if (timing()) std::fprintf(stderr, "凭证：%lld ms\n", timer.elapsed());
        // A viewer without lines is reported as a missing voucher rather than printed as an empty
        // one.
        if (v.lines == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(cli::missingVoucherText(year, month, args[3])));
            return 1;
        }
        std::printf("%s\n", qPrintable(v.dateLabel));
        for (const QStringList& r : v.rows) std::printf("%s\n", qPrintable(r.join(QLatin1Char('\t'))));
        if (!v.warning.isEmpty()) std::printf("%s\n", qPrintable(v.warning));
        return 0;
    } catch (const vouchers::VoucherListError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

int searchCommand(const QStringList& args) {
    if (args.size() < 5 || args.size() > 6) return usage();
    bool number = false;
    if (args.size() == 6) {
        if (args[5] != QLatin1String("--number")) return usage();
        number = true;
    }
    bool ok1 = false, ok2 = false;
    const int row = args[2].toInt(&ok1), col = args[3].toInt(&ok2);
    if (!ok1 || !ok2 || row < 1 || col < 1 || args[4].isEmpty()) return usage();
    try {
        sheet::Workbook* wb = open(args[1]);
        sheet::Worksheet* ws = wb->findSheet(layout::kVoucherSheet);
        if (!ws) throw vouchers::VoucherListError(QStringLiteral("提示：账套中没有“凭证表”工作表，无法搜索。"));
        ws->Activate();
        // The search call takes no start position. The row and column given reach it only through
        // the active sheet and its selected cell, so both calls must come before the search.
        ws->Cells(row, col).Select();
        QElapsedTimer timer;
        timer.start();
        vouchers::SearchHit hit;
        const QString message = vouchers::searchVoucherSheet(*wb, args[4], number, &hit);
        if (timing()) std::fprintf(stderr, "搜索：%lld ms\n", timer.elapsed());
        // An empty message means a plain hit, whose cell address is printed below.
        if (!message.isEmpty()) {
            std::printf("%s\n", qPrintable(message));
            return hit.row ? 1 : 0;
        }
        std::printf("%s\n", qPrintable(ws->Cells(hit.row, hit.column).Address(false, false)));
        return 0;
    } catch (const vouchers::VoucherListError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

} // namespace booktool
