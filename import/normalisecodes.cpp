#include "import/normalisecodes.h"

#include "import/headerfinder.h"
#include "import/journal.h"

#include "import/tablesteps.h"
#include "import/tidybalance.h"
#include "import/totalrows.h"
#include "platform/sheet/address.h"
#include "sheetlayout/readers/cells.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>

namespace import {

namespace {

constexpr int kRenumberedLevels = 6;

QString key(const QStringList& segments, int count) { return QStringList(segments.mid(0, count)).join(QLatin1Char('.')); }

QString zeroFilled(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// A level-1 segment as the account set writes it: no "'" or blank, three characters widened to four (101 is 1001).
QString levelOne(QString segment) {
    segment.remove(QLatin1Char('\''));
    segment.remove(QLatin1Char(' '));
    return segment.size() == 3 ? widenedCode(segment) : segment;
}

// What the table shows of the widths of its level-2 segments: the lengths written in text
// cells, exact, and the longest in number cells, which may have lost zeros at their end.
struct LevelWidths {
    QSet<int> written;
    int numbers = 0;
    void add(const StagedCode& c) {
        const QStringList s = c.code.trimmed().split(QLatin1Char('.'));
        if (s.size() < 2 || !holdsDigit(c.code)) return;
        if (c.number) numbers = std::max(numbers, int(s[1].size()));
        else written.insert(int(s[1].size()));
    }
    int longest() const {
        int n = numbers;
        for (const int w : written) n = std::max(n, w);
        return n;
    }
};

QString widthsText(const QSet<int>& widths) {
    QList<int> sorted(widths.begin(), widths.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList out;
    for (const int w : sorted) out << QStringLiteral("%1 位").arg(w);
    return out.join(QStringLiteral("、"));
}

// The code a number cell "1002.1" stands for: the only one of 1002.1, 1002.10, … up to the
// level's longest segment that `known` holds, else the level's one width; `why` says why none
// can be told (empty when one was).
QString numberCode(const QString& text, const QSet<QString>& known, const LevelWidths& widths, QString* why) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString parent = text.left(dot), last = text.mid(dot + 1);
    const int longest = std::max(int(last.size()), widths.longest());
    QStringList candidates, held;
    for (QString seg = last; seg.size() <= longest; seg += QLatin1Char('0')) {
        candidates << parent + QLatin1Char('.') + seg;
        if (known.contains(candidates.last())) held << candidates.last();
    }
    if (candidates.size() == 1) return text;
    if (held.size() == 1) return held.first();
    const QString maybe = candidates.join(QStringLiteral("、"));
    if (held.size() > 1) {
        *why = QStringLiteral("余额表中 %1 都有，无法确定是哪一个").arg(held.join(QStringLiteral("、")));
        return QString();
    }
    int width = 0;
    if (widths.written.size() == 1 && widths.numbers <= *widths.written.begin()) width = *widths.written.begin();
    else if (widths.written.isEmpty()) width = widths.numbers;
    if (width >= last.size()) return parent + QLatin1Char('.') + last.leftJustified(width, QLatin1Char('0'));
    QSet<int> all = widths.written;
    if (widths.numbers) all.insert(widths.numbers);
    *why = QStringLiteral("它可能是 %1，余额表中二级代码的位数不一（%2），无法确定是哪一个").arg(maybe, widthsText(all));
    return QString();
}

} // namespace

QString readNumberCodes(std::vector<StagedCode>& table, int firstRow, std::vector<StagedCode>& held, std::vector<StagedCode>& journal,
                        int journalColumn, const SheetMoves* moves) {
    const QString advice = QStringLiteral("数字不保留小数末尾的 0，%1，不能转换科目代码。请把该列设为文本格式，照原代码填写后再导入。");
    // one pass over `cells`, by what `known` and `widths` tell
    auto read = [&](std::vector<StagedCode>& cells, const QSet<QString>& known, const LevelWidths& widths,
                    const std::function<QString(std::size_t)>& where) -> QString {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            StagedCode& c = cells[i];
            if (!c.number) continue;
            c.number = false;
            if (!c.code.contains(QLatin1Char('.'))) continue;
            QString why;
            const QString code = numberCode(c.code, known, widths, &why);
            if (code.isEmpty()) return QStringLiteral("%1的科目代码是数字 %2：").arg(where(i), c.code) + advice.arg(why);
            if (code != c.code) c.readFrom = c.code;
            c.code = code;
        }
        return QString();
    };
    // the table's codes written as text (after the reads: all of them) and its level widths
    const auto tableCodes = [&] {
        std::pair<QSet<QString>, LevelWidths> out;
        for (const std::vector<StagedCode>* cells : {&table, &held})
            for (const StagedCode& c : *cells) {
                out.second.add(c);
                if (!c.number) out.first.insert(c.code.trimmed());
            }
        return out;
    };
    const auto [written, widths] = tableCodes();
    const QString tableStop = read(table, written, widths, [&](std::size_t i) {
        return QStringLiteral("【余额表导入用】%1").arg(shownRow(moves, firstRow + int(i)));
    });
    if (!tableStop.isEmpty()) return tableStop;
    // a deleted row's number cell is named by its code alone: its row is gone from the sheet
    const QString heldStop = read(held, written, widths, [&](std::size_t) { return QStringLiteral("【余额表导入用】中没有金额的一行"); });
    if (!heldStop.isEmpty()) return heldStop;
    // the journal by the whole table, its number cells read
    const auto [known, tableWidths] = tableCodes();
    return read(journal, known, tableWidths, [&](std::size_t i) {
        return QStringLiteral("【序时账导入用】%1 单元格").arg(sheet::cellAddress(int(i) + 1, journalColumn));
    });
}

CodeRenumbering renumberDottedCodes(const std::vector<StagedCode>& given, int firstRow, const std::vector<QString>& journalCodes,
                                    const std::function<double()>& random01, const SheetMoves* moves, const std::vector<QString>& held) {
    CodeRenumbering out;
    // a blank around a code ("1122.02 ", as some exports pad) is no part of it
    std::vector<StagedCode> rows = given;
    for (StagedCode& r : rows) r.code = r.code.trimmed();
    const int n = int(rows.size());
    std::vector<QStringList> segs(static_cast<std::size_t>(n));
    std::vector<int> level(std::size_t(n), 0);
    auto rowOf = [&](int i) { return shownRow(moves, firstRow + i); };
    // a code as the cell writes it: a number read as another code says so
    auto shown = [&](int i) {
        const StagedCode& r = rows[std::size_t(i)];
        return r.readFrom.isEmpty() ? r.code : QStringLiteral("%1（单元格中是数字 %2）").arg(r.code, r.readFrom);
    };
    auto where = [&](int i) { return QStringLiteral("【余额表导入用】%1（科目代码 %2）").arg(rowOf(i), shown(i)); };

    // The levels and the repeats, before anything is worked out.
    QHash<QString, int> seen;
    int deepest = 1;
    for (int i = 0; i < n; ++i) {
        const StagedCode& r = rows[std::size_t(i)];
        // a code without a digit (小计, 合计, a heading) names no account: passed over like an empty one
        if (r.code.isEmpty() || !holdsDigit(r.code)) continue;
        bool ok = false;
        const int l = r.level.trimmed().toInt(&ok);
        if (r.level.trimmed().isEmpty() || !ok || l < 1) {
            out.stop = QStringLiteral("%1的级次%2，不能转换科目代码。请先填写该行的级次。").arg(where(i), r.level.trimmed().isEmpty() ? QStringLiteral("为空") : QStringLiteral("“%1”无效").arg(r.level));
            return out;
        }
        QStringList s = r.code.split(QLatin1Char('.'));
        if (s.size() != l) {
            out.stop = QStringLiteral("%1有 %2 段代码，级次却是 %3，不能转换科目代码。").arg(where(i)).arg(s.size()).arg(l);
            return out;
        }
        if (const auto it = seen.constFind(r.code); it != seen.constEnd()) {
            const bool numbers = !rows[std::size_t(*it)].readFrom.isEmpty() || !r.readFrom.isEmpty();
            out.stop = numbers ? QStringLiteral("【余额表导入用】%1（%2）和%3（%4）的科目代码都是 %5，不能转换科目代码。").arg(rowOf(*it), shown(*it), rowOf(i), shown(i), r.code)
                               : QStringLiteral("【余额表导入用】%1和%2的科目代码都是 %3，不能转换科目代码。").arg(rowOf(*it), rowOf(i), r.code);
            return out;
        }
        seen.insert(r.code, i);
        s[0] = levelOne(s[0]);
        segs[std::size_t(i)] = s;
        level[std::size_t(i)] = l;
        deepest = std::max(deepest, l);
    }
    // Every working code once within its level, and every deeper row under a row of the level above.
    std::vector<QHash<QString, int>> keys(std::size_t(deepest + 1));
    for (int i = 0; i < n; ++i) {
        const int l = level[std::size_t(i)];
        if (!l) continue;
        const QString k = key(segs[std::size_t(i)], l);
        if (const auto it = keys[std::size_t(l)].constFind(k); it != keys[std::size_t(l)].constEnd()) {
            out.stop = QStringLiteral("【余额表导入用】%1（科目代码 %2）和%3（科目代码 %4）转换后是同一个代码 %5，不能转换科目代码。")
                           .arg(rowOf(*it), shown(*it), rowOf(i), shown(i), QString(k).remove(QLatin1Char('.')));
            return out;
        }
        keys[std::size_t(l)].insert(k, i);
    }
    for (int i = 0; i < n; ++i) {
        const int l = level[std::size_t(i)];
        if (l >= 2 && !keys[std::size_t(l - 1)].contains(key(segs[std::size_t(i)], l - 1))) {
            out.stop = QStringLiteral("%1的上级科目 %2 不在余额表中，不能转换科目代码。").arg(where(i), QStringList(rows[std::size_t(i)].code.split(QLatin1Char('.')).mid(0, l - 1)).join(QLatin1Char('.')));
            return out;
        }
    }

    // Under a two-row header the block's first row is the lower header row, without a code: a
    // level whose segments all have three characters then keeps them, as the passes over the
    // levels stop at that row; under a one-row header such a level is renumbered.
    const bool keepThreeDigitLevels = !rows.empty() && rows.front().code.isEmpty();
    int width[kRenumberedLevels + 1] = {0, 4, 2, 2, 2, 2, 2};
    bool kept[kRenumberedLevels + 1] = {true, true, true, true, true, true, true};   // segments kept, zero-filled
    for (int L = 2; L <= kRenumberedLevels; ++L) {
        QHash<QString, int> children;   // parent key -> children numbered so far
        std::vector<int> number(std::size_t(n), 0);
        int longest = 0, shortest = INT_MAX;
        for (int i = 0; i < n; ++i) {
            if (level[std::size_t(i)] != L) continue;
            number[std::size_t(i)] = ++children[key(segs[std::size_t(i)], L - 1)];
            const int length = int(segs[std::size_t(i)][L - 1].size());
            longest = std::max(longest, length);
            shortest = std::min(shortest, length);
        }
        for (const int c : std::as_const(children))
            if (c > 99) width[L] = 3;
        if (L >= 4 && longest == 0) break;
        const bool threeDigits = keepThreeDigitLevels && shortest == 3 && longest == 3;
        if (threeDigits) width[L] = 3;
        kept[L] = threeDigits || (width[L] == 2 && longest <= 2);
        QHash<QString, QString> renamed;   // old key of a level-L row -> its new last segment
        for (int i = 0; i < n; ++i) {
            if (level[std::size_t(i)] != L) continue;
            QString seg = segs[std::size_t(i)][L - 1];
            if (kept[L]) {
                while (seg.size() < 2) seg.prepend(QLatin1Char('0'));
            } else if (width[L] == 3) {
                if (number[std::size_t(i)] > 999) {
                    out.stop = QStringLiteral("%1是上级科目的第 %2 个下级科目，超过了三位编号最多容纳的 999 个，不能转换科目代码。").arg(where(i)).arg(number[std::size_t(i)]);
                    return out;
                }
                seg = zeroFilled(number[std::size_t(i)], 3);
            } else {
                seg = zeroFilled(number[std::size_t(i)], 2);
            }
            renamed.insert(key(segs[std::size_t(i)], L), seg);
        }
        // a deeper row follows its own level-L ancestor (found above, by its first L segments)
        for (int i = 0; i < n; ++i)
            if (level[std::size_t(i)] >= L) segs[std::size_t(i)][L - 1] = renamed.value(key(segs[std::size_t(i)], L));
    }
    out.structure = QStringLiteral("4");
    for (int L = 2; L <= kRenumberedLevels; ++L) out.structure += QString::number(width[L]);

    QHash<QString, QString> codeMap;
    QHash<QString, int> newCodes;   // new code -> its block row
    std::vector<QString> tableCodes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!level[std::size_t(i)]) continue;
        const QString code = segs[std::size_t(i)].join(QString()).remove(QLatin1Char('\''));
        // two codes the table writes apart may meet once a short segment is zero-filled (2202.5, 2202.05)
        if (const auto it = newCodes.constFind(code); it != newCodes.constEnd()) {
            out.stop = QStringLiteral("【余额表导入用】%1的科目代码 %2 和%3的科目代码 %4 转换后都是 %5（不足两位的一段代码前面补 0），不能转换科目代码。"
                                      "请检查这两个代码，修改其中一个后再导入。")
                           .arg(rowOf(*it), shown(*it), rowOf(i), shown(i), code);
            return out;
        }
        tableCodes[std::size_t(i)] = code;
        codeMap.insert(rows[std::size_t(i)].code, code);
        newCodes.insert(code, i);
        out.mapped.emplace_back(rows[std::size_t(i)].code, code);
    }
    out.newCodes = std::move(tableCodes);

    // The codes of the rows deleted for holding no amounts: code -> new, where it has one.
    QHash<QString, QString> heldCodes;
    // The new code of a dotted code's parent, a table row's or a deleted row's; empty when neither.
    auto parentCode = [&](const QString& x) {
        const QString parent = x.left(x.lastIndexOf(QLatin1Char('.')));
        return codeMap.value(parent, heldCodes.value(parent));
    };
    // The code an account the table lacks keeps under its parent where no level of its code was
    // renumbered (a trimmed table drops accounts without amounts); empty where it cannot.
    auto ownCode = [&](const QString& x) -> QString {
        const qsizetype dot = x.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) return QString();
        const QString parent = parentCode(x);
        if (parent.isEmpty()) return QString();
        const int depth = int(x.count(QLatin1Char('.'))) + 1;
        const QString last = x.mid(dot + 1);
        bool ownSegments = !last.isEmpty() && depth <= kRenumberedLevels && last.size() <= width[std::min(depth, kRenumberedLevels)];
        for (int L = 2; L <= std::min(depth, kRenumberedLevels) && ownSegments; ++L) ownSegments = kept[L];
        return ownSegments ? QString(parent + last.rightJustified(width[depth], QLatin1Char('0'))).remove(QLatin1Char('\'')) : QString();
    };
    // The rows deleted for holding no amounts keep their codes from every other account, a parent
    // before its children (5601 and 5601.20 both deleted); one the journal names is that account.
    std::vector<QString> heldByDepth;
    for (const QString& h : held) heldByDepth.push_back(splitCodeCell(h).code);
    std::stable_sort(heldByDepth.begin(), heldByDepth.end(),
                     [](const QString& a, const QString& b) { return a.count(QLatin1Char('.')) < b.count(QLatin1Char('.')); });
    for (const QString& x : heldByDepth) {
        if (x.isEmpty() || codeMap.contains(x) || heldCodes.contains(x)) continue;
        const QString own = x.contains(QLatin1Char('.')) ? ownCode(x) : levelOne(x);
        if (own.isEmpty() || newCodes.contains(own)) continue;
        heldCodes.insert(x, own);
        newCodes.insert(own, -1);
    }

    out.journal.resize(journalCodes.size());
    for (std::size_t j = 0; j < journalCodes.size(); ++j) {
        // the code as the journal reads it; a name after it ("5602.99 管理费用-其他费用",
        // "1122.02甲公司") goes back beside the new code
        const auto [x, rest] = splitCodeCell(journalCodes[j]);
        if (x.isEmpty()) continue;
        if (const auto it = codeMap.constFind(x); it != codeMap.constEnd()) {
            if (*it + rest != journalCodes[j]) out.journal[j] = *it + rest;
            continue;
        }
        if (const auto it = heldCodes.constFind(x); it != heldCodes.constEnd()) {
            codeMap.insert(x, *it);
            out.mapped.emplace_back(x, *it);
            if (*it + rest != journalCodes[j]) out.journal[j] = *it + rest;
            continue;
        }
        if (!x.contains(QLatin1Char('.'))) continue;
        const QString parent = parentCode(x);
        if (parent.isEmpty()) continue;
        const int depth = int(x.count(QLatin1Char('.'))) + 1;
        // Where no level of the code was renumbered, its accounts keep their own segments, and so
        // does one the balance table lacks.
        if (const QString candidate = ownCode(x); !candidate.isEmpty() && !newCodes.contains(candidate)) {
            codeMap.insert(x, candidate);
            newCodes.insert(candidate, -1);
            out.mapped.emplace_back(x, candidate);
            out.journal[j] = candidate + rest;
            continue;
        }
        const bool two = depth - 1 < out.structure.size() && out.structure.at(depth - 1) == QLatin1Char('2');
        const int low = two ? 80 : 900, span = two ? 10 : 100;
        for (int draw = 0; draw < 10; ++draw) {
            const QString candidate = parent + QString::number(low + int(span * random01()));
            if (newCodes.contains(candidate)) continue;
            codeMap.insert(x, candidate);
            newCodes.insert(candidate, -1);
            out.mapped.emplace_back(x, candidate);
            out.journal[j] = candidate + rest;
            break;
        }
    }
    for (const QString& h : held) {
        const QString x = splitCodeCell(h).code;
        if (const auto it = codeMap.constFind(x); it != codeMap.constEnd()) out.held.emplace_back(x, *it);
        else if (const auto kept = heldCodes.constFind(x); kept != heldCodes.constEnd()) out.held.emplace_back(x, *kept);
    }
    return out;
}

