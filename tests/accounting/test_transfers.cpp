// What vouchers move from restricted to unrestricted net assets, as both formats' activity
// statements show it: releases of any shape, reversals, vouchers that touch other accounts too,
// and the period and year they count in.
#include "accounting/income.h"

#include <gtest/gtest.h>

using namespace accounting;
using common::Amount;

namespace {

// A voucher line: voucher, month, code, name, debit, credit, posts to a statement account.
struct L {
    // Lines belong to one voucher only if number and month both agree. 记-1 in February and 记-1 in
    // March each hold half a release, so neither moves anything.
    const char* voucher;
    int month;
    const char* code;
    const char* name;
    double debit = 0, credit = 0;
    // One such line marks the whole voucher as a closing. 转-1 takes 1000 from restricted and
    // brings 1800 to unrestricted, yet counts 0 because its 4101 line is on the statement.
    bool onStatement = false;
};

// The chart's two net assets, with sub-accounts whose own names say nothing of them.
NetAssetAccounts chart() {
    NetAssetAccounts a;
    // Order matters: the first account with each name is kept. 9101 repeats the restricted name
    // after 3102 to show that a later one does not replace it.
    for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"1002", "银行存款"}, {"3101", "非限定性净资产"}, {"310101", "一般"}, {"3102", "限定性净资产"}, {"310201", "甲项目"}, {"310202", "乙项目"},
             {"4101", "捐赠收入"}, {"9101", "限定性净资产"}})
        a.consider(QString::fromUtf8(code), QString::fromUtf8(name));
    return a;
}

// Gives the sums of the period and of the year up to its end. Both default to March, so a January
// line counts in the year alone.
std::pair<Amount, Amount> transfers(const NetAssetAccounts& accounts, const std::vector<L>& lines, int start = 3, int end = 3) {
    // A new collector for each call, so no voucher is carried from one case to the next although
    // the cases reuse the same numbers.
    NetAssetTransfers t(accounts, start, end);
    for (const L& l : lines)
        t.add(QString::fromUtf8(l.voucher), l.month, QString::fromUtf8(l.code), QString::fromUtf8(l.name),
              Amount::of(l.debit) - Amount::of(l.credit), l.onStatement);
    return {t.period(), t.year()};
}

} // namespace

