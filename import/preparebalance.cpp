/*
 * Works through the staged balance sheet in place: the table's bounds are found, dispensable
 * columns and rows go, two columns are inserted, and the marks, levels and indents are written
 * last. The steps take their rows and columns from one PrepareFields record, so a step that shifts
 * the sheet must shift the fields with it, and the order of the steps matters. The journal is read
 * into an index of bracketed codes and posted codes, against which the table's rows are then
 * tested. Missing bounds and sheet errors turn into a stop message.
 */
#include "import/preparebalance.h"

#include "import/chart.h"
#include "import/journal.h"
#include "import/recognise.h"
#include "import/tablesteps.h"
#include "import/tidybalance.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <QSet>

#include <algorithm>

namespace import {

namespace {

// Both captions are matched exactly by headerColumn, which is how a second run finds the columns
// again instead of inserting another pair.
const QString kLevelHeader = QStringLiteral("级次");
const QString kFlagHeader = QStringLiteral("是否辅助核算代码");

// A code as the brackets and the code cells write it, for comparing: its points and blanks aside.
QString plainCode(QString code) {
    // '1002.01 and 100201 both become 100201, so journal and table agree whichever of them writes
    // the points.
    code.remove(QLatin1Char('\''));
    code.remove(QLatin1Char('.'));
    code.remove(QLatin1Char(' '));
    return code.trimmed();
}

// Each bracketed text of a name ("[1001]", "【1001】") with the names written just before and
// just after it (应收账款-甲公司[0101]-华东: 甲公司 and 华东).
struct Bracket {
    // before and after may be empty; code is trimmed but keeps its points.
    QString code, before, after;
};

// Closing brackets are not counted here: only the backward scan in nameBefore has to stop at them.
bool partsNames(QChar c) { return isNameSeparator(c) || c == QLatin1Char('[') || c == QChar(u'【'); }

// The leading run up to a separator or an opening bracket; text that starts with one of these
// gives an empty name.
QString nameAfter(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && !partsNames(text.at(end))) ++end;
    return text.left(end);
}

// Scans backward, stopping at closing brackets too: before the second bracket of "[01]甲公司[02]" it
// gives 甲公司, where without that stop it would give "01]甲公司".
QString nameBefore(const QString& text) {
    qsizetype start = text.size();
    while (start > 0 && !partsNames(text.at(start - 1)) && text.at(start - 1) != QLatin1Char(']') && text.at(start - 1) != QChar(u'】')) --start;
    return text.mid(start);
}
// One pass for each bracket style, so the result is grouped by style and not by position in the
// name.
std::vector<Bracket> bracketsOf(const QString& text) {
    std::vector<Bracket> out;
    const std::pair<QChar, QChar> pairs[] = {{QLatin1Char('['), QLatin1Char(']')}, {QChar(u'【'), QChar(u'】')}};
    for (const auto& [open, close] : pairs) {
        qsizetype at = text.indexOf(open);
        while (at >= 0) {
            const qsizetype end = text.indexOf(close, at + 1);
            // No closing bracket from here on means that later opening ones of this style have
            // none either.
            if (end < 0) break;
            const qsizetype next = text.indexOf(open, at + 1);
            // Of nested openings only the innermost is taken: in "[1[2]" the first bracket closes
            // at 4 but the next opens at 2, so it is passed over and only 2 is recorded.
            if (next < 0 || next > end) out.push_back({text.mid(at + 1, end - at - 1).trimmed(), nameBefore(text.left(at).trimmed()), nameAfter(text.mid(end + 1).trimmed())});
            at = next;
        }
    }
    return out;
}

// What the journal's account names say of the codes they bracket. A bracketed code is an
// item's where it stands beside an account of another code ("应收账款-[001]甲公司" on a line of
// 1122), not where it is the line's own code or one of its parents' ("[100201]工商银行东支行",
// "[1002]银行存款/[100201]东支行" on a line of 100201).
struct JournalItems {
    // A list for each code, as different journal names may bracket the same code beside different
    // texts.
    QHash<QString, std::vector<Bracket>> items;   // by plainCode
    QSet<QString> posted;                          // the codes the lines post to, by plainCode
    // Whether the row (its code and name) is one of the items: its code bracketed as an
    // item's beside its name, and no line posting to it as an account.
    bool isItem(const QString& code, const QString& name) const {
        // One posting to the code anywhere in the journal outweighs every bracket: the row is then
        // an account.
        const QString key = plainCode(code);
        const auto it = items.constFind(key);
        if (it == items.constEnd() || posted.contains(key)) return false;
        QString own = name.trimmed();
        // A table name may repeat its own code in brackets. The code is tried as the cell writes
        // it, points included, because the name is not reduced to its plain form.
        for (const QString& wrap : {QStringLiteral("[%1]"), QStringLiteral("【%1】")})
            if (own.startsWith(wrap.arg(code))) own = own.mid(wrap.arg(code).size()).trimmed();
        // With no name to compare, the bracketed code alone decides; this also covers a table
        // without a name column.
        if (own.isEmpty()) return true;
        // the one name shortened or lengthened: 甲 beside [0101] for the row 0101 甲公司
        auto agrees = [&](const QString& beside) { return !beside.isEmpty() && (beside.startsWith(own) || own.startsWith(beside)); };
        // Either neighbour may agree. agrees refuses an empty one first, since every text starts
        // with the empty text and would otherwise match.
        return std::any_of(it->begin(), it->end(), [&](const Bracket& b) { return agrees(b.after) || agrees(b.before); });
    }
};

// Gives an empty index when the journal sheet or its code column is not found; the caller then
// marks no row.
JournalItems journalItems(sheet::Workbook& wb) {
    JournalItems out;
    sheet::Worksheet* found = wb.findSheet(kStagedJournalSheet);
    if (!found) return out;
    sheet::Worksheet& ws = *found;
    // the code and name columns are all this needs: a journal the import will refuse for
    // another missing column is read as far as that
    ImportColumnMap map;
    recogniseJournal(ws, map);
    if (map.jnlAccountCodeCol <= 0) return out;
    // Without a name column the code cell itself is searched for brackets, as it may hold code and
    // name together.
    const int nameCol = map.jnlAccountNameCol > 0 ? map.jnlAccountNameCol : map.jnlAccountCodeCol;
    const readers::SheetColumns cols(ws, nameCol == map.jnlAccountCodeCol ? std::vector<int>{nameCol} : std::vector<int>{map.jnlAccountCodeCol, nameCol},
                                     readers::SheetColumns::Reading::InPlace);
    QSet<QString> seen;   // the lines of an account repeat its code and name
    for (int r = std::max(1, map.stagedFirstDataRow); r <= cols.rows(); ++r) {
        const QString codeCell = readers::codeText(cols.at(r, map.jnlAccountCodeCol)).trimmed();
        if (codeCell.isEmpty()) continue;
        const QString own = plainCode(splitCodeCell(codeCell).code);
        // Recorded before the tests on the name, so that a line without brackets, or one already
        // seen, still counts as a posting.
        out.posted.insert(own);
        const QString name = nameCol == map.jnlAccountCodeCol ? codeCell : layout::cellText(cols.at(r, nameCol));
        if (!name.contains(QLatin1Char('[')) && !name.contains(QChar(u'【'))) continue;
        // The control character keeps the two parts apart: code 1122 with name "01[5]" must not
        // give the same key as code 112201 with name "[5]".
        const QString line = own + QChar(0x1f) + name;
        if (seen.contains(line)) continue;
        seen.insert(line);
        for (Bracket& b : bracketsOf(name)) {
            const QString code = plainCode(b.code);
            // Compared on plain codes: a bracket that equals or begins the line's code is the
            // account or a parent of it. On a line of 1122, [1122] is dropped, while [001] and
            // [112201] are kept.
            if (code.isEmpty() || own.startsWith(code)) continue;
            out.items[code].push_back(std::move(b));
        }
    }
    return out;
}

// The first exact match wins; 0 when there is none, which callers test as false.
int headerColumn(const sheet::Worksheet& ws, int headerRow, int lastCol, const QString& caption) {
    for (int c = 1; c <= lastCol; ++c)
        if (cellText(ws, headerRow, c) == caption) return c;
    return 0;
}

bool mergedCell(sheet::Worksheet& ws, int row, int col) { return ws.Cells(row, col).MergeCells(); }

// Amount columns made wide enough for their figures in the thousands style (else they show
// ######); a column wider already keeps its width.
void widenToFit(sheet::Worksheet& ws, int firstCol, int lastCol, int firstRow, int lastRow, QStringList* notes) {
    // firstCol is 0 when no opening debit column was found; nothing is widened then.
    if (firstCol < 1 || firstRow > lastRow) return;
    for (int c = firstCol; c <= lastCol; ++c)
        formatting(notes, [&] {
            // Measured over the data rows alone, so a long caption does not widen the column.
            const sheet::Range column = ws.RangeOf(ws.Cells(firstRow, c), ws.Cells(lastRow, c));
            // Must be read before AutoFit, which replaces it.
            const double width = column.ColumnWidth();
            column.AutoFit();
            if (column.ColumnWidth() < width) column.setColumnWidth(width);
        });
}

} // namespace

