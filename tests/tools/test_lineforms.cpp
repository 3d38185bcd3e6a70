// A line's 科目代码 and 核算项目 written with blanks around them (full-width ones too) are the
// same account and item to every output of both formats: each report, ledger and item ledger
// of a book so written equals, cell for cell, the one of the book written plainly.

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "support/test_env.h"
#include "tools/bookgen/bigbook.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using zt::test::runTool;

// Every cell text of every sheet of a workbook the tools wrote.
QStringList cellsOf(const QString& path) {
    // the account set's own 凭证表 rides along in booktool's outputs: its lines are the input
    sheet::Application app;
    // Parses the file at `path` from disk, so the comparison covers what a tool saved. The
    // workbook is used only inside this function, while `app` lives; what goes out is plain
    // strings.
    sheet::Workbook* wb = app.Open(path);
    QStringList out;
    for (int s = 1; s <= wb->SheetCount(); ++s) {
        sheet::Worksheet* ws = wb->Sheets(s);
        if (ws->Name() == layout::kVoucherSheet) continue;
        const sheet::Area used = ws->UsedRange().area();
        // Counts from row 1 and column 1 to the used area's far corner, so the numbers in each
        // entry are places on the sheet. Blank cells are skipped, yet a text that moved still
        // shows: "x" in row 5, column 2 gives "Sheet!5,2=x", one row lower "Sheet!6,2=x".
        for (int r = 1; r <= used.r2; ++r)
            for (int c = 1; c <= used.c2; ++c)
                if (const QString t = ws->Cells(r, c).Text(); !t.isEmpty()) out << QStringLiteral("%1!%2,%3=%4").arg(ws->Name()).arg(r).arg(c).arg(t);
    }
    return out;
}

// A file that can't be opened gives an empty list; the size check in the test then fails, so two
// missing outputs don't pass as equal.
QStringList textOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')) : QStringList();
}

} // namespace

