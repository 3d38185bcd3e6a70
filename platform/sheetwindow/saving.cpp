/*
 * Carries a save or an open through to a result the caller can act on, turning exceptions from the
 * workbook into questions or an error text. Both save entries end in saveTo, whose questions can
 * lead back to saveWorkbookAs, so the two call each other until a save succeeds, fails or is
 * cancelled. Opening first checks for a target that cannot be written, then tries for the lock,
 * and asks the user only when the file is in use.
 */
#include "platform/sheetwindow/saving.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/templatefiles.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form9800.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace sheetwindow {

using namespace sheet;

namespace {

const QString kFilter = QStringLiteral("Excel 工作簿 (*.xlsx *.xlsm);;所有文件 (*)");

// Reached before any write from saveWorkbook, and from saveTo when SaveAs throws ReadOnlyError.
// Declining returns a default SaveResult, which means Cancelled with no error text.
SaveResult offerSaveAsForReadOnly(Workbook& wb) {
    const int answer = ui::MsgBox(QStringLiteral("“%1”是以只读方式打开的，不能保存到原文件。\n"
                                                 "选择“确定”另存为其他文件，“取消”不保存。")
                                      .arg(wb.Name()),
                                  ui::vbOKCancel | ui::vbExclamation);
    return answer == ui::vbOK ? saveWorkbookAs(wb) : SaveResult{};
}

SaveResult saveTo(Workbook& wb, const QString& path) {
    // Held in an optional so that small files get no progress window and the handlers below can
    // take it down before they put a question.
    std::optional<ProgressSteps> progress;
    // the size of what is saved is known by the file it was read from
    if (showsProgress(wb.FullName()) || showsProgress(path))
        progress.emplace(QStringLiteral("  正在保存......"), QStringLiteral("  正在保存“%1”...").arg(QFileInfo(path).fileName()));
    try {
        wb.SaveAs(path);
        return {SaveResult::Saved, {}};
    } catch (const FileChangedError& e) {
        const QString what = e.gone() ? QStringLiteral("“%1”在打开之后已被移走或删除。\n"
                                                       "选择“是”在原位置重新保存，“否”另存为其他文件，“取消”不保存。")
                                      : QStringLiteral("“%1”在打开之后已被其他程序或另一个窗口改动并保存过，直接保存会覆盖对方保存的内容。\n"
                                                       "选择“是”仍然覆盖原文件，“否”另存为其他文件，“取消”不保存。");
        progress.reset();
        const int answer = ui::MsgBox(what.arg(wb.Name()), ui::vbYesNoCancel | ui::vbExclamation | ui::vbDefaultButton2);
        if (answer == ui::vbNo) return saveWorkbookAs(wb);
        if (answer != ui::vbYes) return {};
        // This retry needs its own try: the handlers beside this one do not catch what is thrown
        // inside a handler.
        try {
            wb.SaveAs(path, IfChanged::Overwrite);
            return {SaveResult::Saved, {}};
        } catch (const SheetError& again) {
            return {SaveResult::Failed, again.message()};
        }
    } catch (const ReadOnlyError&) {
        progress.reset();
        return offerSaveAsForReadOnly(wb);
    } catch (const ReadOnlyFileError& e) {
        progress.reset();
        const int answer = ui::MsgBox(e.message() + QStringLiteral("\n选择“确定”另存为其他文件，“取消”不保存。"), ui::vbOKCancel | ui::vbExclamation);
        return answer == ui::vbOK ? saveWorkbookAs(wb) : SaveResult{};
    } catch (const SheetError& e) {
        // Stays last, so that the more specific errors above reach their questions first.
        return {SaveResult::Failed, e.message()};
    }
}

} // namespace

// A path with no file yet has size 0 and gives false. The default limit is 8 << 20 = 8388608
// bytes, and a file of exactly that size counts.
bool showsProgress(const QString& path) { return !path.isEmpty() && QFileInfo(path).size() >= progressFileBytes; }

SaveResult saveWorkbook(Workbook& wb) {
    // a book opened from one of the program's templates is a new book: it gets a place of its own
    if (wb.FullName().isEmpty() || isTemplateFile(wb.FullName())) return saveWorkbookAs(wb);
    if (wb.ReadOnly()) return offerSaveAsForReadOnly(wb);
    return saveTo(wb, wb.FullName());
}

