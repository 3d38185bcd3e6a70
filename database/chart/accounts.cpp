/*
 * Checks, adds, loads, changes and deletes the accounts of an account set. An add has two stages:
 * planAccountAdd reads the database and returns a refusal, or a plan that may hold a question
 * about the parent's voucher lines; finishAccountAdd takes the answer, checks inside a transaction
 * that the plan still fits, and writes. The first sub-account under a leaf takes over the parent's
 * openings, item openings and voucher lines, and with them its item, currency and quantity marks.
 * Each write commits as its last step, and a refusal returns before that.
 */
#include "database/chart/accounts.h"

#include "accounting/auxitems.h"
#include "accounting/chart.h"
#include "database/store/schema.h"
#include "database/store/utilities.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbchart {

namespace {

const QString kYes = QStringLiteral("是");

// With `write` false the column gets Null, so a category or unit left in the box of an unticked
// mark is not stored.
db::Variant textOrNull(const QString& s, bool write) { return write ? db::Variant(s) : db::Variant::null(); }

// Checks shared by both windows' saves: the auxiliary, currency and quantity rows.
QString optionalRowsRefusal(const AccountFields& f) {
    // The first rule broken gives the message. The empty rate is tested before the number test, so
    // a rate left out gets its own text and not the one about wrong characters.
    if (f.aux == kYes && f.auxCategory.isEmpty())
        return QStringLiteral("异常提示： 当前科目选择为辅助核算科目，需要选择辅助核算科目类别。");
    if (!f.currency.isEmpty() && f.rate.isEmpty())
        return QStringLiteral("异常提示： 当前科目选择为外币核算，请录入外币汇率，方便在录入凭证时，录入外币后直接云计算本币金额。");
    if (!f.currency.isEmpty() && !isNumber(f.rate)) return QStringLiteral("错误提示： 汇率位置录入了非数值字符，请修改。");
    if (f.quantity == kYes && f.unit.isEmpty())
        return QStringLiteral("异常提示： 当前科目选择为数量核算，请录入数量单位，如公斤、平米等。");
    return QString();
}

db::Variant rateValue(const AccountFields& f) {
    // a rate is empty only when taken from a parent that kept none
    return f.currency.isEmpty() || f.rate.isEmpty() ? db::Variant::null() : db::Variant(vb::CDbl(vb::Variant(f.rate)));
}

// A stored amount counts when it is there and not 0; a text reads by its leading number.
bool nonZero(const db::Variant& v) {
    // Null, 0 and a text such as 0.00 do not count; a text such as 12.5元 does, as Val reads 12.5
    // from it.
    if (v.isNull()) return false;
    if (v.isNumber()) return v.number() != 0;
    return vb::Val(vb::CStr(v)) != 0;
}

} // namespace

QStringList accountCategories(int system) {
    switch (system) {
    case 1:
    case 30:
        return {QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"), QStringLiteral("成本类"),
                QStringLiteral("损益类")};
    case 10:
        return {QStringLiteral("资产类"), QStringLiteral("负债类"), QStringLiteral("权益类"), QStringLiteral("成本类"),
                QStringLiteral("损益类"), QStringLiteral("损益类（限定性）")};
    case 20:
        return {QStringLiteral("资产类"),   QStringLiteral("负债类"),   QStringLiteral("净资产类"),
                QStringLiteral("收入类"),   QStringLiteral("费用类"),   QStringLiteral("预算收入类"),
                QStringLiteral("预算支出类"), QStringLiteral("预算结余类")};
    // An unknown system number gets an empty list, not the categories of some default system.
    default:
        return {};
    }
}

QString accountFullName(const AccountFields& f) {
    // Codes of up to 4 characters are top accounts and stand under their own name. Below them 工行
    // under 银行存款 becomes 银行存款-工行; as the parent's name is already a full name, deeper levels chain
    // by themselves. A parent without a name adds no dash.
    if (f.code.size() <= 4 || f.parentName.isEmpty()) return f.name;
    return f.parentName + QLatin1Char('-') + f.name;
}

