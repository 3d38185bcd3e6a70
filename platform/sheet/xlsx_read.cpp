#include "platform/sheet/xlsx.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/celltext.h"
#include "platform/sheet/dates.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/theme.h"
#include "platform/sheet/xlsx_internal.h"
#include "platform/sheet/xmlutil.h"

#include <QDateTime>
#include <QSet>
#include <map>
#include <mutex>
#include <malloc.h>
#include <sys/mman.h>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <span>
#include <exception>
#include <functional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace sheet::xlsx {

// ---- shared helpers ----------------------------------------------------------------------

QString clip(const QString& s, int max) {
    return s.size() <= max ? s : s.left(max) + QStringLiteral("…");
}

void refuseStrict(const QString& file, const QString& part) {
    throw SheetError(QStringLiteral("“%1”是以“严格 Open XML”格式保存的工作簿（部件 %2），本程序只能读取常用的 .xlsx 格式：请在电子表格程序中把它另存为“Excel 工作簿”后再打开")
                         .arg(clip(file), clip(part)));
}

void refuseDepth(const QString& partName) {
    throw SheetError(QStringLiteral("工作簿部件“%1”的 XML 元素嵌套超过 %2 层，文件已损坏或不是电子表格程序写的，已拒绝打开")
                         .arg(clip(partName)).arg(kMaxXmlDepth));
}

void checkXmlDepth(const pugi::xml_document& doc, const QString& partName) {
    // freeing or copying a subtree recurses once per level: a deeper tree could overflow the
    // stack in any later edit, so it is refused here, without recursion
    int depth = 1;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (pugi::xml_node c = n.first_child()) {
            if (++depth > kMaxXmlDepth) refuseDepth(partName);
            n = c;
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (--depth == 0) return;
        }
        n = n.next_sibling();
    }
}

QString xmlFaultText(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_out_of_memory: return QStringLiteral("内存不足");
    case pugi::status_unrecognized_tag: return QStringLiteral("有无法识别的标记");
    case pugi::status_bad_pi: return QStringLiteral("声明或处理指令不成立");
    case pugi::status_bad_comment: return QStringLiteral("注释不成立");
    case pugi::status_bad_cdata: return QStringLiteral("CDATA 段不成立");
    case pugi::status_bad_doctype: return QStringLiteral("文档类型声明不成立");
    case pugi::status_bad_pcdata: return QStringLiteral("文字不成立");
    case pugi::status_bad_start_element: return QStringLiteral("开始标记不成立");
    case pugi::status_bad_attribute: return QStringLiteral("属性不成立");
    case pugi::status_bad_end_element: return QStringLiteral("结束标记不成立");
    case pugi::status_end_element_mismatch: return QStringLiteral("结束标记与开始标记不对应");
    case pugi::status_no_document_element: return QStringLiteral("没有根元素");
    default: return QStringLiteral("不能解析");
    }
}

void parseXml(pugi::xml_document& doc, const QByteArray& xmlIn, const QString& partName, PartNames names, bool fileText) {
    const QByteArray text = utf8Part(xmlIn, partName);
    checkCharacters(text, partName, fileText ? &xmlIn : nullptr);
    const QByteArray xml = namedByNamespace(text, partName, names);
    const pugi::xml_parse_result r = doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        // a place in the text the reader made is none in the file
        const bool place = fileText && xml.constData() == text.constData();
        throw SheetError(QStringLiteral("工作簿部件“%1”的 XML 格式错误%2：%3")
                             .arg(clip(partName),
                                  place ? QStringLiteral("（第 %1 字节处）").arg(qulonglong(fileOffset(xmlIn, text, std::size_t(r.offset))) + 1) : QString(),
                                  xmlFaultText(r.status)));
    }
    checkXmlDepth(doc, partName);
}

namespace {

// The end of the comment that starts at p, or null when it is not closed.
const char* commentEnd(const char* p, const char* end) {
    const char* e = static_cast<const char*>(memmem(p + 4, std::size_t(end - p - 4), "-->", 3));
    return e ? e + 3 : nullptr;
}

bool isCommentAt(const char* p, const char* end) { return end - p >= 4 && std::memcmp(p, "<!--", 4) == 0; }

} // namespace

const char* rootStart(const char* p, const char* end) {
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
        if (!p || end - p < 2) return nullptr;
        if (isCommentAt(p, end)) {
            if (!(p = commentEnd(p, end))) return nullptr;
            continue;
        }
        if (p[1] == '?' || p[1] == '!') { ++p; continue; }
        return p;
    }
}

QByteArray serialize(const pugi::xml_document& doc) {
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    out += QByteArray::fromStdString(os.str());
    return out;
}

QString relsPathOf(const QString& part) {
    const int slash = part.lastIndexOf('/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString dirOf(const QString& part) {
    const int slash = part.lastIndexOf('/');
    return slash < 0 ? QString() : part.left(slash);
}

QString relativeTarget(const QString& fromDir, const QString& part) {
    const QStringList a = fromDir.split('/', Qt::SkipEmptyParts), b = part.split('/', Qt::SkipEmptyParts);
    int common = 0;
    while (common < a.size() && common < b.size() - 1 && a[common] == b[common]) ++common;
    QStringList out;
    for (int i = common; i < a.size(); ++i) out << QStringLiteral("..");
    for (int i = common; i < b.size(); ++i) out << b[i];
    return out.join('/');
}

Rels parseRels(const QByteArray& xml, const QString& partName) {
    Rels rels;
    if (xml.isEmpty()) return rels;
    pugi::xml_document doc;
    parseXml(doc, xml, partName, kRelsNames);
    for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
        Rel rel;
        rel.id = QString::fromUtf8(r.attribute("Id").value());
        rel.type = QString::fromUtf8(r.attribute("Type").value());
        rel.target = QString::fromUtf8(r.attribute("Target").value());
        rel.external = QString::fromUtf8(r.attribute("TargetMode").value()) == QLatin1String("External");
        rels.append(rel);
    }
    return rels;
}

namespace {

// Attribute text escaped as pugixml escapes it, so that a relationship part reads back as it
// did when it was written through a document.
void appendAttribute(std::string& out, const QString& s) {
    const QByteArray u = s.toUtf8();
    const char* p = u.constData();
    const char* const end = p + u.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '&' && *p != '<' && *p != '>' && *p != '"' && static_cast<unsigned char>(*p) >= 0x20) ++p;
        out.append(run, std::size_t(p - run));
        if (p == end) break;
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += "&#" + std::to_string(static_cast<unsigned char>(*p)) + ';';
        }
        ++p;
    }
}

} // namespace

// Written as text: a sheet may hold a relationship per web link, tens of thousands.
QByteArray writeRels(const Rels& rels) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    out.reserve(out.size() + rels.list().size() * 160);
    for (const Rel& r : rels.list()) {
        out += "<Relationship Id=\"";
        appendAttribute(out, r.id);
        out += "\" Type=\"";
        appendAttribute(out, r.type);
        out += "\" Target=\"";
        appendAttribute(out, r.target);
        out += r.external ? "\" TargetMode=\"External\"/>" : "\"/>";
    }
    out += "</Relationships>";
    return QByteArray(out.data(), qsizetype(out.size()));
}

namespace {
const char* const kSheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup",
    "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
    "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts",
    "extLst"};
int orderOf(const char* name) {
    for (int i = 0; i < int(std::size(kSheetOrder)); ++i) if (std::strcmp(kSheetOrder[i], name) == 0) return i;
    return -1;
}
}

pugi::xml_node worksheetChild(pugi::xml_node ws, const char* name) {
    if (pugi::xml_node n = ws.child(name)) return n;
    const int mine = orderOf(name);
    // before the first known element that comes after it in the schema
    for (pugi::xml_node c = ws.first_child(); c; c = c.next_sibling()) {
        const int o = orderOf(c.name());
        if (o > mine) return ws.insert_child_before(name, c);
    }
    return ws.append_child(name);
}

void removeAll(pugi::xml_node parent, const char* name) {
    while (pugi::xml_node n = parent.child(name)) parent.remove_child(n);
}

namespace {
// The character of the escape "_xHHHH_" that starts at s[i], when one does.
bool xmlEscapeAt(QStringView s, qsizetype i, char16_t* code) {
    if (s[i] != u'_' || i + 6 >= s.size() || s[i + 1] != u'x' || s[i + 6] != u'_') return false;
    bool ok = false;
    const ushort c = s.mid(i + 2, 4).toUShort(&ok, 16);
    if (ok) *code = c;
    return ok;
}
} // namespace

QString textOf(pugi::xml_node n) {
    std::string s;
    for (pugi::xml_node x : n.children())
        if (x.type() == pugi::node_pcdata || x.type() == pugi::node_cdata) s += x.value();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString decodeXmlEscapes(const QString& s) {
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t code = 0;
        if (xmlEscapeAt(s, i, &code)) { out += QChar(code); i += 6; continue; }
        out += s[i];
    }
    return out;
}

namespace {

// ---- fast scanner for sheetData ----------------------------------------------------------

struct Attr { std::string_view name, value; };

inline bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Reads attributes after a tag name up to '>' or '/>', however many there are (a writer may
// put any number of declarations before r, s or t); returns the position after the tag and
// tells whether it closed itself. The list is the caller's, reused from tag to tag.
const char* readAttrs(const char* p, const char* end, std::vector<Attr>& attrs, bool& selfClosed) {
    attrs.clear();
    selfClosed = false;
    while (p < end) {
        while (p < end && isSpace(*p)) ++p;
        if (p >= end) break;
        if (*p == '>') return p + 1;
        if (*p == '/' && p + 1 < end && p[1] == '>') { selfClosed = true; return p + 2; }
        const char* ns = p;
        while (p < end && *p != '=' && !isSpace(*p) && *p != '>') ++p;
        const char* ne = p;
        while (p < end && (isSpace(*p) || *p == '=')) ++p;
        if (p >= end || (*p != '"' && *p != '\'')) return nullptr;
        const char q = *p++;
        const char* vs = p;
        p = static_cast<const char*>(std::memchr(p, q, size_t(end - p)));
        if (!p) return nullptr;
        attrs.push_back({std::string_view(ns, size_t(ne - ns)), std::string_view(vs, size_t(p - vs))});
        ++p;
    }
    return nullptr;
}

// The bytes the entity `whole` ("&...;") stands for; an entity XML does not know stays as it is.
void appendEntity(std::string& out, std::string_view whole) {
    const std::string_view ent = whole.substr(1, whole.size() - 2);
    if (ent == "amp") out += '&';
    else if (ent == "lt") out += '<';
    else if (ent == "gt") out += '>';
    else if (ent == "quot") out += '"';
    else if (ent == "apos") out += '\'';
    else if (!ent.empty() && ent[0] == '#') {
        unsigned long cp = 0;
        if (ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X')) std::from_chars(ent.data() + 2, ent.data() + ent.size(), cp, 16);
        else std::from_chars(ent.data() + 1, ent.data() + ent.size(), cp, 10);
        const QByteArray u = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        out.append(u.constData(), size_t(u.size()));
    } else {
        out.append(whole);
    }
}

// A value written with references (<v>&#49;0000</v>) as an XML parser reads it; false, with
// nothing done, when it holds none.
bool referencesRead(std::string_view v, std::string& out) {
    std::size_t amp = v.find('&');
    if (amp == std::string_view::npos) return false;
    out.assign(v.substr(0, amp));
    while (amp != std::string_view::npos) {
        const std::size_t semi = v.find(';', amp);
        if (semi == std::string_view::npos) { out.append(v.substr(amp)); break; }
        appendEntity(out, v.substr(amp, semi - amp + 1));
        amp = v.find('&', semi + 1);
        out.append(v.substr(semi + 1, (amp == std::string_view::npos ? v.size() : amp) - semi - 1));
    }
    return true;
}

QString decodeText(std::string_view v) {
    if (v.find('&') == std::string_view::npos) {
        QString s = QString::fromUtf8(v.data(), qsizetype(v.size()));
        return v.find("_x") == std::string_view::npos ? s : decodeXmlEscapes(s);
    }
    std::string out;
    out.reserve(v.size());
    std::size_t semi = 0;       // the first ';' at or after the last '&': looked for once, not per '&'
    bool semiKnown = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') { out += v[i]; continue; }
        if (!semiKnown || semi < i) {
            semi = v.find(';', i);
            semiKnown = true;
        }
        if (semi == std::string_view::npos) { out += v[i]; continue; }
        appendEntity(out, v.substr(i, semi - i + 1));
        i = semi;
    }
    // looked for in the bytes: the text's own search costs more than decoding (an ASCII pair
    // is never part of a longer UTF-8 sequence)
    QString s = QString::fromUtf8(out.data(), qsizetype(out.size()));
    return out.find("_x") == std::string::npos ? s : decodeXmlEscapes(s);
}

// The text of a cell as the file stores it, decoded as decodeText does, but a text longer than
// a cell holds is kept only as its first kMaxCellText + 1 characters (enough for the refusal to
// see it), decoded and counted a piece at a time: one cell of a hostile file costs a cell's
// worth, whatever its size. *length gets the whole text's length.
class CellText {
public:
    static QString decode(std::string_view v, qsizetype* length) {
        // every character takes a byte of the file at least
        if (v.size() <= std::size_t(kMaxCellText)) [[likely]] {
            QString s = decodeText(v);
            *length = s.size();
            return s;
        }
        CellText t;
        t.entities(v);
        t.characters(true);
        t.escapes(true);
        *length = t.length_;
        return std::move(t.kept_);
    }

private:
    static constexpr qsizetype kKeep = kMaxCellText + 1;
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    // the entities, as decodeText replaces them, into bytes handed on a piece at a time
    void entities(std::string_view v) {
        std::size_t semi = 0;           // the first ';' at or after the '&' last looked at
        bool semiKnown = false;
        for (std::size_t i = 0; i < v.size();) {
            const auto* amp = static_cast<const char*>(std::memchr(v.data() + i, '&', v.size() - i));
            const std::size_t run = amp ? std::size_t(amp - v.data()) : v.size();
            for (std::size_t at = i; at < run;) {
                const std::size_t n = std::min(run - at, kPiece);
                bytes_.append(v.data() + at, n);
                at += n;
                if (bytes_.size() >= kPiece) characters(false);
            }
            if (!amp) break;
            i = run;
            if (!semiKnown || semi < i) {
                semi = v.find(';', i);
                semiKnown = true;
            }
            if (semi == std::string_view::npos) {
                bytes_ += '&';
                ++i;
                continue;
            }
            appendEntity(bytes_, v.substr(i, semi - i + 1));
            i = semi + 1;
            if (bytes_.size() >= kPiece) characters(false);
        }
    }

    // the bytes made UTF-16, up to the last sequence that may go on in the next piece
    void characters(bool last) {
        std::size_t cut = bytes_.size();
        if (!last) {
            auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes_[k]); };
            std::size_t back = 0;
            while (cut > 0 && back < 3 && (byte(cut - 1) & 0xC0) == 0x80) { --cut; ++back; }
            if (cut > 0 && byte(cut - 1) >= 0xC0) --cut;
            else if (back == 0) cut = bytes_.size();
        }
        units_ += QString::fromUtf8(bytes_.data(), qsizetype(cut));
        bytes_.erase(0, cut);
        escapes(last);
    }

    // the "_xHHHH_" escapes, as decodeXmlEscapes replaces them; the units an escape may begin
    // in wait for the next piece
    void escapes(bool last) {
        const QStringView u(units_);
        qsizetype i = 0;
        while (i < u.size()) {
            const qsizetype under = u.indexOf(u'_', i);
            const qsizetype plain = (under < 0 ? u.size() : under) - i;
            take(u.mid(i, plain));
            i += plain;
            if (under < 0) break;
            if (!last && i + 6 >= u.size()) break;
            char16_t code = 0;
            if (xmlEscapeAt(u, i, &code)) {
                take(QStringView(&code, 1));
                i += 7;
            } else {
                take(u.mid(i, 1));
                ++i;
            }
        }
        units_.remove(0, i);
    }

