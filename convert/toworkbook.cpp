#include "convert/toworkbook.h"

#include "accounting/codestructure.h"
#include "convert/copier.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"
#include "platform/sheet/calc.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/newset.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/setup/chartformat.h"
#include "workbook/setup/pickerlist.h"
#include "workbook/setup/sheetcopy.h"
#include "workbook/setup/upgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace convert {

using namespace sheet;
using namespace layout;

namespace {

// The template's voucher and item tables hold 26 rows; longer copies grow them inside.
constexpr int kTemplateTableRows = 26;
constexpr int kChartLastRow = 8000;
constexpr int kItemClearRows = 500;
// The voucher lines read from the database and written into the sheet at a time.
constexpr int kVoucherBlockRows = 8192;

// How a column's text goes into its cell.
enum class Kind { Plain, Code, Amount };

// A field's cell: Null and empty text stay empty; an all-digit code becomes a number where it
// survives as one; an amount held as text becomes a number; everything else as held.
void putCell(Block& b, int r, int c, const db::Variant& v, Kind kind) {
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
    case vb::VarType::Error:
        return;
    case vb::VarType::Date:
        b(r, c) = CellValue::number(v.number());
        b.setDate(r, c, true);
        return;
    case vb::VarType::Boolean:
        b(r, c) = CellValue::boolean(v.boolean());
        return;
    case vb::VarType::String: {
        const QString& s = v.string();
        if (s.isEmpty()) return;
        if (kind == Kind::Code && readers::numberCode(s.trimmed())) {
            b(r, c) = CellValue::number(s.trimmed().toDouble());
            return;
        }
        if (kind == Kind::Amount && !s.trimmed().isEmpty() && vb::IsNumeric(v)) {
            b(r, c) = CellValue::number(vb::CDbl(v));
            return;
        }
        b(r, c) = CellValue::text(s);
        return;
    }
    default:
        b(r, c) = CellValue::number(v.number());
    }
}

// Empties the first `fields` columns of a block for the next rows (putCell leaves an empty
// field's cell as it found it).
void emptyBlock(Block& b, int fields) {
    for (int r = 1; r <= b.rows(); ++r)
        for (int c = 1; c <= fields; ++c) {
            b(r, c) = CellValue();
            if (b.isDate(r, c)) b.setDate(r, c, false);
        }
}

// Adds the time until it goes out of scope to one of the run's figures.
class Clock {
public:
    explicit Clock(qint64& sum) : sum_(sum) { t_.start(); }
    ~Clock() { sum_ += t_.elapsed(); }
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

private:
    qint64& sum_;
    QElapsedTimer t_;
};

struct TableShape {
    int fields;
    std::vector<int> codeColumns;     // 1-based
    std::vector<int> amountColumns;
};

// The rows of a table (its first `shape.fields` fields, in stored order) a block of at most
// `blockRows` rows at a time, each block in the form the sheet takes: only the columns the
// sheet takes are selected, and no copy of the records is kept on the way. `n` is the count
// the rows were announced by; a table that changed under the read is refused.
void readBlocks(db::Connection& c, const QString& table, const QString& order, const TableShape& shape, int n, int blockRows,
                const std::function<void(const Block& block, int firstIndex)>& take) {
    const std::vector<db::ColumnDef>& columns = c.tableColumns(table);
    const int fields = std::min(shape.fields, int(columns.size()));
    QStringList names;
    for (int f = 0; f < fields; ++f) names << db::quoteIdentifier(columns[std::size_t(f)].name);
    std::vector<Kind> kinds(std::size_t(fields), Kind::Plain);
    for (int col : shape.codeColumns) if (col <= fields) kinds[std::size_t(col - 1)] = Kind::Code;
    for (int col : shape.amountColumns) if (col <= fields) kinds[std::size_t(col - 1)] = Kind::Amount;
    auto changed = [&] { return db::Error(QStringLiteral("表“%1”在读取时发生了变化。").arg(table)); };
    Block b(std::min(n, blockRows), shape.fields);
    int r = 0, inBlock = 0;
    db::forEachRow(c, QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + db::quoteIdentifier(table) + order, {},
                   [&](const db::Variant* values, int) {
                       if (++r > n) throw changed();
                       ++inBlock;
                       for (int f = 0; f < fields; ++f) putCell(b, inBlock, f + 1, values[f], kinds[std::size_t(f)]);
                       if (inBlock < b.rows()) return;
                       take(b, r - inBlock + 1);
                       inBlock = 0;
                       // a full block is emptied where it is: a fresh one per block costs its
                       // megabytes of new pages again each time
                       if (const int rows = std::min(n - r, blockRows); rows == b.rows()) emptyBlock(b, fields);
                       else b = Block(rows, shape.fields);
                   });
    if (r != n) throw changed();
}