QString nameWidthRefusal(const QString& field, const QString& name) {
    // the width the schema gives the column, so that the check and the table never differ
    const db::TableDef& table = store::accountSetTable(field == QStringLiteral("项目名称") ? store::kItemTable : store::kAccountTable);
    for (const db::ColumnDef& c : table.columns)
        if (c.name == field && c.size > 0 && name.size() > c.size)
            return QStringLiteral("异常提示： %1最多 %2 个字符（现有 %3 个），请缩短后再保存。").arg(field).arg(c.size).arg(name.size());
    return QString();
}

namespace {

const char* const kOpeningColumns =
    "年初余额本币借方, 年初余额本币贷方, 年初余额外币借方, 年初余额外币贷方, 年初余额数量借方, 年初余额数量贷方";

// The marks by which an account keeps items, a currency and quantities, as stored.
struct KeptMarks {
    QString aux, auxCategory, currency, rate, quantity, unit;
};

// What the add of a sub-account finds of its parent.
struct ParentState {
    // False once a longer code begins with the parent's. The members below then keep their
    // defaults, so they say nothing about a parent that already has sub-accounts.
    bool leaf = true;
    KeptMarks marks;
    std::vector<db::Variant> openings;   // the six fields of its first row, Null when none
    bool holdsOpenings = false;          // an amount among them, or an item opening row
    // Counts rows, whatever their amounts: even a row of zeros has to move along with the account.
    int itemOpenings = 0;
    int voucherLines = 0;
};

// Reads what a first sub-account would take over from `parent`. planAccountAdd calls it to make
// the plan and finishAccountAdd again to see whether the plan still holds, so both judge by the
// same rules.
ParentState parentState(db::Connection& conn, const QString& parent) {
    ParentState p;
    const db::Variant key(parent);
    // A descendant begins with the parent's code and is longer: for 1002 both 100201 and 10020101
    // count, while 1002 itself is kept out by the length.
    p.leaf = conn.scalar(QStringLiteral("SELECT 1 FROM 科目设置表 WHERE substr(科目编码, 1, ?)=? AND length(科目编码)>? LIMIT 1"),
                         {db::Variant(int(parent.size())), key, db::Variant(int(parent.size()))})
                 .isNull();
    // Sub-accounts exist already, so nothing moves and the remaining queries are spared.
    if (!p.leaf) return p;
    // Six Nulls stand ready even when the parent has no row, because the insert binds exactly six
    // opening values.
    p.openings.assign(6, db::Variant::null());
    db::Recordset rs(conn,
                     QStringLiteral("SELECT ") + QString::fromUtf8(kOpeningColumns) + QStringLiteral(" FROM 科目设置表 WHERE 科目编码=?") +
                         store::kAccountOrder,
                     {key});
    if (!rs.Eof())
        for (int i = 0; i < 6; ++i) {
            p.openings[size_t(i)] = rs.Field(i);
            if (nonZero(rs.Field(i))) p.holdsOpenings = true;
        }
    db::Recordset marks(conn,
                        QStringLiteral("SELECT 是否辅助核算科目, 辅助核算类别, 外币币种, 外币汇率, 是否数量核算科目, 计量单位 "
                                       "FROM 科目设置表 WHERE 科目编码=?") +
                            store::kAccountOrder,
                        {key});
    if (!marks.Eof()) {
        // Null reads as empty and blanks are trimmed, which is why takeParentMarks trims the
        // entered text before it compares.
        auto text = [&](int i) { return marks.Field(i).isNull() ? QString() : vb::CStr(marks.Field(i)).trimmed(); };
        p.marks = {text(0), text(1), text(2), text(3), text(4), text(5)};
    }
    p.itemOpenings = int(conn.scalar(QStringLiteral("SELECT count(*) FROM 项目核算科目期初余额表 WHERE 科目编码=?"), {key}).number());
    if (p.itemOpenings > 0) p.holdsOpenings = true;
    p.voucherLines = int(conn.scalar(QStringLiteral("SELECT count(*) FROM 凭证表 WHERE 科目代码=?"), {key}).number());
    return p;
}

QString voucherQuestion(const AccountFields& f, int lines) {
    // The arg calls fill the lowest places still open: first %1 and %2, then the line count as %3,
    // then %4 and %5. Changing their order would shift the texts.
    return QStringLiteral("上级科目 %1 %2 已在凭证中使用（%3 行凭证），增加下级科目后它不再是末级科目。\r\n"
                          "是否将这些凭证行的科目改为新增的下级科目 %4 %5？\r\n\r\n"
                          "选择 是：新增科目，并将这些凭证行转入新科目；选择 否：不新增科目。")
        .arg(f.parentCode, f.parentName)
        .arg(lines)
        .arg(f.code, f.name);
}

// A sub-account that takes its parent's openings or voucher lines keeps them as the parent
// did: with its items (the lines' item codes, the item openings), its currency and its
// quantities. Boxes left empty take the parent's marks; a different category, currency or
// unit would leave what moves in one kept by another, and is refused.
QString takeParentMarks(AccountFields& f, const KeptMarks& parent, QStringList* taken) {
    // The parent counts as kept by items when it is marked 是, or when its category alone is a
    // known one though the mark is missing.
    const bool parentAux = parent.aux == kYes || accounting::auxCategory(parent.auxCategory).has_value();
    if (parentAux) {
        // An unticked mark takes the parent's category, replacing whatever was in the category
        // box, and is noted in `taken` so that the user is told.
        if (f.aux != kYes) {
            f.aux = kYes;
            f.auxCategory = parent.auxCategory;
            *taken << QStringLiteral("辅助核算 %1").arg(parent.auxCategory);
        } else if (f.auxCategory.trimmed() != parent.auxCategory) {
            return QStringLiteral("异常提示： 上级科目 %1 按“%2”辅助核算，它的期初余额和凭证转入新科目后，新科目的辅助核算类别也应为“%2”。")
                .arg(f.parentCode, parent.auxCategory);
        }
    }
    if (!parent.currency.isEmpty()) {
        // The parent's rate comes along only with its currency. Where the same currency was
        // entered by hand, the entered rate stays.
        if (f.currency.isEmpty()) {
            f.currency = parent.currency;
            f.rate = parent.rate;
            *taken << (parent.rate.isEmpty() ? QStringLiteral("外币 %1").arg(parent.currency)
                                             : QStringLiteral("外币 %1（汇率 %2）").arg(parent.currency, parent.rate));
        } else if (f.currency.trimmed() != parent.currency) {
            return QStringLiteral("异常提示： 上级科目 %1 按外币“%2”核算，它的期初余额和凭证转入新科目后，新科目的外币币种也应为“%2”。")
                .arg(f.parentCode, parent.currency);
        }
    }
    // A stored unit is enough to treat the parent as kept in quantities. A parent without a unit
    // accepts any unit entered for the new account.
    if (parent.quantity == kYes || !parent.unit.isEmpty()) {
        if (f.quantity != kYes) {
            f.quantity = parent.quantity.isEmpty() ? kYes : parent.quantity;
            f.unit = parent.unit;
            *taken << QStringLiteral("数量核算 %1").arg(parent.unit);
        } else if (!parent.unit.isEmpty() && f.unit.trimmed() != parent.unit) {
            return QStringLiteral("异常提示： 上级科目 %1 的数量以“%2”计量，它的期初余额和凭证转入新科目后，新科目的计量单位也应为“%2”。")
                .arg(f.parentCode, parent.unit);
        }
    }
    return QString();
}

} // namespace