    void take(QStringView s) {
        length_ += s.size();
        if (kept_.size() < kKeep) kept_ += s.left(kKeep - kept_.size());
    }

    std::string bytes_;
    QString units_;
    QString kept_;
    qsizetype length_ = 0;
};

bool parseRef(std::string_view r, int* row, int* col) {
    int c = 0, i = 0;
    const int n = int(r.size());
    // at most three letters and seven digits: longer ones would overflow before the bounds check
    while (i < n && i < 4 && r[i] >= 'A' && r[i] <= 'Z') { c = c * 26 + (r[i] - 'A' + 1); ++i; }
    const int digits = i;
    int rw = 0;
    while (i < n && i - digits < 8 && r[i] >= '0' && r[i] <= '9') { rw = rw * 10 + (r[i] - '0'); ++i; }
    if (i != n || c == 0 || rw == 0 || c > kMaxCols || rw > kMaxRows) return false;
    *row = rw; *col = c;
    return true;
}

int toInt(std::string_view v, int def = 0) {
    int x = def;
    std::from_chars(v.data(), v.data() + v.size(), x);
    return x;
}

long long toLong(std::string_view v, long long def) {
    long long x = def;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    return r.ec == std::errc() && r.ptr == v.data() + v.size() ? x : def;
}

double toDouble(std::string_view v) {
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    double x = 0;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    std::from_chars(v.data(), v.data() + v.size(), x);
    return x;
}

constexpr std::size_t kDigitsKept = 40;

// The digits of a decimal number without leading or trailing zeros and the power of ten
// before its first one (0.D × 10^exp); false when the text is not a plain decimal number.
bool decimalParts(std::string_view v, std::string* digits, long long* exp) {
    digits->clear();
    long long point = 0;
    bool seenPoint = false, any = false;
    std::size_t i = 0;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '.' && !seenPoint) { seenPoint = true; continue; }
        if (c < '0' || c > '9') break;
        any = true;
        if (c == '0' && digits->empty()) { if (seenPoint) --point; continue; }
        // past the digits a double can tell apart only whether any is not 0 counts: a digit
        // stands for the rest, so that a number of a million digits costs no million bytes
        if (digits->size() < kDigitsKept) digits->push_back(c);
        else if (c != '0') digits->back() = '1';
        if (!seenPoint) ++point;
    }
    if (!any) return false;
    long long e = 0;
    if (i < v.size()) {
        if (v[i] != 'e' && v[i] != 'E') return false;
        bool negative = false;
        if (++i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
        if (i == v.size()) return false;
        // a longer exponent only says "beyond every double" more loudly
        for (; i < v.size(); ++i) {
            if (v[i] < '0' || v[i] > '9') return false;
            e = std::min<long long>(e * 10 + (v[i] - '0'), 1'000'000'000);
        }
        if (negative) e = -e;
    }
    while (!digits->empty() && digits->back() == '0') digits->pop_back();
    *exp = point + e;
    return true;
}

// A number cell's value as the file writes it: a decimal number with blanks around it, a sign
// and an exponent. False for anything else ("abc", "1,5", "0x10", "inf") and for a number
// beyond the largest double, which the caller keeps as the text it is; the largest double
// written to fewer digits than it takes (1.797693134862316e+308, which rounds past it) is
// itself, and a number too small for a double is 0.
bool readNumber(std::string_view v, double* out) {
    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (!v.empty() && v.front() == '-') return false;
    }
    const bool negative = !v.empty() && v.front() == '-';
    const std::string_view body = negative ? v.substr(1) : v;
    // from_chars also takes "inf" and "nan", which no writer stores as a number
    if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9'))) return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
    if (r.ptr != v.data() + v.size()) return false;
    if (r.ec == std::errc()) [[likely]]
        return true;
    if (r.ec != std::errc::result_out_of_range) return false;
    std::string digits;
    long long exp = 0;
    if (!decimalParts(body, &digits, &exp)) return false;
    if (exp <= 0) {
        *out = 0;
        return true;
    }
    // the largest double rounded to the 15 to 17 digits writers give it
    if (digits.size() < 15 || digits.size() > 17) return false;
    char largest[40];
    std::snprintf(largest, sizeof largest, "%.*e", int(digits.size()) - 1, std::numeric_limits<double>::max());
    std::string maxDigits;
    long long maxExp = 0;
    if (!decimalParts(largest, &maxDigits, &maxExp) || maxDigits != digits || maxExp != exp) return false;
    *out = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return true;
}

bool toBool(std::string_view v) { return v == "1" || v == "true"; }

// Text of every <t> inside [p, end) (an inline string or a rich run list) but a phonetic run's
// reading, which is no part of the text, held to what a cell holds as CellText holds it;
// *length gets the whole text's length.
QString collectT(std::string_view body, qsizetype* length) {
    QString out;
    *length = 0;
    std::size_t pos = 0;
    while ((pos = body.find('<', pos)) != std::string_view::npos) {
        if (body.compare(pos, 4, "<rPh") == 0 && pos + 4 < body.size() && (isSpace(body[pos + 4]) || body[pos + 4] == '>' || body[pos + 4] == '/')) {
            const std::size_t gt = body.find('>', pos);
            if (gt == std::string_view::npos) break;
            if (body[gt - 1] == '/') { pos = gt; continue; }
            const std::size_t close = body.find("</rPh>", gt);
            if (close == std::string_view::npos) break;
            pos = close + 6;
            continue;
        }
        if (body.compare(pos, 2, "<t") != 0) { ++pos; continue; }
        const char after = pos + 2 < body.size() ? body[pos + 2] : 0;
        if (after != '>' && after != ' ' && after != '/') { pos += 2; continue; }
        const std::size_t gt = body.find('>', pos);
        if (gt == std::string_view::npos) break;
        if (body[gt - 1] == '/') { pos = gt; continue; }
        const std::size_t close = body.find("</t>", gt);
        if (close == std::string_view::npos) break;
        qsizetype n = 0;
        const QString t = CellText::decode(body.substr(gt + 1, close - gt - 1), &n);
        if (out.size() <= kMaxCellText) out += QStringView(t).left(kMaxCellText + 1 - out.size());
        *length += n;
        pos = close + 4;
    }
    return out;
}

// The cells of a sheet are cut at row starts into pieces that are parsed on several threads.
// A piece keeps everything it finds to itself (rows, formulas, raw attributes, texts that
// are not in the shared string table); the pieces are then joined in file order.
constexpr std::uint8_t kLocalText = 0x80;

// Scratch lists of a piece come straight from the system in huge pages and go straight back,
// so that the parsing threads leave no idle heap behind.
template <class T> struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <class U> MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        adviseHugePages(p, n * sizeof(T));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) { ::munmap(p, n * sizeof(T)); }
    template <class U> bool operator==(const MappedAllocator<U>&) const { return true; }
};   // while parsing: str indexes the piece's own texts

// What reading one workbook has taken so far: each part is read once, however often it is
// referred to, and the model stays within its bounds.
struct ReadState {
    QSet<QString> parts;            // sheet, comment and table parts already read
    long long cellBudget = 0;
    bool uncached = false;          // some formula cell came without its cached value
    // Sheets written anew on the next save: a number cell whose value is no number was read as
    // the text it holds, and is saved as a text cell.
    std::vector<Worksheet*> rewrite;
    // True the first time a part is claimed.
    bool claim(const QString& part) {
        if (parts.contains(part)) return false;
        parts.insert(part);
        return true;
    }
};

struct ParsedRow {
    int number = 0;
    bool relative = false;                  // no r attribute before it in the piece: number counts from the piece's start
    Row row;                                // with its cells, already in their pages
};

// A cell whose reference names another row than the row element it sits in: it goes where
// its reference says, as other spreadsheet programs place it.
struct StrayCell {
    int row = 0;
    std::uint32_t formula = 0;
    std::uint32_t within = 0;       // index of the row element it sits in, for file order
    Cell cell;
};

struct Piece {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<ParsedRow, MappedAllocator<ParsedRow>> rows;
    std::size_t cellCount = 0;
    std::vector<FormulaRec> formulas;
    std::vector<std::pair<quint64, std::string>> cellExtras;   // key with a relative row: fixed when joined
    std::vector<bool> extraRelative;
    std::vector<std::string> rowExtras;
    std::vector<QString> texts;
    std::vector<std::pair<std::uint32_t, qsizetype>> overlong;   // texts cut short (CellText): their whole lengths
    std::vector<StrayCell> strays;
    long long maxSst = -1;
    int maxCol = 0;
    bool needsFix = false;                  // cells refer to piece-local formulas or texts
    bool uncached = false;                  // a formula cell without a cached value
    bool outOfOrder = false;                // rows or cells out of order or repeated
    bool numberAsText = false;              // a number cell's value that is no number, kept as text
    bool declares = false;                  // a namespace declared among the cells: not parsed
    bool unusual = false;                   // markup the reader does not read in place: not parsed (LeavesSubset)
    // Per formula record, while the piece is read: for the record the copies of one run share,
    // the run's first formula (the one with the text), its row and column. Only kept while some
    // formula is such a copy.
    struct Follow { std::uint32_t above = 0; int row = 0; int col = 0; };
    std::vector<Follow> follows;
    bool anyFollower = false;
};

// The si a formula that copies the one above it carries until the sheet's groups are settled.
constexpr int kFollowsAbove = -2;

// Rows or cells out of order or repeated, or cells placed in other rows, may replace a formula
// a copy was read against: then every copy gets a record and its own text back.
void spellOutFollowers(Piece& pc) {
    if (!pc.anyFollower) return;
    const std::size_t shared = pc.formulas.size();
    for (ParsedRow& pr : pc.rows) {
        for (RowFormulas::Entry& e : pr.row.formulas) {
            if (e.slot == 0 || e.slot > shared || pc.formulas[e.slot - 1].si != kFollowsAbove) continue;
            const Piece::Follow& w = pc.follows[e.slot - 1];
            FormulaRec own;
            own.text = formula::translateFormula(pc.formulas[w.above - 1].text, formula::Notation::A1, w.row, w.col,
                                                 pr.number - w.row, 0);
            pc.formulas.push_back(std::move(own));
            e.slot = std::uint32_t(pc.formulas.size());
        }
    }
    for (std::size_t i = 0; i < shared; ++i) if (pc.formulas[i].si == kFollowsAbove) pc.formulas[i].si = -1;
    pc.anyFollower = false;
    pc.follows = {};
}

// Where the cells being read belong, for the messages.
struct SheetPlace {
    QString part, sheet;
    bool named = false;             // the part's names made what the readers look for (namedByNamespace)
    bool plain = false;             // the cells made plain (plainCells) and every prefix found bound
};

// Markup the cells' reader does not read in place: a processing instruction, CDATA, a comment
// inside a value, an element under a prefix no scan has found bound. The cells are then read
// again made plain (plainCells), never read past it.
struct LeavesSubset {};

SheetError cellsError(const QString& sheet, const QString& part, const QString& why) {
    return SheetError(QStringLiteral("工作表“%1”（部件 %2）的单元格数据格式错误：%3").arg(clip(sheet), clip(part), why));
}

QString rowBeyond(std::string_view row) {
    return QStringLiteral("第 %1 行超出了工作表的 %2 行").arg(clip(QString::fromUtf8(row.data(), qsizetype(std::min<std::size_t>(row.size(), 200)))))
        .arg(kMaxRows);
}

