#include "tools/dbtool/vouchers.h"

#include "common/accountingsystem.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/closing.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/numbering.h"
#include "database/vouchers/print.h"
#include "database/vouchers/query.h"
#include "database/vouchers/rowcheck.h"
#include "database/vouchers/save.h"
#include "database/vouchers/unitprice.h"
#include "platform/db/db.h"
#include "tools/cli/outputs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <vector>

namespace dbtool {

namespace {

using namespace dbvouchers;

int usage() {
    std::fprintf(stderr, "用法：dbtool vouchers 账套文件 年 [--month 月]\n"
                         "      dbtool save-voucher 账套文件 凭证.json [--replace 年 月 凭证号]\n"
                         "      dbtool next-number 账套文件 日期\n"
                         "      dbtool default-date 账套文件\n"
                         "      dbtool unit-price 账套文件 科目代码\n"
                         "      dbtool show-voucher 账套文件 年 月 凭证号\n"
                         "      dbtool delete-voucher 账套文件 年 月 凭证号\n"
                         ZT_VOUCHER_NUMBER_FORM "。\n");
    return 2;
}

void print(const QString& text) { std::printf("%s\n", qPrintable(text)); }
int fail(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

bool whole(const QString& text, int low, int high, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high) return false;
    *out = v;
    return true;
}

int vouchersCommand(const QStringList& args) {
    if (args.size() != 3 && args.size() != 5) return usage();
    int year = 0, month = 0;
    if (!whole(args[2], 1, 9999, &year)) return usage();
    std::optional<int> onlyMonth;
    if (args.size() == 5) {
        if (args[3] != QLatin1String("--month") || !whole(args[4], 1, 12, &month)) return usage();
        onlyMonth = month;
    }
    db::Connection conn(args[1], store::accountSetRequirements());
    // Each line's text is made as it is read, so a year of a million lines is never held as
    // lines; the texts go out once all are read, so a line refused half way prints nothing.
    // The texts are kept in pieces of a megabyte: one growing buffer would be copied whole each
    // time it grows.
    LineCursor lines(conn, year, onlyMonth);
    std::vector<QByteArray> out(1);
    for (StoredLine l; lines.next(&l);) {
        if (out.back().size() > (1 << 20)) out.emplace_back();
        out.back() += lineText(l).toUtf8();
        out.back() += '\n';
    }
    for (const QByteArray& piece : out) std::fwrite(piece.constData(), 1, std::size_t(piece.size()), stdout);
    return 0;
}

// The cell texts of a line object, by the grid's column names; a number stands for its text.
bool cellText(const QJsonValue& v, QString* out) {
    if (v.isString()) *out = v.toString();
    else if (v.isDouble()) *out = vb::numberToString(v.toDouble());
    else if (v.isNull() || v.isUndefined()) out->clear();
    else return false;
    return true;
}

// Reads IN.json into a draft; a fault comes back as its message.
QString readDraft(const QString& path, VoucherDraft* draft) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取文件“%1”。").arg(path);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (doc.isNull())
        return QStringLiteral("文件“%1”不是有效的 JSON（第 %2 个字节处：%3）。").arg(path).arg(error.offset).arg(error.errorString());
    if (!doc.isObject()) return QStringLiteral("文件“%1”应是一个 JSON 对象。").arg(path);
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != QStringLiteral("日期") && it.key() != QStringLiteral("凭证号码") && it.key() != QLatin1String("lines"))
            return QStringLiteral("文件“%1”中有未知的项“%2”（可用：日期、凭证号码、lines）。").arg(path, it.key());
    if (!cellText(o.value(QStringLiteral("日期")), &draft->date)) return QStringLiteral("“日期”应是文字。");
    if (!cellText(o.value(QStringLiteral("凭证号码")), &draft->number)) return QStringLiteral("“凭证号码”应是文字。");
    const QJsonValue lines = o.value(QStringLiteral("lines"));
    if (!lines.isArray()) return QStringLiteral("文件“%1”中缺少凭证行数组“lines”。").arg(path);
    const QJsonArray rows = lines.toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].isObject()) return QStringLiteral("lines 的第 %1 项应是一个对象。").arg(i + 1);
        const QJsonObject row = rows[i].toObject();
        DraftRow r;
        for (auto it = row.begin(); it != row.end(); ++it) {
            int column = 0;
            for (int c = ecSummary; c < ecColumnCount; ++c)
                if (columnName(c) == it.key()) column = c;
            if (column == 0) return QStringLiteral("lines 的第 %1 项中有未知的项“%2”。").arg(i + 1).arg(it.key());
            if (!cellText(it.value(), &r.cell(column)))
                return QStringLiteral("lines 的第 %1 项的“%2”应是文字。").arg(i + 1).arg(it.key());
        }
        draft->rows.push_back(r);
    }
    return QString();
}

