/*
 * Runs the check and repair steps inside one common frame. A fixed table describes each step, a
 * registry holds its body, and runStep joins the two: it sets up the busy caption and the display
 * switches, calls the body with a StepContext, then undoes the setup before showing the last
 * message. A body talks to the user through the context, whose prompt, stop and fail leave it by
 * throwing StepEnd. The registry, the stack of running steps, the observer and the window pointer
 * are function statics without locks, so all this belongs on one thread.
 */
#include "workbook/check/frame.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/check/steps.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprotection.h"

#include <QHash>
#include <map>

namespace check {

namespace {

const QString kDoneAsked = QStringLiteral("完成检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");

// The two switch columns may differ on purpose. The chart repair starts with alerts and events
// off, but its body also turns ScreenUpdating off, so its row names all switches for the end. A
// row with 0 in both, like the environment check, leaves the switches alone.
std::vector<StepInfo> makeTable() {
    const int dae = kDisplayAlerts | kEnableEvents;
    std::vector<StepInfo> t;
    t.push_back({StepId::ChartCheck, 1, QStringLiteral("chart"), QStringLiteral("数据检查1"),
                 QStringLiteral("  正在进科目设置表数据检查..."), true, true, dae, kAllSwitches, false, kDoneAsked,
                 Completion::UnlessBatch});
    t.push_back({StepId::ChartRepair, 2, QStringLiteral("chart-repair"), QStringLiteral("格式修复1"),
                 QStringLiteral("  正在进行科目设置表格式修复..."), true, true, dae, kAllSwitches, false,
                 QStringLiteral("科目设置表 格式修复 完成。"), Completion::UnlessBatchOrImport});
    t.push_back({StepId::VoucherRepair, 3, QStringLiteral("voucher-repair"), QStringLiteral("格式修复2"),
                 QStringLiteral("  正在进行凭证表格式修复..."), false, true, kAllSwitches, kAllSwitches, false, kDoneAsked,
                 Completion::UnlessBatchOrImport});
    t.push_back({StepId::VoucherCheck, 4, QStringLiteral("vouchers"), QStringLiteral("数据检查2"),
                 QStringLiteral("  正在进行凭证表数据检查..."), false, true, dae, kAllSwitches, true, kDoneAsked,
                 Completion::UnlessBatch});
    t.push_back({StepId::BalanceCheck, 5, QStringLiteral("balance"), QStringLiteral("平衡检查"),
                 QStringLiteral("  正在进行凭证表平衡检查..."), false, true, dae, kAllSwitches, false,
                 QStringLiteral("完成检查，未发现问题。"), Completion::UnlessBatch});
    t.push_back({StepId::EnvironmentCheck, 8, QStringLiteral("environment"), QStringLiteral("数据检查3"),
                 QStringLiteral("  正在进行运行环境检查..."), false, false, 0, 0, false, kDoneAsked, Completion::UnlessBatch});
    t.push_back({StepId::Slimming, 9, QStringLiteral("slim"), QStringLiteral("文件瘦身功能"), QString(), false, false, dae, dae,
                 false, QStringLiteral("删除用不到的模板工作表完成。"), Completion::Always});
    return t;
}

// The flag is set before installSteps runs, because registering a step calls bodies() again; set
// afterwards, the calls would recurse without end. The map is built first, so those inner calls
// already find it.
std::map<StepId, StepBody>& bodies() {
    static std::map<StepId, StepBody> map;
    static bool installed = false;
    if (!installed) {
        installed = true;
        installSteps();
    }
    return map;
}

std::vector<StepId>& running() {
    static std::vector<StepId> stack;
    return stack;
}

MessageObserver& observer() {
    static MessageObserver o;
    return o;
}

// Returns a reference to the pointer itself so that setCheckWindow can assign through it.
CheckWindow*& windowSlot() {
    static CheckWindow* w = nullptr;
    return w;
}

// Leaves a body for the closing block.
struct StepEnd {
    // True lets the completion text follow if completionDue agrees; false suppresses it. StepEnd
    // does not derive from std::exception, so a body that catches only that type, as the chart
    // repair does, lets it through. A catch-all in a body would swallow it.
    bool withCompletion;
};

// The current step, for the tool's messages; nested steps stack.
class Running {
public:
    explicit Running(StepId id) { running().push_back(id); }
    ~Running() { running().pop_back(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

// "进行中..." on the button while the step runs.
class BusyCaption {
public:
    // info is kept by reference and must outlive this object; runStep passes a row of the static
    // table.
    explicit BusyCaption(const StepInfo& info) : info_(info) {
        if (!info_.showsBusy) return;
        if (CheckWindow* w = checkWindow()) ui::tryStep([&] { w->setButtonCaption(info_.button, busyCaption()); });
        on_ = true;
    }
    ~BusyCaption() { close(); }
    // Called by runStep before the last message and again by the destructor, so the flag makes the
    // second call do nothing. The window is looked up anew, since it may have been replaced or
    // cleared while the body ran.
    void close() {
        if (!on_) return;
        on_ = false;
        if (CheckWindow* w = checkWindow()) ui::tryStep([&] { w->setButtonCaption(info_.button, info_.caption); });
    }
    BusyCaption(const BusyCaption&) = delete;
    BusyCaption& operator=(const BusyCaption&) = delete;

private:
    const StepInfo& info_;
    bool on_ = false;
};

// The display switches of the step's row: off at the start, the closing ones on at the end.
class Switches {
public:
    Switches(sheet::Application& app, const StepInfo& info) : app_(app), info_(info) { set(info_.switchesOff, false); }
    ~Switches() { close(); }
    // Safe to repeat, like BusyCaption::close. The switches are set to on, not back to the values
    // found at the start, so a nested step's end also turns them on for the step around it.
    void close() {
        if (closed_) return;
        closed_ = true;
        set(info_.switchesOn, true);
        if (info_.clearsCutCopyMode) {
            app_.CutCopyMode = 0;
            app_.clipboard = {};
        }
    }
    Switches(const Switches&) = delete;
    Switches& operator=(const Switches&) = delete;

private:
    void set(int bits, bool on) {
        if (bits & kDisplayAlerts) app_.DisplayAlerts = on;
        if (bits & kScreenUpdating) app_.ScreenUpdating = on;
        if (bits & kEnableEvents) app_.EnableEvents = on;
    }
    sheet::Application& app_;
    const StepInfo& info_;
    bool closed_ = false;
};

void notify(StepId id, MessageKind kind, const QString& text) {
    if (observer()) observer()({id, kind, text});
}

QString missingSheetText(const QString& sheet) {
    return QStringLiteral("错误提示：  在当前excel账套文件中未找到 %1 工作表，请检查确认是否修改了工作表名称或删除了此表。此表不可以删除或修改名称，如果有修改请恢复。")
        .arg(sheet);
}

// A message of the frame's own; a failure to show it ends nothing.
void say(const StepRequest& request, const QString& text) {
    ui::tryStep([&] { tellUser(request, text); });
}

// A batch run silences all but Always, and an import also silences UnlessBatchOrImport. With
// importing set and batch not, the chart check still reports completion while the chart repair
// does not.
bool completionDue(const StepInfo& info, const StepRequest& r) {
    switch (info.when) {
    case Completion::UnlessBatch: return !r.batch;
    case Completion::UnlessBatchOrImport: return !r.batch && !r.importing;
    case Completion::Always: return true;
    }
    return true;
}

} // namespace

// A failure to show the message goes on to the caller. Inside a body it ends the step; say is the
// variant that traps it.
void tellUser(const StepRequest& request, const QString& text) {
    request.talk.tell(text, ui::vbOKOnly | ui::vbSystemModal);
}

// Built once and never changed, so references and pointers to its rows stay valid until the
// program ends.
const std::vector<StepInfo>& stepTable() {
    static const std::vector<StepInfo> table = makeTable();
    return table;
}

const StepInfo& stepInfo(StepId id) {
    for (const StepInfo& s : stepTable())
        if (s.id == id) return s;
    return stepTable().front();   // every StepId has its row
}

// Compares with the short name such as "chart-repair", not the caption, and gives null for an
// unknown one.
const StepInfo* stepNamed(const QString& name) {
    for (const StepInfo& s : stepTable())
        if (s.name == name) return &s;
    return nullptr;
}

QString busyCaption() { return QStringLiteral("进行中..."); }
QString findingTitle() { return QStringLiteral("错误提示"); }
QString blankLine() { return vb::vbCrLf() + vb::vbCrLf(); }
QString shortTail() { return blankLine() + QStringLiteral("    是否继续进行后续检查？"); }
QString continueTail() {
    return blankLine() +
           QStringLiteral("    如需继续检查请选择是，如需中断检查对错误位置进行修改，请选择否，修改后请重新运行本检查功能以完成全部数据检查。");
}
QString longTail() { return continueTail() + shortTail(); }
QString missingChartText() { return missingSheetText(layout::kChartSheet); }
QString missingVoucherSheetText() { return missingSheetText(layout::kVoucherSheet); }
QString lockedSheetText(const QString& sheet) {
    return QStringLiteral("错误提示：  %1 工作表处于保护状态，格式修复无法修改它。请先撤销此表的工作表保护，再运行格式修复。").arg(sheet);
}
QString unsavedChangesText() {
    return QStringLiteral("已做的修改只在当前打开的账套中，尚未保存到文件；如需放弃这些修改，关闭账套时请选择不保存。");
}

// Returns the body it replaces, so a caller can wrap it or put it back later. Registering an empty
// body makes the step unavailable.
StepBody registerStep(StepId id, StepBody body) {
    StepBody before = std::move(bodies()[id]);
    bodies()[id] = std::move(body);
    return before;
}

bool stepAvailable(StepId id) {
    // find and not [], so that asking about a step does not add an empty entry.
    const auto it = bodies().find(id);
    return it != bodies().end() && bool(it->second);
}

std::optional<StepId> currentStep() {
    if (running().empty()) return std::nullopt;
    return running().back();
}

void setMessageObserver(MessageObserver o) { observer() = std::move(o); }

// The pointer is not owned here. Pass null before the window is destroyed, or the next caption
// change would use a dead object.
void setCheckWindow(CheckWindow* window) { windowSlot() = window; }
CheckWindow* checkWindow() { return windowSlot(); }

Hooks& hooks() {
    static Hooks h;
    return h;
}

QString notInThisVersionText(const QString& what) {
    return QStringLiteral("提示：“%1”在当前版本中暂未提供。").arg(what);
}

namespace {

// A step that could not do its work says, after why, how to show a data sheet that is hidden:
// the program cannot work in one (a repair stops where it has to activate it).
QString withHiddenSheets(const QString& failure, const sheet::Workbook& wb) {
    QString out = failure;
    for (const QString& name : {layout::kVoucherSheet, layout::kChartSheet})
        if (const sheet::Worksheet* ws = wb.findSheet(name))
            if (const QString hidden = layout::hiddenSheetText(*ws); !hidden.isEmpty()) out += vb::vbCrLf() + hidden.trimmed();
    return out;
}

} // namespace

StepResult runStep(const StepRequest& request, StepId id) {
    StepResult result;
    const StepInfo& info = stepInfo(id);
    if (!stepAvailable(id)) {
        say(request, notInThisVersionText(info.caption));
        return result;
    }
    // A copy, so that the function being run survives if registerStep replaces the entry
    // meanwhile.
    const StepBody body = bodies()[id];
    // Entered before the workbook test, so that currentStep already names this step while the
    // failure message is shown.
    Running current(id);
    sheet::Workbook* wb = request.workbook;
    if (!wb) {
        const QString text = QStringLiteral("错误提示：  没有找到已打开的账套文件，无法运行%1。").arg(info.caption);
        notify(id, MessageKind::Failure, text);
        say(request, text);
        result.failure = text;
        return result;
    }
    result.ran = true;
    layout::protection::VoucherSheetLift lift(wb);
    BusyCaption busy(info);
    if (info.movesWindow)
        if (CheckWindow* w = checkWindow()) ui::tryStep([&] { w->moveToLowerRight(); });
    Switches switches(*wb->Parent(), info);
    StepContext ctx(info, *wb, request, result);

    bool completion = true;
    QString failure;
    try {
        // A body that simply returns leaves completion true. StepEnd has to be caught before the
        // catch-all, which would otherwise report a deliberate end as a failure.
        body(ctx);
    } catch (const StepEnd& e) {
        completion = e.withCompletion;
    } catch (...) {
        completion = false;
        failure = ui::caughtStop().message;
    }
    // the closing block: switches, caption, then the message
    switches.close();
    busy.close();
    result.findings = ctx.findings();
    // Set only for an unexpected exception. After StepContext::fail it is empty and completion is
    // false, so the message that fail has already shown does not appear twice.
    if (!failure.isEmpty()) {
        failure = withHiddenSheets(failure, *wb);
        result.failure = failure;
        notify(id, MessageKind::Failure, failure);
        say(request, failure);
    } else if (completion && completionDue(info, request)) {
        result.completionShown = true;
        notify(id, MessageKind::Completion, info.completion);
        say(request, info.completion);
    }
    return result;
}

// ---- StepContext ---------------------------------------------------------------------------

StepContext::StepContext(const StepInfo& info, sheet::Workbook& wb, const StepRequest& request, StepResult& result)
    : info_(info), wb_(wb), request_(request), result_(result) {}

sheet::Application& StepContext::application() const { return *wb_.Parent(); }

void StepContext::tell(MessageKind kind, const QString& text) { notify(info_.id, kind, text); }

// The finding is counted and the observer told before the question appears, so both hold whatever
// the user answers.
bool StepContext::ask(const QString& finding, const QString& tail) {
    ++findings_;
    const QString text = finding + tail;
    tell(MessageKind::Prompt, text);
    return request_.talk.ask(text, ui::vbYesNo, findingTitle());
}

void StepContext::prompt(const QString& finding, const QString& tail) {
    // Answering no ends the step but not as a failure: the completion text may still follow.
    if (!ask(finding, tail)) end(true);
}

void StepContext::inform(const QString& text) {
    ++findings_;
    tell(MessageKind::Information, text);
    tellUser(request_, text);
}

void StepContext::stop(const QString& text, bool withCompletion) {
    result_.stop = text;
    ++findings_;
    tell(MessageKind::Stop, text);
    tellUser(request_, text);
    end(withCompletion);
}

// Does not return. Unlike stop it leaves the findings count alone, since the step failed to do its
// work and found nothing in the data. The text goes to result_.failure before it is shown.
void StepContext::fail(const QString& why) {
    const QString text = withHiddenSheets(why, wb_);
    result_.failure = text;
    tell(MessageKind::Failure, text);
    tellUser(request_, text);
    end(false);
}

void StepContext::end(bool withCompletion) { throw StepEnd{withCompletion}; }

void StepContext::mark(sheet::Worksheet& ws, const std::vector<sheet::Area>& cells, int row, int scrollColumn) {
    // Excel selects cells only on the active sheet, so this comes before bringIntoView. Each area
    // is coloured in a trap of its own, and one that fails does not keep the others from being
    // marked.
    if (wb_.ActiveSheet() != &ws) ui::tryStep([&] { ws.Activate(); });
    for (const sheet::Area& a : cells) ui::tryStep([&] { sheet::Range(&ws, a).Interior().setColor(kFindingColor); });
    bringIntoView(ws, row, scrollColumn);
}

void StepContext::mark(sheet::Worksheet& ws, const sheet::Area& cells, int row, int scrollColumn) {
    mark(ws, std::vector<sheet::Area>{cells}, row, scrollColumn);
}

// Selecting a cell scrolls it into view, so the detour places the row with context around it: for
// row 100 the cells in rows 150, 85 and 100 are selected in turn. Up to row 18 the middle stop is
// left out; from row 15 up it would name a row below 1.
void StepContext::bringIntoView(sheet::Worksheet& ws, int row, int column) {
    ui::tryStep([&] { ws.Cells(row + 50, column).Select(); });
    if (row > 18) ui::tryStep([&] { ws.Cells(row - 15, column).Select(); });
    ui::tryStep([&] { ws.Cells(row, column).Select(); });
}

// Sets all three whatever the step's row says. Switches is not told, and still applies its closing
// set when the step ends.
void StepContext::switchesOn() {
    sheet::Application& a = application();
    a.DisplayAlerts = true;
    a.ScreenUpdating = true;
    a.EnableEvents = true;
}

void StepContext::switchesOff() {
    sheet::Application& a = application();
    a.DisplayAlerts = false;
    a.ScreenUpdating = false;
    a.EnableEvents = false;
}

} // namespace check