TEST(NetAssetTransfers, WhatEachVoucherMovesBetweenTheNetAssets) {
    // The expected figures compare, for each voucher, what left restricted with what reached
    // unrestricted, both netted over its lines, and take the smaller when they run the same way.
    // With 5000 out and 3000 in, 3000 moved; with 3000 out and 5000 in, it is 3000 again. Both run
    // backwards in a reversal, which gives -90. If both accounts are credited, nothing left
    // restricted and the result is 0. Where the name is empty, the code alone has to tell the
    // account.
    const struct {
        const char* what;
        std::vector<L> lines;
        double period, year;
    } cases[] = {
        {"two lines, restricted first", {{"记-1", 3, "3102", "限定性净资产", 700}, {"记-1", 3, "3101", "非限定性净资产", 0, 700}}, 700, 700},
        {"two lines, unrestricted first", {{"记-1", 3, "3101", "非限定性净资产", 0, 700}, {"记-1", 3, "3102", "限定性净资产", 700}}, 700, 700},
        {"two projects released in one voucher",
         {{"记-3", 3, "3102", "限定性净资产", 3000}, {"记-3", 3, "3102", "限定性净资产", 2000}, {"记-3", 3, "3101", "非限定性净资产", 0, 5000}},
         5000, 5000},
        {"two releases of two lines each in one voucher",
         {{"记-4", 3, "3102", "", 1000}, {"记-4", 3, "3101", "", 0, 1000}, {"记-4", 3, "3102", "", 250}, {"记-4", 3, "3101", "", 0, 250}},
         1250, 1250},
        {"sub-accounts known by their codes",
         {{"记-1", 3, "310101", "一般", 0, 900}, {"记-1", 3, "310201", "甲项目", 400}, {"记-1", 3, "310202", "乙项目", 500}}, 900, 900},
        {"sub-accounts known by their full names",
         {{"记-1", 3, "3911", "限定性净资产-丙项目", 60}, {"记-1", 3, "3912", "非限定性净资产-一般", 0, 60}}, 60, 60},
        {"the other way round counts negative", {{"记-1", 3, "3101", "非限定性净资产", 90}, {"记-1", 3, "3102", "限定性净资产", 0, 90}}, -90, -90},
        {"a red-ink release counts negative",
         {{"记-1", 3, "3102", "限定性净资产", -700}, {"记-1", 3, "3101", "非限定性净资产", 0, -700}}, -700, -700},
        {"a release and its red-ink reversal net",
         {{"记-1", 3, "3102", "限定性净资产", 700}, {"记-1", 3, "3101", "非限定性净资产", 0, 700},
          {"记-2", 3, "3102", "限定性净资产", -700}, {"记-2", 3, "3101", "非限定性净资产", 0, -700}},
         0, 0},
        {"a release and a part taken back in one voucher net",
         {{"记-1", 3, "3102", "", 1000}, {"记-1", 3, "3101", "", 0, 1000}, {"记-1", 3, "3101", "", 250}, {"记-1", 3, "3102", "", 0, 250}}, 750, 750},
        {"what went to the donor is no transfer",
         {{"记-1", 3, "3102", "", 5000}, {"记-1", 3, "3101", "", 0, 3000}, {"记-1", 3, "1002", "银行存款", 0, 2000}}, 3000, 3000},
        {"more reached unrestricted than left restricted",
         {{"记-1", 3, "3102", "", 3000}, {"记-1", 3, "1002", "银行存款", 0, 2000}, {"记-1", 3, "3101", "", 0, 5000}}, 3000, 3000},
        {"both credited is no transfer",
         {{"记-1", 3, "1002", "银行存款", 200}, {"记-1", 3, "3102", "", 0, 100}, {"记-1", 3, "3101", "", 0, 100}}, 0, 0},
        {"between two restricted projects is no transfer", {{"记-1", 3, "310201", "甲项目", 80}, {"记-1", 3, "310202", "乙项目", 0, 80}}, 0, 0},
        {"a closing voucher is no transfer",
         {{"转-1", 3, "4101", "捐赠收入", 800, 0, true}, {"转-1", 3, "3102", "", 1000}, {"转-1", 3, "3101", "", 0, 1800}}, 0, 0},
        {"one number in two months is two vouchers",
         {{"记-1", 2, "3102", "", 100}, {"记-1", 3, "3101", "", 0, 100}}, 0, 0},
        {"a month before the period counts in the year only",
         {{"记-1", 1, "3102", "", 200}, {"记-1", 1, "3101", "", 0, 200}, {"记-1", 3, "3102", "", 50}, {"记-1", 3, "3101", "", 0, 50}}, 50, 250},
    };
    // The accounts are only read, so one chart serves all cases.
    const NetAssetAccounts accounts = chart();
    for (const auto& c : cases) {
        // In the last case January moves 200 and March 50, so the period shows 50 and the year
        // 250.
        const auto [period, year] = transfers(accounts, c.lines);
        EXPECT_EQ(period, Amount::of(c.period)) << c.what;
        EXPECT_EQ(year, Amount::of(c.year)) << c.what;
    }
}

// An account is known by a code under one of the chart's two accounts or by its full name. The
// name 非限定性净资产 holds 限定性净资产 inside it, so a plain search for the restricted name would take both.
TEST(NetAssetTransfers, TheFirstAccountOfEachNameIsTheChartsOne) {
    const NetAssetAccounts a = chart();
    EXPECT_EQ(a.unrestricted, QStringLiteral("3101"));
    EXPECT_EQ(a.restricted, QStringLiteral("3102"));
    // Asked with another name, because under its chart name 9101 would count as restricted by the
    // name alone.
    EXPECT_EQ(a.of(QStringLiteral("9101"), QStringLiteral("其他")), NetAsset::None);
    // Two levels below 3102 and with no name, so only the beginning of the code can tell.
    EXPECT_EQ(a.of(QStringLiteral("31020101"), QString()), NetAsset::Restricted);
    // without the chart's accounts the full names still tell
    EXPECT_EQ(NetAssetAccounts().of(QStringLiteral("3101"), QStringLiteral("非限定性净资产")), NetAsset::Unrestricted);
    // With no chart both codes are empty, and an empty code must not match as the beginning of
    // every other one.
    EXPECT_EQ(NetAssetAccounts().of(QStringLiteral("3101"), QStringLiteral("一般")), NetAsset::None);
}
