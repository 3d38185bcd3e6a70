#pragma once
// The copy of a database account set into a new workbook account set: every table and the
// settings are read first (the database is only read), then its system's template is fetched
// and opened as a new file of the program folder, filled one block per table, its chart
// formatted and its account list rebuilt, and what arrived checked against what was read; the
// new file is written once, by the final save. Every failing step is recorded; any failure
// closes the new workbook unsaved, and nothing is left behind.

#include "platform/ui/core/talk.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace sheet {
class Application;
}

namespace convert {

// The chart fills rows 3 to 8000 of 科目设置表.
constexpr int kMaxWorkbookAccounts = 7998;

struct ToWorkbookOptions {
    QString mdbPath;
    QString programFolder;             // the new file's folder (the template's work folder lies in it)
    QDateTime now;                     // the name's stamp; the current time when not valid
    QString saveAs;                    // the tool: the new workbook saved here instead
    std::function<void(const QString&)> status;       // the window's status line
    std::function<void(int)> bar;                     // the progress line's right end in twips
    std::function<void(const QString&)> beforeStep;   // tests: throws to make a step fail
    ui::Talk talk;                                    // the refusal, failure or completion message
};

// Where a run's time went, in milliseconds (the benchmark prints them).
struct ToWorkbookTimes {
    qint64 query = 0;    // the tables and the settings read
    qint64 block = 0;    // blocks built and written, rows inserted, the band formula
    qint64 format = 0;   // the chart sheet formatted and the account list rebuilt
    qint64 verify = 0;   // what arrived checked against what was read
    qint64 save = 0;
};

// The voucher templates that stay behind in the database: the rows of 凭证模板表 that a new
// account set of its system is not made with, and how many of them start a template.
struct TemplatesLeft {
    int templates = 0;
    int lines = 0;
    // the rows of 常用摘要表 that neither a new account set nor the way back brings, as
    // "序号 摘要", in 序号 order
    QStringList summaries;
};

struct ToWorkbookResult {
    enum Outcome { Completed, Refused, Failed };
    Outcome outcome = Refused;
    QString message;                                  // the message shown at the end
    QString newPath, newName;
    QStringList failures;
    std::vector<std::pair<QString, int>> counts;      // rows written per sheet
    TemplatesLeft templatesLeft;                      // not copied: the workbook has no place for them
    ToWorkbookTimes times;
};

// Runs the conversion in `app`; its messages go to the options' talk. Completed: the new
// workbook is saved (at its path, or at saveAs) and closed. Otherwise nothing is left behind.
ToWorkbookResult convertDatabase(sheet::Application& app, const ToWorkbookOptions& options);

// The completion message naming the new file (without its folder), and the voucher templates
// and summaries left behind when there are any. `savedAs`, the tool's output: its lines say only what the tool
// did (no account set was open to close; the file is where it was asked for).
QString toWorkbookCompletion(const QString& newName, const TemplatesLeft& left = {}, const QString& savedAs = QString());

} // namespace convert