// Why a cell's reference does not name a cell of the sheet.
QString refProblem(std::string_view ref) {
    std::size_t letters = 0;
    while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z') ++letters;
    std::string_view row = ref.substr(letters);
    const QString shown = clip(QString::fromUtf8(ref.data(), qsizetype(std::min<std::size_t>(ref.size(), 200))));
    const bool number = !row.empty() && std::all_of(row.begin(), row.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (letters == 0 || !number) return QStringLiteral("单元格引用“%1”无效").arg(shown);
    long long col = 0;
    for (std::size_t i = 0; i < letters && col <= kMaxCols; ++i) col = col * 26 + (ref[i] - 'A' + 1);
    if (col > kMaxCols) return QStringLiteral("单元格 %1 的列超出了工作表的 %2 列（最后一列 XFD）").arg(shown).arg(kMaxCols);
    while (row.size() > 1 && row.front() == '0') row.remove_prefix(1);
    if (row.size() > 7 || toInt(row) > kMaxRows) return QStringLiteral("单元格 %1 的行超出了工作表的 %2 行").arg(shown).arg(kMaxRows);
    return QStringLiteral("单元格引用“%1”无效").arg(shown);
}

// The most markup one rich shared string may take: formats on every character of the longest
// text a cell holds, and room to spare.
constexpr std::size_t kMaxRichMarkup = std::size_t(kMaxCellText) * 256;

// The longest an error value or a date stored as text (t="e", t="d") can be.
constexpr std::size_t kLongestValueWord = 255;

// A formula longer than any spreadsheet program holds, in the cell its reference names (or its
// column, when the row is counted from the piece's start).
QString longFormula(int col, int row, qsizetype length) {
    const QString where = row > 0 ? QStringLiteral("单元格 %1%2").arg(columnName(col)).arg(row) : QStringLiteral("第 %1 列").arg(columnName(col));
    return QStringLiteral("%1的公式有 %2 个字符，超过了一个单元格最多容纳的 %3 个字符").arg(where).arg(length).arg(kMaxCellText);
}

class SheetDataParser {
public:
    // The first piece starts at the top, so its rows without a number count from row 1.
    // The rows' cells go straight to their pages in slabs, so that a book's cells are written once.
    SheetDataParser(Piece& piece, CellSlabs& slabs, bool date1904, const SheetPlace& place, bool first)
        : pc_(piece), slabs_(slabs), date1904_(date1904), part_(place.part), sheet_(place.sheet), named_(place.named),
          plain_(place.plain), relative_(!first) {}

    void parse() {
        try {
            parseCells();
        } catch (const LeavesSubset&) {
            if (plain_) fail();
            pc_.unusual = true;
        }
    }

    static bool isRowTag(const char* p, const char* end) {
        return end - p > 4 && std::memcmp(p, "<row", 4) == 0 && (isSpace(p[4]) || p[4] == '>' || p[4] == '/');
    }

private:
    void parseCells() {
        const char* p = pc_.begin;
        const char* end = pc_.end;
        // a declaration among the cells may bind the names they are read by to another
        // namespace: the part is then read with its names made plain first (looked for in the
        // same pass as the characters)
        bool declares = false;
        if (const std::optional<CharFault> f = charFault(p, std::size_t(end - p), named_ ? nullptr : &declares)) {
            // a piece may start inside a comment or CDATA whose start the piece before holds
            if (f->kind == CharFault::Reference && !plain_) throw LeavesSubset();
            fail(rowOf(p + f->at) + charFaultText(*f));
        }
        if (declares) {
            pc_.declares = true;
            return;
        }
        scratch_.reserve(64);
        // generous guesses, faulted in huge pages: fresh 4 KiB pages cost more than parsing them
        pc_.rows.reserve(std::size_t(end - p) / 256 + 16);
        bool self;
        while (p < end) {
            p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            if (!p) break;
            if (isCommentAt(p, end)) {
                p = skipComment(p, end);
            } else if (isRowTag(p, end)) {
                p = readAttrs(p + 4, end, rowAttrs_, self);
                if (!p) fail();
                beginRow(rowAttrs_);
                if (!self) p = parseRow(p, end);
                finishRow();
            } else {
                p = otherTag(p, end);
            }
        }
        if (outOfOrder_ || !pc_.strays.empty()) spellOutFollowers(pc_);
        pc_.outOfOrder = outOfOrder_;
    }

    // Past the '<' of markup the reader takes no data from; markup it cannot tell the end of
    // leaves its subset.
    const char* otherTag(const char* p, const char* end) const {
        if (end - p < 2 || p[1] == '?' || p[1] == '!') throw LeavesSubset();
        // in a part no scan has checked, a prefix may be bound nowhere or to the main namespace
        if (!plain_) {
            const char* q = p + (p[1] == '/' ? 2 : 1);
            for (; q < end && !isSpace(*q) && *q != '>' && *q != '/'; ++q)
                if (*q == ':') throw LeavesSubset();
        }
        return p + 1;
    }

    // "第 N 行" of the row whose element holds `at`, as its tag numbers it; empty when it does not.
    QString rowOf(const char* at) const {
        for (const char* p = at; p > pc_.begin;) {
            --p;
            if (*p != '<' || !isRowTag(p, at)) continue;
            std::vector<Attr> attrs;
            bool self = false;
            if (!readAttrs(p + 4, at, attrs, self)) break;
            for (const Attr& a : attrs)
                if (a.name == "r") return QStringLiteral("第 %1 行").arg(clip(QString::fromUtf8(a.value.data(), qsizetype(std::min<std::size_t>(a.value.size(), 20)))));
            break;
        }
        return QString();
    }

    // A fault of the markup, or `why` the cells cannot be read.
    [[noreturn]] void fail(const QString& why = QStringLiteral("标记不完整或放错了位置")) { throw cellsError(sheet_, part_, why); }

    // The end of a text-only element: text holds no '<', so the first one must start the end
    // tag. Searching for the end tag alone would take the markup of a damaged part as text.
    const char* closingTag(const char* p, const char* end, const char* tag, std::size_t len) {
        const char* e = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (e && end - e >= 2 && (e[1] == '!' || e[1] == '?')) throw LeavesSubset();
        if (!e || std::size_t(end - e) < len || std::memcmp(e, tag, len) != 0) fail();
        return e;
    }

    // An inline string ends at its own end tag: a cell or row tag before it means that tag
    // is missing and the search ran on into the cells after it.
    void checkNoCellTags(const char* p, const char* end) {
        while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p))))) {
            // the end tag found may lie in a comment or CDATA; a text may be one
            if (end - p >= 2 && (p[1] == '!' || p[1] == '?')) throw LeavesSubset();
            if (!plain_) otherTag(p, end);
            ++p;
            if (p < end && *p == '/') ++p;
            const std::size_t left = std::size_t(end - p);
            const std::size_t name = left >= 3 && std::memcmp(p, "row", 3) == 0 ? 3 : left >= 1 && *p == 'c' ? 1 : 0;
            if (name && (left == name || isSpace(p[name]) || p[name] == '>' || p[name] == '/')) fail();
        }
    }

    // XML comments are no data, whatever they hold
    const char* skipComment(const char* p, const char* end) {
        const char* e = commentEnd(p, end);
        if (!e) fail();
        return e;
    }

    void beginRow(const std::vector<Attr>& a) {
        const int n = int(a.size());
        int r = lastRow_ + 1;
        bool explicitRow = false;
        row_ = ParsedRow();
        Row& row = row_.row;
        std::string extra;
        for (int i = 0; i < n; ++i) {
            const auto& nm = a[i].name;
            if (nm == "r") {
                // a number past the last row, however many digits it has, says so
                std::string_view digits = a[i].value;
                while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
                const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (number && (digits.size() > 7 || toInt(digits) > kMaxRows)) fail(rowBeyond(a[i].value));
                r = toInt(a[i].value, r);
                explicitRow = true;
            }
            else if (nm == "ht") row.height = float(toDouble(a[i].value));
            else if (nm == "customHeight") row.customHeight = toBool(a[i].value);
            else if (nm == "hidden") row.hidden = toBool(a[i].value);
            else if (nm == "outlineLevel") row.outline = std::uint8_t(toInt(a[i].value));
            else if (nm == "collapsed") row.collapsed = toBool(a[i].value);
            else if (nm == "s") row.style = std::uint32_t(toInt(a[i].value));
            else if (nm == "customFormat") row.customFormat = toBool(a[i].value);
            else if (nm == "spans") {}
            else xml::appendEchoedAttribute(extra, a[i].name, a[i].value);
        }
        if (explicitRow) relative_ = false;
        if (r > kMaxRows) fail(rowBeyond(std::to_string(r)));
        if (r < 1) fail(QStringLiteral("行号 %1 无效").arg(r));
        if (r <= lastRow_) outOfOrder_ = true;
        if (!extra.empty()) { pc_.rowExtras.push_back(extra); row.extra = std::uint32_t(pc_.rowExtras.size()); }
        row.present = true;
        row_.number = r;
        row_.relative = relative_;
        lastRow_ = r;
        lastCol_ = 0;
        scratch_.clear();
        slots_.clear();
        unsorted_ = false;
    }

    void finishRow() {
        if (unsorted_) sortScratch();
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) row_.row.formulas.set(scratch_[i].col, slots_[i]);
        slabs_.assign(row_.row.cells, scratch_.data(), scratch_.size());
        pc_.cellCount += scratch_.size();
        if (!scratch_.empty()) pc_.maxCol = std::max(pc_.maxCol, int(scratch_.back().col));
        pc_.rows.push_back(std::move(row_));
    }

    const char* parseRow(const char* p, const char* end) {
        bool self;
        while (p < end) {
            p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
            if (!p) fail();
            if (isCommentAt(p, end)) { p = skipComment(p, end); continue; }
            if (end - p >= 6 && std::memcmp(p, "</row>", 6) == 0) return p + 6;
            if (end - p > 2 && p[1] == 'c' && (isSpace(p[2]) || p[2] == '>' || p[2] == '/')) {
                p = readAttrs(p + 2, end, cellAttrs_, self);
                if (!p) fail();
                p = parseCell(p, end, cellAttrs_, self);
            } else if (isRowTag(p, end)) {
                fail();                     // a row inside a row: its end tag is missing
            } else {
                p = otherTag(p, end);
            }
        }
        fail();
    }

    // A formula that is the one of the row above moved down a row keeps no text of its own (a
    // column filled down is one text, not one per line). 0 when f is not such a copy, else the
    // slot it copies; its text then moved into the column's state.
    std::uint32_t followsAbove(FormulaRec& f, int col, int ownRow) {
        const bool plain = f.kind == FormulaRec::Normal && f.si == -1 && f.ref.isEmpty() && f.rawAttrs.empty()
            && !f.text.isEmpty() && !row_.relative && (ownRow == 0 || ownRow == row_.number);
        plainFormula_ = plain;
        if (!plain) return 0;
        if (fill_.size() <= std::size_t(col)) fill_.resize(std::size_t(col) + 1);
        ColumnFill& st = fill_[std::size_t(col)];
        const bool copy = st.slot && !st.mismatch && st.row == row_.number - 1 && formula::isRowShiftedCopy(st.text, f.text, 1);
        if (copy && st.masterRow == st.row) {
            // the first copy of a run: the text the group gives back must be the file's text
            st.mismatch = formula::translateFormula(st.master, formula::Notation::A1, st.masterRow, col, 1, 0) != f.text;
        }
        if (!copy || st.mismatch) {
            st.master = f.text;
            st.masterRow = row_.number;
            st.text = f.text;
            return 0;
        }
        st.text = std::move(f.text);
        f.text = QString();
        f.si = kFollowsAbove;
        return st.slot;
    }

    // The record a formula can share instead of one of its own, 0 when it needs one: the copies
    // of one run share a record, and so do the bare children of a shared group, so that a
    // column of a million formulas costs no record per cell while it is read.
    std::uint32_t sharedRecord(const FormulaRec& f, std::uint32_t above, int col) const {
        if (above) return fill_[std::size_t(col)].follower;
        if (f.kind != FormulaRec::Shared || f.si < 0 || !f.text.isEmpty() || !f.ref.isEmpty() || !f.rawAttrs.empty()) return 0;
        const auto it = children_.find(f.si);
        return it == children_.end() ? 0 : it->second;
    }

    // slot is the formula's record; fresh when the formula made it.
    void noteFormula(const FormulaRec& f, std::uint32_t slot, bool fresh, std::uint32_t above, int col) {
        if (fresh) {
            if (above) {
                if (!pc_.anyFollower) pc_.follows.resize(pc_.formulas.size() - 1);
                pc_.anyFollower = true;
            }
            if (pc_.anyFollower) {
                if (above) {
                    const ColumnFill& st = fill_[std::size_t(col)];
                    pc_.follows.push_back({st.masterSlot, st.masterRow, col});
                } else {
                    pc_.follows.push_back({0, row_.number, col});
                }
            }
            if (!above && f.kind == FormulaRec::Shared && f.si >= 0 && f.text.isEmpty() && f.ref.isEmpty() && f.rawAttrs.empty())
                children_.emplace(f.si, slot);
        }
        if (fill_.size() > std::size_t(col)) {
            ColumnFill& st = fill_[std::size_t(col)];
            st.slot = plainFormula_ ? slot : 0;
            st.row = row_.number;
            if (above) {
                st.follower = slot;
            } else {
                st.follower = 0;
                st.masterSlot = plainFormula_ ? slot : 0;
            }
        }
    }

    std::uint32_t localText(QString s, qsizetype length) {
        pc_.texts.push_back(std::move(s));
        pc_.needsFix = true;
        const auto at = std::uint32_t(pc_.texts.size() - 1);
        if (length > kMaxCellText) pc_.overlong.emplace_back(at, length);
        return at;
    }
    std::uint32_t localText(std::string_view stored) {
        qsizetype length = 0;
        QString s = CellText::decode(stored, &length);
        return localText(std::move(s), length);
    }

    const char* parseCell(const char* p, const char* end, const std::vector<Attr>& a, bool self) {
        const int n = int(a.size());
        Cell cell;
        std::uint32_t formula = 0;      // slot in the piece's formula list
        int col = lastCol_ + 1;
        int ownRow = 0;                 // the row its reference names
        std::string_view t;
        std::string extra;
        for (int i = 0; i < n; ++i) {
            const auto& nm = a[i].name;
            if (nm == "r") { if (!parseRef(a[i].value, &ownRow, &col)) fail(refProblem(a[i].value)); }
            else if (nm == "s") cell.style = std::uint32_t(toInt(a[i].value));
            else if (nm == "t") t = a[i].value;
            else xml::appendEchoedAttribute(extra, a[i].name, a[i].value);
        }
        if (col < 1 || col > kMaxCols) fail(QStringLiteral("第 %1 列超出了工作表的 %2 列（最后一列 XFD）").arg(col).arg(kMaxCols));
        cell.col = std::uint16_t(col);
        lastCol_ = col;
        std::string_view v;
        bool haveV = false;
        QString inlineText;
        qsizetype inlineLength = 0;
        bool haveInline = false;
        if (!self) {
            const char* close = nullptr;
            while (p < end) {
                p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
                if (!p) fail();
                const std::size_t left = std::size_t(end - p);
                if (isCommentAt(p, end)) { p = skipComment(p, end); continue; }
                if (left >= 4 && std::memcmp(p, "</c>", 4) == 0) { close = p + 4; break; }
                if (left >= 3 && std::memcmp(p, "<v>", 3) == 0) {
                    const char* e = closingTag(p + 3, end, "</v>", 4);
                    v = std::string_view(p + 3, size_t(e - p - 3));
                    haveV = true;
                    p = e + 4;
                } else if (left >= 4 && std::memcmp(p, "<v/>", 4) == 0) {
                    p += 4;
                } else if (left > 2 && p[1] == 'f' && (isSpace(p[2]) || p[2] == '>' || p[2] == '/')) {
                    std::vector<Attr>& fa = formulaAttrs_;
                    bool fself;
                    p = readAttrs(p + 2, end, fa, fself);
                    if (!p) fail();
                    FormulaRec f;
                    for (std::size_t i = 0; i < fa.size(); ++i) {
                        if (fa[i].name == "t") {
                            f.kind = fa[i].value == "shared" ? FormulaRec::Shared : fa[i].value == "array" ? FormulaRec::Array
                                   : fa[i].value == "dataTable" ? FormulaRec::DataTable : FormulaRec::Normal;
                        } else if (fa[i].name == "si") f.si = toInt(fa[i].value, -1);
                        else if (fa[i].name == "ref") f.ref = QString::fromUtf8(fa[i].value.data(), qsizetype(fa[i].value.size()));
                        else xml::appendEchoedAttribute(f.rawAttrs, fa[i].name, fa[i].value);
                    }
                    if (!fself) {
                        const char* e = closingTag(p, end, "</f>", 4);
                        qsizetype length = 0;
                        f.text = CellText::decode(std::string_view(p, size_t(e - p)), &length);
                        if (length > kMaxCellText) fail(longFormula(col, ownRow, length));
                        p = e + 4;
                    }
                    const std::uint32_t above = followsAbove(f, col, ownRow);
                    formula = sharedRecord(f, above, col);
                    const bool fresh = formula == 0;
                    if (fresh) {
                        pc_.formulas.push_back(std::move(f));
                        formula = std::uint32_t(pc_.formulas.size());
                    }
                    pc_.needsFix = true;
                    noteFormula(pc_.formulas[formula - 1], formula, fresh, above, col);
                } else if (left >= 4 && std::memcmp(p, "<is>", 4) == 0) {
                    const char* e = static_cast<const char*>(memmem(p, size_t(end - p), "</is>", 5));
                    if (!e) fail();
                    checkNoCellTags(p + 4, e);
                    inlineText = collectT(std::string_view(p + 4, size_t(e - p - 4)), &inlineLength);
                    haveInline = true;
                    p = e + 5;
                } else if (isRowTag(p, end)) {
                    fail();
                } else {
                    p = otherTag(p, end);
                }
            }
            if (!close) fail();
            p = close;
        }
        // an empty <v></v> (openpyxl writes one under every formula) is no cached value; only
        // a text can be empty
        if (v.empty() && t != "str") haveV = false;
        // looked for only where the value does not read as it stands
        const std::string_view stored = v;
        // (a value too long for any number, bool or index is not decoded twice)
        auto readRefs = [&] { return stored.size() <= kLongestValueWord && referencesRead(stored, referred_) && (v = referred_, true); };
        if (t.empty() || t == "n") {
            // a value that is no number is kept as the text it is, so that whoever reads the
            // cell sees what it holds, not 0; a formula's is no cached value; one call, inlined
            bool number = false;
            for (bool again = haveV; again; again = !number && v.data() == stored.data() && readRefs()) number = readNumber(v, &cell.num);
            if (number) cell.type = CellType::Number;
            else if (haveV && !formula) {
                cell.type = CellType::String;
                cell.str = localText(stored);
                cell.flags |= kLocalText;
                pc_.numberAsText = true;
            }
        } else if (t == "s") {
            if (haveV) {
                long long idx = toLong(v, -1);
                if (idx < 0 && readRefs()) idx = toLong(v, -1);
                if (idx < 0) throw SheetError(QStringLiteral("工作表部件“%1”引用了不存在的共享字符串 %2").arg(clip(part_), clip(QString::fromUtf8(v.data(), qsizetype(std::min<std::size_t>(v.size(), 200))))));
                pc_.maxSst = std::max(pc_.maxSst, idx);
                cell.type = CellType::String;
                cell.str = std::uint32_t(std::min<long long>(idx, 0xFFFFFFFFLL));
            }
        } else if (t == "str") {
            if (haveV) { cell.type = CellType::String; cell.str = localText(v); cell.flags |= kLocalText; }
        } else if (t == "inlineStr") {
            if (haveInline) { cell.type = CellType::String; cell.str = localText(std::move(inlineText), inlineLength); cell.flags |= kLocalText; }
        } else if (t == "b") {
            if (haveV) {
                cell.type = CellType::Boolean;
                cell.num = toBool(v) || (readRefs() && toBool(v)) ? 1 : 0;
            }
        } else if (t == "e") {
            // no error value or date is longer: a longer one is none, and is not decoded
            if (haveV && v.size() <= kLongestValueWord) {
                ErrorCode e = ErrorCode::NA;
                parseErrorText(decodeText(v), &e);
                cell.type = CellType::Error;
                cell.num = double(e);
            }
        } else if (t == "d") {
            if (haveV && v.size() <= kLongestValueWord) {
                const QDateTime dt = QDateTime::fromString(decodeText(v), Qt::ISODate);
                if (dt.isValid()) {
                    cell.type = CellType::Number;
                    cell.num = serialFromDate(dt.date(), date1904_) + dt.time().msecsSinceStartOfDay() / 86400000.0;
                }
            }
        }
        // a value of an unknown type, or one that does not parse as its type, is no cached value
        if (formula && cell.type == CellType::Empty) pc_.uncached = true;
        if (!formula && fill_.size() > std::size_t(col)) fill_[std::size_t(col)].slot = 0;
        const bool stray = ownRow != 0 && (row_.relative || ownRow != row_.number);
        if (!extra.empty()) {
            pc_.cellExtras.emplace_back(Worksheet::key(stray ? ownRow : row_.number, col), std::move(extra));
            pc_.extraRelative.push_back(!stray && row_.relative);
            cell.flags |= kCellExtra;
        }
        if (cell.type != CellType::Empty || cell.style || formula || cell.flags) {
            if (stray) {
                pc_.strays.push_back({ownRow, formula, std::uint32_t(pc_.rows.size()), cell});
                pc_.maxCol = std::max(pc_.maxCol, col);
                return p;
            }
            // out of order within the row: sorted once the row ends
            if (!scratch_.empty() && scratch_.back().col >= col) { unsorted_ = true; outOfOrder_ = true; }
            scratch_.push_back(cell);
            slots_.push_back(formula);
        }
        return p;
    }

    // Sorts the row's cells by column; of two cells in one column the later one stays.
    void sortScratch() {
        std::vector<std::uint32_t> order(scratch_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return scratch_[a].col < scratch_[b].col; });
        std::vector<Cell> cells;
        std::vector<std::uint32_t> slotList;
        cells.reserve(order.size());
        slotList.reserve(order.size());
        for (std::uint32_t i : order) {
            if (!cells.empty() && cells.back().col == scratch_[i].col) { cells.back() = scratch_[i]; slotList.back() = slots_[i]; continue; }
            cells.push_back(scratch_[i]);
            slotList.push_back(slots_[i]);
        }
        scratch_.swap(cells);
        slots_.swap(slotList);
    }

    Piece& pc_;
    CellSlabs& slabs_;
    std::vector<Attr> rowAttrs_, cellAttrs_, formulaAttrs_;
    std::string referred_;                  // a value written with references, as read
    bool date1904_;
    QString part_, sheet_;
    bool named_;
    bool plain_;
    ParsedRow row_;
    std::vector<Cell> scratch_;
    std::vector<std::uint32_t> slots_;      // formula slot of each scratch cell
    bool unsorted_ = false;
    bool outOfOrder_ = false;               // rows or cells out of order, or repeated
    int lastRow_ = 0, lastCol_ = 0;
    // The last formula read in each column, while a column filled down is being read.
    // follower: the record the copies of the current run share; masterSlot: the run's first
    struct ColumnFill { std::uint32_t slot = 0, follower = 0, masterSlot = 0; int row = 0; int masterRow = 0; QString text, master; bool mismatch = false; };
    std::vector<ColumnFill> fill_;
    std::unordered_map<int, std::uint32_t> children_;     // si -> the record its bare children share
    bool plainFormula_ = false;
    bool relative_ = true;
};

