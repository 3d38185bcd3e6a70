#pragma once
// The steps of the data-check window (数据检查与格式修复) and the frame every step runs in.
//
// A step is one check or repair of the account-set workbook, started by its button on
// Form9200, by a runner (runners.h) or by an importer. It reports only to the user (the
// request's talk, yellow marks) and leaves its repairs in the workbook; it tells its caller nothing.
//
// Adding a step: write its body as `void body(check::StepContext&)` in a file of its own and
// register it with one line in installSteps() (steps.cpp):
//     registerStep(StepId::VoucherCheck, &voucherCheck);
// The step table below already holds every step's button, captions, progress text, display
// switches and completion rule; the runners and the window take a step up as soon as it is
// registered, and skip (or disable) a step that is not.
//
// What runStep() does around a body (the closing block runs on every path, a throw included):
//   - holds a lift of 凭证表's protection (app/core/voucherprotection.h) for the step; inside
//     a runner's or the window's lift it is a nested lift and restores nothing;
//   - shows "进行中..." on the button (steps whose table row says so) and puts it back;
//   - moves the data-check window towards the lower right of the screen (rows that say so);
//   - switches the row's display switches off, and its closing switches on at the end;
//   - shows the completion message by the row's rule (batch and import flags), unless the
//     body ended the step without it;
//   - a failure the body throws is shown as one message and ends this step only.
// Without an attached account-set workbook the step says so and does nothing.

#include "accounting/codestructure.h"
#include "platform/ui/core/talk.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
struct Area;
}

namespace check {

// The steps, numbered by their buttons on Form9200.
enum class StepId : int {
    ChartCheck = 1,       // Command1 数据检查1: 科目设置表
    ChartRepair = 2,      // Command2 格式修复1: 科目设置表
    VoucherRepair = 3,    // Command3 格式修复2: 凭证表
    VoucherCheck = 4,     // Command4 数据检查2: 凭证表
    BalanceCheck = 5,     // Command5 平衡检查
    EnvironmentCheck = 8, // Command8 数据检查3: environment, macros, template sheets
    Slimming = 9,         // Command9 文件瘦身功能
};

// The spreadsheet application's display switches, as bits.
enum Switch : int { kDisplayAlerts = 1, kScreenUpdating = 2, kEnableEvents = 4, kAllSwitches = 7 };

// When a step's completion message is shown (it never is after a step ended without it).
enum class Completion {
    UnlessBatch,            // g_batchCheck = 0
    UnlessBatchOrImport,    // g_batchCheck = 0 and g_importRunning = 0
    Always,
};

// One row of the window's step table.
struct StepInfo {
    StepId id;
    int button = 0;            // N of CommandN
    QString name;              // the step's name on the command line (booktool check --steps)
    QString caption;           // the button's caption
    QString progress;          // what a runner shows just before it calls the step
    bool showsBusy = false;    // the button shows "进行中..." while the step runs
    bool movesWindow = false;  // the window goes towards the lower right at the start
    int switchesOff = 0;       // Switch bits set false at the start
    int switchesOn = 0;        // Switch bits set true at the end
    bool clearsCutCopyMode = false;
    QString completion;        // the completion message
    Completion when = Completion::UnlessBatch;
};

// Every step of the window, in button order.
const std::vector<StepInfo>& stepTable();
const StepInfo& stepInfo(StepId id);
// The row with that command-line name; nullptr when there is none.
const StepInfo* stepNamed(const QString& name);

// The fill of a finding's cells: yellow.
constexpr int kFindingColor = 65535;

// Texts the steps share.
QString busyCaption();             // "进行中..."
QString findingTitle();            // "错误提示"
QString shortTail();               // blank line, "    是否继续进行后续检查？"
QString continueTail();            // blank line, the continue-or-correct text
QString longTail();                // blank line, the continue-or-correct text, blank line, the question
QString blankLine();               // CR LF CR LF
// The stop message of a step that finds no 科目设置表, or no 凭证表.
QString missingChartText();
QString missingVoucherSheetText();
// A repair finds the sheet protected and changes nothing.
QString lockedSheetText(const QString& sheet);
// The closing line of a repair stopped half-way: its changes are not saved yet.
QString unsavedChangesText();

class StepContext;
using StepBody = std::function<void(StepContext&)>;

// Registers the body of a step (installSteps() does it for every step of this build) and
// returns the body it replaces (tests put their own in for a while).
StepBody registerStep(StepId id, StepBody body);
// The step is part of this build.
bool stepAvailable(StepId id);

// What a step works on: the account set's values the caller read, and the run's mode.
struct StepRequest {
    sheet::Workbook* workbook = nullptr;   // the attached account-set workbook; null: the step says so
    int accountingSystem = 0;              // workbook code 0/10/20/30
    QMap<int, int> levelNumber;            // level number by cumulative code length
    bool batch = false;                    // a runner chains the steps: completion messages stay back
    bool importing = false;                // an importer runs the step
    int voucherUsedRows = 0;               // used rows of 凭证表 as last counted
    // Refreshes the attachment of the account-set workbook (the voucher repair does it after
    // the band macro) and gives the used rows of 凭证表 it counted; empty: nothing is refreshed.
    std::function<int()> reattach;
    // Opens the upgrade window (the environment check offers it when the workbook has no macros);
    // empty: the "not in this version" notice.
    std::function<void()> openUpgrade;
    // How the step talks to the user (the handler passes the message boxes): a finding prompt
    // is Yes/No, titled findingTitle(), not system-modal (only Yes goes on); every other
    // message is OK only, system-modal. Empty: nothing is said and every prompt is a No.
    ui::Talk talk;
};

// What a step leaves for its caller to keep.
struct StepResult {
    bool ran = false;                      // the body ran (the step is in this build and a workbook was there)
    bool completionShown = false;
    QString failure;                       // the failure message shown, if any
    QString stop;                          // the stop message that ended the step, if any
    int findings = 0;                      // prompts, information and stop messages
    std::optional<int> voucherUsedRows;    // the used rows of 凭证表 when the step counted them
    // The code structure as the chart repair reloaded it (also when it stopped on a bad one).
    std::optional<accounting::CodeStructure> codeStructure;
};

// A message of a step that is no finding prompt: OK only, system-modal, through the request's talk.
void tellUser(const StepRequest& request, const QString& text);

// "提示：“…”在当前版本中暂未提供。"
QString notInThisVersionText(const QString& what);

// Runs one step in its frame, as its button does. A step that is not part of this build says
// so. Never throws.
StepResult runStep(const StepRequest& request, StepId id);

// The step running now (the innermost one); nullopt between steps.
std::optional<StepId> currentStep();

// What a step tells the user, as the frame hands it to the request's talk. Observers (the
// command-line tool, tests) see every message of a step with its kind; the answers still come
// from the request's talk.
enum class MessageKind {
    Prompt,        // a finding prompt (Yes/No)
    Information,   // a finding as an information message; the step goes on
    Stop,          // a finding that ends the step
    Failure,       // the step could not do its work (sheet missing or locked, a failure)
    Completion,    // the completion message
};
struct StepMessage {
    StepId step;
    MessageKind kind;
    QString text;
};
using MessageObserver = std::function<void(const StepMessage&)>;
// Installs the observer (an empty one removes it).
void setMessageObserver(MessageObserver observer);

// The data-check window as the steps see it while it is loaded (Form9200 registers itself at
// its load and removes itself at its unload). Without it, a step moves nothing and shows no
// busy caption.
class CheckWindow {
public:
    virtual ~CheckWindow() = default;
    virtual void setButtonCaption(int button, const QString& caption) = 0;
    // Top := (screen height − height) × 0.95, then Left := (screen width − width) × 0.95.
    virtual void moveToLowerRight() = 0;
};
void setCheckWindow(CheckWindow* window);
CheckWindow* checkWindow();

// What the data check needs from other areas, filled by the program's wiring.
struct Hooks {
    // The environment check of the start window (Form9002.Label7_Click); it keeps its own
    // closing message back while g_batchCheck is -1.
    std::function<void()> environmentCheck;
};
Hooks& hooks();

// What a step body works with. Messages go through the request's talk; end(), stop(),
// fail() and a No to prompt() leave the body at once (by an exception of the frame's own)
// and run the closing block, so never call them inside ui::tryStep, which would swallow it.
class StepContext {
public:
    // `request`: what the caller read at the step's start; what the body changes of it goes
    // into `result`.
    StepContext(const StepInfo& info, sheet::Workbook& wb, const StepRequest& request, StepResult& result);