// One generated book is written in both formats, plain and odd, the odd copy differing only in how
// a few lines spell their code or item. Each command then runs on both copies of its format and
// the two outputs are compared; the formats are not compared with each other.
TEST(LineForms, EveryOutputOfBothFormatsReadsBlanksAroundACodeOrAnItemAsNone) {
    zt::test::ScratchDir dir;
    const bookgen::SystemBook book = bookgen::generateSystemBook(0, 150, 900, 2023, 1);
    // an account with lines and an item with lines
    QString account, item, itemAccount;
    // Lines counted per index into the chart, closing lines left out.
    std::map<std::size_t, int> count;
    for (const bookgen::BookLine& l : book.lines) {
        // The fourth line picks the account: three are respelled below, so at least one keeps the
        // plain code and the output must add both spellings together. The count comes before the
        // other conditions, so it goes on whatever they say.
        if (!l.closing && ++count[l.account] == 4 && account.isEmpty() && book.chart[l.account].auxClass.isEmpty()) account = book.chart[l.account].code;
        // Both are taken from the same line, so the item is known to occur under `itemAccount`,
        // which the ledgers with `--item` need.
        if (item.isEmpty() && !l.item.isEmpty()) item = l.item, itemAccount = book.chart[l.account].code;
    }
    ASSERT_FALSE(account.isEmpty());
    ASSERT_FALSE(item.isEmpty());
    const QString plainX = dir.file(QStringLiteral("plain.xlsx")), oddX = dir.file(QStringLiteral("odd.xlsx"));
    const QString plainD = dir.file(QStringLiteral("plain.mdb")), oddD = dir.file(QStringLiteral("odd.mdb"));
    bookgen::writeDatabaseBook(book, plainD);
    ASSERT_TRUE(QFile::copy(plainD, oddD));
    // A blank on both sides, a full-width one in front, an ordinary one behind; each form goes to
    // a line of its own.
    const QStringList codes{QStringLiteral(" %1 ").arg(account), QStringLiteral("\u3000%1").arg(account), QStringLiteral("%1 ").arg(account)};
    const QStringList items{QStringLiteral(" %1").arg(item), QStringLiteral("%1\u3000").arg(item)};
    {
        sheet::Application app;
        sheet::Workbook* wb = bookgen::writeWorkbookBook(app, book);
        // Saved before the cells are changed: the same workbook object becomes the odd book
        // afterwards.
        wb->SaveAs(plainX);
        sheet::Worksheet* v = wb->Sheets(layout::kVoucherSheet);
        int codesSet = 0, itemsSet = 0;
        // Stops at the first row with an empty first column, or once every form has been placed.
        for (int r = 3; !v->Cells(r, 1).Text().isEmpty() && (codesSet < codes.size() || itemsSet < items.size()); ++r) {
            if (codesSet < codes.size() && v->Cells(r, layout::vcCode).Text() == account)
                v->Cells(r, layout::vcCode).setValue(sheet::CellValue::text(codes[codesSet++]));
            else if (itemsSet < items.size() && v->Cells(r, layout::vcItem).Text() == item)
                v->Cells(r, layout::vcItem).setValue(sheet::CellValue::text(items[itemsSet++]));
        }
        // The loop may also end at the last voucher line; without these checks a form never
        // written would go untested.
        ASSERT_EQ(codesSet, codes.size());
        ASSERT_EQ(itemsSet, items.size());
        wb->SaveAs(oddX);
    }
    {
        db::Connection c(oddD, store::accountSetRequirements());
        // The subquery takes the first row still spelled plainly. A row already changed no longer
        // matches, so the three codes land on three rows.
        for (const QString& code : codes)
            c.execute(QStringLiteral("UPDATE 凭证表 SET 科目代码=? WHERE rowid=(SELECT rowid FROM 凭证表 WHERE 科目代码=? ORDER BY rowid LIMIT 1)"),
                      {db::Variant(code), db::Variant(account)});
        for (const QString& it : items)
            c.execute(QStringLiteral("UPDATE 凭证表 SET 核算项目=? WHERE rowid=(SELECT rowid FROM 凭证表 WHERE 核算项目=? ORDER BY rowid LIMIT 1)"),
                      {db::Variant(it), db::Variant(item)});
    }
    struct Command {
        const char* tool;
        QStringList args;   // the book's place left empty
        const char* out;    // the output's suffix, put after args; empty: the output is stdout
        // Kept apart from `args` because the output path goes between them.
        QStringList options = {};
    };
    const QString y = QStringLiteral("2023");
    const Command commands[] = {
        {"booktool", {QStringLiteral("balance"), {}, y, QStringLiteral("12")}, "xlsx"},
        {"booktool", {QStringLiteral("statement"), {}, y, QStringLiteral("12"), QStringLiteral("bs3")}, "xlsx"},
        {"booktool", {QStringLiteral("statement"), {}, y, QStringLiteral("12"), QStringLiteral("is3")}, "xlsx"},
        {"booktool", {QStringLiteral("ledger"), {}, account, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx"},
        {"booktool", {QStringLiteral("ledger"), {}, account, QStringLiteral("1"), QStringLiteral("总账"), QStringLiteral("all")}, "xlsx"},
        {"booktool", {QStringLiteral("ledger"), {}, account, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx", {QStringLiteral("--builder"), QStringLiteral("beifen")}},
        {"booktool", {QStringLiteral("ledger"), {}, account, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx", {QStringLiteral("--builder"), QStringLiteral("sanlanzhang")}},
        {"booktool", {QStringLiteral("ledger"), {}, itemAccount, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx", {QStringLiteral("--item"), item}},
        {"booktool", {QStringLiteral("item-ledger"), {}, item, QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx"},
        {"booktool", {QStringLiteral("preview"), {}, account}, ""},
        {"dbtool", {QStringLiteral("balance"), {}, y, QStringLiteral("12")}, "xlsx"},
        {"dbtool", {QStringLiteral("statement"), {}, y, QStringLiteral("12"), QStringLiteral("bs-se")}, "tsv"},
        {"dbtool", {QStringLiteral("statement"), {}, y, QStringLiteral("12"), QStringLiteral("is-se")}, "tsv"},
        {"dbtool", {QStringLiteral("ledger"), {}, account, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx"},
        {"dbtool", {QStringLiteral("ledger"), {}, account, QStringLiteral("1"), QStringLiteral("总账"), QStringLiteral("all")}, "xlsx"},
        {"dbtool", {QStringLiteral("ledger"), {}, itemAccount, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx"},
        {"dbtool", {QStringLiteral("ledger"), {}, itemAccount, QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, "xlsx", {QStringLiteral("--item"), item}},
    };
    int n = 0;
    for (const Command& c : commands) {
        const bool db = QString::fromUtf8(c.tool) == QStringLiteral("dbtool");
        QStringList shown[2];
        for (int odd : {0, 1}) {
            QStringList args = c.args;
            args[1] = db ? (odd ? oddD : plainD) : (odd ? oddX : plainX);
            // The number rises on each run, so no output overwrites another: the first command
            // writes out1.xlsx for the plain book and out2.xlsx for the odd one.
            const QString out = dir.file(QStringLiteral("out%1.%2").arg(++n).arg(QString::fromUtf8(c.out)));
            if (*c.out) args << out;
            args << c.options;
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            QString text;
            ASSERT_EQ(runTool(QString::fromUtf8(c.tool), args, &text, false), 0) << text.toStdString();
            shown[odd] = !*c.out ? text.split(QLatin1Char('\n')) : QString::fromUtf8(c.out) == QStringLiteral("tsv") ? textOf(out) : cellsOf(out);
            // Two outputs that are both nearly empty would compare equal, so a written file must
            // hold more than five entries.
            if (*c.out) {
                EXPECT_GT(shown[odd].size(), 5);
            }
        }
        // the first cell that differs, plain against odd
        QString differs;
        // Runs to the longer list's end; `value(i)` gives an empty string past the shorter one.
        // With 40 cells against 41, the extra cell is reported at i = 40. The separator makes
        // `differs` non-empty, which ends the loop at the first difference.
        for (qsizetype i = 0; differs.isEmpty() && i < std::max(shown[0].size(), shown[1].size()); ++i)
            if (shown[0].value(i) != shown[1].value(i)) differs = shown[0].value(i) + QStringLiteral("  |  ") + shown[1].value(i);
        EXPECT_TRUE(differs.isEmpty()) << c.tool << " " << (c.args + c.options).join(QLatin1Char(' ')).toStdString() << ": "
                                       << differs.toStdString();
    }
}