// A stretch of the cells' text in one buffer; the cells are the stretches in order.
struct TextRun { const char* begin; const char* end; };

const char* nextRowTag(const char* p, const char* end) {
    while (p < end) {
        p = static_cast<const char*>(memmem(p, size_t(end - p), "<row", 4));
        if (!p || SheetDataParser::isRowTag(p, end)) return p;
        p += 4;
    }
    return nullptr;
}

const char* lastRowTag(const char* begin, const char* end) {
    for (const char* p = end; p > begin;) {
        --p;
        if (*p == '<' && SheetDataParser::isRowTag(p, end)) return p;
    }
    return nullptr;
}

// Cuts the cells at row starts into about `count` pieces. A piece that starts in one run and
// ends in a later one is copied into a bridge of its own; runs are cut near their ends so that
// such pieces hold a row or two.
std::vector<Piece> cutIntoPieces(const std::vector<TextRun>& runs, int count, std::vector<QByteArray>& bridges) {
    struct Cut { std::size_t run; const char* at; };
    std::size_t total = 0;
    for (const TextRun& r : runs) total += std::size_t(r.end - r.begin);
    std::vector<Cut> cuts{{0, runs.front().begin}};
    auto cutAt = [&](std::size_t run, const char* p) {
        if (p && (cuts.back().run != run || p > cuts.back().at)) cuts.push_back({run, p});
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TextRun& r = runs[i];
        const std::size_t len = std::size_t(r.end - r.begin);
        const auto within = runs.size() == 1 ? std::size_t(count)
                                             : std::max<std::size_t>(1, (len * std::size_t(count) + total / 2) / std::max<std::size_t>(total, 1));
        for (std::size_t k = i == 0 ? 1 : 0; k < within; ++k) {
            const char* p = nextRowTag(std::max(cuts.back().run == i ? cuts.back().at : r.begin, r.begin + len * k / within), r.end);
            if (!p) break;
            cutAt(i, p);
        }
        if (i + 1 < runs.size() && !SheetDataParser::isRowTag(runs[i + 1].begin, runs[i + 1].end)) cutAt(i, lastRowTag(r.begin, r.end));
    }
    cuts.push_back({runs.size() - 1, runs.back().end});
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        Cut from = cuts[k], to = cuts[k + 1];
        // a cut where a run starts is the end of the run before it
        if (to.run == from.run + 1 && to.at == runs[to.run].begin) to = {from.run, runs[from.run].end};
        Piece pc;
        if (from.run == to.run) {
            if (from.at == to.at) continue;
            pc.begin = from.at;
            pc.end = to.at;
        } else {
            QByteArray bridge(runs[from.run].end - from.at, Qt::Uninitialized);
            std::memcpy(bridge.data(), from.at, std::size_t(bridge.size()));
            for (std::size_t i = from.run + 1; i < to.run; ++i) bridge.append(runs[i].begin, runs[i].end - runs[i].begin);
            bridge.append(runs[to.run].begin, to.at - runs[to.run].begin);
            bridges.push_back(std::move(bridge));
            pc.begin = bridges.back().constData();
            pc.end = pc.begin + bridges.back().size();
        }
        pieces.push_back(std::move(pc));
    }
    if (pieces.empty()) {
        Piece pc;
        pc.begin = pc.end = runs.front().begin;
        pieces.push_back(std::move(pc));
    }
    return pieces;
}

// Cells that land in a row already filled: merged in one pass per row once all pieces are in.
struct LateCell {
    int row = 0;
    std::uint32_t formula = 0;      // slot in the sheet's formula table
    std::uint64_t seq = 0;          // place in the file: piece, then row element
    Cell cell;
};

// Merges cells sorted by column into a row whose cells came at place dstSeq of the file;
// of two cells in one column the one later in the file stays.
void mergeIntoRow(Row& dst, std::uint64_t dstSeq, const LateCell* b, const LateCell* e) {
    std::vector<Cell> cells;
    std::vector<std::uint32_t> slotList;
    cells.reserve(dst.cells.size() + std::size_t(e - b));
    slotList.reserve(cells.capacity());
    const Cell* it = dst.cells.begin();
    const Cell* itEnd = dst.cells.end();
    while (it != itEnd || b != e) {
        if (b == e || (it != itEnd && it->col < b->cell.col)) {
            cells.push_back(*it);
            slotList.push_back(dst.formulaOf(it->col));
            ++it;
            continue;
        }
        const LateCell* last = b;
        while (last + 1 != e && last[1].cell.col == b->cell.col) ++last;
        b = last + 1;
        if (it != itEnd && it->col == last->cell.col) {
            if (last->seq < dstSeq) continue;          // the row's own cell is later: it stays
            ++it;
        }
        cells.push_back(last->cell);
        slotList.push_back(last->formula);
    }
    dst.cells.assign(cells.data(), cells.data() + cells.size());
    dst.formulas.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) if (slotList[i]) dst.formulas.set(cells[i].col, slotList[i]);
}

// Joins the parsed pieces into the sheet, in file order. The shared strings must be loaded.
// The state's cell budget counts down the cells the workbook may still take; it also learns of
// formula cells that came without a cached value.
void joinPieces(Worksheet& ws, Workbook& wb, std::vector<Piece>& pieces, ReadState& state) {
    long long& cellBudget = state.cellBudget;
    std::size_t rowCount = 0, formulaCount = ws.formulas.size();
    for (const Piece& pc : pieces) {
        rowCount += pc.rows.size();
        formulaCount += pc.formulas.size();
    }
    ws.formulas.reserve(formulaCount);
    // a piece that starts at or above where the one before ended, or cells placed in other rows,
    // may replace the formula a copy read in another piece was read against
    bool mixed = false;
    const ParsedRow* before = nullptr;          // the last row of the pieces so far
    for (const Piece& pc : pieces) {
        mixed = mixed || !pc.strays.empty();
        if (pc.rows.empty()) continue;
        if (before && (pc.rows.front().relative || pc.rows.front().number <= before->number)) mixed = true;
        before = &pc.rows.back();
    }
    if (mixed) for (Piece& pc : pieces) spellOutFollowers(pc);
    // rows in order throughout each come once: then no cell comes late to a filled row, and the
    // pieces' rows go to their places on several threads
    bool mayRepeat = mixed || ws.cells.maxRow() != 0;
    for (const Piece& pc : pieces) mayRepeat = mayRepeat || pc.outOfOrder;

    // where each piece's rows, formulas, raw attributes and texts go, in file order
    struct Place {
        int base = 0;                           // the row before the piece's first
        std::uint32_t formulaBase = 0, extraBase = 0;
        std::vector<std::uint32_t> texts;       // the piece's own texts in the string pool
    };
    std::vector<Place> places(pieces.size());
    int lastRow = 0;
    auto formulaBase = std::uint32_t(ws.formulas.size());
    auto extraBase = std::uint32_t(ws.rowExtras.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& pc = pieces[i];
        cellBudget -= (long long)(pc.cellCount + pc.strays.size());
        if (pc.uncached) state.uncached = true;
        if (pc.numberAsText && (state.rewrite.empty() || state.rewrite.back() != &ws)) state.rewrite.push_back(&ws);
        if (cellBudget < 0)
            throw SheetError(QStringLiteral("工作簿的单元格太多（工作表部件“%1”处超过上限），本程序不能打开。请在电子表格程序中删去不用的单元格后再试。").arg(clip(fileOf(ws).part)));
        if (pc.maxSst >= 0 && std::size_t(pc.maxSst) >= fileOf(wb).sstLoaded)
            throw SheetError(QStringLiteral("工作表部件“%1”引用了不存在的共享字符串 %2").arg(clip(fileOf(ws).part)).arg(pc.maxSst));
        Place& at = places[i];
        at.base = lastRow;
        at.formulaBase = formulaBase;
        at.extraBase = extraBase;
        // rows numbered from the piece's start come first: only they can pass the last row
        for (const ParsedRow& pr : pc.rows) {
            if (!pr.relative) break;
            if (at.base + pr.number > kMaxRows) throw cellsError(ws.Name(), fileOf(ws).part, rowBeyond(std::to_string(at.base + pr.number)));
        }
        if (!pc.rows.empty()) lastRow = pc.rows.back().relative ? at.base + pc.rows.back().number : pc.rows.back().number;
        if (!pc.texts.empty()) {
            at.texts.reserve(pc.texts.size());
            for (const QString& s : pc.texts) at.texts.push_back(wb.intern(s));
            for (const auto& [text, length] : pc.overlong) fileOf(wb).overlong_.insert(at.texts[text], length);
        }
        formulaBase += std::uint32_t(pc.formulas.size());
        extraBase += std::uint32_t(pc.rowExtras.size());
    }
    auto fixText = [](const Place& at, Cell& c) {
        if (c.flags & kLocalText) { c.str = at.texts[c.str]; c.flags &= std::uint8_t(~kLocalText); }
    };
    // a row's formula slots and texts from the piece's own lists to the sheet's
    auto fixRow = [&](const Piece& pc, const Place& at, ParsedRow& pr) {
        if (pr.row.extra) pr.row.extra += at.extraBase;
        if (!pc.needsFix) return;
        if (at.formulaBase) for (RowFormulas::Entry& e : pr.row.formulas) e.slot += at.formulaBase;
        if (!at.texts.empty()) for (Cell& c : pr.row.cells) fixText(at, c);
    };
    auto rowOf = [](const Place& at, const ParsedRow& pr) { return pr.relative ? at.base + pr.number : pr.number; };

    std::vector<LateCell> late;
    std::vector<std::pair<int, std::uint64_t>> placed;     // row -> place in the file of its first element
    if (!mayRepeat) {
        // each piece fills rows no other piece has; the chunks of rows at a piece's ends may be
        // shared with the next and are made first, the others by the piece that alone fills them
        for (std::size_t i = pieces.size(); i-- > 0;) {
            const Piece& pc = pieces[i];
            if (pc.rows.empty()) continue;
            ws.cells.obtainRow(rowOf(places[i], pc.rows.back()));
            ws.cells.obtainRow(rowOf(places[i], pc.rows.front()));
        }
        // so are the formulas (a voucher list holds one a line), in huge pages: fresh 4 KiB
        // pages one at a time cost more than the records
        adviseHugePages(ws.formulas.data(), ws.formulas.capacity() * sizeof(FormulaRec));
        ws.formulas.resize(formulaCount);
        runParallel(int(pieces.size()), [&](int i) {
            Piece& pc = pieces[std::size_t(i)];
            const Place& at = places[std::size_t(i)];
            for (ParsedRow& pr : pc.rows) {
                fixRow(pc, at, pr);
                ws.cells.obtainRow(rowOf(at, pr)) = std::move(pr.row);
            }
            pc.rows = {};
            std::move(pc.formulas.begin(), pc.formulas.end(), ws.formulas.begin() + at.formulaBase);
            pc.formulas = {};
        });
    } else {
        placed.reserve(rowCount);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Piece& pc = pieces[i];
            const Place& at = places[i];
            const std::uint64_t seqBase = std::uint64_t(i) << 32;
            for (std::size_t ri = 0; ri < pc.rows.size(); ++ri) {
                ParsedRow& pr = pc.rows[ri];
                const std::uint64_t seq = seqBase | ri;
                const int r = rowOf(at, pr);
                fixRow(pc, at, pr);
                Row& dst = ws.cells.obtainRow(r);
                if (dst.cells.empty()) {
                    dst = std::move(pr.row);
                    placed.push_back({r, seq});
                } else {
                    // a row that appears twice: its cells are merged with the row's when all are in
                    for (const Cell& c : pr.row.cells) late.push_back({r, pr.row.formulaOf(c.col), seq, c});
                }
            }
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& pc = pieces[i];
        const Place& at = places[i];
        for (StrayCell& sc : pc.strays) {
            if (pc.needsFix) fixText(at, sc.cell);
            late.push_back({sc.row, sc.formula ? sc.formula + at.formulaBase : 0, (std::uint64_t(i) << 32) | sc.within, sc.cell});
        }
        for (std::size_t k = 0; k < pc.cellExtras.size(); ++k) {
            auto& [key, raw] = pc.cellExtras[k];
            if (pc.extraRelative[k]) key += quint64(at.base) << 16;
            ws.cellExtras.insert(key, std::move(raw));
        }
        for (auto& x : pc.rowExtras) ws.rowExtras.push_back(std::move(x));
        for (auto& f : pc.formulas) ws.formulas.push_back(std::move(f));
        ws.maxCol = std::max(ws.maxCol, pc.maxCol);
        pc = Piece();
    }
    if (late.empty()) return;
    std::sort(late.begin(), late.end(), [](const LateCell& a, const LateCell& b) {
        return a.row != b.row ? a.row < b.row : a.cell.col != b.cell.col ? a.cell.col < b.cell.col : a.seq < b.seq;
    });
    std::sort(placed.begin(), placed.end());
    for (std::size_t i = 0; i < late.size();) {
        std::size_t j = i;
        while (j < late.size() && late[j].row == late[i].row) ++j;
        const auto at = std::lower_bound(placed.begin(), placed.end(), std::pair<int, std::uint64_t>(late[i].row, 0));
        const std::uint64_t dstSeq = at != placed.end() && at->first == late[i].row ? at->second : 0;
        mergeIntoRow(ws.cells.obtainRow(late[i].row), dstSeq, late.data() + i, late.data() + j);
        i = j;
    }
}

