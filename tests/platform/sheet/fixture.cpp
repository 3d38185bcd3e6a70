/*
 * Makes the files that tests open and alter: zip packages put together from name and byte pairs,
 * and a bare compound file. basicWorkbook() builds a Parts list in memory, writeZip() puts one on
 * disk, and zipNames() with readZipEntry() take a package apart again. repack() and
 * storeInNumberCell() read the whole package before they call writeZip(), because that deletes its
 * target first. Nothing is kept between calls; deadPid() stands apart and deals with processes.
 */
#include "fixture.h"

#include <zip.h>

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace sheettest {

int deadPid() {
    const pid_t child = ::fork();
    // _exit() leaves without running exit handlers or flushing the stdio buffers inherited from
    // the test process.
    if (child == 0) ::_exit(0);
    if (child < 0) return 0;
    // An ended child keeps its number as a zombie until it is waited for; only then does the
    // number belong to no process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The root and the streams are 128-byte entries in one 512-byte directory sector, which has room
// for four, hence the limit of three streams; further names are dropped. A name must fit 31 UTF-16
// units, as its 64 bytes also hold the closing zero.
QByteArray compoundFile(const QStringList& streams) {
    auto put32 = [](QByteArray& b, int at, quint32 v) { for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF); };
    auto put16 = [](QByteArray& b, int at, quint16 v) { b[at] = char(v & 0xFF); b[at + 1] = char(v >> 8); };
    // header, sector 0 the allocation table, sector 1 the directory
    QByteArray f(512 * 3, '\0');
    f.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    put16(f, 0x18, 0x3E);
    put16(f, 0x1A, 3);
    put16(f, 0x1C, 0xFFFE);
    put16(f, 0x1E, 9);
    put16(f, 0x20, 6);
    put32(f, 0x2C, 1);
    put32(f, 0x30, 1);
    put32(f, 0x38, 4096);
    put32(f, 0x3C, 0xFFFFFFFE);
    put32(f, 0x44, 0xFFFFFFFE);
    put32(f, 0x4C, 0);
    for (int k = 1; k < 109; ++k) put32(f, 0x4C + 4 * k, 0xFFFFFFFF);
    // Sector 0 is marked as the table itself, sector 1 as a chain that ends at once, the rest as
    // free; left at zero they would read as links to sector 0.
    for (int k = 0; k < 128; ++k) put32(f, 512 + 4 * k, k == 0 ? 0xFFFFFFFD : k == 1 ? 0xFFFFFFFE : 0xFFFFFFFF);
    QStringList names{QStringLiteral("Root Entry")};
    names += streams.mid(0, 3);
    for (int e = 0; e < names.size(); ++e) {
        const int at = 1024 + 128 * e;
        const QString& n = names[e];
        for (int i = 0; i < n.size(); ++i) put16(f, at + 2 * i, n[i].unicode());
        put16(f, at + 64, quint16((n.size() + 1) * 2));
        f[at + 66] = char(e == 0 ? 5 : 2);
        put32(f, at + 68, 0xFFFFFFFF);
        // The root points to entry 1 and each stream to the next one as its right sibling, so
        // three streams are reached as 1, 2, 3 and the last has none.
        put32(f, at + 72, e + 1 < names.size() && e > 0 ? quint32(e + 1) : 0xFFFFFFFF);
        put32(f, at + 76, e == 0 && names.size() > 1 ? 1 : 0xFFFFFFFF);
        put32(f, at + 116, 0xFFFFFFFE);
    }
    return f;
}

void writeZip(const QString& path, const Parts& parts) {
    QFile::remove(path);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) throw std::runtime_error("zip_open failed");
    // libzip reads these buffers in zip_close(), not when an entry is added, and does not own
    // them, so the bytes have to stay alive until then.
    std::vector<QByteArray> keep;
    keep.reserve(parts.size());
    for (const auto& [name, data] : parts) {
        keep.push_back(data);
        zip_source_t* src = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // Without an overwrite flag a name already in the archive is refused, so duplicate parts
        // end in the exception.
        if (zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_file_add failed");
    }
    if (zip_close(za) != 0) throw std::runtime_error("zip_close failed");
}

void repack(const QString& from, const QString& to) {
    Parts parts;
    for (const QString& n : zipNames(from)) parts.emplace_back(n, readZipEntry(from, n));
    writeZip(to, parts);
}

// An empty result can mean no zip, no such entry or an entry without bytes; the caller can't tell
// these apart.
QByteArray readZipEntry(const QString& path, const QString& name, bool stored) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) return QByteArray();
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(za, name.toUtf8().constData(), 0, &st) == 0) {
        const zip_uint64_t size = stored ? st.comp_size : st.size;
        out.resize(qsizetype(size));
        zip_file_t* f = zip_fopen(za, name.toUtf8().constData(), stored ? ZIP_FL_COMPRESSED : 0);
        if (f) {
            zip_fread(f, out.data(), size);
            zip_fclose(f);
        }
    }
    zip_discard(za);
    return out;
}