int rowCount(db::Connection& c, const QString& table) {
    return int(c.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdentifier(table)).number());
}

// A whole (small) table as one block.
Block readTable(db::Connection& c, const QString& table, const QString& order, const TableShape& shape) {
    const int n = rowCount(c, table);
    Block whole(n, shape.fields);
    readBlocks(c, table, order, shape, n, std::max(n, 1), [&](const Block& b, int) { whole = b; });
    return whole;
}

Range area(Worksheet& ws, int first, int c1, int last, int c2) { return ws.RangeOf(ws.Cells(first, c1), ws.Cells(last, c2)); }

Worksheet& sheetOf(Workbook& wb, const QString& name) {
    Worksheet* ws = wb.findSheet(name);
    if (!ws) throw SheetError(QStringLiteral("缺少工作表“%1”").arg(name));
    return *ws;
}

layout::NewSetSystem templateSystem(int system) {
    switch (system) {
    case 10: return layout::NewSetSystem::NonProfit;
    case 20: return layout::NewSetSystem::Government;
    case 30: return layout::NewSetSystem::VillageCollective;
    default: return layout::NewSetSystem::SmallEnterprise;
    }
}

// What each table gives the sheet: its fields by position, the code columns and the amount
// columns held as text.
const TableShape kVoucherShape{vcPictures, {vcCode, vcItem}, {}};
const TableShape kChartShape{ccColumnCount, {ccCode}, {}};
const TableShape kSettingsShape{4, {}, {}};
const TableShape kItemShape{icBothSides, {icCode}, {}};
const TableShape kItemOpeningShape{ioColumnCount, {ioCode, ioItemCode}, {ioOpenDebit, ioOpenCredit}};

// What the database holds, read whole before anything is written.
struct Source {
    store::AccountSetSettings settings;
    int voucherLines = 0;   // 凭证表 is read while it is written, a block at a time
    Block chart, items, itemOpenings, settingsRows;
    TemplatesLeft templatesLeft;
};

// Whether a stored record of 凭证模板表 is the preset record: every field alike, an empty field
// only where the preset has none.
bool samePresetRecord(const std::vector<db::Variant>& preset, const db::Variant* values, int count) {
    for (int f = 0; f < count; ++f) {
        const db::Variant none;
        const db::Variant& a = std::size_t(f) < preset.size() ? preset[std::size_t(f)] : none;
        const db::Variant& b = values[f];
        const bool aNone = a.isEmpty() || a.isNull(), bNone = b.isEmpty() || b.isNull();
        if (aNone || bNone) {
            if (aNone != bNone) return false;
            continue;
        }
        if (!vb::looseEquals(a, b)) return false;
    }
    return true;
}

// The rows of 凭证模板表 a new account set of the system is not made with: the workbook has no
// place for voucher templates, and the way back brings only the preset ones.
TemplatesLeft userTemplates(db::Connection& c, int system) {
    const std::vector<db::ColumnDef>& columns = c.tableColumns(store::kTemplateTable);
    std::vector<std::vector<db::Variant>> presets = store::presetVoucherTemplates(system);
    for (std::vector<db::Variant>& row : presets)
        for (std::size_t f = 0; f < row.size() && f < columns.size(); ++f)
            if (!row[f].isEmpty()) row[f] = db::coerce(columns[f], row[f]);
    int numberField = -1;
    for (std::size_t f = 0; f < columns.size(); ++f)
        if (columns[f].name == QStringLiteral("模板序号")) numberField = int(f);
    std::vector<bool> matched(presets.size(), false);
    TemplatesLeft left;
    db::forEachRow(c, QStringLiteral("SELECT * FROM ") + db::quoteIdentifier(store::kTemplateTable), {},
                   [&](const db::Variant* values, int count) {
                       for (std::size_t i = 0; i < presets.size(); ++i)
                           if (!matched[i] && samePresetRecord(presets[i], values, count)) {
                               matched[i] = true;
                               return;
                           }
                       ++left.lines;
                       // a template's first line carries its number
                       if (numberField >= 0 && numberField < count && vb::IsNumeric(values[numberField]) &&
                           !values[numberField].isEmpty() && vb::CDbl(values[numberField]) >= 1)
                           ++left.templates;
                   });
    return left;
}