// A shared formula's children take their text from a master cell. Records no cell holds any
// more (a later cell in the same place won) are no masters; a child whose group has no master
// in the sheet is the value it caches, so that it reads the same before and after a save.
void settleSharedFormulas(Worksheet& ws) {
    bool any = false;
    for (const FormulaRec& f : ws.formulas) if (f.kind == FormulaRec::Shared) { any = true; break; }
    if (!any) return;
    std::vector<bool> held(ws.formulas.size());
    ws.cells.forEachRow([&](int, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) if (e.slot && e.slot <= held.size()) held[e.slot - 1] = true;
    });
    QSet<int> masters;
    for (std::size_t i = 0; i < ws.formulas.size(); ++i) {
        FormulaRec& f = ws.formulas[i];
        if (f.kind != FormulaRec::Shared) continue;
        if (!held[i]) { f.kind = FormulaRec::Normal; f.text.clear(); f.si = -1; continue; }
        if (!f.text.isEmpty()) masters.insert(f.si);
    }
    ws.cells.forEachRowMutable([&](int, Row& row) {
        std::vector<int> orphans;
        for (const RowFormulas::Entry& e : row.formulas) {
            const FormulaRec& f = ws.formulas[e.slot - 1];
            if (f.kind == FormulaRec::Shared && f.text.isEmpty() && !masters.contains(f.si)) orphans.push_back(e.col);
        }
        for (int c : orphans) row.formulas.set(c, 0);
    });
}

// A long column filled down with one formula is kept as one shared group: its first cell holds
// the text and the others only the group's number, so a book of a million lines does not hold
// a million texts. The copies a piece read (kFollowsAbove) join the formula above them; a short
// run gives its copies their own texts back.
void shareFilledColumns(Worksheet& ws) {
    bool any = false;
    int nextSi = 0;
    for (const FormulaRec& f : ws.formulas) {
        if (f.si == kFollowsAbove) any = true;
        else if (f.kind == FormulaRec::Shared) nextSi = std::max(nextSi, f.si + 1);
    }
    if (!any) return;
    struct FilledRun { int first = 0, last = 0; std::vector<std::uint32_t> members; };
    struct Rejoin { int row, col; std::uint32_t slot; };
    std::vector<Rejoin> rejoin;     // children that take their group's record
    bool grouped = false;
    std::unordered_map<int, FilledRun> runs;
    auto close = [&](int col, FilledRun& run) {
        const auto n = int(run.members.size());
        if (n >= kMinSharedRun) {
            const int si = nextSi++;
            FormulaRec& master = ws.formulas[run.members[0] - 1];
            master.kind = FormulaRec::Shared;
            master.si = si;
            master.ref = formatArea(Area{run.first, col, run.last, col}, false, false);
            // the children hold one record between them: the first child's (the copies of a
            // run read in one piece already share it)
            const std::uint32_t shared = run.members[1];
            FormulaRec& child = ws.formulas[shared - 1];
            child.kind = FormulaRec::Shared;
            child.si = si;
            for (int k = 2; k < n; ++k) {
                const std::uint32_t own = run.members[std::size_t(k)];
                if (own == shared) continue;
                ws.formulas[own - 1].si = -1;
                rejoin.push_back({run.first + k, col, shared});
            }
            grouped = true;
        } else if (n > 1) {
            // a short run: each copy gets a record with its own text
            const std::vector<QString> texts = formula::translateFormulaSeries(
                ws.formulas[run.members[0] - 1].text, formula::Notation::A1, run.first, col, 1, 0, n - 1);
            for (int k = 1; k < n; ++k) {
                FormulaRec own;
                own.text = std::size_t(k - 1) < texts.size() ? texts[std::size_t(k - 1)] : QString();
                ws.formulas.push_back(std::move(own));
                rejoin.push_back({run.first + k, col, std::uint32_t(ws.formulas.size())});
            }
            grouped = true;
        }
        run.members.clear();
    };
    ws.cells.forEachRowMutable([&](int r, Row& row) {
        std::vector<int> orphans;
        for (const RowFormulas::Entry& e : row.formulas) {
            if (e.slot == 0 || e.slot > ws.formulas.size()) continue;
            // close() may add records: nothing is kept by reference across it
            const FormulaRec& f = ws.formulas[e.slot - 1];
            FilledRun& run = runs[e.col];
            if (f.si == kFollowsAbove) {
                if (!run.members.empty() && run.last == r - 1) {
                    run.last = r;
                    run.members.push_back(e.slot);
                } else {
                    orphans.push_back(e.col);   // cannot happen when the pieces kept their order
                }
                continue;
            }
            const bool starts = f.kind == FormulaRec::Normal && !f.text.isEmpty();
            close(e.col, run);
            if (starts) {
                run.first = run.last = r;
                run.members.push_back(e.slot);
            }
        }
        for (int c : orphans) row.setFormulaOf(c, 0);
    });
    for (auto& [col, run] : runs) close(col, run);
    // copies no cell holds any more
    for (FormulaRec& f : ws.formulas) if (f.si == kFollowsAbove) f.si = -1;
    if (!grouped) return;
    for (const Rejoin& j : rejoin) ws.cells.setFormulaOf(j.row, j.col, j.slot);
    // the table keeps only the records cells hold, in their order
    std::vector<std::uint32_t> to(ws.formulas.size() + 1, 0);
    ws.cells.forEachRow([&](int, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) if (e.slot && e.slot <= ws.formulas.size()) to[e.slot] = 1;
    });
    std::vector<FormulaRec> kept;
    kept.reserve(std::size_t(std::count(to.begin(), to.end(), 1u)));
    for (std::size_t i = 1; i < to.size(); ++i)
        if (to[i]) { kept.push_back(std::move(ws.formulas[i - 1])); to[i] = std::uint32_t(kept.size()); }
    ws.formulas = std::move(kept);
    ws.cells.forEachRowMutable([&](int, Row& row) {
        for (RowFormulas::Entry& e : row.formulas) if (e.slot < to.size()) e.slot = to[e.slot];
    });
}

// ---- parts -------------------------------------------------------------------------------

// An entry longer than a cell holds: only its start is kept (not findable, nothing rich),
// with its whole length, for the refusal of a cell that shows it.
void appendOverlong(Workbook& wb, const QString& start, qsizetype length) {
    const std::uint32_t idx = fileOf(wb).strings_.append(QStringView(start).left(kMaxCellText + 1), false);
    fileOf(wb).overlong_.insert(idx, length);
}

// One <si> entry through a DOM of its own: rich runs, phonetic runs and anything unusual. A
// DOM costs many times its text: the runs' text is counted first, and an entry whose text is
// longer than a cell holds, or whose markup no cell's text could need, goes no further.
void readRichString(Workbook& wb, std::string_view body, const QString& part) {
    if (body.size() > std::size_t(kMaxCellText)) {
        qsizetype length = 0;
        const QString start = collectT(body, &length);
        if (length > kMaxCellText) return appendOverlong(wb, start, length);
        if (body.size() > kMaxRichMarkup)
            throw SheetError(QStringLiteral("共享字符串部件“%1”的第 %2 个字符串的格式标记长达 %3 字节，超出了本程序能读取的范围")
                                 .arg(clip(part)).arg(fileOf(wb).strings_.size() + 1).arg(body.size()));
    }
    QByteArray x("<si>");
    x.append(body.data(), qsizetype(body.size()));
    x.append("</si>");
    pugi::xml_document doc;
    parseXml(doc, x, part, kMainNames, false);
    const pugi::xml_node si = doc.child("si");
    QString text;
    bool rich = false;
    for (pugi::xml_node c : si.children()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), "t") == 0) text += textOf(c);
        else if (std::strcmp(c.name(), "r") == 0) { rich = true; text += textOf(c.child("t")); }
        else rich = true;                         // phonetic runs and the like
    }
    text = decodeXmlEscapes(text);
    if (text.size() > kMaxCellText) return appendOverlong(wb, text, text.size());
    const std::uint32_t idx = fileOf(wb).strings_.append(text, !rich);
    if (rich) {
        std::ostringstream os;
        for (pugi::xml_node c : si.children()) c.print(os, "", pugi::format_raw);
        fileOf(wb).richXml_.insert(idx, QByteArray::fromStdString(os.str()));
    }
}

// The plain text of an entry that is one <t> element and nothing else, else false; held to
// what a cell holds as CellText holds it, *length its whole length.
bool plainString(std::string_view body, QString* out, qsizetype* length) {
    while (!body.empty() && isSpace(body.front())) body.remove_prefix(1);
    while (!body.empty() && isSpace(body.back())) body.remove_suffix(1);
    if (body.empty() || body == "<t/>") { out->clear(); *length = 0; return true; }
    std::string_view inner;
    if (body.starts_with("<t>")) inner = body.substr(3);
    else if (body.starts_with("<t xml:space=\"preserve\">")) inner = body.substr(24);
    else return false;
    if (!inner.ends_with("</t>")) return false;
    inner.remove_suffix(4);
    // markup, CDATA or line ends the XML parser would normalise go the long way
    if (inner.find('<') != std::string_view::npos || inner.find('\r') != std::string_view::npos) return false;
    *out = CellText::decode(inner, length);
    return true;
}

// The end of the markup XML reads no data in (a comment, CDATA, a processing instruction)
// that starts at p, p itself when none does, null when it does not end.
const char* pastUnread(const char* p, const char* end) {
    const std::size_t left = std::size_t(end - p);
    const char* close = nullptr;
    std::size_t from = 0;
    if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) close = "-->", from = 4;
    else if (left >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) close = "]]>", from = 9;
    else if (left >= 2 && p[1] == '?') close = "?>", from = 2;
    else return p;
    const std::size_t n = std::strlen(close);
    const char* e = static_cast<const char*>(memmem(p + from, left - from, close, n));
    return e ? e + n : nullptr;
}

// The end tag of an entry whose content starts at p; one inside a comment or CDATA is none.
const char* entryEnd(const char* p, const char* end) {
    while ((p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p))))) {
        if (end - p >= 5 && std::memcmp(p, "</si>", 5) == 0) return p;
        const char* past = pastUnread(p, end);
        if (!past) return nullptr;
        p = past == p ? p + 1 : past;
    }
    return nullptr;
}

// Reads the shared string table entry by entry: a DOM of the whole table would cost many
// times the part's size.
void readSharedStrings(Workbook& wb, const QByteArray& xmlIn, const QString& part, long long maxStrings) {
    bool scanned = false;
    QByteArray xml = readablePart(xmlIn, part, kMainNames, &scanned);
    const char* end = xml.constData() + xml.size();
    auto bad = [&]() { return SheetError(QStringLiteral("共享字符串部件“%1”的 XML 格式错误").arg(clip(part))); };
    const char* p = rootStart(xml.constData(), end);
    if (!p || end - p < 5 || std::memcmp(p, "<sst", 4) != 0 || !(isSpace(p[4]) || p[4] == '>' || p[4] == '/'))
        throw SheetError(QStringLiteral("共享字符串部件“%1”缺少 sst 元素").arg(clip(part)));
    std::vector<Attr> attrs;
    bool self;
    p = readAttrs(p + 4, end, attrs, self);
    if (!p) throw bad();
    unsigned long long expected = 0;
    for (const Attr& a : attrs) if (a.name == "uniqueCount") expected = (unsigned long long)std::max(0LL, toLong(a.value, 0));
    expected = std::min<unsigned long long>({expected, std::size_t(xml.size()) / 8, (unsigned long long)maxStrings});
    // each entry's markup takes at least as many bytes as its text has UTF-16 units
    fileOf(wb).strings_.reserve(expected, std::size_t(xml.size()) / 2);
    while (!self && p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
        if (!p) throw bad();
        // comments and processing instructions are no entries, whatever they hold
        if (const char* past = pastUnread(p, end); past != p) {
            if (!(p = past)) throw bad();
            continue;
        }
        if (end - p >= 6 && std::memcmp(p, "</sst>", 6) == 0) break;
        if (!(end - p > 3 && std::memcmp(p, "<si", 3) == 0 && (isSpace(p[3]) || p[3] == '>' || p[3] == '/'))) {
            // an element under a prefix is of another namespace once every prefix is found bound
            if (!scanned) {
                const char* q = p + 1 + (end - p > 1 && p[1] == '/');
                for (; q < end && !isSpace(*q) && *q != '>' && *q != '/'; ++q) {
                    if (*q != ':') continue;
                    checkedNames(xml, part, kMainNames);
                    scanned = true;
                    break;
                }
            }
            ++p;
            continue;
        }
        if (static_cast<long long>(fileOf(wb).strings_.size()) >= maxStrings)
            throw SheetError(QStringLiteral("共享字符串部件“%1”的字符串超过 %2 个，本程序不能打开").arg(clip(part)).arg(maxStrings));
        bool siSelf;
        p = readAttrs(p + 3, end, attrs, siSelf);
        if (!p) throw bad();
        std::string_view body;
        if (!siSelf) {
            const char* e = entryEnd(p, end);
            if (!e) throw bad();
            body = std::string_view(p, std::size_t(e - p));
            p = e + 5;
        }
        QString text;
        qsizetype length = 0;
        if (!plainString(body, &text, &length)) { readRichString(wb, body, part); continue; }
        if (length > kMaxCellText) appendOverlong(wb, text, length);
        else fileOf(wb).strings_.append(text, true);
    }
    fileOf(wb).strings_.squeeze();
    fileOf(wb).sstLoaded = fileOf(wb).strings_.size();
}

Area areaOf(const char* ref) {
    Area a;
    parseArea(QString::fromUtf8(ref), &a);
    return a;
}

QString hfSection(const QString& text, QChar code) {
    // "&L..&C..&R.." -> the part after &C
    const QString key = QStringLiteral("&") + code;
    const int at = text.indexOf(key);
    if (at < 0) return QString();
    int end = text.size();
    for (QChar other : {QChar('L'), QChar('C'), QChar('R')}) {
        if (other == code) continue;
        const int o = text.indexOf(QStringLiteral("&") + other, at + 2);
        if (o >= 0) end = std::min(end, o);
    }
    return text.mid(at + 2, end - at - 2);
}

