/*
 * Works out how the entry grid answers the user: where the editor box sits, what an entered cell
 * is offered, what one change of the text does, which cell comes next and how the columns share
 * the width. Cells are read and written through the EntryCells the caller passes in, and account
 * kinds come from the AccountDictionary. proposeForCell and changeStep write cells directly;
 * whatever else a change calls for, such as a message, a list or a new row, goes back in
 * ChangeEffects for the caller to carry out. No state is kept here between calls.
 */
#include "database/vouchers/entrycells.h"

#include "database/vouchers/accountlist.h"
#include "common/amount.h"
#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <cmath>

namespace dbvouchers {

// ---- Text forms -------------------------------------------------------------------------

double cellValue(const QString& text) { return vb::Val(cleanCellText(text)); }

QString typedAmountText(double value) { return vb::Format(value, QStringLiteral("Standard")); }

// Rounds halves to the even digit before formatting: 0.125 becomes "0.12" and 0.375 becomes
// "0.38".
QString proposedAmountText(double value) {
    return typedAmountText(vb::roundToDigits(value, 2, vb::Rounding::HalfEven));
}

QString proposedAmountText(common::Amount value) { return typedAmountText(value.toDouble()); }

QString priceText(double value) { return vb::Str(value); }

QString withoutLineBreaks(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QString());
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

// ---- The editor's box -------------------------------------------------------------------

namespace {

bool isTextColumn(int column) { return column == ecSummary || column == ecName; }

// Centres a box of the given height in the cell and shifts it down by kCentredDrop. The width
// cannot go below 0, so a cell narrower than 70 yields a box of no width.
EditorBox standard(const CellRect& cell, const GridPlace& grid, double height) {
    return {grid.left + cell.left + kEditorInset, grid.top + cell.top + (cell.height - height) / 2 + kCentredDrop,
            std::max(0.0, cell.width - 70), height, false};
}

// Takes the full height of the cell instead of centring, for texts that need all the room there
// is.
EditorBox flush(const CellRect& cell, const GridPlace& grid, double narrower) {
    return {grid.left + cell.left + kEditorInset, grid.top + cell.top, std::max(0.0, cell.width - narrower), cell.height,
            true};
}

// How many cell widths a text of n characters spans: 0 under one, 1, 2, 3 from three on.
int spans(int n, double cellWidth) {
    // The width is an estimate from the character count alone. In a cell 1000 wide, a text
    // reckoned at 2500 gives 2, and one of exactly 1000 already gives 1.
    const double w = n * kCharTwips;
    if (w < cellWidth) return 0;
    if (w < 2 * cellWidth) return 1;
    if (w < 3 * cellWidth) return 2;
    return 3;
}

} // namespace

// Only 摘要 and 科目名称 get a taller box; in the other columns a long text stays on one line.
EditorBox placeEditor(int column, int textLength, const CellRect& cell, const GridPlace& grid) {
    const int k = spans(textLength, cell.width);
    if (k == 0 || !isTextColumn(column)) return standard(cell, grid, kOneLine);
    if (k == 3) return flush(cell, grid, 70);
    const double lines = k == 1 ? kTwoLines : kThreeLines;
    // The taller box is centred only if the cell is higher than it; otherwise the editor fills the
    // cell.
    return cell.height > lines ? standard(cell, grid, lines) : flush(cell, grid, 60);
}

// The length is that of the text before the change. There is no column test here, because
// changeStep sets growFrom for 摘要 and 科目名称 only. No box is returned while the old text was
// narrower than the cell.
std::optional<EditorBox> grownEditor(int oldTextLength, const CellRect& cell, const GridPlace& grid) {
    const int k = spans(oldTextLength, cell.width);
    if (k == 0) return std::nullopt;
    const double lines = k == 1 ? kTwoLines : kThreeLines;
    if (k < 3 && cell.height > lines) {
        EditorBox b = standard(cell, grid, lines);
        b.width = std::max(0.0, cell.width - 60);
        return b;
    }
    return flush(cell, grid, 60);
}

// ---- Placement proposals ----------------------------------------------------------------

bool proposeForCell(EntryCells& cells, int r, int c, const AccountDictionary& accounts,
                    const std::function<double(const QString&)>& unitPrice) {
    // Reads the grid afresh on each call, so a later step sees what an earlier one has written and
    // its test for an empty cell holds back.
    const auto cell = [&](int col) { return cells.text(r, col); };
    const QString k2 = cell(ecCode);
    const bool hasAccount = !k2.isEmpty();
    const bool quantity = hasAccount && accounts.isQuantity(k2);
    const bool foreign = hasAccount && accounts.isForeign(k2);

    // the amount that balances the lines above, on the side that is short
    if (hasAccount && accounts.isPlain(k2) && (c == ecDebit || (c == ecCredit && r > 1)) && !cell(ecName).isEmpty() &&
        cell(ecDebit).isEmpty() && cell(ecCredit).isEmpty()) {
        // summed in cents, so that 0.1 + 0.2 − 0.3 balances; a sum beyond any book proposes nothing
        std::optional<common::Amount> s = common::Amount();
        // Adds up debits less credits of the rows above. A debit of 100 and a credit of 30 leave
        // 70, so the credit cell is offered "70.00" and the debit cell nothing. In row 1 the sum
        // is zero and nothing is offered.
        for (int i = 1; i < r && s; ++i) {
            const auto debit = common::Amount::fromDouble(cellValue(cells.text(i, ecDebit)));
            const auto credit = common::Amount::fromDouble(cellValue(cells.text(i, ecCredit)));
            // An amount or sum out of range empties s, which also ends the loop.
            s = debit && credit ? common::Amount::sum(*s, *debit) : std::nullopt;
            if (s) s = common::Amount::sum(*s, -*credit);
        }
        if (s && *s < common::Amount() && c == ecDebit) cells.setText(r, ecDebit, proposedAmountText(-*s));
        if (s && *s > common::Amount() && c == ecCredit) cells.setText(r, ecCredit, proposedAmountText(*s));
    }
    // Unlike the other proposals this one does not ask for an empty cell: the price is fetched
    // again at each call and replaces what is there. It applies only where a credit quantity is
    // entered.
    if (c == ecUnitPrice && !cell(ecQuantityCredit).isEmpty() && quantity)
        cells.setText(r, c, priceText(unitPrice(k2)));
    // Fills an amount from two factors, a quantity of 10 at a price of 2.5 giving "25.00". Both
    // amount cells must be empty, so a typed amount is not replaced and a row does not get both
    // sides.
    const auto product = [&](int amount, int other, int factor, int by, bool kind) {
        if (c == amount && kind && !cell(factor).isEmpty() && !cell(by).isEmpty() && cell(other).isEmpty() &&
            cell(c).isEmpty())
            cells.setText(r, c, proposedAmountText(cellValue(cell(factor)) * cellValue(cell(by))));
    };
    product(ecDebit, ecCredit, ecQuantityDebit, ecUnitPrice, quantity);
    product(ecCredit, ecDebit, ecQuantityCredit, ecUnitPrice, quantity);
    if (c == ecRate && cell(c).isEmpty() && foreign) cells.setText(r, c, accounts.dic84(k2));
    // For an account that is both a quantity and a foreign one, the quantity product comes first;
    // once it has filled the cell, this one leaves it alone.
    product(ecDebit, ecCredit, ecForeignDebit, ecRate, foreign);
    product(ecCredit, ecDebit, ecForeignCredit, ecRate, foreign);
    // True is returned only when the 摘要 was copied from the row above; the other proposals return
    // false.
    if (c == ecSummary && r > 1 && !cells.text(r - 1, ecSummary).isEmpty() && cell(c).isEmpty()) {
        cells.setText(r, c, cells.text(r - 1, ecSummary));
        return true;
    }
    return false;
}

// ---- One change of the editor -----------------------------------------------------------

QString wrongKindMessage(int col) {
    // changeStep asks only for the columns from 辅助核算代码 to 单价, so whatever passes both tests is a
    // quantity or price column.
    if (col == ecItem) return QStringLiteral("当前科目不是辅助核算科目，不需要录入");
    if (col >= ecForeignDebit && col <= ecRate)
        return QStringLiteral("当前科目不是外币核算科目，不需要录入，如果需要设置当前科目为外币核算科目，请到 会计科目 "
                              "表中把对应科目的【外币币种】【汇率】两列填上对应信息，即可作为外币核算科目使用。");
    return QStringLiteral("当前科目不是数量金额核算科目，不需要录入，如果需要设置当前科目为数量金额核算科目，请到 会计科目 "
                          "表中把对应科目的【是否数量金额核算科目】【计量单位】两列填上对应信息，即可作为 数量金额核算 "
                          "科目使用。");
}

ChangeEffects changeStep(EntryCells& cells, int row, int col, const QString& editorText, bool listOpen,
                         const AccountDictionary& accounts) {
    // The order matters: the text is cleaned, then tested as a number, then against the kind of
    // the account, and only then written. Each refusal returns at once, so none of the later
    // effects is set.
    ChangeEffects fx;
    QString typed = editorText;
    // This literal is treated as an empty editor, and the editor is told to clear itself.
    if (typed == QLatin1String("Text3")) {
        typed.clear();
        fx.editorText = typed;
    }
    QString t = withoutLineBreaks(typed);
    if (col > ecQuantityDebit) t.remove(QLatin1Char(','));
    // Returns before any cell is written, so the cell keeps its former value. An empty text
    // passes, which is how a cell is cleared.
    if (col > ecName && !t.isEmpty() && !cellNumber(t)) {
        fx.message = kNotANumberMessage;
        return fx;
    }
    if (t != typed) fx.editorText = t;
    // Has to be read before the cell is overwritten below, since grownEditor works from the old
    // length.
    if (col == ecSummary || col == ecName) fx.growFrom = int(cells.text(row, col).size());
    const QString account = cells.text(row, ecCode);
    // A row without an account has no kind to test against, so its entry is let through.
    if (col >= ecItem && col <= ecUnitPrice && !account.isEmpty()) {
        // Relies on the order of EntryColumn: 外币借方 to 汇率 lie together, followed by the quantity
        // columns and 单价.
        const bool fits = col == ecItem ? accounts.isAuxiliary(account)
                          : col <= ecRate ? accounts.isForeign(account)
                                          : accounts.isQuantity(account);
        if (!fits) {
            fx.message = wrongKindMessage(col);
            fx.editorText = QString();
            cells.setText(row, col, QString());
            return fx;
        }
    }
    // A row keeps its quantity on one side only. The opposite cell is emptied by any change here,
    // even one that clears the text.
    if (col == ecQuantityDebit && !cells.text(row, ecQuantityCredit).isEmpty()) cells.setText(row, ecQuantityCredit, QString());
    if (col == ecQuantityCredit && !cells.text(row, ecQuantityDebit).isEmpty()) cells.setText(row, ecQuantityDebit, QString());
    if (col == ecDebit || col == ecCredit) {
        if (t.isEmpty()) {
            cells.setText(row, col, QString());
        } else {
            // The text is not empty and has passed the number test, so cellNumber holds a value.
            // "1234.5" is stored as "1,234.50", while the editor keeps what was typed. A new
            // amount empties the other side; clearing an amount leaves the other side alone.
            cells.setText(row, col, typedAmountText(*cellNumber(t)));
            const int other = col == ecDebit ? ecCredit : ecDebit;
            if (!cells.text(row, other).isEmpty()) cells.setText(row, other, QString());
        }
    } else if (col != ecCode && col != ecItem && col >= ecSummary && col <= ecUnitPrice) {
        // 科目代码 and 辅助核算代码 are left out: for them this step only drives the list or the picker and
        // does not store the typed text.
        cells.setText(row, col, t);
    }
    if (col == ecCode) fx.list = listOpen ? ChangeEffects::List::Refilter
                               : t.isEmpty() ? ChangeEffects::List::Open
                                             : ChangeEffects::List::Keep;
    if (col == ecItem && t.isEmpty() && accounts.isAuxiliary(account)) fx.pickerCategory = accounts.auxCategoryDigit(account);
    // Typing a 摘要 in the last row but one asks for another row, so that an empty one stays below.
    if (col == ecSummary && row == cells.rows() - 2) fx.appendRow = true;
    return fx;
}

// ---- Moving on --------------------------------------------------------------------------

int nextShownColumn(const ColumnWidths& widths, int col) {
    // A width of 0 marks a hidden column. With the foreign and quantity columns hidden, 辅助核算代码 (4)
    // leads straight to 借方金额 (11). If none of the next eight is shown, the result is the ninth,
    // capped at the last column.
    for (int i = 1; i <= 8; ++i)
        if (col + i < ecColumnCount && widths[std::size_t(col + i)] > 0) return col + i;
    return std::min(col + 9, ecColumnCount - 1);
}

CellPos nextCell(const ColumnWidths& widths, int rows, int row, int col) {
    // From 贷方金额 the way leads to 摘要 of the next row; in the last row the position stays where it
    // is.
    if (col == ecColumnCount - 1) return row < rows - 1 ? CellPos{row + 1, ecSummary} : CellPos{row, col};
    return {row, nextShownColumn(widths, col)};
}

// ---- Taking an account ------------------------------------------------------------------

TakenColumns takenColumns(const AccountDictionary& accounts, const QString& code) {
    // The first kind that applies sets the target, in the order item, foreign currency, quantity.
    // A target still at ecDebit means none has claimed it yet. An auxiliary quantity account
    // therefore starts at 辅助核算代码 but shows the quantity columns as well.
    TakenColumns t;
    if (accounts.isAuxiliary(code)) {
        t.shown.push_back(ecItem);
        t.target = ecItem;
    }
    if (accounts.isForeign(code)) {
        t.shown.insert(t.shown.end(), {ecForeignDebit, ecForeignCredit, ecRate});
        if (t.target == ecDebit) t.target = ecForeignDebit;
    }
    if (accounts.isQuantity(code)) {
        t.shown.insert(t.shown.end(), {ecQuantityDebit, ecQuantityCredit, ecUnitPrice});
        t.quantity = true;
        if (t.target == ecDebit) t.target = ecQuantityDebit;
    }
    return t;
}

int columnAfterTake(int target, bool byEditorEnter) { return byEditorEnter && target < ecDebit ? target - 1 : target; }

void fitColumnWidths(ColumnWidths& widths, double gridWidth) {
    double sum = 0;
    for (int w : widths) sum += w;
    const double free = gridWidth - sum;
    if (free >= 160) return;
    // The columns must leave at least 160 free. With a grid of 10000 and columns of 10100
    // together, 260 has to go.
    int d = int(std::ceil(160 - free));
    for (int c = ecSummary; c < ecColumnCount; ++c) {
        int& w = widths[std::size_t(c)];
        // Columns wider than 500 give up 100 each until less than 100 is missing, and the next
        // such width gives the rest. Of 260, the first wide column gives 100 and the second 100
        // and then, if still over 500, the last 60. Hidden columns are passed over by the same
        // test.
        if (d >= 100 && w > 500) {
            w -= 100;
            d -= 100;
        }
        if (d < 100 && w > 500) {
            w -= d;
            return;
        }
    }
    // what is still missing comes from 摘要 and 科目名称, 200 at a time
    int& summary = widths[ecSummary];
    int& name = widths[ecName];
    // A remainder of 500 takes 200 from 摘要, 200 from 科目名称 and 100 from 摘要 again. Five rounds cover
    // at most 2000, and neither width goes below 0.
    for (int round = 0; round < 5 && d > 0; ++round) {
        if (d <= 200) {
            summary = std::max(0, summary - d);
            return;
        }
        summary = std::max(0, summary - 200);
        d -= 200;
        if (d <= 200) {
            name = std::max(0, name - d);
            return;
        }
        name = std::max(0, name - 200);
        d -= 200;
    }
}

// ---- The account list -------------------------------------------------------------------

double accountListTop(const GridPlace& grid, const CellRect& cell, double heightBefore, double mainWindowHeight) {
    // A list that would reach past the bottom of the window is moved up until it ends
    // kListBottomRoom above it; otherwise it starts level with the cell.
    if (grid.top + cell.top + heightBefore + kListBottomRoom > mainWindowHeight)
        return mainWindowHeight - heightBefore - kListBottomRoom;
    return grid.top + cell.top;
}

// ---- The item picker --------------------------------------------------------------------

QString nameWithItem(const QString& accountName, const QString& itemFullName) {
    // An item already in the name is replaced, not added to: "应收账款【甲】" with the item 乙 becomes
    // "应收账款【乙】". Everything from the first 【 on is cut.
    const qsizetype open = accountName.indexOf(QStringLiteral("【"));
    return (open < 0 ? accountName : accountName.left(open)) + QStringLiteral("【") + itemFullName + QStringLiteral("】");
}

int columnAfterItem(const ColumnWidths& widths) {
    // After an item the entry goes on at the first shown column from 外币借方 to 借方金额, with 贷方金额 left
    // for when all of these are hidden.
    for (int c = ecForeignDebit; c <= ecDebit; ++c)
        if (widths[std::size_t(c)] > 0) return c;
    return ecCredit;
}

} // namespace dbvouchers
