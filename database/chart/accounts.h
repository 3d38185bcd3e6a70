#pragma once
// Accounts of 科目设置表 as the chart page and its two windows change them: the categories a
// system offers, the checks of a save in their order with their messages, and the writes. An
// add is one INSERT with, for a first sub-account, the takeover of its parent's openings and
// voucher lines, in one transaction; a modification and the full-name rebuild are one transaction; a deletion
// with its checks and the removal of the account's zero item openings is one transaction.
// Every value goes in as a bound parameter.

#include "database/chart/codes.h"
#include "database/store/settings.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace dbchart {

// The categories of Combo1 for a system code (1, 10, 20, 30); none for another code. A
// government set gets the categories of its own preset, which its closing and its result
// follow.
QStringList accountCategories(int system);

// The thirteen boxes of the account windows as texts (Text14 … Text26).
struct AccountFields {
    QString code, name, level, parentCode, parentName, category, side;
    QString aux, auxCategory, currency, rate, quantity, unit;
};

// What a save or a deletion came to: a refusal with the window's message, or done (with
// what the window says then, where it says more than its usual text).
struct Outcome {
    QString refusal;
    QString message;
    Outcome() = default;
    Outcome(QString refusalText, QString messageText = QString())
        : refusal(std::move(refusalText)), message(std::move(messageText)) {}
    bool ok() const { return refusal.isEmpty(); }
};

// A name longer than its column holds (科目名称, 项目名称: 200 characters): the refusal naming
// the field and its limit; empty for a name that fits.
QString nameWidthRefusal(const QString& field, const QString& name);

// Form8007's save, in two parts split at the one question it may ask. The first part runs the
// checks in order (code, name, category, side, the code checks, the auxiliary, currency and
// quantity rows; the code cleaned first) and looks at the parent: a parent without
// sub-accounts that holds opening amounts (either currency, quantities, or item openings)
// hands them to its new first sub-account, since the roll-up would otherwise empty it; a
// parent without sub-accounts that is used in vouchers needs the question whether its
// voucher lines move to the new sub-account. A sub-account that takes either takes the
// parent's item category, currency (with its rate) and quantity unit where its boxes are
// empty, and is refused where they name another.
struct AccountAddPlan {
    QString refusal;
    AccountFields fields;          // as the second part writes them
    bool takesOpenings = false;    // the parent's opening amounts go to the new account
    int parentVoucherLines = 0;    // the parent's lines in 凭证表 (first sub-account only)
    QString question;              // when not empty: ask it; 是 moves the lines, 否 adds nothing
    QString marksTaken;            // the parent's items, currency and quantity marks the new account took, said
    bool ok() const { return refusal.isEmpty(); }
};
AccountAddPlan planAccountAdd(db::Connection& connection, AccountFields fields, const store::CodeStructureTables& tables);
// The second part: the row appended, the parent's openings taken over and, with
// moveVoucherLines, the parent's voucher lines moved, in one transaction. A plan with a
// question and moveVoucherLines false adds nothing (kAccountNotAdded). The file is looked at
// again inside the transaction; a parent that changed since the plan refuses with
// kAccountSetChanged.
Outcome finishAccountAdd(db::Connection& connection, const AccountAddPlan& plan, bool moveVoucherLines);
// Both parts, for callers that answer the question beforehand.
Outcome addAccount(db::Connection& connection, AccountFields fields, const store::CodeStructureTables& tables,
                   bool moveVoucherLines = false);
inline const QString kAccountNotAdded = QStringLiteral("没有新增科目。");
inline const QString kAccountSetChanged =
    QStringLiteral("异常提示： 上级科目的期初余额或凭证在检查后已被其他操作改变，没有新增科目，请重新保存。");
// The full name an add or a modification writes: the own name at level 1 (a code the
// structure knows as level 1, or no parent name), else parent name, "-", own name.
QString accountFullName(const AccountFields& fields);

// Form8008's save: the auxiliary, currency and quantity checks (and an empty name), then the
// row rewritten and every full name rebuilt, all in one transaction: a failure leaves the old
// names everywhere. A code that selects no row or several is refused with
// kModifyFailed and nothing is written.
Outcome modifyAccount(db::Connection& connection, const AccountFields& fields);
inline const QString kModifyFailed = QStringLiteral("异常错误，科目修改失败。");

// Form8008's loading (gengxin): the stored row into the boxes, with the parent's code and full
// name (both empty when the parent is missing). False when no row has that code.
bool loadAccount(db::Connection& connection, const QString& code, const store::CodeStructureTables& tables,
                 AccountFields* fields);

// Command9's checks after the confirmation, in order: sub-accounts, use in vouchers, the six
// opening fields of the account, a non-zero item opening. Empty when the account may go.
QString accountDeletionRefusal(db::Connection& connection, const QString& code);
// The checks, then the account's rows and its zero rows of 项目核算科目期初余额表, in one
// transaction.
Outcome deleteAccount(db::Connection& connection, const QString& code);

inline const QString kHasSubAccounts = QStringLiteral("提示： 当前科目不是末级科目，请先删除末级科目后再删除当前科目。");
inline const QString kAccountUsed = QStringLiteral(
    "提示： 当前科目在凭证表中已经使用过，不可以删除。需要删除请先修改凭证表中对应科目代码为其他代码。");
inline const QString kAccountItemOpening =
    QStringLiteral("提示： 当前科目在【项目核算科目期初余额表】中有期初余额，不可以删除。");

} // namespace dbchart