void readSheetModel(Worksheet& ws, Workbook& wb, Package& pkg, const Rels& rels, ReadState& state) {
    pugi::xml_node root = fileOf(ws).dom->child("worksheet");
    if (pugi::xml_node op = root.child("sheetPr").child("outlinePr")) ws.summaryBelow_ = op.attribute("summaryBelow").as_bool(true);
    if (pugi::xml_node fp = root.child("sheetFormatPr")) {
        if (fp.attribute("defaultColWidth")) ws.defaultColWidth_ = fp.attribute("defaultColWidth").as_double();
        else if (fp.attribute("baseColWidth")) ws.defaultColWidth_ = fp.attribute("baseColWidth").as_double() + 0.38;
        if (fp.attribute("defaultRowHeight")) ws.defaultRowHeight_ = fp.attribute("defaultRowHeight").as_double();
    }
    if (pugi::xml_node sv = root.child("sheetViews").child("sheetView")) {
        if (pugi::xml_node pane = sv.child("pane")) {
            const std::string_view state = pane.attribute("state").value();
            if (state == "frozen" || state == "frozenSplit") {
                FrozenPanes& p = ws.panes_;
                p.cols = std::clamp(int(pane.attribute("xSplit").as_double()), 0, kMaxCols - 1);
                p.rows = std::clamp(int(pane.attribute("ySplit").as_double()), 0, kMaxRows - 1);
                Area a;
                if (p.on() && parseArea(QString::fromUtf8(pane.attribute("topLeftCell").value()), &a)
                    && a.r1 > p.rows && a.c1 > p.cols)
                    p.topLeft = {a.r1, a.c1};
                else if (p.on())
                    p.topLeft = {p.rows + 1, p.cols + 1};
            }
        }
        pugi::xml_node sel;
        for (pugi::xml_node s : sv.children("selection")) sel = s;
        if (sel) {
            Area a;
            const QString active = QString::fromUtf8(sel.attribute("activeCell").value());
            QString sq = QString::fromUtf8(sel.attribute("sqref").value()).section(' ', 0, 0);
            if (parseArea(active, &a)) ws.activeCell_ = {a.r1, a.c1};
            if (parseArea(sq, &a)) ws.selection_ = a;
            else ws.selection_ = {ws.activeCell_.row, ws.activeCell_.col, ws.activeCell_.row, ws.activeCell_.col};
        }
    }
    // A later col element wins over an earlier one where they overlap. Walking them from the
    // last and filling only the columns still free sets each column once, however many
    // elements span the whole sheet.
    std::vector<pugi::xml_node> colNodes;
    for (pugi::xml_node c : root.child("cols").children("col")) colNodes.push_back(c);
    std::map<int, int> freeCols{{1, kMaxCols}};       // first -> last of each free run
    for (auto ci = colNodes.rbegin(); ci != colNodes.rend() && !freeCols.empty(); ++ci) {
        const pugi::xml_node c = *ci;
        const int mn = c.attribute("min").as_int(), mx = std::min(c.attribute("max").as_int(), kMaxCols);
        if (mn < 1 || mx < mn) continue;
        ColProps p;
        if (c.attribute("width")) p.width = c.attribute("width").as_double();
        p.style = c.attribute("style").as_uint();
        p.hidden = c.attribute("hidden").as_bool();
        p.customWidth = c.attribute("customWidth").as_bool();
        p.bestFit = c.attribute("bestFit").as_bool();
        p.collapsed = c.attribute("collapsed").as_bool();
        p.phonetic = c.attribute("phonetic").as_bool();
        p.outline = std::uint8_t(c.attribute("outlineLevel").as_int());
        auto run = freeCols.upper_bound(mn);
        if (run != freeCols.begin()) --run;
        while (run != freeCols.end() && run->first <= mx) {
            const int a = run->first, b = run->second;
            if (b < mn) { ++run; continue; }
            const int lo = std::max(a, mn), hi = std::min(b, mx);
            for (int k = lo; k <= hi; ++k) ws.cols[k] = p;
            run = freeCols.erase(run);
            if (a < lo) freeCols.emplace(a, lo - 1);
            if (hi < b) run = freeCols.emplace(hi + 1, b).first;
        }
    }
    if (pugi::xml_node sp = root.child("sheetProtection")) {
        Protection& pr = ws.protection_;
        pr.on = sp.attribute("sheet").as_bool();
        for (pugi::xml_attribute a : sp.attributes()) {
            const QString n = QString::fromUtf8(a.name());
            if (n == QLatin1String("sheet")) continue;
            if (n == QLatin1String("password")) pr.legacyHash = QString::fromUtf8(a.value());
            else if (n == QLatin1String("algorithmName")) pr.algorithm = QString::fromUtf8(a.value());
            else if (n == QLatin1String("hashValue")) pr.hashValue = QString::fromUtf8(a.value());
            else if (n == QLatin1String("saltValue")) pr.salt = QString::fromUtf8(a.value());
            else if (n == QLatin1String("spinCount")) pr.spinCount = a.as_int();
            else pr.options[n] = a.as_bool();
        }
    }
    for (pugi::xml_node m : root.child("mergeCells").children("mergeCell")) {
        Area a;
        if (parseArea(QString::fromUtf8(m.attribute("ref").value()), &a)) ws.merges.push_back(a);
    }
    auto byId = [&](const char* id) { return rels.byId(QString::fromUtf8(id)); };
    for (pugi::xml_node h : root.child("hyperlinks").children("hyperlink")) {
        Hyperlink l;
        l.ref = areaOf(h.attribute("ref").value());
        l.location = QString::fromUtf8(h.attribute("location").value());
        l.display = QString::fromUtf8(h.attribute("display").value());
        l.tooltip = QString::fromUtf8(h.attribute("tooltip").value());
        // only a hyperlink relationship is a link's target; a damaged file may name another
        // part's (its comments), which stays that part's
        if (const Rel* r = byId(h.attribute("r:id").value()); r && r->type == QLatin1String(kRelHyperlink)) l.address = r->target;
        ws.hyperlinks_.push_back(l);
    }
    for (pugi::xml_node cf : root.children("conditionalFormatting")) {
        CondFormat c;
        c.sqref = QString::fromUtf8(cf.attribute("sqref").value());
        std::ostringstream os;
        cf.print(os, "", pugi::format_raw);
        c.rawXml = QString::fromStdString(os.str());
        for (pugi::xml_node rule : cf.children("cfRule")) c.priority = std::max(c.priority, rule.attribute("priority").as_int());
        // the first expression rule is drawn; the element is written back as read
        if (pugi::xml_node rule = cf.find_child_by_attribute("cfRule", "type", "expression")) {
            c.expression = true;
            c.formula = textOf(rule.child("formula"));
            c.dxfId = rule.attribute("dxfId").as_int(-1);
            c.priority = rule.attribute("priority").as_int(1);
        }
        ws.condFormats_.push_back(c);
    }
    PageSetupData& pg = ws.page_;
    pg.centerHorizontally = root.child("printOptions").attribute("horizontalCentered").as_bool();
    if (pugi::xml_node m = root.child("pageMargins")) {
        pg.left = m.attribute("left").as_double(0.7); pg.right = m.attribute("right").as_double(0.7);
        pg.top = m.attribute("top").as_double(0.75); pg.bottom = m.attribute("bottom").as_double(0.75);
        pg.header = m.attribute("header").as_double(0.3); pg.footer = m.attribute("footer").as_double(0.3);
        pg.marginsSet = true;
    }
    if (pugi::xml_node ps = root.child("pageSetup")) {
        const QString o = QString::fromUtf8(ps.attribute("orientation").value());
        pg.orientation = o == QLatin1String("landscape") ? xlLandscape : o == QLatin1String("portrait") ? xlPortrait : 0;
        pg.paperSize = ps.attribute("paperSize").as_int();
        if (ps.attribute("fitToWidth")) pg.fitToWidth = ps.attribute("fitToWidth").as_int();
        if (ps.attribute("fitToHeight")) pg.fitToHeight = ps.attribute("fitToHeight").as_int();
        pg.zoom = ps.attribute("scale").as_int();
    }
    pg.fitToPage = root.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
    if (pugi::xml_node hf = root.child("headerFooter")) {
        pg.centerHeader = hfSection(QString::fromUtf8(hf.child_value("oddHeader")), 'C');
        pg.centerFooter = hfSection(QString::fromUtf8(hf.child_value("oddFooter")), 'C');
    }
    for (pugi::xml_node b : root.child("rowBreaks").children("brk")) pg.rowBreaks.push_back(b.attribute("id").as_int());
    const QString dir = dirOf(fileOf(ws).part);
    // shapes from the drawing part
    if (pugi::xml_node d = root.child("drawing")) {
        if (const Rel* r = rels.byId(QString::fromUtf8(d.attribute("r:id").value()))) {
            const QString dp = resolvePartName(dir, r->target);
            if (pkg.has(dp)) {
                pugi::xml_document dd;
                parseXml(dd, pkg.get(dp), dp, kDrawingNames);
                for (pugi::xml_node anchor : dd.document_element().children()) {
                    for (pugi::xml_node obj : anchor.children()) {
                        for (pugi::xml_node nv : obj.children()) {
                            if (pugi::xml_node c = nv.child("xdr:cNvPr")) { ws.shapes_ << QString::fromUtf8(c.attribute("name").value()); break; }
                        }
                    }
                }
            }
        }
    }
    // comments
    for (const Rel& r : rels.list()) {
        if (r.type != QLatin1String(kRelComments)) continue;
        const QString cp = resolvePartName(dir, r.target);
        if (!pkg.has(cp) || !state.claim(cp)) continue;
        pugi::xml_document cd;
        parseXml(cd, pkg.get(cp), cp);
        QStringList authors;
        for (pugi::xml_node a : cd.child("comments").child("authors").children("author")) authors << decodeXmlEscapes(textOf(a));
        for (pugi::xml_node c : cd.child("comments").child("commentList").children("comment")) {
            Area a = areaOf(c.attribute("ref").value());
            QString text;
            for (pugi::xml_node t : c.child("text").children()) {
                if (std::strcmp(t.name(), "t") == 0) text += decodeXmlEscapes(textOf(t));
                else if (std::strcmp(t.name(), "r") == 0) text += decodeXmlEscapes(textOf(t.child("t")));
            }
            // an index outside the author list (negative, too large, not a number) names nobody;
            // the part is then written anew from what we read, so no reader meets the bad index
            const long long ai = toLong(c.attribute("authorId").value(), -1);
            const bool known = ai >= 0 && ai < authors.size();
            if (!known) fileOf(ws).commentsDirty = fileOf(ws).dirty = true;
            ws.comments_.push_back({a.r1, a.c1, text, known ? authors[qsizetype(ai)] : QString()});
        }
    }
    // tables
    std::vector<pugi::xml_node> unread;     // references to no table, or to one read already
    QSet<QString> unreadIds;
    for (pugi::xml_node tp : root.child("tableParts").children("tablePart")) {
        const Rel* r = byId(tp.attribute("r:id").value());
        if (!r) { unread.push_back(tp); continue; }
        TableInfo t;
        t.part = resolvePartName(dir, r->target);
        // a table belongs to one sheet: a second reference to its part is not read again
        if (!pkg.has(t.part) || !state.claim(t.part)) { unread.push_back(tp); unreadIds.insert(r->id); continue; }
        t.xml = pkg.get(t.part);
        pugi::xml_document td;
        parseXml(td, t.xml, t.part);
        pugi::xml_node tn = td.child("table");
        t.name = QString::fromUtf8(tn.attribute("name").value());
        t.displayName = QString::fromUtf8(tn.attribute("displayName").value());
        t.ref = areaOf(tn.attribute("ref").value());
        t.headerRow = tn.attribute("headerRowCount").as_int(1) != 0;
        for (pugi::xml_node c : tn.child("tableColumns").children("tableColumn"))
            t.columns << decodeXmlEscapes(QString::fromUtf8(c.attribute("name").value()));
        if (pugi::xml_node si = tn.child("tableStyleInfo")) {
            t.styleName = QString::fromUtf8(si.attribute("name").value());
            t.rowStripes = si.attribute("showRowStripes").as_bool();
        }
        ws.tables_.push_back(t);
    }
    // what we did not read is not written back either: other readers would load the one
    // table as many times as it is referenced, or stumble over a reference to nothing
    if (!unread.empty()) {
        pugi::xml_node parts = root.child("tableParts");
        for (pugi::xml_node tp : unread) parts.remove_child(tp);
        if (!parts.first_child()) root.remove_child(parts);
        else parts.attribute("count") = std::ptrdiff_t(ws.tables_.size());
        // an id a table read still names stays (one table named twice by one id)
        for (pugi::xml_node tp : parts.children("tablePart")) unreadIds.remove(QString::fromUtf8(tp.attribute("r:id").value()));
        Rels kept;
        for (const Rel& r : rels.list()) if (!unreadIds.contains(r.id)) kept.append(r);
        pkg.put(relsPathOf(fileOf(ws).part), writeRels(kept));
        fileOf(ws).dirty = true;
    }
    (void)wb;
}

// The text of a sheet part split for reading: the part with an empty sheetData for the DOM,
// and the cells' text as runs in the buffers kept here.
struct SheetSplit {
    QByteArray rest;
    std::vector<TextRun> runs;          // empty when the part has no cells
    std::vector<QByteArray> buffers;
    bool commented = false;             // an XML comment among the cells
};

bool hasComment(const char* begin, const char* end) {
    // found by its rare '!', which a byte search finds far faster than the four bytes together
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '!', std::size_t(end - p)));
        if (!p) return false;
        if (p > begin && p[-1] == '<' && end - p >= 3 && p[1] == '-' && p[2] == '-') return true;
    }
    return false;
}

// A part inflated in pieces is read without joining them when the text before the cells lies
// in the first piece, the text after them in the last, the names before the cells are plain
// (plainHead), and no comment lies among the cells (pieces are not cut inside one); else false.
bool splitPieces(std::vector<QByteArray>& held, SheetSplit& out) {
    const QByteArray& first = held.front();
    const QByteArray& last = held.back();
    const char* data = first.constData();
    const char* firstEnd = data + first.size();
    const char* sd = static_cast<const char*>(memmem(data, size_t(first.size()), "<sheetData", 10));
    const char* gt = sd ? static_cast<const char*>(std::memchr(sd, '>', size_t(firstEnd - sd))) : nullptr;
    if (!gt || gt[-1] == '/' || !isUtf8Part(data, std::size_t(first.size())) || !plainHead(data, std::size_t(first.size()))) return false;
    const std::size_t at = std::string_view(last.constData(), std::size_t(last.size())).rfind("</sheetData>");
    if (at == std::string_view::npos) return false;
    const char* close = last.constData() + at;
    std::vector<TextRun> runs;
    auto add = [&](const char* b, const char* e) { if (e > b) runs.push_back({b, e}); };
    add(gt + 1, firstEnd);
    for (std::size_t i = 1; i + 1 < held.size(); ++i) add(held[i].constData(), held[i].constData() + held[i].size());
    add(last.constData(), close);
    if (runs.empty()) return false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].end - runs[i].begin < 4 || hasComment(runs[i].begin, runs[i].end)) return false;
        if (i == 0) continue;
        // an opening split between two runs
        char seam[6];
        std::memcpy(seam, runs[i - 1].end - 3, 3);
        std::memcpy(seam + 3, runs[i].begin, 3);
        if (hasComment(seam, seam + 6)) return false;
    }
    out.rest.reserve(qsizetype((sd - data) + (last.constData() + last.size() - close)) + 16);
    out.rest.append(data, qsizetype(sd - data));
    out.rest.append("<sheetData/>");
    out.rest.append(close + 12, qsizetype(last.constData() + last.size() - close - 12));
    out.runs = std::move(runs);
    out.buffers = std::move(held);
    return true;
}

// Whether the cells' text declares a namespace, within a run or across a seam.
bool runsDeclare(const std::vector<TextRun>& runs) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (declaresNamespace(runs[i].begin, runs[i].end)) return true;
        if (i == 0) continue;
        char seam[8];
        const std::size_t a = std::min<std::size_t>(4, std::size_t(runs[i - 1].end - runs[i - 1].begin));
        const std::size_t b = std::min<std::size_t>(4, std::size_t(runs[i].end - runs[i].begin));
        std::memcpy(seam, runs[i - 1].end - a, a);
        std::memcpy(seam + a, runs[i].begin, b);
        if (declaresNamespace(seam, seam + a + b)) return true;
    }
    return false;
}

