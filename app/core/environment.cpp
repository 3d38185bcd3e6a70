/*
 * Turns a list of installed programs into one text and searches it for the product names that
 * decide the warnings. The text goes from installedProgramsText to analyseInstalledPrograms, whose
 * findings startupWarnings turns into messages. Nothing is displayed here; the caller gets the
 * strings back.
 */
#include "app/core/environment.h"

namespace app {

QString installedProgramsText(const QList<sys::InstalledProgram>& programs) {
    QString text;
    for (const sys::InstalledProgram& p : programs) {
        // Windows updates are registered under such keys; the test is case-sensitive, so a key
        // starting with "kb" stays in.
        if (p.key.left(2) == QLatin1String("KB")) continue;
        if (p.displayName.isEmpty()) continue;
        // The separator keeps neighbouring names apart, so a search cannot match across the end of
        // one and the start of the next.
        text += p.displayName + QStringLiteral("/\r\n");
    }
    return text;
}

EnvironmentFindings analyseInstalledPrograms(const QString& text) {
    EnvironmentFindings f;
    // These are case-sensitive substring tests: a longer display name containing the phrase
    // counts, another Office edition does not.
    f.office = text.contains(QStringLiteral("Microsoft Office Professional Plus 2010"));
    f.wps = text.contains(QStringLiteral("WPS Office"));
    f.vbaModule = text.contains(QStringLiteral("Visual Basic for Application"));
    f.securitySuite = text.contains(QStringLiteral("360安全卫士"));
    return f;
}

QString bothProgramsWithModuleText() {
    return QStringLiteral("提示：检测到当前电脑上既有OFFICE程序也有WPS程序，同时存在这两种程序一般情况下本墨枢财务系统也可以正常运行，")
        + QStringLiteral("如果后续使用有异常问题时，可以考虑卸载其中一个程序，只留下一个常用的即可解决。");
}

QString bothProgramsWithoutModuleText() {
    return QStringLiteral("提示：检测到当前电脑上既有有OFFICE程序也有WPS程序，建议平时操作时使用office程序打开excel文件以便正常运行文件中的宏程序，")
        + QStringLiteral("如果要使用wps程序打开文件，需要安装一个vba模块才能运行宏，安装步骤请查看开始窗口【常用资料】中的“WPS用户首次使用时vba宏模块下载安装”说明。");
}

QString securitySuiteText() {
    return QStringLiteral(" 提示：检测到当前电脑安装有360安全卫士，本财务软件已经提交过360安全检测，一般不会提示或误报为风险软件，")
        + QStringLiteral("如果偶有误报请选择信任或将本软件添加到信任区，如果不会添加或后续使用遇到问题，建议直接卸载360安全卫士，以防excel文件中的宏代码被删除造成本财务系统无法正常运行。");
}

QString environmentCheckDoneText(bool reported) {
    return reported ? QStringLiteral("环境检测完成，如果有提示请铵提示处理。")
                    : QStringLiteral("环境检测完成，未发现问题，本墨枢财务软件可以在当前电脑正常运行。");
}

QStringList startupWarnings(const EnvironmentFindings& f) {
    QStringList out;
    // The Office and WPS warning needs both suites, and the macro module only selects its wording.
    // The security warning is independent, so the list holds zero to two texts.
    if (f.wps && f.office) out << (f.vbaModule ? bothProgramsWithModuleText() : bothProgramsWithoutModuleText());
    if (f.securitySuite) out << securitySuiteText();
    return out;
}

} // namespace app
