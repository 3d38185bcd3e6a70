#pragma once
// The report-period selector of the report page: twelve month labels, four quarter labels,
// four year slots with an arrow at each end. The labels' background colour is the only
// record of what is selected; the chosen period goes into AppState's report-period fields,
// which every report reads when it starts. No widgets here: the panel mirrors these labels.

#include "platform/ui/core/talk.h"

#include <QString>
#include <array>

namespace app::period {

constexpr qint64 kIdle = 0xE0E0E0;       // light grey
constexpr qint64 kSelected = 0x80C0FF;   // light orange
constexpr qint64 kHover = 0xFFC0C0;      // light blue

struct PeriodLabel {
    QString caption;
    qint64 backColor = kIdle;
    bool visible = false;
    bool opaque = true;                  // the arrows are transparent at rest
};

class PeriodSelector {
public:
    PeriodSelector();

    std::array<PeriodLabel, 12> months;   // Label14 … Label25
    std::array<PeriodLabel, 4> quarters;  // Label44 … Label47
    std::array<PeriodLabel, 4> years;     // Label26, Label27, Label28, Label48
    PeriodLabel earlier;                  // Label65 " <"
    PeriodLabel later;                    // Label66 " >"
    PeriodLabel hint;                     // Label83, shown while 凭证表 holds no voucher

    // The rows as the report page lays them out from the voucher span in AppState (month
    // mode on the last voucher month of the last voucher year), and the report period set
    // to match.
    void build();

    void clickMonth(int n);               // 1-12
    // Quarter q (1-4). A quarter of the last voucher year that lies after the last voucher
    // month is refused with a message told through `talk`; returns false then, and nothing
    // changes.
    bool clickQuarter(int q, const ui::Talk& talk);
    void clickYear(int slot);             // 1-4
    void clickEarlier();
    void clickLater();

    void hoverMonth(int n);
    void hoverQuarter(int q);
    void hoverYear(int slot);
    void hoverEarlier();
    void hoverLater();
    // The pointer is over the panel's background: hover colours back to idle, arrows cleared.
    void resetHover();

    // The year a slot shows (its caption, blanks trimmed); 0 when it holds none.
    int slotYear(int slot) const;
    static QString yearCaption(int year);

private:
    void hoverOne(PeriodLabel& hovered, std::initializer_list<PeriodLabel*> neighbours);
    void allMonthsAndQuartersIdle();
};

inline const QString kRefusedQuarterMessage = QStringLiteral("提示：凭证表中尚未发生业务的季度不能选中。");
inline const QString kNoVoucherHint = QStringLiteral(" 在凭证表中录入凭证后，会在此位置显示年度信息。");

} // namespace app::period
