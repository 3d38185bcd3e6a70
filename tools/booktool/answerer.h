#pragma once
// booktool's answer to a command's questions: every message printed on one line of stderr
// with its title, a question answered with the chosen button, as the user pressing on does.

#include "platform/ui/core/dialogs.h"

#include <cstdio>

namespace booktool {

class YesAnswerer : public ui::Answerer {
public:
    YesAnswerer() { ui::setAnswerer(this); }
    ~YesAnswerer() override { ui::setAnswerer(nullptr); }
    YesAnswerer(const YesAnswerer&) = delete;
    YesAnswerer& operator=(const YesAnswerer&) = delete;
    int message(const QString& text, int flags, const QString& title) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title.isEmpty() ? ui::programTitle() : title), qPrintable(text));
        const int buttons = flags & 7;
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? ui::vbYes : ui::vbOK;
    }
    bool input(const QString&, const QString&, const QString&, QString*) override { return false; }
    QString openFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString saveFile(const QString&, const QString&, const QString&) override { return QString(); }
    QString folder(const QString&, const QString&) override { return QString(); }
};

} // namespace booktool
