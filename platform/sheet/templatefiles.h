#pragma once
// Files the program keeps as templates (the database format's print workbook). A book opened
// from one stands for a new book: saving it under the template's name is refused, so that
// nothing a print or a user writes into it reaches the template, and the sheet window's 保存
// asks for a place instead.

#include <QString>

namespace sheet {

void markTemplateFile(const QString& path);
bool isTemplateFile(const QString& path);

} // namespace sheet
