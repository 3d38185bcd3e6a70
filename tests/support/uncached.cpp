/*
 * Works on a workbook package as a zip of XML text: one function copies it with the formula cells'
 * stored values taken out, the other counts the formula cells that have none. Both find cells with
 * the same pattern and worksheets with the same name test, so a copy and a later count agree on
 * what a formula cell is. The copy runs entry by entry, reading, stripping where the entry is a
 * worksheet, and queueing the result; the target package is written when its archive closes.
 */
#include "support/uncached.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <list>
#include <zip.h>

namespace zt::test {

namespace {

// Empty when the entry cannot be found, opened or read to its full length, so a short read never
// passes on partial data.
QByteArray entry(zip_t* za, zip_uint64_t i) {
    zip_stat_t st;
    if (zip_stat_index(za, i, 0, &st) != 0) return {};
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen_index(za, i, 0);
    if (!f) return {};
    const zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return got == zip_int64_t(st.size) ? out : QByteArray();
}

const QRegularExpression& cellElement() {
    // Group 1 is the attributes, group 2 the body. The whitespace after "<c" keeps <cols> and
    // <col> out, and the [^/] before ">" keeps a self-closed <c r="A1"/> from running on into the
    // next cell's end tag.
    static const QRegularExpression cell(QStringLiteral("<c((?:\\s[^>]*[^/])?)>(.*?)</c>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return cell;
}

bool isSheetPart(const QString& name) { return name.startsWith(QLatin1String("xl/worksheets/")) && name.endsWith(QLatin1String(".xml")); }

// The sheet part with the values of its formula cells removed.
QByteArray strip(const QByteArray& xml, int* count) {
    // The leading \s limits the match to an attribute named exactly t: r="B2" s="3" t="str" keeps
    // r and s.
    static const QRegularExpression type(QStringLiteral("\\st=\"[^\"]*\""));
    static const QRegularExpression value(QStringLiteral("<v>.*?</v>|<v/>"), QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromUtf8(xml);
    QString out;
    out.reserve(text.size());
    // End of the last rewritten cell. Cells without a formula are skipped here and copied
    // unchanged with the text up to the next rewritten one.
    qsizetype at = 0;
    for (auto it = cellElement().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString body = m.captured(2);
        if (!body.contains(QLatin1String("<f"))) continue;
        QString attrs = m.captured(1);
        attrs.remove(type);
        body.remove(value);
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += QStringLiteral("<c") + attrs + QLatin1Char('>') + body + QStringLiteral("</c>");
        at = m.capturedEnd();
        ++*count;
    }
    out += QStringView(text).mid(at);
    return out.toUtf8();
}

} // namespace

int copyWithoutFormulaValues(const QString& in, const QString& out) {
    int err = 0;
    zip_t* src = zip_open(QFile::encodeName(in).constData(), ZIP_RDONLY, &err);
    if (!src) return -1;
    zip_t* dst = zip_open(QFile::encodeName(out).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!dst) { zip_discard(src); return -1; }
    int count = 0;
    std::list<QByteArray> keep;     // libzip reads the buffers when the archive closes
    const zip_int64_t n = zip_get_num_entries(src, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(src, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        QByteArray data = entry(src, zip_uint64_t(i));
        if (isSheetPart(name)) data = strip(data, &count);
        keep.push_back(std::move(data));
        // The final 0 leaves the buffer's ownership with keep; libzip does not free it.
        zip_source_t* s = zip_source_buffer(dst, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        ok = s && zip_file_add(dst, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) >= 0;
        // zip_file_add takes over the source only when it succeeds.
        if (!ok && s) zip_source_free(s);
    }
    zip_discard(src);
    if (!ok) { zip_discard(dst); return -1; }
    return zip_close(dst) == 0 ? count : -1;
}

int formulasWithoutValues(const QString& path) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za) return -1;
    int count = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (!isSheetPart(QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS)))) continue;
        const QString text = QString::fromUtf8(entry(za, zip_uint64_t(i)));
        for (auto it = cellElement().globalMatch(text); it.hasNext();) {
            const QString body = it.next().captured(2);
            // "<v" covers both <v>5</v> and <v/>, the two forms strip() removes.
            if (body.contains(QLatin1String("<f")) && !body.contains(QLatin1String("<v"))) ++count;
        }
    }
    zip_discard(za);
    return count;
}

} // namespace zt::test