// The rows of 常用摘要表 the workbook has no place for and the way back would not bring: those
// that are no preset row of a new account set nor of a converted one.
QStringList userSummaries(db::Connection& c) {
    QSet<QPair<int, QString>> presets;
    for (const auto& [number, text] : store::presetSummaries()) presets.insert({number, text});
    for (const auto& [number, text] : copiedSummaries()) presets.insert({number, text});
    QStringList left;
    db::forEachRow(c, QStringLiteral("SELECT 序号, 摘要 FROM 常用摘要表 ORDER BY [序号] ASC"), {}, [&](const db::Variant* v, int) {
        const QString number = v[0].isNull() ? QString() : vb::CStr(v[0]);
        const QString text = v[1].isNull() ? QString() : vb::CStr(v[1]);
        if (v[0].isNumber() && presets.contains({int(v[0].number()), text})) return;
        if (text.trimmed().isEmpty()) return;
        left << (number.isEmpty() ? text : number + QLatin1Char(' ') + text);
    });
    return left;
}

// The settings rows as the workbook keeps them: C53 the system in the workbook's coding
// (empty for small enterprises), read from 序号 52 as the loader reads it; the rest by position.
Block settingsBlock(const Source& s) {
    Block b = s.settingsRows;
    const int row = layout::settings::AccountingSystem;   // block row k is 序号 k as stored in order
    if (row <= b.rows()) {
        const int system = s.settings.accountingSystem;
        b(row, scValue) = system == 10 || system == 20 || system == 30 ? CellValue::number(system) : CellValue();
    }
    return b;
}

class ToWorkbookRun {
public:
    ToWorkbookRun(Application& app, const ToWorkbookOptions& o) : app_(app), o_(o), log_(o.beforeStep) {}

    bool readSource();
    bool fetchTemplate();
    bool checkTemplate();
    void copyVouchers();
    void copyChart();
    void copySettings();
    void copyItems();
    void copyItemOpenings();
    void finish();
    ToWorkbookResult result() { return std::move(res_); }

private:
    void status(const QString& s) const { if (o_.status) o_.status(s); }
    void bar(int x) const { if (o_.bar) o_.bar(x); }
    void msg(const QString& text) const { o_.talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }
    void refuse(const QString& text);
    void abandon();

    Application& app_;
    const ToWorkbookOptions& o_;
    ToWorkbookResult res_;
    Source src_;
    std::optional<setup::SwitchesOff> switches_;
    Workbook* nb_ = nullptr;
    setup::StepLog log_;
    setup::CopyTotals read_, arrived_;
    Block settingsRead_;
    std::unique_ptr<db::Connection> db_;   // open from reading the source until the lines are copied
    int voucherLast_ = 2, chartLast_ = 2;
    common::Amount itemOpeningsRead_;
};

void ToWorkbookRun::refuse(const QString& text) {
    res_.outcome = ToWorkbookResult::Refused;
    res_.message = text;
    msg(text);
}

// The new workbook closed unsaved: its file was never written, so the start window lists
// nothing.
void ToWorkbookRun::abandon() {
    if (nb_) {
        try {
            nb_->Close(false);
        } catch (const std::exception&) {
        }
        nb_ = nullptr;
    }
    switches_.reset();
}

