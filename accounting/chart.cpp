/*
 * Derives from an account's code and name a padded sort key, a joined full name, the reading of a
 * voucher line's code, and a category with its balance side. Nothing is kept between calls, so
 * results depend on the arguments alone. A first-level kind is sought in the preset chart, then by
 * the first digit, then by the words of the name; it is then the input for lower levels, which
 * change at most the side.
 */
#include "accounting/chart.h"

#include <QStringList>

#include <array>

namespace accounting {

QString sortCode(const QString& code) {
    // Zeros on the right put a parent before its children when keys compare as text: 1002 becomes
    // 1002 and fifteen zeros, ahead of 100201 and thirteen zeros.
    QString c = code.trimmed();
    if (c.size() < 19) c += QString(19 - c.size(), QLatin1Char('0'));
    return c;
}

std::vector<std::optional<QString>> fullNames(const std::vector<std::pair<int, QString>>& levelAndName) {
    // Slots are overwritten, not cleared, when a higher level returns, so a row's ancestors must
    // come before it or a name from another branch is joined in.
    std::array<QString, 5> remembered;
    std::vector<std::optional<QString>> out;
    out.reserve(levelAndName.size());
    for (const auto& [level, name] : levelAndName) {
        if (level < 1 || level > 6) {
            // An empty entry keeps the result parallel to the input, index for index.
            out.emplace_back(std::nullopt);
            continue;
        }
        QStringList parts;
        for (int k = 1; k < level; ++k) parts << remembered[static_cast<size_t>(k - 1)];
        parts << name;
        if (level <= 5) remembered[static_cast<size_t>(level - 1)] = name;
        out.emplace_back(parts.join(QLatin1Char('-')));
    }
    return out;
}

int typedCodeRank(const QString& code, const QString& typed) {
    const QString c = code.trimmed();
    if (c == typed) return 0;
    return c.startsWith(typed) ? 1 : 2;
}

QString codeWithFullName(const QString& code, const QString& fullName) {
    return code + QLatin1Char('\t') + fullName;
}

bool allDigits(const QString& code) {
    if (code.isEmpty()) return false;
    // A plain range test, since QChar::isDigit would also accept full-width digits.
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

LineCode lineCode(const QString& stored) {
    LineCode c;
    const QString t = stored.trimmed();
    if (t.isEmpty()) return c;
    if (!allDigits(t)) {
        c.kind = LineCode::Kind::Invalid;
        return c;
    }
    c.kind = LineCode::Kind::Code;
    c.code = t;
    return c;
}

QString fullWidthSpaces(int n) { return n > 0 ? QString(n, QChar(0x3000)) : QString(); }

namespace {

bool containsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (text.contains(QString::fromUtf16(w))) return true;
    return false;
}

// A name as two charts may write it alike: without blanks, brackets of one width.
QString comparableName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.isSpace()) continue;
        if (c == QChar(u'（')) out += QLatin1Char('(');
        else if (c == QChar(u'）')) out += QLatin1Char(')');
        else out += c;
    }
    return out;
}

// Shared by kindByDigit and lowerLevelKind, so a change here moves the side at both levels.
bool allowanceName(const QString& name) { return containsAny(name, {u"准备", u"摊销", u"折旧"}); }

} // namespace

const PresetAccount* presetAccount(const PresetChart& preset, const QString& code, const QString& name) {
    // The result points into the caller's chart and lasts only while that chart is unchanged.
    const auto it = preset.constFind(code.trimmed());
    if (it == preset.cend() || comparableName(it->name) != comparableName(name)) return nullptr;
    return &*it;
}

std::optional<AccountKind> kindByDigit(const QString& code, const QString& name) {
    const QChar d = code.trimmed().isEmpty() ? QChar() : code.trimmed().at(0);
    if (d == QLatin1Char('1'))
        return AccountKind{QStringLiteral("资产类"), allowanceName(name) ? QStringLiteral("贷") : QStringLiteral("借")};
    if (d == QLatin1Char('2')) return AccountKind{QStringLiteral("负债类"), QStringLiteral("贷")};
    if (d == QLatin1Char('3')) return AccountKind{QStringLiteral("权益类"), QStringLiteral("贷")};
    return std::nullopt;
}

AccountKind firstLevelKind(const QString& code, const QString& name, const PresetChart& preset, const QString& words) {
    if (const PresetAccount* p = presetAccount(preset, code, name)) return p->kind;
    const QString& n = words.isEmpty() ? name : words;
    if (const std::optional<AccountKind> k = kindByDigit(code, n)) return *k;
    // Reached only for codes not beginning with 1, 2 or 3. The lists are tried in order, and bare
    // 成本 is in none of them, so 主营业务成本 ends as 损益类 with 借.
    if (containsAny(n, {u"实收资本", u"股本", u"资本公积", u"盈余公积", u"本年利润", u"利润分配"}))
        return {QStringLiteral("权益类"), QStringLiteral("贷")};
    if (containsAny(n, {u"生产成本", u"制造费用", u"劳务成本", u"研发支出", u"工程施工", u"工程结算", u"开发成本", u"开发间接费", u"间接费用"}))
        return {QStringLiteral("成本类"), QStringLiteral("借")};
    return {QStringLiteral("损益类"), containsAny(n, {u"收入", u"收益", u"损益"}) ? QStringLiteral("贷") : QStringLiteral("借")};
}

AccountKind lowerLevelKind(const AccountKind& firstLevel, const QString& code, const QString& name) {
    AccountKind k = firstLevel;
    const bool asset = code.trimmed().startsWith(QLatin1Char('1'));
    // The allowance words need a code beginning with 1; 利息收入 turns the side to 贷 under any code.
    if ((asset && allowanceName(name)) || name.contains(QStringLiteral("利息收入"))) k.direction = QStringLiteral("贷");
    return k;
}

bool incomeAgainstExpense(const QString& a, const QString& b) {
    auto income = [](const QString& n) { return containsAny(n, {u"收入", u"收益"}); };
    auto expense = [](const QString& n) { return containsAny(n, {u"费用", u"支出", u"成本", u"损失"}); };
    // A name with both kinds of word counts as income, so the other name must hold an expense word
    // and no income word.
    return (income(a) && !income(b) && expense(b)) || (income(b) && !income(a) && expense(a));
}

} // namespace accounting
