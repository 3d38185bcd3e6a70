/*
 * Loads the preset texts from the library's embedded resources and splits them into rows of
 * fields. Each text is read once and kept, with its lines joined by bars; parsePreset later cuts
 * it at bars and commas. A store code is turned into an accounting system first, and that choice
 * decides both the chart text and its row count.
 */
#include "database/store/presets.h"

#include "common/accountingsystem.h"
#include "platform/db/db.h"

#include <QFile>

// The resource lives in this static library; it registers itself once on first use.
static void initPresetResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay outside
    // store.
    static const bool done = [] {
        Q_INIT_RESOURCE(dbstore_presets);
        return true;
    }();
    (void)done;
}

namespace store {
namespace {

QString loadRows(const char* name, bool trailingBar) {
    initPresetResources();
    QFile f(QStringLiteral(":/dbstore/data/") + QString::fromLatin1(name) + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("程序缺少预置数据“%1”。").arg(QString::fromLatin1(name)));
    QString text = QString::fromUtf8(f.readAll());
    // One final newline is removed so that it does not become an empty row: two lines a and b give
    // a|b, or a|b| with trailingBar.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    QStringList rows = text.split(QLatin1Char('\n'));
    QString joined = rows.join(QLatin1Char('|'));
    if (trailingBar) joined += QLatin1Char('|');
    return joined;
}

} // namespace

QString kemubiao01() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const QString t = loadRows("kemubiao01", true);
    return t;
}
QString kemubiao02() {
    static const QString t = loadRows("kemubiao02", true);
    return t;
}
QString kemubiao03() {
    static const QString t = loadRows("kemubiao03", true);
    return t;
}
QString kemubiao04() {
    static const QString t = loadRows("kemubiao04", true);
    return t;
}
QString fzhsbiao() {
    static const QString t = loadRows("fzhsbiao", false);
    return t;
}
QString jichuxinxibiao() {
    static const QString t = loadRows("jichuxinxibiao", false);
    return t;
}

bool isKnownSystem(int system) { return common::systemOfStoreCode(system).has_value(); }

namespace {
// Both chart functions go through here, so an unknown code throws the same message from either.
common::AccountingSystem presetSystem(int system) {
    if (const std::optional<common::AccountingSystem> s = common::systemOfStoreCode(system)) return *s;
    throw db::Error(QStringLiteral("会计制度代码 %1 没有预置科目表（只能是 1、10、20 或 30）。").arg(system));
}
} // namespace

QString chartPreset(int system) {
    switch (presetSystem(system)) {
    case common::AccountingSystem::SmallEnterprise: return kemubiao01();
    case common::AccountingSystem::NonProfit: return kemubiao02();
    case common::AccountingSystem::Government: return kemubiao03();
    case common::AccountingSystem::VillageCollective: return kemubiao04();
    }
    return QString();
}

// These counts must not exceed the rows in the matching text, or parsePreset throws; rows beyond
// the count are ignored.
int chartRowCount(int system) {
    switch (presetSystem(system)) {
    case common::AccountingSystem::SmallEnterprise: return 177;
    case common::AccountingSystem::NonProfit: return 102;
    case common::AccountingSystem::Government: return 107;
    case common::AccountingSystem::VillageCollective: return 251;
    }
    return 0;
}

std::vector<QStringList> parsePreset(const QString& text, int rows, int fields, const QString& presetName) {
    const QStringList pieces = text.split(QLatin1Char('|'));
    // Surplus pieces are accepted, such as the empty one after a trailing bar. There is no
    // escaping, so a bar or comma inside a value would split it.
    if (pieces.size() < rows)
        throw db::Error(QStringLiteral("预置数据“%1”只有 %2 行，需要 %3 行。").arg(presetName).arg(pieces.size()).arg(rows));
    std::vector<QStringList> out;
    out.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        QStringList f = pieces[i].split(QLatin1Char(','));
        if (f.size() < fields)
            throw db::Error(QStringLiteral("预置数据“%1”第 %2 行只有 %3 项，需要 %4 项。")
                                .arg(presetName).arg(i + 1).arg(f.size()).arg(fields));
        // Fields past the requested number are cut off, so each returned row has exactly that
        // many.
        out.push_back(f.mid(0, fields));
    }
    return out;
}

} // namespace store
