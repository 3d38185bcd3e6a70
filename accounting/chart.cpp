#include "accounting/chart.h"

#include <QStringList>

#include <array>

namespace accounting {

QString sortCode(const QString& code) {
    QString c = code.trimmed();
    if (c.size() < 19) c += QString(19 - c.size(), QLatin1Char('0'));
    return c;
}

std::vector<std::optional<QString>> fullNames(const std::vector<std::pair<int, QString>>& levelAndName) {
    std::array<QString, 5> remembered;
    std::vector<std::optional<QString>> out;
    out.reserve(levelAndName.size());
    for (const auto& [level, name] : levelAndName) {
        if (level < 1 || level > 6) {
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

QString codeWithFullName(const QString& code, const QString& fullName) {
    return code + QLatin1Char('\t') + fullName;
}

bool allDigits(const QString& code) {
    if (code.isEmpty()) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString fullWidthSpaces(int n) { return n > 0 ? QString(n, QChar(0x3000)) : QString(); }

} // namespace accounting
