#include "workbook/vouchers/ui/form9098.h"

#include "workbook/vouchers/ui/form9100.h"

namespace vouchers::ui {

Form9098::Form9098() : AccountTreeWindow(QStringLiteral("Form9098")) {}

app::YearLabelLink Form9098::yearLabelLink() {
    // The dialog writes to the ledger view's label; this window's keeps its load text.
    app::YearLabelLink link;
    link.setCaption = [](const QString& caption) {
        if (::ui::isLoaded<Form9100>()) ::ui::form<Form9100>().Label49->setText(caption);
    };
    link.left = [this] {
        return ::ui::isLoaded<Form9100>() ? ::ui::form<Form9100>().leftOf(::ui::form<Form9100>().Label49) : leftOf(Label49);
    };
    return link;
}

void showAccountPicker() {
    Form9098& f = ::ui::form<Form9098>();
    f.Show(::ui::vbModeless);
    f.raise();
}

} // namespace vouchers::ui