// Only reads the database, so a plan can be dropped at no cost. The fields come by value because
// the code check and the parent's marks rewrite them; plan.fields is what gets stored. The checks
// on the entered texts run before those that need a query.
AccountAddPlan planAccountAdd(db::Connection& conn, AccountFields f, const store::CodeStructureTables& tables) {
    AccountAddPlan plan;
    auto refuse = [&](const QString& text) {
        plan.refusal = text;
        return plan;
    };
    if (f.code.isEmpty()) return refuse(QStringLiteral("异常提示： 科目代码未录入。"));
    if (f.name.isEmpty()) return refuse(QStringLiteral("异常提示： 科目名称未录入。"));
    if (const QString refusal = nameWidthRefusal(QStringLiteral("科目名称"), f.name); !refusal.isEmpty()) return refuse(refusal);
    if (f.category.isEmpty()) return refuse(QStringLiteral("异常提示： 科目类别未选择。"));
    if (f.side.isEmpty()) return refuse(QStringLiteral("异常提示： 余额方向未选择。"));
    const AccountCodeCheck check = checkAccountCode(conn, f.code, tables);
    if (!check.ok()) return refuse(check.refusal);
    // Code, level and parent come from the check and overwrite what the caller sent. A first-level
    // code has its parent cleared, so its full name is its own name.
    f.code = check.code;
    f.level = QString::number(check.level);
    f.parentCode = check.level > 1 ? check.parentCode : QString();
    f.parentName = check.level > 1 ? check.parent.fullName : QString();
    // Runs before the parent's marks are taken: what the user entered must be complete, but a
    // parent kept without a rate may still hand its currency on.
    if (const QString refusal = optionalRowsRefusal(f); !refusal.isEmpty()) return refuse(refusal);
    plan.fields = f;
    if (!f.parentCode.isEmpty()) {
        const ParentState parent = parentState(conn, f.parentCode);
        // Only a leaf passes anything on. Under a parent that already has sub-accounts both values
        // stay empty and the new account starts with no openings.
        plan.takesOpenings = parent.leaf && parent.holdsOpenings;
        plan.parentVoucherLines = parent.leaf ? parent.voucherLines : 0;
        // The parent's marks bind the new account only when something moves; otherwise its item,
        // currency and quantity marks are free.
        if (plan.takesOpenings || plan.parentVoucherLines > 0) {
            QStringList taken;
            if (const QString refusal = takeParentMarks(f, parent.marks, &taken); !refusal.isEmpty()) return refuse(refusal);
            if (!taken.isEmpty())
                plan.marksTaken = QStringLiteral("新科目 %1 随上级科目 %2 设为：%3。").arg(f.code, f.parentCode, taken.join(QStringLiteral("；")));
            plan.fields = f;
        }
        // Only voucher lines need the user's consent; openings move without a question and are
        // reported afterwards.
        if (plan.parentVoucherLines > 0) plan.question = voucherQuestion(f, plan.parentVoucherLines);
    }
    return plan;
}