SheetSplit splitWhole(QByteArray xml, const QString& part) {
    SheetSplit out;
    const char* data = xml.constData();
    const char* end = data + xml.size();
    const char* sd = static_cast<const char*>(memmem(data, size_t(xml.size()), "<sheetData", 10));
    if (!sd) { out.rest = xml; return out; }
    const char* gt = static_cast<const char*>(std::memchr(sd, '>', size_t(end - sd)));
    if (!gt) throw SheetError(QStringLiteral("工作表部件“%1”的 XML 格式错误").arg(part));
    if (gt[-1] == '/') { out.rest = xml; return out; }
    // the end tag sits near the end of a big part: look for it from there
    const std::size_t at = std::string_view(gt, std::size_t(end - gt)).rfind("</sheetData>");
    const char* close = at == std::string_view::npos ? nullptr : gt + at;
    if (!close) throw SheetError(QStringLiteral("工作表部件“%1”的 XML 格式错误：sheetData 没有结束").arg(part));
    out.rest.reserve(int((sd - data) + (end - close)) + 16);
    out.rest.append(data, int(sd - data));
    out.rest.append("<sheetData/>");
    out.rest.append(close + 12, int(end - close - 12));
    out.runs.push_back({gt + 1, close});
    out.commented = hasComment(gt + 1, close);
    out.buffers.push_back(std::move(xml));
    return out;
}

// The cells' text with what their reader does not read in place made plain, as an XML parser
// reads it: comments and processing instructions dropped, CDATA as the escaped text it holds.
// Anything else that starts "<!" among the cells is no XML.
void plainCells(SheetSplit& split, const QString& sheet, const QString& part) {
    QByteArray out;
    qsizetype length = 0;
    for (const TextRun& r : split.runs) length += r.end - r.begin;
    out.reserve(length);
    for (const TextRun& r : split.runs) {
        const char* p = r.begin;
        const char* end = r.end;
        while (const char* lt = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)))) {
            const char* past = pastUnread(lt, end);
            if (!past) throw cellsError(sheet, part, QStringLiteral("注释、CDATA 或处理指令没有结束"));
            if (past == lt) {
                if (end - lt >= 2 && lt[1] == '!') throw cellsError(sheet, part, QStringLiteral("单元格之间不能有文档类型或实体的声明"));
                out.append(p, lt + 1 - p);
                p = lt + 1;
                continue;
            }
            out.append(p, lt - p);
            if (std::memcmp(lt, "<![CDATA[", 9) == 0) {
                for (const char* c = lt + 9; c < past - 3; ++c) {
                    if (*c == '&') out += "&amp;";
                    else if (*c == '<') out += "&lt;";
                    else if (*c == '>') out += "&gt;";
                    else out += *c;
                }
            }
            p = past;
        }
        out.append(p, end - p);
    }
    split.runs = {{out.constData(), out.constData() + out.size()}};
    split.buffers.clear();
    split.buffers.push_back(std::move(out));
    split.commented = false;
}

// Slab allocators for the threads parsing the pieces of one sheet: a thread takes one for a
// piece and gives it back, so that the sheet ends with a part-filled page per thread rather
// than per piece. The guess at the cells' bytes is meant a little low: the last pages are then
// faulted in 4 KiB at a time rather than as huge pages resident whole.
class SlabPool {
public:
    SlabPool(std::size_t expectedBytes, int threads) : expected_((long long)expectedBytes), threads_(std::max(1, threads)) {}
    template <class F> void with(F&& f) {
        std::unique_ptr<CellSlabs> s;
        {
            std::lock_guard<std::mutex> lock(m_);
            if (!free_.empty()) { s = std::move(free_.back()); free_.pop_back(); }
        }
        if (!s) s = std::make_unique<CellSlabs>(expected_, threads_);
        f(*s);
        std::lock_guard<std::mutex> lock(m_);
        free_.push_back(std::move(s));
    }

private:
    std::atomic<long long> expected_;
    int threads_;
    std::mutex m_;
    std::vector<std::unique_ptr<CellSlabs>> free_;
};

std::atomic<int> partsReadWhole{0};

// A typed book's cells take about a third of their text; a quarter is the low guess.
std::size_t cellBytesGuess(std::size_t textBytes) { return textBytes / 4; }

// The cells of a part kept in blocks, parsed as each block inflates, so that the part's text
// is never held whole: a block's rows are parsed where the block lies, and the text between
// its last row tag and the next block's first (a row across the seam) is parsed afterwards.
// The text before and after the cells may take any number of blocks, and either tag of the
// cells may lie across a seam: blocks are parsed before it is known where they lie, and the
// blocks in order then say which are the cells.
// Takes the pieces in file order, the text around the cells, and the first parsing fault in
// file order. False, with nothing taken, where the blocks do not suit (as splitPieces()).
bool readBlocks(Package& pkg, const SheetPlace& place, bool date1904, SheetSplit& split, std::vector<Piece>& pieces, std::exception_ptr& fault,
                bool& unusual) {
    const QString& part = place.part;
    const int n = pkg.blockCount(part);
    if (n < 2) return false;
    struct Block {
        std::string before, after;      // before the cells' start tag it holds; after their end tag
        bool opens = false, closes = false;
        std::string head, tail;         // of the rest: before its first row tag; from its last row tag on
        bool rows = false;              // holds a row tag; else head is all the rest
        Piece body;
        std::exception_ptr fault;
    };
    std::vector<Block> blocks(static_cast<std::size_t>(n));
    std::atomic<bool> unsuited{false};
    std::atomic<bool> leaves{false};        // some block left the reader's subset
    const int threads = usableProcessors();
    SlabPool slabs(cellBytesGuess(std::size_t(pkg.inflatedSize(part))), threads);
    const bool whole = pkg.inflateBlocks(part, [&](int k, const char* data, std::size_t len) {
        if (unsuited) return;
        const char* b = data;
        const char* e = data + len;
        if (k == 0) {
            // a main namespace under a prefix leaves no cells' start tag to find: seen at the root
            if (!isUtf8Part(b, len) || !plainHead(b, len)) { unsuited = true; return; }
        }
        Block& blk = blocks[std::size_t(k)];
        // The cells' start tag stands before the block's first row and their end tag after its
        // last: the megabytes of rows between are not searched for them. A tag found elsewhere
        // in a file of another shape is left to the seams' check, which reads such a part whole.
        const char* firstRow = nextRowTag(b, e);
        if (const char* sd = static_cast<const char*>(memmem(b, std::size_t((firstRow ? firstRow : e) - b), "<sheetData", 10))) {
            const char* gt = static_cast<const char*>(std::memchr(sd, '>', std::size_t(e - sd)));
            if (!gt || gt[-1] == '/' || declaresNamespace(sd, gt)) { unsuited = true; return; }
            blk.opens = true;
            blk.before.assign(b, sd);
            b = gt + 1;
        }
        const char* lastRow = lastRowTag(b, e);
        const char* from = lastRow ? lastRow : b;
        if (const char* ct = static_cast<const char*>(memmem(from, std::size_t(e - from), "</sheetData>", 12))) {
            blk.closes = true;
            blk.after.assign(ct + 12, e);
            e = ct;
        }
        // a cut must not fall inside an XML comment: with comments the cells are read in one piece
        if (hasComment(b, e)) { unsuited = true; return; }
        const char* first = nextRowTag(b, e);
        if (!first) { blk.head.assign(b, e); return; }
        const char* last = lastRowTag(first, e);
        blk.rows = true;
        blk.head.assign(b, first);
        blk.tail.assign(last, e);
        if (last == first) return;
        blk.body.begin = first;
        blk.body.end = last;
        try {
            slabs.with([&](CellSlabs& s) { SheetDataParser(blk.body, s, date1904, place, blk.opens).parse(); });
        } catch (...) {
            blk.fault = std::current_exception();
        }
        blk.body.begin = blk.body.end = nullptr;
        if (blk.body.declares) unsuited = true;
        if (blk.body.unusual) leaves = unsuited = true;
    }, &unsuited);
    auto refuse = [&] {
        pieces.clear();
        ++partsReadWhole;
        return false;
    };
    // unsuited, the inflating stopped there: the part is read whole
    if (leaves) unusual = true;
    if (unsuited) return refuse();
    if (!whole) return false;
    // the pieces in file order: the bodies, and between them the text across each seam
    std::string before, after;                  // the part's text around the cells
    std::vector<std::string> bridges;
    std::vector<std::size_t> bridgeAt;          // each bridge's place among the pieces
    std::vector<std::exception_ptr> faults;
    std::string pending;
    auto flush = [&]() {
        if (pending.empty()) return true;
        // the cells' end tag across a seam, with more rows after it
        if (pending.find("</sheetData>") != std::string::npos) return false;
        bridgeAt.push_back(pieces.size());
        bridges.push_back(std::move(pending));
        pending.clear();
        pieces.emplace_back();
        faults.emplace_back();
        return true;
    };
    enum { Before, Cells, After } where = Before;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        Block& blk = blocks[k];
        if (where == After) {
            if (blk.opens || blk.closes || blk.rows) return refuse();
            after += blk.head;
            continue;
        }
        if (where == Before) {
            if (blk.opens) {
                before += blk.before;
            } else {
                before += blk.head;
                if (!blk.rows && !blk.closes) continue;
                // the start tag lay across a seam
                const std::size_t sd = before.find("<sheetData");
                const std::size_t gt = sd == std::string::npos ? sd : before.find('>', sd);
                if (gt == std::string::npos || before[gt - 1] == '/' || declaresNamespace(before.data() + sd, before.data() + gt)) return refuse();
                pending = before.substr(gt + 1);
                before.resize(sd);
                blk.head.clear();
            }
            where = Cells;
        } else if (blk.opens) {
            return refuse();
        }
        // a row across many blocks (a cell of a hostile file among them): its text is gathered
        // in room taken once, each block's copy let go as it is taken, never held twice
        if (pending.capacity() < pending.size() + blk.head.size()) {
            std::size_t more = 0;
            for (std::size_t j = k; j < blocks.size(); ++j) {
                more += blocks[j].head.size();
                if (blocks[j].rows || blocks[j].closes) break;
            }
            pending.reserve(pending.size() + more);
        }
        pending += blk.head;
        std::string().swap(blk.head);
        if (blk.rows) {
            if (!flush()) return refuse();
            if (blk.body.cellCount || !blk.body.rows.empty() || blk.fault) {
                pieces.push_back(std::move(blk.body));
                faults.push_back(blk.fault);
            }
            pending = std::move(blk.tail);
        }
        if (blk.closes) {
            where = After;
            after = std::move(blk.after);
        }
    }
    if (where == Cells) {
        // the end tag lay across a seam: what follows it in the text gone through is the rest
        const std::size_t ct = pending.find("</sheetData>");
        if (ct == std::string::npos) return refuse();
        after = pending.substr(ct + 12);
        pending.resize(ct);
    } else if (where == Before) {
        return refuse();
    }
    if (!flush()) return refuse();
    blocks.clear();
    for (const std::string& b : bridges) {
        if (hasComment(b.data(), b.data() + b.size())) return refuse();
    }
    QByteArray head = QByteArray::fromStdString(before);
    if (!plainHead(head.constData(), std::size_t(head.size()))) return refuse();
    runParallel(int(bridges.size()), [&](int i) {
        const std::size_t at = bridgeAt[std::size_t(i)];
        Piece& pc = pieces[at];
        pc.begin = bridges[std::size_t(i)].data();
        pc.end = pc.begin + bridges[std::size_t(i)].size();
        try {
            slabs.with([&](CellSlabs& s) { SheetDataParser(pc, s, date1904, place, at == 0).parse(); });
        } catch (...) {
            faults[at] = std::current_exception();
        }
        pc.begin = pc.end = nullptr;
    }, threads);
    for (const Piece& pc : pieces) {
        if (pc.unusual) unusual = true;
        if (pc.declares || pc.unusual) return refuse();
    }
    for (const auto& f : faults) if (f) { fault = f; break; }
    split.rest.reserve(head.size() + qsizetype(after.size()) + 16);
    split.rest.append(head);
    split.rest.append("<sheetData/>");
    split.rest.append(after.data(), qsizetype(after.size()));
    return true;
}

// The rest of a sheet's part, the text around its cells, as the sheet's DOM.
void readSheetDom(Worksheet& ws, QByteArray& rest, const QString& part) {
    fileOf(ws).dom = std::make_unique<pugi::xml_document>();
    parseXml(*fileOf(ws).dom, rest, part, kMainNames, false);
    rest = QByteArray();
    pugi::xml_node root = fileOf(ws).dom->child("worksheet");
    if (!root) {
        // named as the part names it, not by the prefix its reading gave it
        const pugi::xml_node e = fileOf(ws).dom->document_element();
        QString rootName = QString::fromUtf8(e.name());
        const qsizetype colon = rootName.indexOf(u':');
        const std::string prefix = colon < 0 ? std::string() : std::string(e.name(), std::size_t(colon));
        const pugi::xml_attribute ns = e.attribute((prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix).c_str());
        if (prefix.starts_with("zt.")) rootName = rootName.mid(colon + 1);
        if (ns) rootName += QStringLiteral("，命名空间 %1").arg(clip(QString::fromUtf8(ns.value()), 80));
        if (std::strcmp(ns.value(), kNsMainStrict) == 0) rootName += QStringLiteral("，“严格 Open XML”格式");
        throw SheetError(QStringLiteral("工作表部件“%1”不是普通工作表（根元素 %2），本程序不能读取").arg(part, rootName));
    }
    if (!root.child("sheetData")) worksheetChild(root, "sheetData");
}

// A sheet's part read whole, up to what needs the book: its DOM and its cells in pieces, not
// yet joined. Touches nothing but the sheet and reads the package only, so that the sheets of
// a book are read so side by side.
struct ParsedSheet {
    std::vector<Piece> pieces;
    bool cells = false;                 // the part holds cells to join
    std::exception_ptr fault;           // the first thing that did not read, thrown in the sheet's turn
};

// With `unusual` (its cells hold markup their reader does not read in place: LeavesSubset) the
// part is scanned for its names and its cells made plain before they are read; a part found so
// as it is read is read again that way.
ParsedSheet parseWholeSheet(Worksheet& ws, const Package& pkg, bool date1904, int threads, bool unusual = false) {
    ParsedSheet out;
    try {
        const QString& part = fileOf(ws).part;
        for (;;) {
            SheetSplit split;
            std::vector<QByteArray> held = pkg.getPieces(part);
            // the pieces go as they are where no declaration among the cells binds their names anew
            if (unusual || held.size() < 2 || !splitPieces(held, split) || runsDeclare(split.runs)) {
                split = SheetSplit();
                QByteArray xml = held.size() == 1 ? std::move(held.front()) : pkg.get(part);
                held.clear();
                xml = utf8Part(xml, part);
                xml = unusual ? checkedNames(xml, part, kMainNames) : namedByNamespace(xml, part, kMainNames);
                if (xml.isEmpty()) throw SheetError(QStringLiteral("工作簿缺少工作表部件“%1”").arg(clip(part)));
                split = splitWhole(std::move(xml), part);
                if (unusual && !split.runs.empty()) plainCells(split, ws.Name(), part);
            }
            readSheetDom(ws, split.rest, part);
            if (split.runs.empty()) return out;
            SheetPlace place{part, ws.Name()};
            place.named = true;
            place.plain = unusual;
            qint64 length = 0;
            for (const TextRun& r : split.runs) length += r.end - r.begin;
            int count = int(std::clamp<qint64>(length / (512 << 10), 1, usableProcessors() * 3));
            // a cut must not fall inside an XML comment: with comments the cells are read in one piece
            if (split.commented) count = 1;
            std::vector<QByteArray> bridges;
            out.pieces = cutIntoPieces(split.runs, count, bridges);
            SlabPool slabs(cellBytesGuess(std::size_t(length)), threads);
            // a piece's fault counts only where no piece left the reader's subset: the piece
            // may have started inside what the one before it found unusual
            std::vector<std::exception_ptr> faults(out.pieces.size());
            runParallel(int(out.pieces.size()), [&](int i) {
                try {
                    slabs.with([&](CellSlabs& s) { SheetDataParser(out.pieces[std::size_t(i)], s, date1904, place, i == 0).parse(); });
                } catch (...) {
                    faults[std::size_t(i)] = std::current_exception();
                }
            }, threads);
            if (!unusual && std::any_of(out.pieces.begin(), out.pieces.end(), [](const Piece& pc) { return pc.unusual; })) {
                out.pieces.clear();
                unusual = true;
                continue;
            }
            for (const std::exception_ptr& f : faults) if (f) std::rethrow_exception(f);
            out.cells = true;
            return out;
        }
    } catch (...) {
        out.fault = std::current_exception();
        out.pieces.clear();
    }
    return out;
}

