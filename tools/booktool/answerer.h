#pragma once
// booktool's answer to a command's questions: every message printed on one line of stderr
// with its title, a question answered with one chosen button (Yes: as the user pressing on
// does; No: as one who declines every question).

#include "platform/ui/core/dialogs.h"

#include <cstdio>

namespace booktool {

class ConsoleAnswerer : public ui::Answerer {
public:
    explicit ConsoleAnswerer(int questionAnswer) : answer_(questionAnswer) { ui::setAnswerer(this); }
    ~ConsoleAnswerer() override { ui::setAnswerer(nullptr); }
    ConsoleAnswerer(const ConsoleAnswerer&) = delete;
    ConsoleAnswerer& operator=(const ConsoleAnswerer&) = delete;
    int message(const QString& text, int flags, const QString& title) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title.isEmpty() ? ui::programTitle() : title), qPrintable(text));
        const int buttons = flags & 7;
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? answer_ : ui::vbOK;
    }
    bool input(const QString&, const QString&, const QString&, QString*) override { return false; }
    QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString folder(const QString&, const QString&) override { return QString(); }

private:
    int answer_;
};

} // namespace booktool