namespace {

// The refusal when row 1 holds no code heading, naming a cell further down that does ("D35"):
// a header under title rows, or the lower row of a two-row header.
QString noJournalCodeColumn(const sheet::Worksheet* journal) {
    QString out = QStringLiteral("未找到【序时账导入用】工作表中的科目代码列，建议修改科目标题名称为 科目代码 后再试。");
    if (!journal) return out;
    const int last = std::min(journal->UsedRange().area().r2, 1000);
    for (int r = 2; r <= last; ++r)
        for (int c = 1; c <= 30; ++c)
            if (accountCodeHeading(cellText(*journal, r, c)))
                return out + QStringLiteral("（科目代码列的标题只在第 1 行中查找；%1%2 单元格是科目代码列的标题，请删除它上方的行，使它位于第 1 行，再重新操作。）")
                                 .arg(sheet::columnName(c))
                                 .arg(r);
    return out;
}

} // namespace

int journalCodeColumn(const sheet::Worksheet& journal) {
    for (int c = 1; c <= 30; ++c)
        if (accountCodeHeading(cellText(journal, 1, c))) return c;
    return 0;
}

NormaliseOutcome NormaliseStagedCodes(const NormaliseRequest& request) {
    NormaliseOutcome out;
    if (!request.balDottedCodes) return out;
    out.ran = true;
    sheet::Worksheet* balance = request.workbook ? request.workbook->findSheet(kStagedBalanceSheet) : nullptr;
    if (!balance || request.balCodeCol < 1 || request.balLastRow <= request.balHeaderRow) {
        out.stop = QStringLiteral("未找到【%1】工作表中的科目代码，不能转换科目代码。").arg(kStagedBalanceSheet);
        return out;
    }
    sheet::Worksheet* journal = request.workbook->findSheet(kStagedJournalSheet);
    const int journalCol = journal ? journalCodeColumn(*journal) : 0;
    if (!journalCol) {
        out.stop = noJournalCodeColumn(journal);
        return out;
    }

    const int first = request.balHeaderRow + 1, last = request.balLastRow;
    std::vector<StagedCode> rows;
    rows.reserve(std::size_t(last - first + 1));
    auto codeCell = [](const sheet::CellValue& v, const QString& level = QString()) { return StagedCode{readers::codeText(v), level, v.isNumber(), QString()}; };
    for (int r = first; r <= last; ++r) {
        const sheet::CellValue v = balance->valueAt(r, request.balCodeCol);
        rows.push_back(codeCell(v, cellText(*balance, r, request.balCodeCol + 1)));
    }
    std::vector<StagedCode> held;
    if (request.moves)
        for (const sheet::CellValue& v : request.moves->droppedCodes()) held.push_back(codeCell(v));
    const int journalRows = journal->UsedRange().area().r2;
    std::vector<StagedCode> journalCells;
    journalCells.reserve(std::size_t(journalRows));
    for (int r = 1; r <= journalRows; ++r) journalCells.push_back(codeCell(journal->valueAt(r, journalCol)));
    if (const QString stop = readNumberCodes(rows, first, held, journalCells, journalCol, request.moves); !stop.isEmpty()) {
        out.stop = stop;
        return out;
    }
    std::vector<QString> journalCodes, heldCodes;
    journalCodes.reserve(journalCells.size());
    for (const StagedCode& c : journalCells) journalCodes.push_back(c.code);
    for (const StagedCode& c : held) heldCodes.push_back(c.code);

    std::function<double()> random01 = request.random01;
    if (!random01) {
        auto engine = std::make_shared<std::mt19937_64>(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
        random01 = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    const CodeRenumbering r = renumberDottedCodes(rows, first, journalCodes, random01, request.moves, heldCodes);
    if (!r.stop.isEmpty()) {
        out.stop = r.stop;
        return out;
    }
    try {
        // both sheets writable before either changes
        balance->checkWritable({first, request.balCodeCol, last, request.balCodeCol}, false);
        journal->checkWritable({1, journalCol, std::max(journalRows, 1), journalCol}, false);
        sheet::Block codes(last - first + 1, 1);
        for (int i = 0; i < codes.rows(); ++i)
            if (!r.newCodes[std::size_t(i)].isEmpty()) codes(i + 1, 1) = sheet::CellValue::text(r.newCodes[std::size_t(i)]);
        balance->RangeOf(balance->Cells(first, request.balCodeCol), balance->Cells(last, request.balCodeCol)).setValues(codes, sheet::Range::Empty::Leaves);
        sheet::Block jc(std::max(journalRows, 1), 1);
        for (std::size_t j = 0; j < r.journal.size(); ++j)
            if (r.journal[j]) {
                jc(int(j) + 1, 1) = sheet::CellValue::text(*r.journal[j]);
                ++out.journalRewritten;
            }
        if (out.journalRewritten)
            journal->RangeOf(journal->Cells(1, journalCol), journal->Cells(journalRows, journalCol)).setValues(jc, sheet::Range::Empty::Leaves);
    } catch (const sheet::SheetError& e) {
        out.stop = e.message();
        return out;
    }
    out.structure = r.structure;
    out.mapped = r.mapped;
    // a deleted row's code as its cell writes it (the number 5601.2 read as 5601.20): the journal
    // phase finds the account by the cell
    QHash<QString, QString> heldNew;
    for (const auto& [from, to] : r.held) heldNew.insert(from, to);
    for (const StagedCode& c : held)
        if (const auto it = heldNew.constFind(splitCodeCell(c.code).code); it != heldNew.constEnd())
            out.held.emplace_back(splitCodeCell(c.readFrom.isEmpty() ? c.code : c.readFrom).code, *it);
    return out;
}

} // namespace import
