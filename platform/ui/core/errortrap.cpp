#include "platform/ui/core/errortrap.h"
#include "platform/ui/core/dialogs.h"

namespace ui {

QString failureMessage(const std::exception& e) {
    const QString detail = QString::fromUtf8(e.what());
    return QStringLiteral("提示：程序运行出错，当前操作已停止。\n错误信息：%1").arg(detail);
}

bool runCommand(const std::function<void()>& body, const QString& failureText) {
    try {
        body();
        return true;
    } catch (const CommandStop& stop) {
        if (!stop.message().isEmpty()) MsgBox(stop.message(), vbOKOnly | stop.flags());
    } catch (const std::exception& e) {
        MsgBox(failureText.isEmpty() ? failureMessage(e) : failureText, vbOKOnly | vbSystemModal);
    } catch (...) {
        MsgBox(failureText.isEmpty() ? QStringLiteral("提示：程序运行出错，当前操作已停止。") : failureText,
               vbOKOnly | vbSystemModal);
    }
    return false;
}

bool tryStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace ui