QString pauseQuestion() {
    const QString blanks = QStringLiteral("      ");
    const QString br = QStringLiteral("\r\n");
    return blanks + QStringLiteral("发现当前余额表中，可能有辅助核算项目明细，并且软件已经对识别到的辅助核算明细进行了标记在余额表新增的【是否辅助核算代码】列，") +
           br + br + blanks +
           QStringLiteral("但软件可能仅对部分辅助核算明细项目进行了识别标记，请手动确认余额表中是否有辅助核算代码明细列，如果有请人工在对应行标记为是。") + br + br +
           blanks + QStringLiteral("需要人工标记确认完成后才可以继续进行导入。") + br + br + br + br + blanks +
           QStringLiteral("可以继续进行请点击 是，需要停止运行人工标记辅助核算明细请点击 否 停止程序运行。");
}

PrepareOutcome PrepareStagedBalanceTable(const PrepareRequest& request) {
    PrepareOutcome out;
    PrepareFields& f = out.fields;
    sheet::Worksheet* sheetPtr = request.workbook ? request.workbook->findSheet(kStagedBalanceSheet) : nullptr;
    if (!sheetPtr) {
        out.stopped = true;
        out.stop = QStringLiteral("未找到【%1】工作表，请先把要导入的科目余额表复制到账套中并命名为 %1。").arg(kStagedBalanceSheet);
        return out;
    }
    sheet::Worksheet& ws = *sheetPtr;
    // Returns a copy of out as it stands, so the fields and moves reached so far go back with the
    // message.
    auto stop = [&](const QString& message) {
        out.stopped = true;
        out.stop = message;
        return out;
    };
    try {
        const sheet::Area used = ws.UsedRange().area();
        f.balUsedRows = used.r2 + 20;
        f.balUsedCols = used.c2;
        f.balLastRow = closingRow(ws, f.balUsedRows, f.balUsedCols, true, &f.balHeaderRow);

        // Leaves at least two rows between header and closing row, so single cannot stay true
        // without a cell having been read.
        if (f.balHeaderRow && f.balLastRow > f.balHeaderRow + 2) {
            const int currency = headerColumn(ws, f.balHeaderRow, 20, QStringLiteral("币别"));
            if (currency) {
                bool single = true;
                // The closing row is left out. An empty cell counts as different, so the column
                // then stays.
                for (int r = f.balHeaderRow + 1; r <= f.balLastRow - 1 && single; ++r)
                    single = cellText(ws, r, currency) == QStringLiteral("人民币");
                if (single) {
                    // Done before the code, name and last columns are looked up, so those numbers
                    // need no shifting.
                    ws.deleteColumns(currency, 1);
                    out.moves.columnsDeleted(currency, 1);
                }
            }
        }

        f.balUsedCols = std::max(f.balUsedCols, 9);
        if (f.balHeaderRow) f.balLastCol = lastColumnByContent(ws, f.balHeaderRow, f.balUsedCols);
        if (!f.balLastCol) f.balLastCol = lastColumnByBorders(ws);
        rowsByBorders(ws, f.balUsedRows, &f.balHeaderRow, &f.balLastRow);
        if (!f.balHeaderRow) return stop(QStringLiteral("未找到标题行"));
        if (!f.balLastRow) return stop(QStringLiteral("未找到【%1】的结束行：表中没有合计、总计行，也没有数据行。").arg(kStagedBalanceSheet));
        if (!f.balLastCol) return stop(QStringLiteral("未找到结束列"));

        setRowHeights(ws, f.balHeaderRow, f.balLastRow, 14.4, &out.notes);
        int openingDebit = 0;
        // The last matching column wins for code and name, the first for the opening debit, as
        // several captions can hold 初 and 借. One caption may serve as both code and name column.
        for (int c = 1; c <= f.balLastCol; ++c) {
            const QString t = noSpaces(cellText(ws, f.balHeaderRow, c));
            if (t.contains(QStringLiteral("科目")) && t.contains(QChar(u'码'))) f.balCodeCol = c;
            if (t.contains(QStringLiteral("科目")) && t.contains(QStringLiteral("名称"))) f.balNameCol = c;
            if (!openingDebit && t.contains(QChar(u'初')) && t.contains(QChar(u'借'))) openingDebit = c;
        }
        cutNamePrefixes(ws, f.balHeaderRow, f.balLastRow, f.balCodeCol, f.balNameCol);
        // Moves balLastRow up with the deletions; out.moves is asked further down for the codes of
        // the rows dropped.
        deleteRowsWithoutAmounts(ws, f.balHeaderRow, &f.balLastRow, openingDebit, f.balLastCol, out.moves, f.balCodeCol);

        // The two added columns go in front of the names, so that 级次 stands right of the codes.
        int twoRows = 0;
        // True only when a column was inserted. A caption already present just sets the field;
        // without a name column nothing is inserted and the field stays 0.
        auto addColumn = [&](const QString& caption, int* field, std::initializer_list<int*> moving) {
            *field = headerColumn(ws, f.balHeaderRow, f.balLastCol, caption);
            if (*field || !f.balNameCol) return false;
            // Copied first, because balNameCol is among the fields that move with the insertion.
            const int at = f.balNameCol;
            insertColumnAt(ws, at, moving, &out.notes, out.moves);
            *field = at;
            twoRows = 0;
            // A merged code caption is taken as a two-row header, and the new caption cell is
            // merged to match.
            if (f.balCodeCol && mergedCell(ws, f.balHeaderRow, f.balCodeCol)) {
                twoRows = 1;
                formatting(&out.notes, [&] { ws.RangeOf(ws.Cells(f.balHeaderRow, at), ws.Cells(f.balHeaderRow + 1, at)).Merge(); });
            }
            ws.Cells(f.balHeaderRow, at).setValue(sheet::CellValue::text(caption));
            formatting(&out.notes, [&] {
                ws.RangeOf(ws.Cells(f.balHeaderRow, at), ws.Cells(f.balLastRow, at)).setHorizontalAlignment(sheet::xlHAlignCenter);
            });
            return true;
        };
        const bool levelInserted = addColumn(kLevelHeader, &f.balLevelCol, {&f.balNameCol, &f.balLastCol, &openingDebit, &f.balCodeCol, &f.balAuxFlagCol});
        // With the header in row 4, an inserted column under a two-row header gives 6, under a
        // single row 5.
        const int first = f.balHeaderRow + twoRows + 1;
        if (levelInserted && openingDebit >= 1 && f.balLastCol >= 1 && first <= f.balLastRow)
            formatting(&out.notes, [&] { ws.RangeOf(ws.Cells(first, openingDebit), ws.Cells(f.balLastRow, f.balLastCol)).setStyle(QStringLiteral("Comma")); });
        // Inserted at the name column's new place: with names in column 2, 级次 takes 2, this column
        // 3, and the names end in 4. balLevelCol is listed now that it is set.
        addColumn(kFlagHeader, &f.balAuxFlagCol, {&f.balNameCol, &f.balLastCol, &openingDebit, &f.balCodeCol, &f.balLevelCol});
        const int firstData = f.balHeaderRow + twoRows + 1;
        widenToFit(ws, openingDebit, f.balLastCol, firstData, f.balLastRow, &out.notes);

        if (f.balCodeCol && f.balAuxFlagCol) {
            const JournalItems items = journalItems(*request.workbook);
            // Rows are only ever set to 是, never cleared, so the user's own marks survive.
            for (int r = f.balHeaderRow + 1; r <= f.balLastRow && !items.items.isEmpty(); ++r) {
                QString code = cellText(ws, r, f.balCodeCol).trimmed();
                if (code.isEmpty()) continue;
                code.remove(QLatin1Char('\''));
                if (!items.isItem(code, f.balNameCol ? cellText(ws, r, f.balNameCol) : QString())) continue;
                ws.Cells(r, f.balAuxFlagCol).setValue(sheet::CellValue::text(QStringLiteral("是")));
                // Counted even if the cell already said 是, so another run over the same sheet asks
                // again and needs another Yes.
                out.markedRows.push_back(r);
            }
        }
        if (!out.markedRows.empty()) {
            out.asked = true;
            // On No the message stays empty, and dotted codes and levels are left undetermined for
            // this run.
            if (!request.talk.ask(pauseQuestion(), ui::vbYesNo | ui::vbDefaultButton2, kPauseTitle)) {
                out.stopped = true;
                return out;
            }
        }

        f.balDottedCodes = 0;
        // Starts two rows below the header, so the row directly under it is not consulted; a
        // single point further down decides for the whole table.
        for (int r = f.balHeaderRow + 2; r <= f.balLastRow && f.balCodeCol; ++r)
            if (cellText(ws, r, f.balCodeCol).contains(QLatin1Char('.'))) {
                f.balDottedCodes = 1;
                break;
            }
        // the code of a row deleted for holding no amounts is the table's too: the journal may use it
        auto droppedDotted = [](const SheetMoves* moves) {
            return moves && std::any_of(moves->droppedCodes().begin(), moves->droppedCodes().end(),
                                        [](const sheet::CellValue& v) { return readers::codeText(v).contains(QLatin1Char('.')); });
        };
        // Both sets of moves count: rows dropped by the tidying and those dropped above. A null
        // tidied is passed over.
        if (droppedDotted(request.tidied) || droppedDotted(&out.moves)) f.balDottedCodes = 1;
        // Needs balDottedCodes settled, deleted rows included, as it is passed on to the level
        // rule.
        writeLevels(ws, f.balHeaderRow, firstData, f.balLastRow, f.balCodeCol, f.balLevelCol, LevelRule::Prepare, f.balDottedCodes == 1);
        // Runs after writeLevels because it works from the level column; the closing row is left
        // out.
        indentAndPaint(ws, firstData, f.balLastRow - 1, f.balLevelCol, f.balNameCol, f.balLastCol, false, &out.notes);
    } catch (const sheet::SheetError& e) {
        return stop(e.message());
    }
    return out;
}

} // namespace import