// The cells of a parsed sheet into the book, then what the sheet's relationships name.
void joinSheet(Worksheet& ws, Workbook& wb, Package& pkg, ParsedSheet& parsed, const std::function<void()>& waitForStrings,
               ReadState& state) {
    if (parsed.fault) std::rethrow_exception(parsed.fault);
    const QString& part = fileOf(ws).part;
    if (parsed.cells) {
        releaseIfLarge(pkg, part);
        waitForStrings();
        joinPieces(ws, wb, parsed.pieces, state);
        settleSharedFormulas(ws);
        shareFilledColumns(ws);
    } else {
        waitForStrings();
    }
    parsed.pieces.clear();
    const Rels rels = parseRels(pkg.get(relsPathOf(part)), relsPathOf(part));
    readSheetModel(ws, wb, pkg, rels, state);
}

// Whether the sheet's part is read whole, and small enough to be read beside others.
bool readWholeBeside(const Package& pkg, const QString& part) {
    return pkg.blockCount(part) == 0 && pkg.inflatedSize(part) <= kReleaseAbove;
}

void readSheet(Worksheet& ws, Workbook& wb, Package& pkg, const std::function<void()>& waitForStrings, ReadState& state) {
    const QString& part = fileOf(ws).part;
    SheetSplit split;
    std::vector<Piece> pieces;
    std::exception_ptr cellFault;       // thrown once the text around the cells has been read
    SheetPlace place{part, ws.Name()};
    bool unusual = false;
    if (!readBlocks(pkg, place, wb.Date1904(), split, pieces, cellFault, unusual)) {
        ParsedSheet parsed = parseWholeSheet(ws, pkg, wb.Date1904(), usableProcessors(), unusual);
        joinSheet(ws, wb, pkg, parsed, waitForStrings, state);
        return;
    }
    readSheetDom(ws, split.rest, part);
    if (cellFault) std::rethrow_exception(cellFault);
    if (!pieces.empty()) {
        releaseIfLarge(pkg, part);
        waitForStrings();
        joinPieces(ws, wb, pieces, state);
        settleSharedFormulas(ws);
        shareFilledColumns(ws);
    } else {
        waitForStrings();
    }
    const Rels rels = parseRels(pkg.get(relsPathOf(part)), relsPathOf(part));
    readSheetModel(ws, wb, pkg, rels, state);
}

// A cell holding a longer text than a spreadsheet program holds refuses the file, naming the
// cell: copied or saved on, it would make a file no other program opens.
void refuseLongTexts(const Workbook& wb, const QString& file) {
    const OverlongText t = findOverlongText(wb);
    if (!t) return;
    throw SheetError(QStringLiteral("“%1”的工作表“%2”单元格 %3%4 有 %5 个字符，超过了一个单元格最多容纳的 %6 个字符，本程序不能打开。"
                                    "请在电子表格程序中缩短这个单元格的文字后再试。")
                         .arg(file, clip(t.sheet->Name()), columnName(t.cell.col))
                         .arg(t.cell.row)
                         .arg(t.length)
                         .arg(kMaxCellText));
}

// Whether the file's extended properties carry the version our saves write beside our
// calcId; a missing or unreadable part is another writer's.
bool ownExtendedProperties(const Package& pkg, const Rels& top) {
    const Rel* r = top.byType(kRelExtendedProps);
    const QString part = r && !r->external ? resolvePartName(QString(), r->target) : QString();
    if (part.isEmpty() || !pkg.has(part)) return false;
    const QByteArray xml = partText(pkg, part);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), std::size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8)) return false;
    return std::strcmp(doc.document_element().child("AppVersion").child_value(), kOwnAppVersion) == 0;
}

} // namespace

int sheetPartsReadWhole() { return partsReadWhole; }

void initSheetDom(Worksheet& ws) {
    fileOf(ws).dom = std::make_unique<pugi::xml_document>();
    static const char* const kNew =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"14.25\"/><sheetData/>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";
    fileOf(ws).dom->load_string(kNew);
    fileOf(ws).part.clear();
    fileOf(ws).relId.clear();
    fileOf(ws).dirty = true;
}

void load(Workbook& wb, const QString& path) { load(wb, path, ReadLimits()); }

// The parsing threads each get a heap of their own. glibc raises its thresholds each time a
// large block goes back to the system, after which the free top of a thread's heap is kept
// for good (malloc_trim() trims the main heap only): tens of megabytes per book, held idle
// after loading. Fixed thresholds give a thread's heap back once the parsing is done.
void keepThreadHeapsTrimmed() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 2 << 20);
    });
}

void load(Workbook& wb, const QString& path, const ReadLimits& limits) {
    keepThreadHeapsTrimmed();
    // large sheet parts stay compressed until their cells are read, block by block
    std::unique_ptr<Package> pkg = Package::read(path, limits.maxInflated, true);
    ReadState taken;
    taken.cellBudget = limits.maxCells;
    const QString file = QFileInfo(path).fileName();
    if (!pkg->has(QStringLiteral("[Content_Types].xml")))
        throw SheetError(QStringLiteral("“%1”不是有效的工作簿：缺少 [Content_Types].xml").arg(file));
    {
        pugi::xml_document ct;
        parseXml(ct, pkg->get(QStringLiteral("[Content_Types].xml")), QStringLiteral("[Content_Types].xml"), kContentTypesNames);
    }
    const Rels top = parseRels(pkg->get(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    const Rel* doc = top.byType(kRelOfficeDoc);
    if (!doc && top.byType(kRelOfficeDocStrict)) refuseStrict(file, QStringLiteral("_rels/.rels"));
    const QString wbPart = doc ? resolvePartName(QString(), doc->target) : QString();
    if (wbPart.isEmpty() || !pkg->has(wbPart))
        throw SheetError(QStringLiteral("“%1”不是有效的工作簿：缺少工作簿部件").arg(file));
    fileOf(wb).workbookDom = std::make_unique<pugi::xml_document>();
    parseXml(*fileOf(wb).workbookDom, pkg->get(wbPart), wbPart);
    pugi::xml_node wroot = fileOf(wb).workbookDom->child("workbook");
    if (!wroot) throw SheetError(QStringLiteral("“%1”的工作簿部件缺少 workbook 元素").arg(file));
    const QString wbDir = dirOf(wbPart);
    const Rels wrels = parseRels(pkg->get(relsPathOf(wbPart)), relsPathOf(wbPart));

    wb.setDate1904(wroot.child("workbookPr").attribute("date1904").as_bool());
    wb.setPrecisionAsDisplayed(!wroot.child("calcPr").attribute("fullPrecision").as_bool(true));

    // the shared strings are read beside the sheets' cells, which wait for them only to join
    std::thread stringsThread;
    std::exception_ptr stringsError;
    QString sstPart;
    if (const Rel* r = wrels.byType(kRelSst)) {
        const QString p = resolvePartName(wbDir, r->target);
        if (pkg->has(p)) {
            sstPart = p;
            stringsThread = std::thread([&wb, &stringsError, xml = pkg->get(p), p, maxStrings = limits.maxStrings]() {
                try { readSharedStrings(wb, xml, p, maxStrings); } catch (...) { stringsError = std::current_exception(); }
            });
        }
    }
    auto waitForStrings = [&]() {
        if (stringsThread.joinable()) stringsThread.join();
        if (stringsError) std::rethrow_exception(std::exchange(stringsError, nullptr));
    };
    struct Joiner { std::thread& t; ~Joiner() { if (t.joinable()) t.join(); } } joiner{stringsThread};
    if (const Rel* r = wrels.byType(kRelStyles)) {
        const QString p = resolvePartName(wbDir, r->target);
        if (pkg->has(p)) wb.styles().load(readablePart(pkg->get(p), p, kMainNames), p, limits.maxStyles);
    }
    if (const Rel* r = wrels.byType(kRelTheme)) {
        const QString p = resolvePartName(wbDir, r->target);
        if (pkg->has(p)) wb.styles().setThemeColors(theme::readColors(pkg->get(p), p));
    }

    // The sheets as the workbook lists them. Small parts read whole are parsed side by side
    // first (each part once, and no more of them than a bound, so that a book of very many
    // sheets is still held to the cell budget as it is read); every sheet is then taken into
    // the book in its turn, where a fault of its own is told as if read one after another.
    struct Listed {
        std::unique_ptr<Worksheet> ws;
        bool worksheet = false;
        std::exception_ptr fault;           // the listing's: stops the sheets there
        std::optional<ParsedSheet> parsed;
    };
    std::vector<Listed> listed;
    {
        QSet<QString> beside;
        qint64 besideBytes = 0;
        constexpr qint64 kBesideBytes = qint64(64) << 20;
        for (pugi::xml_node s : wroot.child("sheets").children("sheet")) {
            Listed l;
            try {
                const QString name = QString::fromUtf8(s.attribute("name").value());
                const QString rid = QString::fromUtf8(s.attribute("r:id").value());
                const Rel* r = wrels.byId(rid);
                if (!r) throw SheetError(QStringLiteral("“%1”的工作表“%2”缺少关系 %3").arg(file, clip(name), clip(rid)));
                const QString part = resolvePartName(wbDir, r->target);
                if (part.isEmpty()) throw SheetError(QStringLiteral("“%1”的工作表“%2”指向包外的部件").arg(file, clip(name)));
                l.ws = std::make_unique<Worksheet>(&wb, name);
                fileOf(*l.ws).part = part;
                fileOf(*l.ws).relId = rid;
                const QString state = QString::fromUtf8(s.attribute("state").value());
                l.ws->visible_ = state == QLatin1String("hidden") ? xlSheetHidden : state == QLatin1String("veryHidden") ? xlSheetVeryHidden : xlSheetVisible;
                l.worksheet = r->type == QLatin1String(kRelWorksheet);
                if (l.worksheet && pkg->has(part) && readWholeBeside(*pkg, part) && !beside.contains(part)
                    && besideBytes + pkg->inflatedSize(part) <= kBesideBytes) {
                    beside.insert(part);
                    besideBytes += pkg->inflatedSize(part);
                    l.parsed.emplace();
                }
            } catch (...) {
                l.fault = std::current_exception();
                listed.push_back(std::move(l));
                break;
            }
            listed.push_back(std::move(l));
        }
        std::vector<Listed*> toParse;
        for (Listed& l : listed)
            if (l.parsed) toParse.push_back(&l);
        const bool date1904 = wb.Date1904();
        runParallel(int(toParse.size()), [&](int k) {
            Listed& l = *toParse[std::size_t(k)];
            *l.parsed = parseWholeSheet(*l.ws, *pkg, date1904, 1);
        });
    }
    for (Listed& l : listed) {
        if (l.fault) std::rethrow_exception(l.fault);
        if (!l.worksheet) {
            // chart sheets and dialog sheets are kept as parts; they are not worksheets
            fileOf(wb).graveyard_.push_back(std::move(l.ws));
            continue;
        }
        Worksheet& ws = *l.ws;
        const QString& part = fileOf(ws).part;
        // two sheets cannot be one part: reading it twice would double its cost with each copy
        if (!taken.claim(part))
            throw SheetError(QStringLiteral("“%1”已损坏：工作表“%2”与另一个工作表指向同一个部件“%3”").arg(file, clip(ws.Name()), clip(part)));
        if (l.parsed) joinSheet(ws, wb, *pkg, *l.parsed, waitForStrings, taken);
        else readSheet(ws, wb, *pkg, waitForStrings, taken);
        l.parsed.reset();
        // big sheet parts are not kept twice: the model holds them, the file their bytes
        releaseIfLarge(*pkg, part);
        fileOf(ws).dirty = false;
        fileOf(ws).viewDirty = false;
        wb.sheets_.push_back(std::move(l.ws));
    }
    waitForStrings();
    pkg->checkDeferred();
    refuseLongTexts(wb, file);
    // no cell shows the texts cut short: their starts stay as entries nothing refers to
    fileOf(wb).overlong_.clear();
    if (wb.sheets_.empty()) throw SheetError(QStringLiteral("“%1”中没有工作表").arg(file));
    const int activeTab = wroot.child("bookViews").child("workbookView").attribute("activeTab").as_int();
    // activeTab counts every sheet, chart sheets included
    int tab = 0;
    Worksheet* active = nullptr;
    for (pugi::xml_node s : wroot.child("sheets").children("sheet")) {
        if (tab == activeTab) active = wb.findSheet(QString::fromUtf8(s.attribute("name").value()));
        ++tab;
    }
    if (!active || active->Visible() != xlSheetVisible) {
        active = nullptr;
        for (const auto& s : wb.sheets_) if (s->Visible() == xlSheetVisible) { active = s.get(); break; }
        if (!active) active = wb.sheets_.front().get();
    }
    wb.setActiveSheet(active);
    std::vector<QString> sheetNames;           // localSheetId indexes the <sheets> list in file order
    for (pugi::xml_node s : wroot.child("sheets").children("sheet")) sheetNames.push_back(QString::fromUtf8(s.attribute("name").value()));
    for (pugi::xml_node dn : wroot.child("definedNames").children("definedName")) {
        DefinedName n;
        // both may carry characters XML cannot, in the file's _xHHHH_ escape
        n.name = decodeXmlEscapes(QString::fromUtf8(dn.attribute("name").value()));
        n.refersTo = decodeXmlEscapes(textOf(dn));
        n.hidden = dn.attribute("hidden").as_bool();
        if (pugi::xml_attribute ls = dn.attribute("localSheetId")) {
            const long long i = toLong(ls.value(), -1);
            if (i >= 0 && i < (long long)sheetNames.size()) n.scope = wb.findSheet(sheetNames[std::size_t(i)]);
            if (!n.scope) continue;
        }
        for (pugi::xml_attribute a : dn.attributes()) {
            const std::string_view an(a.name());
            if (an == "name" || an == "localSheetId" || an == "hidden") continue;
            n.rawAttrs += ' ';
            n.rawAttrs += a.name();
            n.rawAttrs += "=\"";
            xml::appendEscaped(n.rawAttrs, QString::fromUtf8(a.value()), true);
            n.rawAttrs += '"';
        }
        wb.Names().push_back(n);
    }
    // A writer that leaves calculation to the reader stores formulas without values, or asks
    // for a full calculation: that is done below, before anyone reads a value. A file whose
    // values are all there, or that this engine saved, is taken as it is. Our calcId alone
    // proves nothing: other writers copy calcPr as they found it.
    const pugi::xml_node calcPr = wroot.child("calcPr");
    const bool fullCalc = calcPr.attribute("fullCalcOnLoad").as_bool()
                       && !(calcPr.attribute("calcId").as_uint() == kOwnCalcId && ownExtendedProperties(*pkg, top));
    // what the model has taken in is kept compressed until a save needs the bytes again
    pkg->pack(kPackAbove);
    // the parsing threads' scratch memory goes back to the system, not to idle heaps
    ::malloc_trim(0);
    fileOf(wb).package = std::move(pkg);
    fileOf(wb).structureDirty = false;
    for (const auto& s : wb.sheets_) { fileOf(*s).dirty = false; fileOf(*s).viewDirty = false; fileOf(*s).formulasChanged = false; }
    for (Worksheet* ws : taken.rewrite) fileOf(*ws).dirty = true;
    if (fullCalc) recalculateAll(wb);
    else if (taken.uncached) calculateUncached(wb);
}

} // namespace sheet::xlsx
