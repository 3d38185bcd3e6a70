#pragma once
// booktool's answer to a command's questions: every message printed on one line of stderr
// with its title, a question answered with one chosen button (Yes: as the user pressing on
// does; No: as one who declines every question).

#include "platform/ui/core/dialogs.h"
#include "tools/cli/outputs.h"

#include <QStringList>
#include <cstdio>

namespace booktool {

class ConsoleAnswerer : public ui::Answerer {
public:
    explicit ConsoleAnswerer(int questionAnswer) : answer_(questionAnswer) {
        ui::setAnswerer(this);
        installed() = this;
    }
    ~ConsoleAnswerer() override {
        ui::setAnswerer(nullptr);
        installed() = nullptr;
    }
    ConsoleAnswerer(const ConsoleAnswerer&) = delete;
    ConsoleAnswerer& operator=(const ConsoleAnswerer&) = delete;
    // The running command's console answerer (main's), or null.
    static ConsoleAnswerer*& installed() {
        static ConsoleAnswerer* a = nullptr;
        return a;
    }
    int message(const QString& text, int flags, const QString& title) override {
        const QString line = QStringLiteral("[%1] %2").arg(title.isEmpty() ? ui::programTitle() : title, text);
        const int buttons = flags & 7;
        if (holding_ && buttons == ui::vbOKOnly) {
            held_ << line;
            return ui::vbOK;
        }
        std::fprintf(stderr, "%s\n", qPrintable(line));
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? answer_ : ui::vbOK;
    }
    // From hold() on, a message that only informs (OK alone) waits: release() prints what
    // waited, drop() forgets it.
    void hold() { holding_ = true; }
    void release() {
        for (const QString& line : held_) std::fprintf(stderr, "%s\n", qPrintable(line));
        drop();
    }
    void drop() {
        held_.clear();
        holding_ = false;
    }
    bool input(const QString&, const QString&, const QString&, QString*) override { return false; }
    QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString folder(const QString&, const QString&) override { return QString(); }

private:
    int answer_;
    bool holding_ = false;
    QStringList held_;
};

// What a command that saves its book says of its work ("…完成"), held until the save kept it:
// save() writes OUT and then says it; a save that fails leaves it unsaid. A command that stops
// or fails before its save says it all the same when it ends, to tell why.
class HeldMessages {
public:
    HeldMessages() : console_(ConsoleAnswerer::installed()) {
        if (console_) console_->hold();
    }
    ~HeldMessages() { release(); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    void release() {
        if (console_) console_->release();
    }
    // `wb` saved as `out`, then what waited said.
    void save(sheet::Workbook& wb, const QString& out) {
        try {
            cli::saveAs(wb, out);
        } catch (...) {
            if (console_) console_->drop();
            throw;
        }
        release();
    }

private:
    ConsoleAnswerer* console_;
};

} // namespace booktool
