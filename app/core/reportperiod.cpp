/*
 * Keeps the look of the period picker in label records and writes the chosen year, quarter and
 * months to state().period. build() has to run first, as it fills the year slots from the voucher
 * span. The year clicks and arrows then read the years back from the captions, which are the only
 * record of what the slots show. Hovering changes the labels' look but not the chosen period.
 */
#include "app/core/reportperiod.h"

#include "app/core/appstate.h"

#include <algorithm>

namespace app::period {

PeriodSelector::PeriodSelector() {
    for (int n = 1; n <= 12; ++n)
        months[n - 1].caption = n < 10 ? QStringLiteral(" %1").arg(n) : QString::number(n);
    const QString names[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")};
    for (int q = 0; q < 4; ++q) quarters[q].caption = QStringLiteral("   %1季度").arg(names[q]);
    earlier.opaque = later.opaque = false;
    hint.caption = kNoVoucherHint;
}

QString PeriodSelector::yearCaption(int year) { return QStringLiteral("   ") + QString::number(year); }

// Slots count from 1 while the array counts from 0. Trimming undoes the spaces of yearCaption, and
// a caption that was never filled gives 0.
int PeriodSelector::slotYear(int slot) const { return years[slot - 1].caption.trimmed().toInt(); }

void PeriodSelector::build() {
    const auto& link = state().link;
    auto& p = state().period;
    for (PeriodLabel& m : months) { m.visible = true; m.backColor = kIdle; }
    const int lastMonth = link.g_lastVoucherMonth;
    // A last month outside 1 to 12 leaves every month idle instead of reaching outside the array.
    if (lastMonth >= 1 && lastMonth <= 12) months[lastMonth - 1].backColor = kSelected;
    p.g_reportEndMonth = lastMonth;
    for (PeriodLabel& q : quarters) { q.visible = true; q.backColor = kIdle; }

    for (PeriodLabel& y : years) y.visible = true;
    hint.visible = false;
    earlier.visible = later.visible = true;
    earlier.opaque = later.opaque = false;
    earlier.caption.clear();
    later.caption.clear();

    const int last = link.g_lastVoucherYear;
    const int d = last - link.g_firstVoucherYear;
    const bool noVoucher = link.g_lastVoucherRow == 0;
    if (d >= 0) {
        // Up to four consecutive years ending at the last voucher year, that one selected.
        const int shown = noVoucher ? 0 : std::min(d + 1, 4);
        for (int s = 0; s < 4; ++s) {
            PeriodLabel& y = years[s];
            y.visible = s < shown;
            if (!y.visible) continue;
            // For vouchers from 2019 to 2024 four slots show 2021 to 2024. For 2023 to 2024 only
            // two are shown: slot 0 gets 2024 - 1 = 2023, slot 1 gets 2024, and the others are
            // hidden.
            y.caption = yearCaption(last - (shown - 1 - s));
            y.backColor = s == shown - 1 ? kSelected : kIdle;
        }
        hint.visible = d == 0 && noVoucher;
    }
    // A last dated row earlier than A3 leaves the slots as they were.

    p.g_reportYear = last;
    p.g_reportStartMonth = lastMonth;
    p.g_reportEndMonth = lastMonth;
}

void PeriodSelector::allMonthsAndQuartersIdle() {
    for (PeriodLabel& m : months) m.backColor = kIdle;
    for (PeriodLabel& q : quarters) q.backColor = kIdle;
}

void PeriodSelector::clickMonth(int n) {
    if (n < 1 || n > 12) return;
    allMonthsAndQuartersIdle();
    months[n - 1].backColor = kSelected;
    auto& p = state().period;
    // 0 marks that single months are chosen, not a quarter.
    p.g_reportQuarter = 0;
    p.g_reportStartMonth = n;
    p.g_reportEndMonth = n;
}

bool PeriodSelector::clickQuarter(int q, const ui::Talk& talk) {
    if (q < 1 || q > 4) return false;
    const auto& link = state().link;
    auto& p = state().period;
    // In the last voucher year a quarter is refused when its first month lies after the last
    // voucher month. With vouchers up to May, quarter 2 (from month 4) is accepted and quarter 3
    // (from month 7) is not. Quarter 1 is always accepted.
    if (q > 1 && p.g_reportYear == link.g_lastVoucherYear && link.g_lastVoucherMonth < 3 * q - 2) {
        talk.tell(kRefusedQuarterMessage, ui::vbOKOnly | ui::vbSystemModal);
        return false;
    }
    allMonthsAndQuartersIdle();
    quarters[q - 1].backColor = kSelected;
    p.g_reportQuarter = static_cast<std::int16_t>(q);
    p.g_reportStartMonth = 3 * q - 2;
    p.g_reportEndMonth = 3 * q;
    return true;
}

void PeriodSelector::clickYear(int slot) {
    if (slot < 1 || slot > 4 || !years[slot - 1].visible) return;
    state().period.g_reportYear = slotYear(slot);
    for (int s = 1; s <= 4; ++s) years[s - 1].backColor = s == slot ? kSelected : kIdle;
}

void PeriodSelector::clickEarlier() {
    const int first = state().link.g_firstVoucherYear;
    // A hidden first slot means that the first voucher year is already on view further right, so
    // there is nothing earlier to page to.
    if (!years[0].visible || slotYear(1) == first) return;
    // Read before the loop, which overwrites the caption it comes from.
    const int y = slotYear(1);
    for (int s = 0; s < 3; ++s) {
        // With 2021 in the first slot and vouchers from 2019, the loop tries 2017, 2018 and 2019;
        // the first two slots are hidden, the third shows 2019 and the fourth gets 2020, selected.
        const int year = y - 4 + s;
        if (year < first) {
            years[s].visible = false;   // a slot before the first voucher year goes out of sight
        } else {
            years[s].caption = yearCaption(year);
            years[s].backColor = kIdle;
        }
    }
    years[3].caption = yearCaption(y - 1);
    years[3].backColor = kSelected;
    state().period.g_reportYear = slotYear(4);
}

void PeriodSelector::clickLater() {
    if (!years[3].visible || slotYear(4) == state().link.g_lastVoucherYear) return;
    const int z = slotYear(4);
    // Paging goes in steps of four back from the last voucher year, so z + 4 does not pass that
    // year while the span is the one build() used. From 2020 the slots become 2021 to 2024, the
    // hidden ones shown again.
    years[3].caption = yearCaption(z + 4);
    years[3].backColor = kSelected;
    years[3].visible = true;
    state().period.g_reportYear = slotYear(4);
    for (int s = 2; s >= 0; --s) {
        years[s].caption = yearCaption(z + 1 + s);
        years[s].backColor = kIdle;
        years[s].visible = true;
    }
}

void PeriodSelector::hoverOne(PeriodLabel& hovered, std::initializer_list<PeriodLabel*> neighbours) {
    // A selected label keeps its colour under the pointer. Only the listed neighbours are cleared
    // here; resetHover clears the rest.
    if (hovered.backColor != kSelected) hovered.backColor = kHover;
    for (PeriodLabel* n : neighbours)
        if (n->backColor != kSelected) n->backColor = kIdle;
}

void PeriodSelector::hoverMonth(int n) {
    if (n < 1 || n > 12) return;
    // Whole-number division finds the quarter: months 4 to 6 give index 1.
    PeriodLabel& q = quarters[(n - 1) / 3];
    // Months 1 and 12 have a neighbour on one side only; the general case would reach outside the
    // array for them.
    if (n == 1) hoverOne(months[0], {&months[1], &q});
    else if (n == 12) hoverOne(months[11], {&months[10], &q});
    else hoverOne(months[n - 1], {&months[n - 2], &months[n], &q});
}

void PeriodSelector::hoverQuarter(int q) {
    if (q < 1 || q > 4) return;
    // For quarter 2 the indices are 3, 4 and 5, which are months 4 to 6.
    PeriodLabel* m1 = &months[3 * q - 3];
    PeriodLabel* m2 = &months[3 * q - 2];
    PeriodLabel* m3 = &months[3 * q - 1];
    if (q == 1) hoverOne(quarters[0], {&quarters[1], m1, m2, m3});
    else if (q == 4) hoverOne(quarters[3], {&quarters[2], m1, m2, m3});
    else hoverOne(quarters[q - 1], {&quarters[q - 2], &quarters[q], m1, m2, m3});
}

void PeriodSelector::hoverYear(int slot) {
    if (slot < 1 || slot > 4) return;
    if (slot == 1) hoverOne(years[0], {&years[1]});
    else if (slot == 4) hoverOne(years[3], {&years[2]});
    else hoverOne(years[slot - 1], {&years[slot - 2], &years[slot]});
}

namespace {
// The arrows only mean something when the voucher span holds more years than the slots.
bool arrowsUseful() {
    const auto& link = state().link;
    // 2021 to 2024 differ by 3 and just fill the four slots, so paging starts to matter at a
    // difference of 4.
    return link.g_lastVoucherYear - link.g_firstVoucherYear > 3;
}
} // namespace

void PeriodSelector::hoverEarlier() {
    if (!arrowsUseful()) return;
    earlier.caption = QStringLiteral(" <");
    earlier.backColor = kHover;
    earlier.opaque = true;
}

void PeriodSelector::hoverLater() {
    if (!arrowsUseful()) return;
    later.caption = QStringLiteral(" >");
    later.backColor = kHover;
    later.opaque = true;
}

void PeriodSelector::resetHover() {
    // Only the hover colour is taken back, so the selected month, quarter and year survive.
    for (PeriodLabel& m : months) if (m.backColor == kHover) m.backColor = kIdle;
    for (PeriodLabel& q : quarters) if (q.backColor == kHover) q.backColor = kIdle;
    for (PeriodLabel& y : years) if (y.backColor == kHover) y.backColor = kIdle;
    earlier.opaque = later.opaque = false;
    earlier.caption.clear();
    later.caption.clear();
}

} // namespace app::period
