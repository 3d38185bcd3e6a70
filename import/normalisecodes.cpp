#include "import/normalisecodes.h"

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

} // namespace

CodeRenumbering renumberDottedCodes(const std::vector<StagedCode>& given, int firstRow, const std::vector<QString>& journalCodes,
                                    const std::function<double()>& random01, const SheetMoves* moves) {
    CodeRenumbering out;
    // a blank around a code ("1122.02 ", as some exports pad) is no part of it
    std::vector<StagedCode> rows = given;
    for (StagedCode& r : rows) r.code = r.code.trimmed();
    const int n = int(rows.size());
    std::vector<QStringList> segs(static_cast<std::size_t>(n));
    std::vector<int> level(std::size_t(n), 0);
    auto rowOf = [&](int i) { return shownRow(moves, firstRow + i); };
    auto where = [&](int i) { return QStringLiteral("【余额表导入用】%1（科目代码 %2）").arg(rowOf(i), rows[std::size_t(i)].code); };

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
            out.stop = QStringLiteral("【余额表导入用】%1和%2的科目代码都是 %3，不能转换科目代码。").arg(rowOf(*it), rowOf(i), r.code);
            return out;
        }
        seen.insert(r.code, i);
        s[0].remove(QLatin1Char('\''));
        s[0].remove(QLatin1Char(' '));
        if (s[0].size() == 3) s[0].insert(2, QLatin1Char('0'));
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
                           .arg(rowOf(*it), rows[std::size_t(*it)].code, rowOf(i), rows[std::size_t(i)].code,
                                QString(k).remove(QLatin1Char('.')));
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
    QSet<QString> newCodes;
    out.newCodes.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        if (!level[std::size_t(i)]) continue;
        const QString code = segs[std::size_t(i)].join(QString()).remove(QLatin1Char('\''));
        out.newCodes[std::size_t(i)] = code;
        codeMap.insert(rows[std::size_t(i)].code, code);
        newCodes.insert(code);
        out.mapped.emplace_back(rows[std::size_t(i)].code, code);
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
        const qsizetype dot = x.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const auto parent = codeMap.constFind(x.left(dot));
        if (parent == codeMap.constEnd()) continue;
        const int depth = int(x.count(QLatin1Char('.'))) + 1;
        // Where no level of the code was renumbered, its accounts keep their own segments, and so
        // does one the balance table lacks (a trimmed table drops accounts without amounts).
        const QString last = x.mid(dot + 1);
        bool ownSegments = !last.isEmpty() && depth <= kRenumberedLevels && last.size() <= width[std::min(depth, kRenumberedLevels)];
        for (int L = 2; L <= std::min(depth, kRenumberedLevels) && ownSegments; ++L) ownSegments = kept[L];
        if (ownSegments) {
            const QString candidate = QString(*parent + last.rightJustified(width[depth], QLatin1Char('0'))).remove(QLatin1Char('\''));
            if (!newCodes.contains(candidate)) {
                codeMap.insert(x, candidate);
                newCodes.insert(candidate);
                out.mapped.emplace_back(x, candidate);
                out.journal[j] = candidate + rest;
                continue;
            }
        }
        const bool two = depth - 1 < out.structure.size() && out.structure.at(depth - 1) == QLatin1Char('2');
        const int low = two ? 80 : 900, span = two ? 10 : 100;
        for (int draw = 0; draw < 10; ++draw) {
            const QString candidate = *parent + QString::number(low + int(span * random01()));
            if (newCodes.contains(candidate)) continue;
            codeMap.insert(x, candidate);
            newCodes.insert(candidate);
            out.mapped.emplace_back(x, candidate);
            out.journal[j] = candidate + rest;
            break;
        }
    }
    return out;
}

namespace {

bool codeHeading(const QString& t) {
    return t == QStringLiteral("科目编码") || t == QStringLiteral("科目编号") || t == QStringLiteral("科目代码") || t == QStringLiteral("代码") ||
           (t.contains(QStringLiteral("科目")) && t.contains(QChar(u'码')));
}

// The refusal when row 1 holds no code heading, naming a cell further down that does ("D35"):
// a header under title rows, or the lower row of a two-row header.
QString noJournalCodeColumn(const sheet::Worksheet* journal) {
    QString out = QStringLiteral("未找到【序时账导入用】工作表中的科目代码列，建议修改科目标题名称为 科目代码 后再试。");
    if (!journal) return out;
    const int last = std::min(journal->UsedRange().area().r2, 1000);
    for (int r = 2; r <= last; ++r)
        for (int c = 1; c <= 30; ++c)
            if (codeHeading(cellText(*journal, r, c)))
                return out + QStringLiteral("（科目代码列的标题只在第 1 行中查找；%1%2 单元格是科目代码列的标题，请删除它上方的行，使它位于第 1 行，再重新操作。）")
                                 .arg(sheet::columnName(c))
                                 .arg(r);
    return out;
}

} // namespace

int journalCodeColumn(const sheet::Worksheet& journal) {
    for (int c = 1; c <= 30; ++c)
        if (codeHeading(cellText(journal, 1, c))) return c;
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
    for (int r = first; r <= last; ++r)
        rows.push_back({readers::codeText(balance->valueAt(r, request.balCodeCol)), cellText(*balance, r, request.balCodeCol + 1)});
    const int journalRows = journal->UsedRange().area().r2;
    std::vector<QString> journalCodes;
    journalCodes.reserve(std::size_t(journalRows));
    for (int r = 1; r <= journalRows; ++r) journalCodes.push_back(readers::codeText(journal->valueAt(r, journalCol)));

    std::function<double()> random01 = request.random01;
    if (!random01) {
        auto engine = std::make_shared<std::mt19937_64>(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
        random01 = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    const CodeRenumbering r = renumberDottedCodes(rows, first, journalCodes, random01, request.moves);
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
    return out;
}

} // namespace import
