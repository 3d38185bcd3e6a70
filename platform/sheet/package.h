#pragma once
// A zip package held in memory: part name -> bytes, in the order of the file. Reading checks
// that the file is a sound package; writing is atomic.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace sheet {

class Package {
public:
    // Throws SheetError: not found, an old binary workbook, not a zip, an entry outside the
    // package, an entry too large or too strongly compressed (a zip bomb), a damaged entry.
    static std::unique_ptr<Package> read(const QString& path);

    bool has(const QString& name) const { return data_.contains(name); }
    QByteArray get(const QString& name) const { return data_.value(name); }
    void put(const QString& name, const QByteArray& bytes);
    void remove(const QString& name);
    const QStringList& names() const { return order_; }

    // Writes every part (deflated) to a temporary file beside path, flushes it to disk and
    // renames it over path; throws SheetError and leaves path untouched on failure.
    void write(const QString& path) const;

    // Limits against zip bombs.
    static constexpr qint64 kMaxEntry = 1LL << 30;          // 1 GiB inflated
    static constexpr qint64 kMaxTotal = 3LL << 30;          // 3 GiB inflated in all
    static constexpr qint64 kMaxRatio = 1000;               // inflated / compressed

private:
    QStringList order_;
    QHash<QString, QByteArray> data_;
};

// "xl/worksheets/../theme/theme1.xml" -> "xl/theme/theme1.xml"; empty when it leaves the package.
QString resolvePartName(const QString& baseDir, const QString& target);

} // namespace sheet