    const StepInfo& info() const { return info_; }
    sheet::Workbook& workbook() const { return wb_; }
    sheet::Application& application() const;
    const StepRequest& request() const { return request_; }
    StepResult& result() const { return result_; }
    int accountingSystem() const { return request_.accountingSystem; }
    bool batch() const { return request_.batch; }
    bool importing() const { return request_.importing; }
    // The level numbers by code length: the request's, or the ones the body reloaded.
    const QMap<int, int>& levelNumber() const {
        return result_.codeStructure ? result_.codeStructure->levelNumber : request_.levelNumber;
    }

    // The finding prompt: the finding followed by the tail, Yes and No, titled "错误提示",
    // not system-modal. True when the user chose Yes.
    bool ask(const QString& finding, const QString& tail);
    // The same; No ends the step (closing block with its completion message).
    void prompt(const QString& finding, const QString& tail);
    // An information message (system-modal, OK only, no title of its own); the step goes on.
    void inform(const QString& text);
    // A stop message (the same box); then the closing block, with the completion message
    // unless withCompletion is false.
    [[noreturn]] void stop(const QString& text, bool withCompletion = true);
    // The step cannot do its work: the message, then the closing block without completion.
    [[noreturn]] void fail(const QString& text);
    // Ends the step here, with or without its completion message.
    [[noreturn]] void end(bool withCompletion = true);

    // The finding mark: activates the cells' sheet when it is not the active one, fills the
    // cells yellow (kFindingColor) and brings row `row` into view (bringIntoView). A part that fails
    // is skipped.
    void mark(sheet::Worksheet& ws, const std::vector<sheet::Area>& cells, int row, int scrollColumn = 3);
    void mark(sheet::Worksheet& ws, const sheet::Area& cells, int row, int scrollColumn = 3);
    // Three selections in one column: row + 50, row − 15 (only when row > 18), row; the row
    // then stands about fifteen rows below the top of the window.
    void bringIntoView(sheet::Worksheet& ws, int row, int column = 3);
    // All three display switches on, or all three off.
    void switchesOn();
    void switchesOff();

    // Findings reported so far (prompts, information and stop messages).
    int findings() const { return findings_; }

private:
    void tell(MessageKind kind, const QString& text);
    const StepInfo& info_;
    sheet::Workbook& wb_;
    const StepRequest& request_;
    StepResult& result_;
    int findings_ = 0;
};

} // namespace check