bool ToWorkbookRun::readSource() {
    Clock clock(res_.times.query);
    try {
        store::LoadAccountSetSettings(o_.mdbPath, src_.settings);
        db_ = std::make_unique<db::Connection>(o_.mdbPath, store::accountSetRequirements());
        db::Connection& c = *db_;
        // one snapshot from the first read to the last line copied
        c.execute(QStringLiteral("BEGIN"));
        // a value no reader of the lines can take is not copied into the workbook either
        if (const QString stop = dbvouchers::voucherRowsStop(c); !stop.isEmpty()) {
            refuse(stop);
            return false;
        }
        src_.voucherLines = rowCount(c, kVoucherSheet);
        // the order of the sort code, ties broken so that a parent always precedes its children
        src_.chart = readTable(c, kChartSheet, store::kAccountOrder, kChartShape);
        src_.settingsRows = readTable(c, kSettingsSheet, QStringLiteral(" ORDER BY [序号] ASC"), kSettingsShape);
        src_.items = readTable(c, kItemSheet, store::kItemOrder, kItemShape);
        src_.itemOpenings = readTable(c, kItemOpeningSheet, QStringLiteral(" ORDER BY [科目编码] ASC,[辅助核算项目明细代码] ASC"), kItemOpeningShape);
        src_.templatesLeft = userTemplates(c, src_.settings.accountingSystem);
        src_.templatesLeft.summaries = userSummaries(c);
    } catch (const std::exception& e) {
        db_.reset();
        refuse(QStringLiteral("提示：读取当前账套文件失败，未做任何转换。\n原因：%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (int(src_.chart.rows()) > kMaxWorkbookAccounts) {
        refuse(QStringLiteral("提示：当前账套有 %1 个科目，超过Excel格式账套科目设置表最多 %2 个科目的限制，无法转换。")
                   .arg(int(src_.chart.rows())).arg(kMaxWorkbookAccounts));
        return false;
    }
    return true;
}

bool ToWorkbookRun::fetchTemplate() {
    status(QStringLiteral("正在生成excel数据文件"));
    switches_.emplace(app_);
    const QDateTime stamp = o_.now.isValid() ? o_.now : QDateTime::currentDateTime();
    const QString server = layout::newSetTemplate(layout::NewSetFormat::Xlsm, templateSystem(src_.settings.accountingSystem), stamp).serverPath;
    const setup::FetchedTemplate t = setup::fetchAndOpenTemplate(
        app_, {server, o_.programFolder, stamp, QStringLiteral("转换"), o_.bar, o_.status, {}, o_.talk});
    res_.newName = t.name;
    res_.newPath = t.path;
    nb_ = t.book;
    if (!nb_) {
        res_.outcome = ToWorkbookResult::Refused;
        res_.message = t.message;
        abandon();
        return false;
    }
    return true;
}

bool ToWorkbookRun::checkTemplate() {
    status(QStringLiteral("开始复制凭证表数据到新文件"));
    Worksheet* v = nb_->findSheet(kVoucherSheet);
    const QString a3 = v ? v->Cells(kFirstDataRow, vcDate).Text() : QString();
    if (!v || !a3.isEmpty()) {
        refuse(setup::kTemplateHoldsDataMessage);
        if (!a3.isEmpty()) o_.talk.tell(a3);
        abandon();
        return false;
    }
    return true;
}

void ToWorkbookRun::copyVouchers() {
    const int n = src_.voucherLines;
    res_.counts.emplace_back(kVoucherSheet, n);
    if (n == 0) {
        db_.reset();
        return;
    }
    Clock clock(res_.times.block);
    log_.run(QStringLiteral("复制凭证表"), [&] {
        Worksheet& to = sheetOf(*nb_, kVoucherSheet);
        voucherLast_ = n + 2;
        bar(3200);
        if (voucherLast_ > kTemplateTableRows) to.RowsRange(5, n - 19).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        {
            // one recalculation after the last block
            CalcScope calc(nb_);
            readBlocks(*db_, kVoucherSheet, store::kVoucherOrder, kVoucherShape, n, kVoucherBlockRows, [&](const Block& block, int firstIndex) {
                const int row = kFirstDataRow + firstIndex - 1;
                setup::addVoucherTotals(block, row, voucherLast_, read_);
                setup::writeBlock(to, row, vcDate, block);
            });
        }
        setup::fitVoucherTable(to, voucherLast_);
        setup::fillVoucherBands(to, voucherLast_);
    });
    db_.reset();
    bar(4000);
}

void ToWorkbookRun::copyChart() {
    const int n = int(src_.chart.rows());
    res_.counts.emplace_back(kChartSheet, n);
    status(QStringLiteral("开始整理科目设置表数据到新文件"));
    const bool copied = log_.run(QStringLiteral("复制科目设置表"), [&] {
        Clock clock(res_.times.block);
        Worksheet& to = sheetOf(*nb_, kChartSheet);
        const Block& block = src_.chart;
        chartLast_ = n + 2;
        setup::addChartTotals(block, kFirstDataRow, chartLast_, read_);
        setup::writeBlock(to, kFirstDataRow, ccCode, block);
        if (chartLast_ + 1 <= kChartLastRow) to.RowsRange(chartLast_ + 1, kChartLastRow).Delete();
    });
    Clock clock(res_.times.format);
    if (copied) {
        const int system = src_.settings.accountingSystem;
        setup::formatChartSheet(sheetOf(*nb_, kChartSheet), chartLast_, system == 1 ? 0 : system, log_, o_.status);
    }
    bar(4800);
    if (copied) log_.run(QStringLiteral("科目选择列表"), [&] {
        status(QStringLiteral("正在设置科目"));
        setup::PickerListOptions list;
        list.lastChartRow = kChartLastRow;
        list.maxLevel = 6;
        setup::rebuildPickerList(*nb_, list);
    });
}

void ToWorkbookRun::copySettings() {
    namespace s = layout::settings;
    status(QStringLiteral("开始复制基础数据表数据到新文件"));
    res_.counts.emplace_back(kSettingsSheet, int(src_.settingsRows.rows()));
    Clock clock(res_.times.block);
    log_.run(QStringLiteral("复制账套基础信息表"), [&] {
        Worksheet& to = sheetOf(*nb_, kSettingsSheet);
        const Block block = settingsBlock(src_);
        to.ColumnsRange(scNumber, scItem).ClearContents();
        to.Columns(scNote).ClearContents();
        setup::writeBlock(to, kFirstDataRow, scNumber, block);
        settingsRead_ = Block(block.rows(), 1);
        for (int r = 1; r <= block.rows(); ++r) settingsRead_(r, 1) = block(r, scValue);
    });
    log_.run(QStringLiteral("科目编码结构"), [&] {
        const QString structure = src_.settings.codeStructure.trimmed();
        if (structure.isEmpty() || structure == accounting::kDefaultCodeStructure) return;
        sheetOf(*nb_, kChartSheet).Cells(kHeaderRow, ccCode).setValue(
            CellValue::text(QStringLiteral("科目编码") + QChar(10) + accounting::codeStructureDisplay(structure)));
    });
    bar(5600);
    bar(6400);
}

void ToWorkbookRun::copyItems() {
    const int n = int(src_.items.rows());
    res_.counts.emplace_back(kItemSheet, n);
    status(QStringLiteral("开始复制项目核算表数据到新文件"));
    Clock clock(res_.times.block);
    log_.run(QStringLiteral("复制项目核算表"), [&] {
        Worksheet& to = sheetOf(*nb_, kItemSheet);
        area(to, kFirstDataRow, icCode, kItemClearRows, icBothSides).ClearContents();
        if (n == 0) return;
        if (n + 2 > kTemplateTableRows) to.RowsRange(18, n + 4).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        setup::writeBlock(to, kFirstDataRow, icCode, src_.items);
    });
}

void ToWorkbookRun::copyItemOpenings() {
    const int n = int(src_.itemOpenings.rows());
    res_.counts.emplace_back(kItemOpeningSheet, n);
    if (n > 0) {
        Clock clock(res_.times.block);
        status(QStringLiteral("开始复制项目核算科目期初余额表数据到新文件"));
        log_.run(QStringLiteral("复制项目核算科目期初余额表"), [&] {
            Worksheet& to = sheetOf(*nb_, kItemOpeningSheet);
            const Block& block = src_.itemOpenings;
            if (n + 2 > kTemplateTableRows) to.RowsRange(18, n + 4).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
            setup::writeBlock(to, kFirstDataRow, ioCode, block);
        });
    }
    bar(6900);
}

void ToWorkbookRun::finish() {
    bar(7200);
    std::optional<Clock> clock(std::in_place, res_.times.verify);
    // what arrived against what was read, before anything is saved
    setup::checkCopy(log_, *nb_, voucherLast_, chartLast_,
                     {read_, &settingsRead_, layout::settings::sheetRow(int(src_.settingsRows.rows())), 0}, arrived_);
    log_.run(QStringLiteral("核对项目核算表"), [&] {
        Worksheet& items = sheetOf(*nb_, kItemSheet);
        const int n = int(src_.items.rows());
        if (setup::firstShownEmptyRow(items, icCode, kFirstDataRow, n + 3) != n + 3)
            log_.fail(QStringLiteral("项目核算表项目数：原文件 %1 个，新文件不符").arg(n));
        const int m = int(src_.itemOpenings.rows());
        if (m == 0) return;
        Worksheet& io = sheetOf(*nb_, kItemOpeningSheet);
        const Block b = area(io, kFirstDataRow, ioCode, m + 2, ioColumnCount).Values();
        const Block& read = src_.itemOpenings;
        for (int r = 1; r <= m; ++r)
            for (int c : {ioOpenDebit, ioOpenCredit})
                if (b(r, c) != read(r, c)) {
                    log_.fail(QStringLiteral("项目核算科目期初余额表第 %1 行与原文件不符").arg(r + 2));
                    return;
                }
    });
    clock.reset();
    res_.failures = log_.failures();
    if (!res_.failures.isEmpty()) {
        res_.outcome = ToWorkbookResult::Failed;
        res_.message = QStringLiteral("提示：账套转换未完成，以下步骤失败或核对不一致：\r\n%1\r\n\r\n新文件未保存并已删除，原账套文件未作任何修改。")
                           .arg(res_.failures.join(QStringLiteral("\r\n")));
        msg(res_.message);
        abandon();
        return;
    }
    clock.emplace(res_.times.save);
    try {
        Worksheet& v = sheetOf(*nb_, kVoucherSheet);
        v.Activate();
        v.Cells(kTitleRow, vcSummary).Select();
        app_.CutCopyMode = 0;
        if (!o_.saveAs.isEmpty()) nb_->SaveAs(o_.saveAs);
        else nb_->Save();
        nb_->Close(false);
        nb_ = nullptr;
    } catch (const std::exception& e) {
        res_.outcome = ToWorkbookResult::Failed;
        res_.failures << QStringLiteral("保存新文件：%1").arg(QString::fromUtf8(e.what()));
        res_.message = QStringLiteral("提示：转换后的新文件保存失败，原账套文件未作任何修改。\n原因：%1").arg(QString::fromUtf8(e.what()));
        msg(res_.message);
        abandon();
        return;
    }
    clock.reset();
    switches_.reset();
    if (!o_.saveAs.isEmpty()) {
        // the tool's output is the only file written
        res_.newPath = o_.saveAs;
        res_.newName = QFileInfo(o_.saveAs).fileName();
    }
    bar(8040);
    res_.outcome = ToWorkbookResult::Completed;
    res_.templatesLeft = src_.templatesLeft;
    res_.message = toWorkbookCompletion(res_.newName, src_.templatesLeft, o_.saveAs);
    msg(res_.message);
}

} // namespace

QString toWorkbookCompletion(const QString& newName, const TemplatesLeft& left, const QString& savedAs) {
    const bool tool = !savedAs.isEmpty();
    QStringList lines{QStringLiteral("账套转换完成："),
                      tool ? QStringLiteral("1、转换后的Excel账套文件已保存，原账套文件未作任何修改；")
                           : QStringLiteral("1、原格式账套已自动关闭，转换后的Excel账套文件已保存；"),
                      tool ? QStringLiteral("2、转换后的新版本excel数据文件在文件夹“%1”中；")
                                 .arg(QDir::toNativeSeparators(QFileInfo(savedAs).absolutePath()))
                           : QStringLiteral("2、转换后的新版本excel数据文件与原账套l文件在同一个文件夹内；"),
                      QStringLiteral("3、新的Excel文件的名称为： ") + newName,
                      QStringLiteral("4、这两个不同格式的账套文件都可以使用；"),
                      QStringLiteral("5、两个账套文件是独立的，选择使用其中一个即可。数据不会在两个文件中同步。")};
    if (left.lines > 0) {
        const QString what = left.templates > 0 ? QStringLiteral("用户保存的 %1 个凭证模板（共 %2 行）").arg(left.templates).arg(left.lines)
                                                : QStringLiteral("用户修改过的凭证模板（共 %1 行）").arg(left.lines);
        lines << QStringLiteral("6、凭证模板表中%1在Excel账套文件中没有存放的位置，没有复制到新文件，仍保留在原账套文件中；"
                                "新的Excel文件以后再转换为原格式账套时，只带有新建账套时预置的凭证模板。")
                     .arg(what);
    }
    if (!left.summaries.isEmpty()) {
        const int shown = 5;
        QString which = left.summaries.mid(0, shown).join(QStringLiteral("、"));
        if (left.summaries.size() > shown) which += QStringLiteral("等");
        lines << QStringLiteral("%1、常用摘要表中用户增加或修改的 %2 条常用摘要（%3）在Excel账套文件中没有存放的位置，没有复制到新文件，"
                                "仍保留在原账套文件中；新的Excel文件以后再转换为原格式账套时，只带有预置的常用摘要。")
                     .arg(lines.size())
                     .arg(left.summaries.size())
                     .arg(which);
    }
    return lines.join(QStringLiteral("\r\n"));
}

ToWorkbookResult convertDatabase(Application& app, const ToWorkbookOptions& o) {
    ToWorkbookRun run(app, o);
    if (!run.readSource() || !run.fetchTemplate() || !run.checkTemplate()) return run.result();
    run.copyVouchers();
    run.copyChart();
    run.copySettings();
    run.copyItems();
    run.copyItemOpenings();
    run.finish();
    return run.result();
}

} // namespace convert