// Carries out a plan from planAccountAdd. `moveVoucherLines` is the answer to plan.question: a no
// adds nothing at all, and without a question it has no effect.
Outcome finishAccountAdd(db::Connection& conn, const AccountAddPlan& plan, bool moveVoucherLines) {
    if (!plan.ok()) return {plan.refusal};
    if (!plan.question.isEmpty() && !moveVoucherLines) return {kAccountNotAdded};
    const AccountFields& f = plan.fields;
    // Opened before the tests below, so that they and the writes belong to one transaction.
    db::Transaction tx(conn);
    // The code was free when the plan was made, but the account may have been added while the
    // question stood open.
    if (!conn.scalar(QStringLiteral("SELECT 1 FROM 科目设置表 WHERE 科目编码=? LIMIT 1"), {db::Variant(f.code)}).isNull())
        return {kCodeExists};
    ParentState parent;
    if (!f.parentCode.isEmpty()) {
        parent = parentState(conn, f.parentCode);
        // The user agreed to the figures in the plan: if it named 12 voucher lines and there are
        // now 13, nothing is written. The opening amounts inserted below come from this fresh
        // read, as the plan does not carry them.
        if ((parent.leaf && parent.holdsOpenings) != plan.takesOpenings ||
            (parent.leaf ? parent.voucherLines : 0) != plan.parentVoucherLines)
            return {kAccountSetChanged};
    }
    const QString fullName = accountFullName(f);
    const bool aux = f.aux == kYes, quantity = f.quantity == kYes, currency = !f.currency.isEmpty();
    // The values follow the order of `columns`, with one question mark for each of the 14. The six
    // openings are appended to all three together; a new column has to be added to all three as
    // well.
    db::Params row{db::Variant(f.code), db::Variant(int(vb::Val(f.level))), db::Variant(f.name), db::Variant(f.category),
                   db::Variant(f.side), textOrNull(f.aux, aux), textOrNull(f.auxCategory, aux),
                   textOrNull(f.currency, currency), rateValue(f), textOrNull(f.quantity, quantity),
                   textOrNull(f.unit, quantity), db::Variant(accounting::sortCode(f.code)), db::Variant(fullName),
                   db::Variant(accounting::codeWithFullName(f.code, fullName))};
    QString columns = QStringLiteral("科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 是否辅助核算科目, 辅助核算类别, 外币币种, "
                                     "外币汇率, 是否数量核算科目, 计量单位, 排序代码, 科目全名称, 科目编码及全名称");
    QString marks = QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,?");
    QStringList said;
    if (plan.takesOpenings) {
        // the parent keeps its amounts: as the only child's sum they are its roll-up
        columns += QStringLiteral(", ") + QString::fromUtf8(kOpeningColumns);
        marks += QStringLiteral(",?,?,?,?,?,?");
        row.insert(row.end(), parent.openings.begin(), parent.openings.end());
        // The rows are gathered before the first update, since that update changes 科目编码, the
        // column this query selects by.
        db::Recordset items(conn, QStringLiteral("SELECT rowid, 辅助核算项目明细代码 FROM 项目核算科目期初余额表 WHERE 科目编码=?"),
                            {db::Variant(f.parentCode)});
        std::vector<std::pair<db::Variant, QString>> moved;
        for (; !items.Eof(); items.MoveNext())
            moved.emplace_back(items.Field(0), items.Field(1).isNull() ? QString() : vb::CStr(items.Field(1)));
        // The sort code is the new account's sort code followed by the item's, so it has to be
        // rebuilt when the account changes; the item code itself stays.
        for (const auto& [rowid, item] : moved)
            conn.execute(QStringLiteral("UPDATE 项目核算科目期初余额表 SET 科目编码=?, 科目级次=?, 科目名称=?, 排序代码=? WHERE rowid=?"),
                         {db::Variant(f.code), db::Variant(int(vb::Val(f.level))), db::Variant(fullName),
                          db::Variant(accounting::sortCode(f.code) + accounting::sortCode(item)), rowid});
        said << QStringLiteral("上级科目 %1 的期初余额已转入新科目 %2。").arg(f.parentCode, f.code);
    }
    if (!plan.marksTaken.isEmpty()) said << plan.marksTaken;
    conn.execute(QStringLiteral("INSERT INTO 科目设置表 (") + columns + QStringLiteral(") VALUES (") + marks + QStringLiteral(")"), row);
    if (plan.parentVoucherLines > 0) {
        // the name keeps what follows the parent's full name (an item in 【】)
        const db::Variant oldName(f.parentName), newName(fullName);
        // With parent 应收账款 and new account 应收账款-货款, a line named 应收账款【A】 becomes 应收账款-货款【A】. A
        // line whose name does not begin with the parent's full name, or a parent without a name,
        // gets the plain new name. The eight values are bound strictly in the order of the
        // question marks.
        conn.execute(QStringLiteral("UPDATE 凭证表 SET 科目代码=?, 科目名称=CASE WHEN ?<>'' AND substr(科目名称, 1, length(?))=? "
                                    "THEN ? || substr(科目名称, length(?)+1) ELSE ? END WHERE 科目代码=?"),
                     {db::Variant(f.code), oldName, oldName, oldName, newName, oldName, newName, db::Variant(f.parentCode)});
        said << QStringLiteral("上级科目 %1 的 %2 行凭证已转入新科目 %3。").arg(f.parentCode).arg(plan.parentVoucherLines).arg(f.code);
    }
    tx.commit();
    // An empty first text means success; the second tells the user what moved and which marks were
    // taken.
    return {QString(), said.join(QStringLiteral("\r\n"))};
}

