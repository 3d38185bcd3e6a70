/*
 * Gives the check tests their workbooks, built from the sheet templates or opened from a file, and
 * the means to run checks on them and see the outcome. A new Book attaches itself to the program
 * state, and request() then reads the workbook and accounting values from there. step() and
 * chain() run through such a request and store what changed back in the state, so the next request
 * starts from it. FakeSteps swaps the registered step bodies for logging ones, and Recorder
 * collects the messages sent meanwhile. ChartTest ties these together and drops its old Book
 * before resetAll() closes the workbooks.
 */
#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "templates/sheets.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"
#include "sheetlayout/readers/cells.h"

#include <QDir>
#include <QFileInfo>

namespace checktest {

using sheet::CellValue;

CellValue num(double v) { return CellValue::number(v); }
CellValue txt(const QString& s) { return CellValue::text(s); }
CellValue err(const QString& code) {
    sheet::ErrorCode e = sheet::ErrorCode::NA;
    sheet::parseErrorText(code, &e);
    return CellValue::error(e);
}
// Writes a code as a number when that loses nothing: 1001 becomes a number, while 0101 would lose
// its zero and stays text. The limit of 15 digits is what a double holds exactly in decimal. Empty
// or mixed input stays text too.
CellValue code(const QString& s) {
    bool digits = !s.isEmpty() && !s.startsWith(QLatin1Char('0')) && s.size() <= 15;
    for (QChar c : s) digits = digits && c.isDigit();
    return digits ? num(s.toDouble()) : txt(s);
}

QString text(sheet::Worksheet& ws, int row, int col) {
    const CellValue v = ws.Cells(row, col).Value();
    if (v.isError()) return sheet::errorText(v.asError());
    return readers::codeText(v);
}

bool yellow(sheet::Worksheet& ws, int row, int col) { return ws.Cells(row, col).Interior().Color() == 65535; }

// Lifted protections are restored while the workbooks are still open. The first workbook is then
// closed, unsaved, until none is left, as the collection shrinks with each close.
void resetAll() {
    layout::protection::restoreLifts();
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app.DisplayAlerts = app.EnableEvents = app.ScreenUpdating = true;
    app.CutCopyMode = 0;
    app::resetState();
    check::setCheckWindow(nullptr);
    check::hooks() = check::Hooks();
}

// Returns null when the sample workbook is not on disk, so a caller must test the result before
// using it.
sheet::Workbook* openSample() {
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    if (!QFileInfo::exists(path)) return nullptr;
    return openBook(path);
}

sheet::Workbook* openBook(const QString& path) {
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    return wb;
}

// The values are those of the state at this moment; a request made before the state changes keeps
// the old ones.
check::StepRequest request(bool batch, bool importing) {
    const app::AppState& as = app::state();
    check::StepRequest r;
    r.workbook = app::attachedWorkbook();
    r.accountingSystem = as.params.g_accountingSystem;
    r.levelNumber = as.params.g_dicLevelNumber;
    r.batch = batch;
    r.importing = importing;
    r.voucherUsedRows = as.link.g_voucherUsedRows;
    // Attaches again and returns the row count the state holds after that, not the number copied
    // into the request above.
    r.reattach = [] {
        ui::tryStep([] { app::AttachSpreadsheet(); });
        return int(app::state().link.g_voucherUsedRows);
    };
    r.talk = ui::facadeTalk();
    return r;
}

namespace {

// Serves both result types. An empty optional means the run changed nothing of that kind, and the
// state keeps its value.
template <class Done> void keep(const Done& done) {
    if (done.voucherUsedRows) app::state().link.g_voucherUsedRows = *done.voucherUsedRows;
    if (done.codeStructure) app::keepCodeStructure(*done.codeStructure);
}

} // namespace

// Only the state is updated, not the caller's request: a second step run with the same request
// still carries the old row count.
check::StepResult step(const check::StepRequest& request, check::StepId id) {
    check::StepResult done = check::runStep(request, id);
    keep(done);
    return done;
}

check::StepResult step(check::StepId id, bool batch, bool importing) { return step(request(batch, importing), id); }

check::ChainResult chain(const std::vector<check::StepId>& steps, const check::Progress& progress) {
    check::ChainResult done = check::runChain(request(), steps, progress);
    keep(done);
    return done;
}

Book::Book(int system, const QString& structure) {
    wb = app::spreadsheetApplication().Add();
    sheet::Worksheet* v = wb->Sheets(1);
    v->setName(layout::kVoucherSheet);
    tpl::pingzhengbiao(*v);
    auto add = [&](const QString& name) { return wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount())); };
    tpl::kemushezhibiao(*add(layout::kChartSheet), system, {});
    tpl::zhangtaojichuxinxibiao(*add(layout::kSettingsSheet), system);
    tpl::xiangmuhesuanbiao(*add(layout::kItemSheet));
    tpl::xiangmuhesuankemuqichuyuebiao(*add(layout::kItemOpeningSheet));
    namespace S = layout::settings;
    // The default structure is left as the template has it. Another one must be written before
    // LoadCodeStructure reads the settings below.
    if (structure != QLatin1String("422222")) S::setSetting(*wb, S::CodeStructure, structure);
    // Empties rows 3 to 62 of the first four columns, so that a test starts without items from the
    // template.
    wb->Sheets(layout::kItemSheet)->Cells(3, 1).Resize(60, 4).ClearContents();
    v->Activate();
    app::attachWorkbook(wb);
    app::state().params.g_accountingSystem = system;
    app::LoadCodeStructure(*wb);
}

