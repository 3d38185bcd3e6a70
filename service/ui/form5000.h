#pragma once
// Form5000 打印测试: prints one of two ruled test tables on the default printer (or, without
// one, offers to save it as PDF), to see how ruled tables come out on paper.

#include "platform/print/ui/systemprinter.h"
#include "platform/ui/form.h"

class QPushButton;

namespace serviceui {

class Form5000 : public ui::Form {
    Q_OBJECT
public:
    Form5000();
    QPushButton* Command1;   // 4行三列表格
    QPushButton* Command2;   // 20行8列表格

    void Command1_Click();
    void Command2_Click();

    // How a document is printed: printui::printDocument by default; tests draw elsewhere.
    using PrintCall = std::function<bool(const printui::Drawing& draw, const QString& name, const QString& pdfSuggestion)>;
    static void setPrintCall(PrintCall call);
};

} // namespace serviceui
