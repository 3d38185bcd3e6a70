/*
 * Turns an open workbook into a blank account set in memory, and fetches a blank data file into a
 * folder. initialisationQuestion and initialiseAccountSet share the checks of the system code and
 * of the voucher protection: the caller asks first, then passes the answer back in the request.
 * The second function repeats the checks before its first change. After that its steps run in a
 * fixed order, since the new chart and voucher sheets must exist before the later steps name,
 * activate and format them. An error inside a step comes out as a CommandStop that names the step.
 */
#include "workbook/setup/init.h"

#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/assetregister.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/setup/pickerlist.h"
#include "workbook/setup/voucherlock.h"

#include <QDir>
#include <QFileInfo>

namespace setup {

namespace S = layout::settings;
using sheet::CellValue;

const QString kInitialisedMessage = QStringList{
    QStringLiteral("    新账套初始化工作完成！"),
    QStringLiteral("    包括：完成了预设科目表的设置、空白凭证表的设置、科目表中一级科目与报表项目的对应关系设置。"),
    QStringLiteral(" "),
    QStringLiteral("  接下来可以进行的操作："),
    QStringLiteral("    1、在科目设置表中增加需要的二级科目，（一级科目没有的也可以增加，已经有的尽量使用原来的代码和各列数据），有期初数据的在科目设置表的各对应科目输入期初数据。 确认用不到的一级科目及其明细可以直接删除（用删除行方式） （科目设置表平时是隐藏的，需要显示可以在软件主界面点击软件的 设置 标签。"),
    QStringLiteral("   2、在软件主界面的 设置 标签将单位名称修改为需要的名称。"),
    QStringLiteral("   3、在凭证表中录入凭证"),
    QStringLiteral(" "),
    QStringLiteral("  注意 科目设置表、凭证表 及其他表格 只可以增减行，不可以增减列，列位置要保持固定。"),
}.join(QStringLiteral("\r\n"));

const QString kInitialisationClearsAssets = QStringLiteral("3、清空固定资产表中的资产及折旧计提日期。");

namespace {

const QString kVoucherTemplate = QStringLiteral("凭证表模板");
// Optional sheets replaced from their templates when the workbook carries the template.
struct OptionalSheet {
    QString target;
    QString templateName;
    // replaceFromTemplate leaves its copy visible; this decides whether the sheet stays so or is
    // hidden again.
    bool targetVisible;
};
const OptionalSheet kOptionalSheets[] = {
    {layout::kItemSheet, QStringLiteral("项目核算表模板"), false},
    {layout::kItemOpeningSheet, QStringLiteral("项目核算科目期初余额表模板"), false},
    {layout::kMemoSheet, QStringLiteral("备忘录模板"), true},
};

// Application switches off for the run and on again at its end, whatever happens.
class QuietApplication {
public:
    // A null application is accepted; both ends then do nothing.
    explicit QuietApplication(sheet::Application* app) : app_(app) {
        if (!app_) return;
        app_->DisplayAlerts = false;
        app_->ScreenUpdating = false;
        app_->EnableEvents = false;
    }
    // Sets the switches to true and not to their earlier values, so a caller that had turned them
    // off finds them on after the run.
    ~QuietApplication() {
        if (!app_) return;
        app_->DisplayAlerts = true;
        app_->ScreenUpdating = true;
        app_->EnableEvents = true;
    }
    // A second object would turn the switches on again when it ended, in the middle of the run.
    QuietApplication(const QuietApplication&) = delete;
    QuietApplication& operator=(const QuietApplication&) = delete;
private:
    sheet::Application* app_;
};

// The text promises an unchanged workbook, so this may be called only before the first step.
[[noreturn]] void missing(const QString& sheetName) {
    throw ui::CommandStop(QStringLiteral("提示：当前账套文件中找不到工作表【%1】，无法初始化为新账套，账套文件未作任何改变。"
                                         "请先用数据检查修复或升级账套文件后再初始化。")
                              .arg(sheetName));
}

// Turns a null copy into a SheetError, which initialiseAccountSet reports together with the step's
// name. The copy is made visible whatever the template was; a caller that wants it hidden does so
// afterwards.
sheet::Worksheet& replaceFromTemplate(sheet::Workbook& wb, const QString& templateName, const QString& target) {
    sheet::Worksheet* copy = layout::CopyTemplateSheet(wb, templateName, target, layout::Placement::BeforeActive);
    if (!copy) throw sheet::SheetError(QStringLiteral("由【%1】生成【%2】未成功").arg(templateName, target));
    copy->setVisible(sheet::xlSheetVisible);
    return *copy;
}

} // namespace

// The comparison is exact: "999999" followed by a blank is refused, and "itbvw" gives false when
// byButton is false.
bool confirmationAccepted(const QString& text, bool byButton) {
    if (text == QLatin1String("999999")) return true;
    return byButton && text == QLatin1String("itbvw");
}

// Code 0 goes to the template ending in 01, the others to the one ending in their own number.
// checkedChartTemplate relies on the empty string to recognise an invalid code.
QString chartTemplateOf(int systemCode) {
    switch (systemCode) {
    case 0: return QStringLiteral("科目设置表模板01");
    case 10: return QStringLiteral("科目设置表模板10");
    case 20: return QStringLiteral("科目设置表模板20");
    case 30: return QStringLiteral("科目设置表模板30");
    default: return QString();
    }
}

// Built once, so the returned reference stays valid. The sheets are deleted by these names, which
// therefore have to match the sheet names exactly.
const QStringList& outputSheets() {
    static const QStringList names = {QStringLiteral("明细账"), QStringLiteral("数量金额明细账"), QStringLiteral("科目余额表"),
                                      QStringLiteral("科目余额表02"), QStringLiteral("科目汇总表"), QStringLiteral("资产负债表"),
                                      QStringLiteral("利润表"), QStringLiteral("现金流量表"), QStringLiteral("凭证打印")};
    return names;
}

namespace {

// Both entry points call this first: a code such as 15 has no template and stops the command
// before anything is read or changed.
QString checkedChartTemplate(int systemCode) {
    const QString chartTemplate = chartTemplateOf(systemCode);
    if (chartTemplate.isEmpty())
        throw ui::CommandStop(QStringLiteral("提示：会计制度代码 %1 无效（只能是 0、10、20 或 30），账套文件未作任何改变。").arg(systemCode));
    return chartTemplate;
}

// a protected 凭证表 goes only with the password of its protection
bool voucherPasswordNeeded(sheet::Workbook& wb) {
    // A workbook without 凭证表 needs no password and can still be initialised, because the required
    // sheets include the template of 凭证表 but not the sheet itself.
    const sheet::Worksheet* ws = wb.findSheet(layout::kVoucherSheet);
    return ws && ws->protectedWithPassword();
}

} // namespace

QString initialisationQuestion(sheet::Workbook& wb, int systemCode, QString* title) {
    // Called for its throw alone; the template name is not needed yet.
    checkedChartTemplate(systemCode);
    if (!voucherPasswordNeeded(wb)) return QString();
    if (title) *title = QStringLiteral("凭证表 数据保护设置");
    return QStringLiteral("    凭证表设置了数据保护，初始化为新账套前请输入取消保护需要的密码：") + vb::vbCrLf() +
           QStringLiteral("    （密码限定为非0开头四位纯数字）");
}

// The outcome goes through done because the function can leave by an exception after the settings
// were written; a return value would be lost then. A caller can so learn of the new system even
// when a later step failed.
void initialiseAccountSet(sheet::Workbook& wb, const InitialisationRequest& request, InitialisationDone& done) {
    const int systemCode = request.systemCode;
    const QString chartTemplate = checkedChartTemplate(systemCode);
    if (voucherPasswordNeeded(wb)) {
        const QString& typed = request.voucherPassword;
        // An empty answer is refused like one of the wrong form, whatever validPassword says of
        // it. Form comes before the attempt to open the protection, so each case has its own
        // message.
        if (!layout::protection::validPassword(typed) || typed.isEmpty()) throw ui::CommandStop(kPasswordForm);
        if (!wb.findSheet(layout::kVoucherSheet)->opensProtection(typed)) throw ui::CommandStop(kWrongPassword);
    }
    // These sheets are looked for before the first change, as the message of missing() requires.
    // The optional templates are not in the list; their step is skipped when they are absent.
    for (const QString& name : {layout::kSettingsSheet, chartTemplate, kVoucherTemplate, layout::kLookupSheet})
        if (!wb.findSheet(name)) missing(name);

    // a lift of the old 凭证表 held elsewhere must not protect the new one when it ends
    layout::protection::restoreLifts(&wb);
    // Declared outside the try block, so it lasts through all the steps and ends on a normal
    // return as well as on a throw.
    QuietApplication quiet(wb.Parent());
    QString step;
    // The name is stored before the body runs, so that the catch clause below finds the step that
    // failed.
    auto run = [&](const QString& what, const std::function<void()>& body) {
        step = what;
        body();
    };
    try {
        // the program runs no macros: a new set carries none of the old workbook's either
        run(QStringLiteral("去掉原工作簿的宏项目"), [&] { wb.dropMacroProject(); });
        run(QStringLiteral("清空账套基础信息表的设置"), [&] {
            sheet::Worksheet& settings = S::settingsSheet(wb);
            // The clearing has to come before the defaults below, or it would wipe them with the
            // old values.
            settings.RangeA1(QStringLiteral("C3:C150")).ClearContents();
            S::setSetting(wb, S::VoucherWord, QStringLiteral("记-"));
            S::setSetting(wb, S::RunningBalanceHint, -1.0);
            // System 0 is stored as an empty cell, the others as a number: 20 gives 20 in both the
            // accounting-system and the chart setting.
            const CellValue code = systemCode == 0 ? CellValue() : CellValue::number(systemCode);
            S::setSetting(wb, S::AccountingSystem, code);
            S::setSetting(wb, S::ChartSystem, code);
            S::setSetting(wb, S::CashFlowOn, CellValue());
            done.systemWritten = systemCode;
        });
        // Set inside the step's lambda and used by later steps. It is not null there, because
        // replaceFromTemplate returns a sheet or throws.
        sheet::Worksheet* chart = nullptr;
        run(QStringLiteral("生成新的科目设置表"), [&] { chart = &replaceFromTemplate(wb, chartTemplate, layout::kChartSheet); });
        sheet::Worksheet* vouchers = nullptr;
        run(QStringLiteral("生成空白凭证表"), [&] { vouchers = &replaceFromTemplate(wb, kVoucherTemplate, layout::kVoucherSheet); });
        for (const OptionalSheet& o : kOptionalSheets) {
            if (!wb.findSheet(o.templateName)) continue;
            run(QStringLiteral("生成空白%1").arg(o.target), [&] {
                sheet::Worksheet& copy = replaceFromTemplate(wb, o.templateName, o.target);
                copy.setVisible(o.targetVisible ? sheet::xlSheetVisible : sheet::xlSheetHidden);
                // as the spreadsheet does when the active sheet is hidden: the sheet right of
                // it (the new 凭证表) is active again, so the next copy lands beside it
                vouchers->Activate();
            });
        }
        // the register's assets and depreciation date are the old organisation's: a new set
        // that kept them would depreciate assets it does not own
        if (sheet::Worksheet* assets = wb.findSheet(layout::kFixedAssetSheet))
            run(QStringLiteral("清空固定资产表"), [&] { layout::clearAssetRegister(*assets); });
        run(QStringLiteral("设置科目设置表的名称 kemushezhibiao"), [&] {
            // The old name goes before the new one is added. The new range is rows 2 to 5000 of
            // columns 1 to 15, that is A2:O5000, so it takes in accounts added later within those
            // rows.
            wb.deleteName(layout::kChartName, chart);
            chart->addName(layout::kChartName, QStringLiteral("=科目设置表!R2C1:R5000C15"), true);
            // Only the non-profit system gets this heading; the other charts keep the text of
            // their template.
            if (common::systemOfWorkbookCode(systemCode) == common::AccountingSystem::NonProfit)
                chart->Cells(layout::kHeaderRow, layout::ccReportLine1).setValue(CellValue::text(QStringLiteral("归属报表项目行次")));
        });
        run(QStringLiteral("删除原有的报表和账簿工作表"), [&] {
            for (const QString& name : outputSheets()) wb.deleteSheetIfExists(name);
            chart->Activate();
        });
        run(QStringLiteral("生成科目选择列表 kemushaixuan"), [&] { rebuildPickerList(wb); });
        run(QStringLiteral("设置凭证表格式"), [&] {
            vouchers->Activate();
            // the spreadsheet's Comma style sets the number format only: the title and
            // header cells keep their looks
            std::vector<std::pair<sheet::Range, sheet::XfSpec>> heads;
            // Takes the looks of the title and header cells by value before the column-wide styles
            // below reach them.
            for (int r = layout::kTitleRow; r <= layout::kHeaderRow; ++r)
                for (int c = layout::vcDebit; c <= layout::vcUnitPrice; ++c)
                    heads.emplace_back(vouchers->Cells(r, c), vouchers->Cells(r, c).firstXf());
            vouchers->ColumnsRange(layout::vcDebit, layout::vcForeignCredit).setStyle(QStringLiteral("Comma"));
            vouchers->Columns(layout::vcUnitPrice).setStyle(QStringLiteral("Comma"));
            vouchers->ColumnsRange(layout::vcQuantityDebit, layout::vcQuantityCredit).setNumberFormatLocal(QStringLiteral("#,##0.0000_ "));
            // Has to follow the style and number-format calls, which cover whole columns; put back
            // earlier, the headings would be overwritten again.
            for (const auto& [cell, look] : heads) cell.editXf([&look](sheet::XfSpec& x) { x = look; });
            vouchers->setSelection({2, 1, 2, 1}, {2, 1});
            vouchers->setSelection({1, 23, 1, 23}, {1, 23});
        });
    } catch (const ui::CommandStop&) {
        // Stands before the std::exception clause so that a stop raised inside a step keeps its
        // own message and is not wrapped in the step text.
        throw;
    } catch (const std::exception& e) {
        // A SheetError carries its text as a QString; for other exceptions what() is read as
        // UTF-8.
        const QString why = dynamic_cast<const sheet::SheetError*>(&e) ? static_cast<const sheet::SheetError&>(e).message()
                                                                         : QString::fromUtf8(e.what());
        // Nothing is rolled back, so the message tells the user to close without saving and reopen
        // the file on disk.
        throw ui::CommandStop(QStringLiteral("新账套初始化未完成：在“%1”这一步出错（%2）。\r\n"
                                             "当前账套文件已部分改变。请不要保存，关闭后重新打开原文件即可回到初始化之前的数据。")
                                  .arg(step, why));
    }
}

// In Qt's format MM is the month and mm the minutes; hh runs from 00 to 23 because the format has
// no AM/PM mark.
QString blankFileName(const QDateTime& now, const QString& extension) {
    return QStringLiteral("01墨枢财务基础数据表") + now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("  空白") + extension;
}

// Splits at the last dot: when "a.b.xlsm" is taken, "a.b (2).xlsm" is tried, then "a.b (3).xlsm".
// A name without a dot gets the number at its end.
QString freeFileName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name))) return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!QFileInfo::exists(dir.filePath(candidate))) return candidate;
    }
}

// A failed fetch is reported in the result and not thrown. The path is filled only on success, so
// an empty path means that no file arrived.
BlankFileResult downloadBlankFile(const QString& folder, const QDateTime& now, const FetchFile& fetch) {
    BlankFileResult r;
    const QString local = QDir(folder).filePath(freeFileName(folder, blankFileName(now)));
    const net::FetchResult got = fetch(QStringLiteral("/01reruzirizedudo2010.xlsm"), local);
    r.fetched = got.ok;
    if (r.fetched) r.path = local;
    r.message = r.fetched ? QStringLiteral("下载完成，文件夹中文件名带空白字样的文件即是，使用前请及时修改文件名称。")
                          : net::failureText(got, QStringLiteral("网络存在问题，下载最新版数据文件未成功。"));
    return r;
}

} // namespace setup