SaveResult saveWorkbookAs(Workbook& wb) {
    QString start = wb.FullName();
    if (start.isEmpty()) start = sys::programFolder() + '/' + wb.Name() + QStringLiteral(".xlsx");
    else if (isTemplateFile(start))
        // the home folder, which every user has (a missing folder would open the dialog wherever
        // the program was started), as the program's other suggestions of a place
        start = QDir(QDir::homePath()).filePath(wb.Name());
    QString path = ui::GetSaveFileName(QStringLiteral("另存为"), start, kFilter);
    if (path.isEmpty()) return {};
    // "report" becomes "report.xlsx", while a name that already has a suffix, such as
    // "report.xlsm", is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    return saveTo(wb, path);
}

QString copyPathFor(const Application& app, const QString& path) {
    const QFileInfo fi(path);
    // Only the last suffix is split off: "a.b.xlsx" gives the stem "a.b" and ".xlsx", so the first
    // candidate is "a.b - 副本.xlsx".
    const QString stem = fi.completeBaseName(), suffix = fi.suffix().isEmpty() ? QString() : '.' + fi.suffix();
    for (int n = 1;; ++n) {
        const QString name = stem + QStringLiteral(" - 副本") + (n > 1 ? QStringLiteral(" (%1)").arg(n) : QString()) + suffix;
        const QString candidate = fi.absoluteDir().filePath(name);
        // The lock is tested as well as the file, since a copy open elsewhere may not have been
        // written yet. Open workbooks are looked up by bare name, without the folder.
        if (!QFileInfo::exists(candidate) && !lockHolder(candidate) && !app.Workbooks(name)) return candidate;
    }
}

HeldChoice askAboutHeldFile(const QString& path, const LockOwner& owner, const QString& copyPath) {
    // One arg call with all three values fills the markers in a single pass, so a "%1" inside a
    // file name is not replaced by a later value.
    const int answer = ui::MsgBox(
        QStringLiteral("文件“%1”正由%2。两处同时修改并保存同一个文件，后保存的会覆盖先保存的内容。\n\n"
                       "选择“是”以只读方式打开（可以查看，不能保存到原文件）；\n"
                       "选择“否”打开它的副本（保存时写入“%3”）；\n"
                       "选择“取消”不打开。")
            .arg(QFileInfo(path).fileName(), owner.describe(), QFileInfo(copyPath).fileName()),
        ui::vbYesNoCancel | ui::vbExclamation);
    if (answer == ui::vbYes) return HeldChoice::ReadOnly;
    if (answer == ui::vbNo) return HeldChoice::Copy;
    return HeldChoice::Cancel;
}

QString viewOnlyText(const QString& path, const QString& folder) {
    const QString name = QFileInfo(path).fileName();
    return folder.isEmpty() ? QStringLiteral("“%1”是只读文件，以只读方式打开：可以查看，不能保存到原文件。\n"
                                             "要修改，请另存为其他文件，或先去掉它的只读属性。").arg(name)
                            : QStringLiteral("“%1”所在的文件夹“%2”不能写入，以只读方式打开：可以查看，不能保存到原文件。\n"
                                             "要修改，请另存到可以写入的文件夹。").arg(name, folder);
}

Workbook* openForEditing(Application& app, const QString& path) {
    // what a save would refuse is opened to look at, and said so before any typing is lost
    const QString full = QFileInfo(path).absoluteFilePath();
    bool open = false;
    // Workbooks count from 1. A book already open skips the read-only branch, so its message is
    // not shown again.
    for (int i = 1; i <= app.WorkbooksCount() && !open; ++i) open = app.Workbooks(i)->FullName() == full;
    QString folder;
    if (!open && readOnlyTarget(full, &folder)) {
        // Opened before the message, so a file that fails to open throws without first being
        // announced as read-only.
        Workbook* wb = app.Open(full, OpenMode::ReadOnly);
        ui::MsgBox(viewOnlyText(full, folder), ui::vbOKOnly | ui::vbInformation);
        return wb;
    }
    try {
        return app.Open(path, OpenMode::Locked);
    } catch (const FileInUseError& e) {
        // Worked out before the question because its text names the copy; the same path then goes
        // to OpenAs.
        const QString copy = copyPathFor(app, path);
        switch (askAboutHeldFile(path, e.owner(), copy)) {
        case HeldChoice::ReadOnly: return app.Open(path, OpenMode::ReadOnly);
        case HeldChoice::Copy: return app.OpenAs(path, copy, OpenMode::Locked);
        case HeldChoice::Cancel: break;
        }
    }
    return nullptr;
}

} // namespace sheetwindow