QStringList zipNames(const QString& path) {
    QStringList out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) out << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_discard(za);
    return out;
}

// Goes from the sheet name to a relationship id in workbook.xml, from the id to a target in the
// rels part, and from there to the worksheet XML. The patterns expect name before r:id, Id before
// Target, and r as the cell's first attribute. The file is rewritten only when the cell was found.
bool storeInNumberCell(const QString& path, const QString& sheetName, const QString& ref, const QByteArray& stored) {
    const QByteArray workbook = readZipEntry(path, QStringLiteral("xl/workbook.xml"));
    const QByteArray rels = readZipEntry(path, QStringLiteral("xl/_rels/workbook.xml.rels"));
    const QRegularExpression sheetRe(QStringLiteral("<sheet [^>]*name=\"%1\"[^>]*r:id=\"([^\"]+)\"").arg(QRegularExpression::escape(sheetName)));
    const auto sheet = sheetRe.match(QString::fromUtf8(workbook));
    if (!sheet.hasMatch()) return false;
    const QRegularExpression relRe(QStringLiteral("<Relationship [^>]*Id=\"%1\"[^>]*Target=\"([^\"]+)\"").arg(sheet.captured(1)));
    const auto rel = relRe.match(QString::fromUtf8(rels));
    if (!rel.hasMatch()) return false;
    // A target with a leading slash counts from the package root, another from the folder of
    // workbook.xml: worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
    const QString part = rel.captured(1).startsWith(u'/') ? rel.captured(1).mid(1) : QStringLiteral("xl/") + rel.captured(1);
    Parts parts;
    bool done = false;
    for (const QString& name : zipNames(path)) {
        QByteArray data = readZipEntry(path, name);
        if (name == part) {
            QString xml = QString::fromUtf8(data);
            // The closing quote keeps B2 from matching B20. The attributes match lazily so that
            // the slash of a self-closed cell is left for the second group; otherwise the match
            // would run on to the end tag of a later cell.
            const QRegularExpression cellRe(QStringLiteral("<c r=\"%1\"([^>]*?)(/>|>.*?</c>)").arg(ref),
                                            QRegularExpression::DotMatchesEverythingOption);
            const auto cell = cellRe.match(xml);
            if (cell.hasMatch()) {
                // Only the style is carried over. Losing the t attribute is what makes it a number
                // cell: s="5" t="s" comes down to s="5".
                static const QRegularExpression styleRe(QStringLiteral("s=\"\\d+\""));
                const QString style = styleRe.match(cell.captured(1)).captured(0);
                xml.replace(cell.capturedStart(), cell.capturedLength(),
                            QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, style.isEmpty() ? QString() : QStringLiteral(" ") + style, QString::fromUtf8(stored)));
                data = xml.toUtf8();
                done = true;
            }
        }
        parts.push_back({name, data});
    }
    if (done) writeZip(path, parts);
    return done;
}

Parts basicWorkbook(const std::vector<QByteArray>& bodies, const QByteArray& sst, const QByteArray& workbookExtra) {
    Parts p;
    QByteArray ct = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (std::size_t i = 0; i < bodies.size(); ++i)
        ct += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) +
              ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    // The content type, relationship and part of the shared strings all hang on the same test, so
    // the package doesn't name a part it lacks.
    if (!sst.isEmpty()) ct += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    ct += "</Types>";
    p.push_back({"[Content_Types].xml", ct});
    p.push_back({"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    // workbookExtra goes in front of the sheets element, so it has to be XML that may stand there,
    // such as workbookPr.
    QByteArray wb = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + workbookExtra + "<sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        wb += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    wb += "</sheets></workbook>";
    // rId99 stays clear of the sheet ids as long as there are fewer than 99 sheets.
    if (!sst.isEmpty()) rels += "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    p.push_back({"xl/workbook.xml", wb});
    p.push_back({"xl/_rels/workbook.xml.rels", rels});
    for (std::size_t i = 0; i < bodies.size(); ++i)
        p.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + bodies[i] + "</worksheet>"});
    if (!sst.isEmpty()) p.push_back({"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sst + "</sst>"});
    return p;
}

} // namespace sheettest