// Plans and finishes in one call, with the question answered in advance: when the parent has
// voucher lines and `moveVoucherLines` is false, the account is not added.
Outcome addAccount(db::Connection& conn, AccountFields f, const store::CodeStructureTables& tables, bool moveVoucherLines) {
    return finishAccountAdd(conn, planAccountAdd(conn, std::move(f), tables), moveVoucherLines);
}

// Rewrites the account under its existing code; the code is the key and cannot be changed here.
// Name width and optional marks are tested as in an add, before the transaction opens.
Outcome modifyAccount(db::Connection& conn, const AccountFields& f) {
    if (f.name.isEmpty()) return {QStringLiteral("异常提示： 科目名称未录入。")};
    if (const QString refusal = nameWidthRefusal(QStringLiteral("科目名称"), f.name); !refusal.isEmpty()) return {refusal};
    if (const QString refusal = optionalRowsRefusal(f); !refusal.isEmpty()) return {refusal};
    db::Transaction tx(conn);
    const db::Params key{db::Variant(f.code)};
    // Exactly one row must carry the code. None or several end in a refusal, so the update cannot
    // touch two accounts.
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM 科目设置表 WHERE 科目编码=?"), key).number() != 1)
        return {kModifyFailed};
    const QString fullName = accountFullName(f);
    const bool aux = f.aux == kYes, quantity = f.quantity == kYes;
    conn.execute(QStringLiteral("UPDATE 科目设置表 SET 科目级次=?, 科目名称=?, 科目类别=?, 余额方向=?, 是否辅助核算科目=?, "
                                "辅助核算类别=?, 外币币种=?, 外币汇率=?, 是否数量核算科目=?, 计量单位=?, 排序代码=?, "
                                "科目全名称=?, 科目编码及全名称=? WHERE 科目编码=?"),
                 {db::Variant(f.level), db::Variant(f.name), db::Variant(f.category), db::Variant(f.side),
                  textOrNull(f.aux, aux), textOrNull(f.auxCategory, aux), db::Variant(f.currency), rateValue(f),
                  textOrNull(f.quantity, quantity), textOrNull(f.unit, quantity), db::Variant(accounting::sortCode(f.code)),
                  db::Variant(fullName), db::Variant(accounting::codeWithFullName(f.code, fullName)), db::Variant(f.code)});
    // The full names of sub-accounts begin with this account's name, so a rename reaches them too;
    // it is done before the commit so that both changes take effect together.
    store::RebuildAccountFullNames(conn);
    tx.commit();
    return {};
}

