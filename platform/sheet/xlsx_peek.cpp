// The sheet names of a workbook file, read from its workbook part alone: what a file list
// needs to know of a file without loading it.

#include "platform/sheet/package.h"
#include "platform/sheet/xlsx.h"
#include "platform/sheet/xlsx_internal.h"

#include <zip.h>

#include <QFile>

namespace sheet::xlsx {

namespace {

// Parts larger than this are not what a workbook part or a relationship list is.
constexpr zip_uint64_t kMaxPeekPart = 8u << 20;

class Archive {
public:
    explicit Archive(const QString& path) {
        int err = 0;
        z_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Archive() {
        if (z_) zip_discard(z_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    bool open() const { return z_ != nullptr; }
    // The part inflated, or nothing when it is missing, too large or damaged.
    bool read(const QString& name, QByteArray* out) const {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(z_, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPeekPart) return false;
        zip_file_t* f = zip_fopen(z_, n.constData(), 0);
        if (!f) return false;
        out->resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(f, out->data(), st.size);
        zip_fclose(f);
        return got == zip_int64_t(st.size);
    }

private:
    zip_t* z_ = nullptr;
};

} // namespace

QStringList sheetNames(const QString& path) {
    try {
        Archive zip(path);
        if (!zip.open()) return {};
        QByteArray rels, workbook;
        if (!zip.read(QStringLiteral("_rels/.rels"), &rels)) return {};
        const Rels top = parseRels(rels, QStringLiteral("_rels/.rels"));
        const Rel* doc = top.byType(kRelOfficeDoc);
        const QString part = doc ? resolvePartName(QString(), doc->target) : QString();
        if (part.isEmpty() || !zip.read(part, &workbook)) return {};
        pugi::xml_document dom;
        parseXml(dom, workbook, part);
        QStringList names;
        for (pugi::xml_node s : dom.child("workbook").child("sheets").children("sheet"))
            names << QString::fromUtf8(s.attribute("name").value());
        return names;
    } catch (...) {
        return {};
    }
}

} // namespace sheet::xlsx
