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

// A save over a workbook's own file found another file there than the one it read or last
// saved (another program saved over it, or it was moved or deleted): nothing was written.
class FileChangedError : public SheetError {
public:
    FileChangedError(const QString& fileName, bool gone)
        : SheetError(gone ? QStringLiteral("“%1”打开之后已被移走或删除，没有保存。").arg(fileName)
                          : QStringLiteral("“%1”打开之后已被其他程序或另一个窗口改动并保存过，为免覆盖对方保存的内容，没有保存。").arg(fileName)),
          gone_(gone) {}
    bool gone() const { return gone_; }
private:
    bool gone_;
};

// A save over the file of a workbook opened read-only.
class ReadOnlyError : public SheetError {
public:
    explicit ReadOnlyError(const QString& fileName)
        : SheetError(QStringLiteral("“%1”是以只读方式打开的，不能保存到原文件，请另存为其他文件。").arg(fileName)) {}
};

// A save over a file, or into a folder, that its permissions keep read-only: nothing was written.
class ReadOnlyFileError : public SheetError {
public:
    // `folder` names the folder when it is the folder that cannot be written.
    explicit ReadOnlyFileError(const QString& fileName, const QString& folder = QString())
        : SheetError(folder.isEmpty()
                         ? QStringLiteral("“%1”是只读文件，不能保存到这个文件，没有写入任何内容。请另存为其他文件，或先去掉它的只读属性。").arg(fileName)
                         : QStringLiteral("文件夹“%2”不能写入，“%1”不能保存到这里，没有写入任何内容。请另存到可以写入的文件夹。").arg(fileName, folder)) {}
};

} // namespace sheet
