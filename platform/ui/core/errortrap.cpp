/*
 * Catch ladders turn whatever a callable throws into a message box, a Stop value or a log entry,
 * so the exception goes no further. Each ladder that tells the types apart tests CommandStop
 * before std::exception, its base class; the other way round, a deliberate stop would be handled
 * as an unexpected fault.
 */
#include "platform/ui/core/errortrap.h"
#include "platform/ui/core/dialogs.h"

#include <QDebug>
#include <QLoggingCategory>
#include <string_view>

namespace ui {

QString failureMessage(const std::exception& e) {
    const QString detail = QString::fromUtf8(e.what());
    return QStringLiteral("提示：程序运行出错，当前操作已停止。\n错误信息：%1").arg(detail);
}

namespace {
const QString& genericFailure() {
    static const QString text = QStringLiteral("提示：程序运行出错，当前操作已停止。");
    return text;
}
} // namespace

Stop caughtStop() {
    try {
        // Rethrows the exception in flight so that the handlers below can sort it by type; with
        // none being handled, this ends the program through std::terminate.
        throw;
    } catch (const CommandStop& stop) {
        return stop.stop();
    } catch (const std::exception& e) {
        return Stop{failureMessage(e), vbSystemModal};
    } catch (...) {
        return Stop{genericFailure(), vbSystemModal};
    }
}

std::optional<Stop> stopOf(const std::function<void()>& body) {
    try {
        body();
        return std::nullopt;
    } catch (...) {
        return caughtStop();
    }
}

bool runCommand(const std::function<void()>& body, const QString& failureText) {
    try {
        body();
        return true;
    } catch (const CommandStop& stop) {
        // A stop ignores failureText and keeps its own flags; with an empty message no box
        // appears, yet the result is still false.
        if (!stop.message().isEmpty()) MsgBox(stop.message(), vbOKOnly | stop.flags());
    } catch (const std::exception& e) {
        MsgBox(failureText.isEmpty() ? failureMessage(e) : failureText, vbOKOnly | vbSystemModal);
    } catch (...) {
        MsgBox(failureText.isEmpty() ? genericFailure() : failureText,
               vbOKOnly | vbSystemModal);
    }
    return false;
}

namespace {

Q_LOGGING_CATEGORY(skippedSteps, "zt.skipped", QtInfoMsg)

// The caller's file relative to the source root, found from this file's own place in it.
QString sourcePath(const char* file) {
    constexpr std::string_view self = __FILE__;
    constexpr std::string_view tail = "platform/ui/core/errortrap.cpp";
    std::string_view path = file;
    if (self.size() >= tail.size() && self.ends_with(tail)) {
        const std::string_view root = self.substr(0, self.size() - tail.size());
        // With root "/src/", "/src/tools/a.cpp" becomes "tools/a.cpp"; a path outside the root
        // stays whole.
        if (!root.empty() && path.starts_with(root)) path.remove_prefix(root.size());
    }
    // The length goes along because a string_view need not end in a null character.
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
}

// What the user may read (a tool's output shows it): the failure, no function or source file.
// Where it happened is for developers, with QT_LOGGING_RULES="zt.skipped.debug=true".
void logSkipped(const std::source_location& where, const QString& detail) {
    qWarning().noquote() << QStringLiteral("已跳过一步：%1").arg(detail);
    qCDebug(skippedSteps).noquote() << QStringLiteral("  in %1 (%2:%3)")
                                           .arg(QString::fromUtf8(where.function_name()), sourcePath(where.file_name()))
                                           .arg(where.line());
}

} // namespace

bool tryStep(const std::function<void()>& step, std::source_location where) {
    try {
        step();
        return true;
    } catch (const CommandStop& stop) {
        // Even a silent stop leaves a log line here, with a stock text in place of the empty
        // message.
        logSkipped(where, stop.message().isEmpty() ? QStringLiteral("已停止") : stop.message());
    } catch (const std::exception& e) {
        logSkipped(where, QString::fromUtf8(e.what()));
    } catch (...) {
        logSkipped(where, QStringLiteral("未知的错误"));
    }
    return false;
}

} // namespace ui
