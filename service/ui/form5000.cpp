/*
 * Two buttons each print one ruled test table. A click handler picks the table and a PDF file
 * name, and printTable wraps the table in a drawing callback and passes it to the installed print
 * call, or to printui::printDocument when none is set.
 */
#include "service/ui/form5000.h"

#include "platform/ui/controls.h"
#include "service/printertest.h"

#include <QDir>

namespace serviceui {
namespace {

// Function-local static: built on first use and shared by all instances of the form. An empty
// function selects default printing.
Form5000::PrintCall& printCall() {
    static Form5000::PrintCall call;
    return call;
}

void printTable(service::TestTable table, const QString& fileName) {
    const printui::Drawing draw = [table](print::Printer& p) { service::drawTestTable(p, table); };
    const QString name = QStringLiteral("打印测试");
    // The bare file name becomes a full path in the user's home folder.
    const QString suggestion = QDir(QDir::homePath()).filePath(fileName);
    if (printCall()) printCall()(draw, name, suggestion);
    else printui::printDocument(draw, name, suggestion);
}

} // namespace

void Form5000::setPrintCall(PrintCall call) { printCall() = std::move(call); }

Form5000::Form5000() : ui::Form(QStringLiteral("Form5000")) {
    setCaption(QStringLiteral("打印测试"));
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("4行三列表格"), 600, 600, 2400, 600);
    Command2 = ui::makeButton(this, QStringLiteral("Command2"), QStringLiteral("20行8列表格"), 3480, 600, 2400, 600);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    setTwipsSize(6480, 1920);
}

void Form5000::Command1_Click() { printTable(service::TestTable::FourRows, QStringLiteral("打印测试4行三列表格.pdf")); }
void Form5000::Command2_Click() { printTable(service::TestTable::TwentyRows, QStringLiteral("打印测试20行8列表格.pdf")); }

} // namespace serviceui