// Fills `f` from the first row of the code. When there is none it returns false and leaves `f` as
// it was; otherwise old contents are cleared first, so no earlier parent remains.
bool loadAccount(db::Connection& conn, const QString& code, const store::CodeStructureTables& tables, AccountFields* f) {
    db::Recordset rs(conn,
                     QStringLiteral("SELECT 科目级次, 科目名称, 科目类别, 余额方向, 是否辅助核算科目, 辅助核算类别, 外币币种, "
                                    "外币汇率, 是否数量核算科目, 计量单位 FROM 科目设置表 WHERE 科目编码=?") +
                         store::kAccountOrder,
                     {db::Variant(code)});
    if (rs.Eof()) return false;
    auto text = [&](int i) { return rs.Field(i).isNull() ? QString() : vb::CStr(rs.Field(i)); };
    *f = AccountFields{};
    f->code = code;
    f->level = text(0);
    f->name = text(1);
    f->category = text(2);
    f->side = text(3);
    f->aux = text(4);
    f->auxCategory = text(5);
    f->currency = text(6);
    f->rate = text(7);
    f->quantity = text(8);
    f->unit = text(9);
    // As in accountFullName, codes of up to 4 characters have no parent.
    const QString parent = code.size() > 4 ? accountParent(code, tables) : QString();
    if (!parent.isEmpty()) {
        f->parentCode = parent;
        // A parent missing from the table leaves its name empty while its code stays set;
        // accountFullName then falls back to the account's own name.
        if (const std::optional<AccountFound> found = lookupAccount(conn, parent)) f->parentName = found->fullName;
    }
    return true;
}

