#include "tools/booktool/check.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/openbook.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "workbook/check/ui/run.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

int usage() {
    QStringList names;
    for (const check::StepInfo& s : check::stepTable())
        if (check::stepAvailable(s.id)) names << s.name;
    std::fprintf(stderr, "用法：\n  booktool check 账套文件 输出文件 [--steps 步骤,步骤] [--answer-no]\n  步骤：%s\n",
                 qPrintable(names.join(QLatin1Char(','))));
    return 2;
}

// Prints every message on one line, the running step's name first, and answers it. Findings
// go to stdout; a stop, a failure and any other trouble to stderr; what says the check is done
// waits for the save and is said only once OUT keeps the check's work.
class CheckAnswerer : public ui::Answerer {
public:
    explicit CheckAnswerer(bool answerNo) : answerNo_(answerNo) { ui::setAnswerer(this); }
    ~CheckAnswerer() override { ui::setAnswerer(nullptr); }
    // The kind of the step's message about to be shown, as the observer saw it.
    void observed(const check::StepMessage& m) { observed_ = m; }
    int message(const QString& text, int flags, const QString&) override {
        const std::optional<check::StepId> step = check::currentStep();
        const QString name = step ? check::stepInfo(*step).name : QStringLiteral("check");
        QString line = text;
        // the window's advice on closing the set unsaved; the tool writes nothing after a stop
        line.remove(check::unsavedChangesText());
        line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        line = QStringLiteral("%1: %2\n").arg(name, line.simplified());
        const std::optional<check::MessageKind> kind =
            observed_ && observed_->text == text ? std::optional<check::MessageKind>(observed_->kind) : std::nullopt;
        observed_.reset();
        if (text == check::oneClickDoneText() || kind == check::MessageKind::Completion) done_ << line;
        else if (kind == check::MessageKind::Prompt || kind == check::MessageKind::Information) print(line, stdout);
        else print(line, stderr);
        const int buttons = flags & 7;
        if (buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel) return answerNo_ ? ui::vbNo : ui::vbYes;
        return ui::vbOK;
    }
    // Once OUT is saved.
    void sayDone() {
        for (const QString& line : done_) print(line, stdout);
        done_.clear();
    }
    bool input(const QString&, const QString&, const QString&, QString*) override { return false; }
    QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString folder(const QString&, const QString&) override { return QString(); }

private:
    static void print(const QString& line, FILE* to) {
        std::fputs(line.toUtf8().constData(), to);
        std::fflush(to);
    }
    bool answerNo_;
    std::optional<check::StepMessage> observed_;
    QStringList done_;
};

} // namespace

int checkCommand(const QStringList& args) {
    if (args.size() < 3) return usage();
    const QString file = args[1], out = args[2];
    std::vector<check::StepId> steps;
    bool chosen = false, answerNo = false;
    for (int i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--answer-no")) {
            answerNo = true;
        } else if (args[i] == QLatin1String("--steps") && i + 1 < args.size() && !chosen) {
            chosen = true;
            for (const QString& name : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const check::StepInfo* s = check::stepNamed(name.trimmed());
                if (!s || !check::stepAvailable(s->id)) {
                    std::fprintf(stderr, "没有这个检查步骤：%s\n", qPrintable(name));
                    return usage();
                }
                steps.push_back(s->id);
            }
            if (steps.empty()) return usage();
        } else {
            return usage();
        }
    }
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(file));
        return 1;
    }
    // before the check says it is done
    cli::refuseUnwritable(out);

    int findings = 0, failures = 0;
    CheckAnswerer answerer(answerNo);
    check::setMessageObserver([&](const check::StepMessage& m) {
        if (m.kind == check::MessageKind::Failure) ++failures;
        else if (m.kind != check::MessageKind::Completion) ++findings;
        answerer.observed(m);
    });
    const bool timing = qEnvironmentVariableIsSet("BOOKTOOL_TIMING");
    const bool done = ui::runCommand([&] {
        QElapsedTimer timer;
        timer.start();
        sheet::Workbook* wb = openAccountSet(file);
        if (timing) std::fprintf(stderr, "打开：%lld ms\n", timer.restart());
        // the handlers' request of the book the tool opened and attached
        check::StepRequest request = check::stepRequest(app::state());
        request.workbook = wb;
        if (chosen) {
            for (check::StepId id : steps) check::carry(request, check::runStep(request, id));
        } else {
            // with timing on, each step's time is printed as the next one starts
            QElapsedTimer step;
            QString running;
            const auto progress = [&](const QString& text) {
                if (!running.isEmpty()) std::fprintf(stderr, "  %s：%lld ms\n", qPrintable(running), step.restart());
                else step.start();
                running = text;
            };
            const check::ChainResult chain = check::runChain(request, check::oneClickSteps(), timing ? check::Progress(progress) : check::Progress());
            if (timing && !running.isEmpty()) std::fprintf(stderr, "  %s：%lld ms\n", qPrintable(running), step.elapsed());
            ui::tryStep([&] { ui::MsgBox(check::chainEndText(chain), ui::vbOKOnly | ui::vbSystemModal); });
        }
        if (timing) std::fprintf(stderr, "检查：%lld ms\n", timer.restart());
        // a step that could not do its work stops the command: nothing is written
        if (failures) return;
        cli::saveAs(*wb, out);
        answerer.sayDone();
        if (timing) std::fprintf(stderr, "保存：%lld ms\n", timer.elapsed());
    });
    check::setMessageObserver({});
    if (done && failures) std::fprintf(stderr, "检查没有完成，没有写出“%s”。\n", qPrintable(out));
    if (!done || failures) return 1;
    return findings ? 3 : 0;
}

} // namespace booktool
