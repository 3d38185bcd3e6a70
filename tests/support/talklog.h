#pragma once
// A run's ui::Talk that a test answers without any window or the dialogs facade: every
// message is kept as the facade's scripted answerer keeps it, and answered from a queue, else
// as that answerer answers (the first button).

#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/talk.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace zt::test {

class TalkLog {
public:
    void push(int answer) { answers_.push_back(answer); }
    // The talk to hand a run; it refers to this log, which must outlive the run.
    ui::Talk talk() {
        ui::Talk t;
        t.show = [this](const QString& text, int flags, const QString& title) {
            int result = ui::firstButton(flags);
            if (!answers_.empty()) {
                result = answers_.front();
                answers_.pop_front();
            }
            shown_.push_back({ui::ShownDialog::Message, text, title, flags, QString::number(result), QString()});
            return result;
        };
        return t;
    }
    const std::vector<ui::ShownDialog>& shown() const { return shown_; }
    QStringList messages() const {
        QStringList out;
        for (const ui::ShownDialog& d : shown_) out << d.text;
        return out;
    }
    QString lastMessage() const { return shown_.empty() ? QString() : shown_.back().text; }
    void clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<ui::ShownDialog> shown_;
};

} // namespace zt::test
