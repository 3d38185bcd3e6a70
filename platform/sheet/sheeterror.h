#pragma once
// Errors of the spreadsheet layer: a Chinese message the caller can show as it is.

#include <QString>
#include <stdexcept>

namespace sheet {

class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

} // namespace sheet