// The 凭证号 the file holds for what the user wrote (记-30, or 30 where one word holds it);
// false with the message printed when it holds none (`missing`, when given) or several.
bool chosenVoucher(const QString& file, VoucherKey* key, const QString& missing = QString()) {
    QStringList numbers;
    for (const VoucherKey& k : monthVoucherKeys(file, key->year, key->month)) numbers << k.voucherNo;
    const cli::VoucherChoice chosen = cli::chooseVoucher(key->year, key->month, key->voucherNo, numbers);
    if (chosen.number.isEmpty()) {
        fail(chosen.several.isEmpty() && !missing.isEmpty() ? missing : chosen.message);
        return false;
    }
    key->voucherNo = chosen.number;
    return true;
}

int saveCommand(const QStringList& args) {
    if (args.size() != 3 && args.size() != 7) return usage();
    VoucherKey old;
    const VoucherKey* replacing = nullptr;
    if (args.size() == 7) {
        if (args[3] != QLatin1String("--replace") || !whole(args[4], 1, 9999, &old.year) || !whole(args[5], 1, 12, &old.month))
            return usage();
        old.voucherNo = args[6];
        replacing = &old;
    }
    VoucherDraft draft;
    const QString problem = readDraft(args[2], &draft);
    if (!problem.isEmpty()) return fail(problem);
    store::AccountSetSettings settings;
    // what the save reads first failing (a full disk, a damaged file) fails the save
    try {
        store::LoadAccountSetSettings(args[1], settings);
        // a line that names only its account gets the chart's full name, as picking the account
        // in the entry grid writes it: the viewer and the printed voucher show it
        const QHash<QString, QString> names = accountFullNames(args[1]);
        for (DraftRow& r : draft.rows)
            if (r.cell(ecName).isEmpty() && !r.cell(ecCode).trimmed().isEmpty()) r.cell(ecName) = names.value(r.cell(ecCode).trimmed());
        if (replacing &&
            !chosenVoucher(args[1], &old, QStringLiteral("要替换的凭证 %1年%2月 %3 不存在。").arg(old.year).arg(old.month).arg(old.voucherNo)))
            return 1;
    } catch (const db::Error& e) {
        return fail(notSavedMessage(args[1], e.message()));
    }
    const common::AccountingSystem system =
        common::systemOfStoreCode(settings.accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
    const SaveOutcome o = saveVoucher(args[1], draft, system, replacing);
    if (!o.saved()) return fail(o.message);
    print(QStringLiteral("已保存：%1年%2月 %3，%4 行%5")
              .arg(o.key.year)
              .arg(o.key.month)
              .arg(o.key.voucherNo)
              .arg(o.lines)
              .arg(o.rule == ClosingRule::Closing ? QStringLiteral("（损益结转）") : QString()));
    return 0;
}

int nextNumberCommand(const QStringList& args) {
    if (args.size() != 3) return usage();
    vb::DateValue d = 0;
    if (!vb::parseDate(args[2].trimmed(), &d)) return fail(QStringLiteral("“%1”不是日期，请写作 yyyy-mm-dd。").arg(args[2]));
    print(QString::number(nextVoucherNumber(args[1], vb::Year(d), vb::Month(d))));
    return 0;
}

int defaultDateCommand(const QStringList& args) {
    if (args.size() != 2) return usage();
    print(vb::Format(vb::Variant::date(defaultVoucherDate(args[1], vb::Today())), QStringLiteral("yyyy-mm-dd")));
    return 0;
}

int unitPriceCommand(const QStringList& args) {
    if (args.size() != 3) return usage();
    // the price sums the account's lines as stored: a line no reader can take stops it
    db::Connection connection(args[1], store::accountSetRequirements());
    if (const QString stop = voucherRowsStop(connection, QStringLiteral("科目代码=?"), {db::Variant(args[2])}); !stop.isEmpty())
        return fail(stop);
    print(vb::Format(outgoingUnitPrice(connection, args[2]), QStringLiteral("0.00")));
    return 0;
}

// The voucher named by FILE YEAR MONTH 凭证号; false for arguments that name none.
bool voucherArgs(const QStringList& args, VoucherKey* key) {
    if (args.size() != 5 || !whole(args[2], 1, 9999, &key->year) || !whole(args[3], 1, 12, &key->month) || args[4].isEmpty())
        return false;
    key->voucherNo = args[4];
    return true;
}

// What the voucher viewer shows: the date caption (the day of the first line), the grid rows
// with the total row, and the warning when the totals differ.
int showVoucherCommand(const QStringList& args) {
    VoucherKey key;
    if (!voucherArgs(args, &key)) return usage();
    if (!chosenVoucher(args[1], &key)) return 1;
    db::Connection conn(args[1], store::accountSetRequirements());
    const std::vector<StoredLine> lines = readVoucher(conn, key);
    if (lines.empty()) return fail(cli::missingVoucherText(key.year, key.month, key.voucherNo));
    const vouchers::ViewerContent v = viewerContent(lines, key.year, key.month, vb::Day(lines.front().date));
    print(v.dateLabel);
    for (const QStringList& r : v.rows) print(r.join(QLatin1Char('\t')));
    if (!v.warning.isEmpty()) print(v.warning);
    return 0;
}

QString notDeletedText(const VoucherKey& key) {
    return QStringLiteral("凭证 %1年%2月 %3 不存在，没有删除任何凭证行。").arg(key.year).arg(key.month).arg(key.voucherNo);
}

// Deletes a voucher as the query page's 删除 does and prints the lines that went.
int deleteVoucherCommand(const QStringList& args) {
    VoucherKey key;
    if (!voucherArgs(args, &key)) return usage();
    if (!chosenVoucher(args[1], &key, notDeletedText(key))) return 1;
    std::vector<StoredLine> lines;
    {
        db::Connection conn(args[1], store::accountSetRequirements());
        lines = readVoucher(conn, key);
    }
    if (deleteVoucher(args[1], key) == 0) return fail(notDeletedText(key));
    for (const StoredLine& l : lines) print(lineText(l));
    return 0;
}

} // namespace

int voucherCommand(const QStringList& args) {
    if (args.isEmpty()) return -1;
    const QString& cmd = args[0];
    if (cmd == QLatin1String("vouchers")) return vouchersCommand(args);
    if (cmd == QLatin1String("save-voucher")) return saveCommand(args);
    if (cmd == QLatin1String("next-number")) return nextNumberCommand(args);
    if (cmd == QLatin1String("default-date")) return defaultDateCommand(args);
    if (cmd == QLatin1String("unit-price")) return unitPriceCommand(args);
    if (cmd == QLatin1String("show-voucher")) return showVoucherCommand(args);
    if (cmd == QLatin1String("delete-voucher")) return deleteVoucherCommand(args);
    return -1;
}

} // namespace dbtool