// Returns the first reason against deleting the account, or an empty text: sub-accounts, then
// voucher lines, then opening amounts in the account's own rows, then those in its item rows.
QString accountDeletionRefusal(db::Connection& conn, const QString& code) {
    const db::Variant key(code);
    if (!conn.scalar(QStringLiteral("SELECT 1 FROM 科目设置表 WHERE substr(科目编码, 1, ?)=? AND length(科目编码)>? LIMIT 1"),
                     {db::Variant(int(code.size())), key, db::Variant(int(code.size()))})
             .isNull())
        return kHasSubAccounts;
    if (!conn.scalar(QStringLiteral("SELECT 1 FROM 凭证表 WHERE 科目代码=? LIMIT 1"), {key}).isNull()) return kAccountUsed;
    // In the order of the six columns selected below, as the column index picks the name for the
    // message.
    static const char* const sides[] = {"本币借方", "本币贷方", "外币借方", "外币贷方", "数量借方", "数量贷方"};
    db::Recordset rs(conn,
                     QStringLiteral("SELECT 年初余额本币借方, 年初余额本币贷方, 年初余额外币借方, 年初余额外币贷方, "
                                    "年初余额数量借方, 年初余额数量贷方 FROM 科目设置表 WHERE 科目编码=?") +
                         store::kAccountOrder,
                     {key});
    // Looks at each row of the code, where loadAccount reads just the first, so an amount in a
    // duplicate row also blocks the deletion.
    for (; !rs.Eof(); rs.MoveNext())
        for (int i = 0; i < 6; ++i)
            if (nonZero(rs.Field(i)))
                return QStringLiteral("提示： 当前科目在科目设置表的期初余额列中，%1余额有数据，不可以删除。")
                    .arg(QString::fromUtf8(sides[i]));
    db::Recordset items(conn, QStringLiteral("SELECT 期初余额借, 期初余额贷 FROM 项目核算科目期初余额表 WHERE 科目编码=?"), {key});
    // Item rows with Null or zero on both sides do not block; deleteAccount removes them along
    // with the account.
    for (; !items.Eof(); items.MoveNext())
        if (nonZero(items.Field(0)) || nonZero(items.Field(1))) return kAccountItemOpening;
    return QString();
}

Outcome deleteAccount(db::Connection& conn, const QString& code) {
    db::Transaction tx(conn);
    // Tested inside the transaction that deletes, so the test and both deletions form one unit.
    if (const QString refusal = accountDeletionRefusal(conn, code); !refusal.isEmpty()) return {refusal};
    const db::Params key{db::Variant(code)};
    conn.execute(QStringLiteral("DELETE FROM 科目设置表 WHERE 科目编码=?"), key);
    // what is left of the account's item openings holds only zeros
    conn.execute(QStringLiteral("DELETE FROM 项目核算科目期初余额表 WHERE 科目编码=?"), key);
    tx.commit();
    return {};
}

} // namespace dbchart
