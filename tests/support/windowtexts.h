#pragma once
// What a window tells the user in words, and the advice that belongs to a program run inside
// an office suite with macros, which no window of this program may give.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace zt::test {

// The captions of a window's labels, buttons and frames that show, top to bottom.
inline QStringList shownTexts(const QWidget* window) {
    struct Shown {
        int y;
        QString text;
    };
    std::vector<Shown> shown;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
        else if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
        if (!text.trimmed().isEmpty()) shown.push_back({w->mapTo(window, QPoint(0, 0)).y(), text});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.y < b.y; });
    QStringList out;
    for (const Shown& s : shown) out << s.text;
    return out;
}

// The shown texts that advise what only a program inside an office suite needs: macros and
// their modules, a suite or its version to install, security software to remove, a web site
// nobody set, or "beside the program" for the program folder.
inline QStringList foreignAdvice(const QWidget* window) {
    static const char* const phrases[] = {"vba", "启用宏", "卸载", "360", "电脑管家", "受保护的视图", "wps2019", "office2010",
                                          "熟练安装", "官网", "本软件所在", "同一文件夹"};
    QStringList out;
    for (const QString& text : shownTexts(window))
        for (const char* p : phrases)
            if (text.contains(QString::fromUtf8(p), Qt::CaseInsensitive)) {
                out << text;
                break;
            }
    return out;
}

} // namespace zt::test