sheet::Worksheet& Book::chart() const { return *wb->Sheets(layout::kChartSheet); }
sheet::Worksheet& Book::vouchers() const { return *wb->Sheets(layout::kVoucherSheet); }
sheet::Worksheet& Book::items() const { return *wb->Sheets(layout::kItemSheet); }
sheet::Worksheet& Book::itemOpenings() const { return *wb->Sheets(layout::kItemOpeningSheet); }

// next_ runs on between calls, so a second call adds below the first. A level of 0 is worked out
// from the code, while another value is written as given, even if it does not fit the code. Zero
// openings leave their cells empty.
Book& Book::accounts(const std::vector<Acc>& rows) {
    sheet::Worksheet& c = chart();
    for (const Acc& a : rows) {
        const int r = next_++;
        const int level = a.level ? a.level : app::codeLevel(a.code);
        c.Cells(r, 1).setValue(code(a.code));
        c.Cells(r, 2).setValue(num(level));
        c.Cells(r, 3).setValue(txt(a.name));
        c.Cells(r, 4).setValue(txt(a.category));
        c.Cells(r, 5).setValue(txt(QStringLiteral("借")));
        if (a.p) c.Cells(r, 16).setValue(num(a.p));
        if (a.q) c.Cells(r, 17).setValue(num(a.q));
        if (a.code.size() == 4)
            for (int col : {22, 24, 26}) c.Cells(r, col).setValue(num(1));
    }
    return *this;
}

void Book::cell(int row, int col, const CellValue& v) const { chart().Cells(row, col).setValue(v); }

void Book::itemOpening(int row, const CellValue& account, const CellValue& item) const {
    itemOpenings().Cells(row, 1).setValue(account);
    itemOpenings().Cells(row, 6).setValue(item);
}

// The password must be empty or a whole number: toInt() turns other text into 0, and the recorded
// code would no longer match the sheet's password.
void Book::protectVouchers(const QString& password) const {
    namespace S = layout::settings;
    namespace pr = layout::protection;
    pr::protectSheet(vouchers(), password);
    S::setSetting(*wb, S::VoucherProtected, 1.0);
    if (password.isEmpty()) S::setSetting(*wb, S::VoucherPassword, CellValue());
    else S::setSetting(*wb, S::VoucherPassword, pr::encodePassword(password.toInt()));
    S::setSetting(*wb, S::VoucherProtectedRow, 40.0);
}

const std::vector<check::StepId> kAllSteps = {check::StepId::ChartCheck,    check::StepId::ChartRepair,
                                              check::StepId::VoucherRepair, check::StepId::VoucherCheck,
                                              check::StepId::BalanceCheck,  check::StepId::EnvironmentCheck,
                                              check::StepId::Slimming};

// Steps outside present get an empty body. The new bodies hold this and log, so both must outlive
// the runs; extra is looked up at run time and may be filled after construction.
FakeSteps::FakeSteps(QStringList* log, std::set<check::StepId> present) {
    for (check::StepId id : kAllSteps) {
        check::StepBody body;
        if (present.count(id))
            body = [this, log, id](check::StepContext& ctx) {
                log->append(QStringLiteral("step %1%2").arg(n(id)).arg(ctx.batch() ? QStringLiteral(" batch") : QString()));
                if (extra.count(id)) extra[id](ctx);
            };
        saved_[id] = check::registerStep(id, body);
    }
}

FakeSteps::~FakeSteps() {
    for (auto& [id, body] : saved_) check::registerStep(id, body);
}

void Book::protectAs(const Protection& p) const {
    namespace pr = layout::protection;
    const QString pw = QString::fromUtf8(p.password);
    if (p.set) protectVouchers(pw);
    else pr::protectSheet(vouchers(), pw);
    // Comes after protectVouchers, which writes the same setting: the sheet keeps its own password
    // while the settings record the code of another.
    if (p.wrongCode) layout::settings::setSetting(*wb, layout::settings::VoucherPassword, pr::encodePassword(1234));
}

std::vector<Book::Protection> protectionCases() {
    return {{"C24 empty, protected outside", false, "1111", false},
            {"C24 set, C25 empty", true, "", false},
            {"C24 set, a valid code", true, "4321", false},
            {"C24 set, a wrong code", true, "4321", true}};
}

// A chart whose figures agree: 60 + 40 gives the 100 of 1002, and 100 + 100 debit at level 1 meets
// the 200 credit of 2001.
std::vector<Acc> baseChart() {
    return {{"1001", "库存现金", 100},     {"1002", "银行存款", 100}, {"100201", "工行", 60},
            {"100202", "建行", 40},        {"1122", "应收账款"},      {"2001", "短期借款", 0, 200, "负债类"}};
}

void ChartTest::SetUp() {
    CheckTest::SetUp();
    fresh();
}

void ChartTest::TearDown() {
    book.reset();
    CheckTest::TearDown();
}

// The order matters: the Book attaches itself to the state that resetAll() clears, so it is built
// last, and messages from before are dropped first.
void ChartTest::fresh(int system, const std::vector<Acc>& rows) {
    book.reset();
    resetAll();
    rec.all.clear();
    answers.clear();
    book = std::make_unique<Book>(system);
    book->accounts(rows);
}

Recorder::Recorder() {
    check::setMessageObserver([this](const check::StepMessage& m) { all.push_back(m); });
}
// The observer holds this recorder's address and must be gone before the recorder is.
Recorder::~Recorder() { check::setMessageObserver({}); }

QStringList Recorder::texts(check::MessageKind kind) const {
    QStringList out;
    for (const auto& m : all)
        if (m.kind == kind) out << m.text;
    return out;
}

QStringList Recorder::findings() const {
    QStringList out;
    for (const auto& m : all)
        if (m.kind == check::MessageKind::Prompt || m.kind == check::MessageKind::Information ||
            m.kind == check::MessageKind::Stop)
            out << m.text;
    return out;
}

} // namespace checktest
