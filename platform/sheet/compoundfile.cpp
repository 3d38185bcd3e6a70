/*
 * Lists the entry names in a compound file's directory and tells from them whether the file is an
 * encrypted workbook. Opening checks the header and fixes the sector size. The directory is then
 * walked sector by sector, and each step to the next sector looks up the allocation table, whose
 * own sectors are found through the header. A failure at any point gives an empty list, so a
 * damaged file reads the same as one of another kind.
 */
#include "platform/sheet/compoundfile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace sheet {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Highest number that can name a sector; the values above it are markers such as kEndOfChain.
constexpr std::uint32_t kLastRegular = 0xFFFFFFFA;
constexpr int kHeaderDifat = 109;
// A workbook's directory takes a few sectors; a chain of more than this is not followed, so
// that a damaged or hostile file costs a bounded number of reads.
constexpr qint64 kMaxDirectorySectors = 1024;

class Compound {
public:
    explicit Compound(const QString& path) : file_(path) {}

    bool open() {
        if (!file_.open(QIODevice::ReadOnly)) return false;
        header_ = file_.read(512);
        if (header_.size() < 512 || !header_.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) return false;
        const int shift = qFromLittleEndian<std::uint16_t>(header_.constData() + 0x1E);
        // The size is stored as a power of two: 9 gives 512-byte sectors, 12 gives 4096.
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = 1 << shift;
        // every sector lies in the file: a chain longer than their count loops
        sectors_ = std::max<qint64>(0, file_.size() / sectorSize_ - 1);
        return true;
    }

    std::uint32_t u32(const QByteArray& b, int at) const { return qFromLittleEndian<std::uint32_t>(b.constData() + at); }

    // Reads sector n whole or fails. The header takes the place of one sector, hence the + 1: with
    // 512-byte sectors, sector 0 starts at byte 512. Markers and numbers past the end of the file
    // are refused here, so callers may pass a link just as they read it.
    bool sector(std::uint32_t n, QByteArray* out) {
        if (n > kLastRegular || qint64(n) >= sectors_) return false;
        if (!file_.seek((qint64(n) + 1) * sectorSize_)) return false;
        *out = file_.read(sectorSize_);
        return out->size() == sectorSize_;
    }

    // The sector holding the k-th sector of the allocation table, through the header's list
    // and the chain of its continuation sectors.
    bool fatSector(std::uint32_t k, std::uint32_t* out) {
        // The header's 109 entries of 4 bytes start at 0x4C and end exactly at byte 512, the
        // length open() has read.
        if (k < kHeaderDifat) {
            *out = u32(header_, 0x4C + int(k) * 4);
            return *out <= kLastRegular;
        }
        // The last slot of a continuation sector links to the next one, which leaves 127 entries
        // in 512 bytes. For k = 300 the index is 191; the first sector takes off 127, and slot 64
        // of the second holds the answer.
        const std::uint32_t perSector = std::uint32_t(sectorSize_ / 4 - 1);
        std::uint32_t index = k - kHeaderDifat;
        std::uint32_t at = u32(header_, 0x44);
        QByteArray b;
        // The hop limit ends a chain that loops back on itself.
        for (qint64 hops = 0; hops <= sectors_; ++hops) {
            if (!sector(at, &b)) return false;
            if (index < perSector) {
                *out = u32(b, int(index) * 4);
                return *out <= kLastRegular;
            }
            index -= perSector;
            at = u32(b, int(perSector) * 4);
        }
        return false;
    }

    // Gives the link that follows sector n. With 512-byte sectors a table sector holds 128 links,
    // so sector 300 is slot 44 of table sector 2. The link is not checked here: names() stops at
    // kEndOfChain and leaves the rest to sector(). n is passed by value, so out may point at the
    // caller's own variable.
    bool next(std::uint32_t n, std::uint32_t* out) {
        const std::uint32_t perSector = std::uint32_t(sectorSize_ / 4);
        std::uint32_t fat = 0;
        QByteArray b;
        if (!fatSector(n / perSector, &fat) || !sector(fat, &b)) return false;
        *out = u32(b, int(n % perSector) * 4);
        return true;
    }

    QStringList names() {
        QStringList out;
        std::uint32_t at = u32(header_, 0x30);
        QByteArray b;
        for (qint64 hops = 0; at != kEndOfChain; ++hops) {
            // Names gathered so far are dropped on failure, so a caller never sees part of a
            // directory.
            if (hops > std::min(sectors_, kMaxDirectorySectors) || !sector(at, &b)) return {};
            for (int e = 0; e + 128 <= sectorSize_; e += 128) {
                const int type = static_cast<unsigned char>(b[e + 66]);
                const int bytes = qFromLittleEndian<std::uint16_t>(b.constData() + e + 64);
                // The length counts bytes with the closing zero, so "Root Entry" has 22 for its 10
                // characters. The limit of 64 keeps the copy below within name.
                if (type == 0 || bytes < 2 || bytes > 64 || bytes % 2) continue;
                char16_t name[32];
                for (int i = 0; i < bytes / 2 - 1; ++i) name[i] = char16_t(qFromLittleEndian<std::uint16_t>(b.constData() + e + 2 * i));
                out << QString::fromUtf16(name, bytes / 2 - 1);
            }
            if (!next(at, &at)) return {};
        }
        return out;
    }

private:
    QFile file_;
    QByteArray header_;
    int sectorSize_ = 512;
    qint64 sectors_ = 0;
};

} // namespace

QStringList compoundFileNames(const QString& path) {
    Compound c(path);
    if (!c.open()) return {};
    return c.names();
}

// A plain .xlsx is a zip archive and fails the signature check, so it yields no names and the
// answer is false.
bool isEncryptedWorkbook(const QString& path) {
    const QStringList names = compoundFileNames(path);
    return names.contains(QStringLiteral("EncryptionInfo")) && names.contains(QStringLiteral("EncryptedPackage"));
}

} // namespace sheet
