/*
 * Turns the styles part of a workbook into record lists that cells refer to by index, lets edits
 * add records, and writes the part back. Loading scans the markup once for the extent of each
 * list, builds a DOM of the part with every non-empty list's content replaced by a placeholder,
 * then reads the records in small batches into vectors. The add methods look a record up by its
 * text key and append it only when it is new. Saving appends to the DOM just the records past the
 * counts already written, then puts the kept text back over the placeholders. Tables must
 * therefore only grow, and the kept offsets, the kept text and the DOM must change together. The
 * last functions turn colour specs into RGB through theme, palette and tint.
 */
#include "platform/sheet/styles.h"

#include "platform/sheet/numfmt.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/theme.h"
#include "platform/sheet/xlsx_internal.h"
#include "platform/sheet/xmlutil.h"

#include <bit>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <sstream>

namespace sheet {

namespace {

// Parsed by load() when it is given no bytes. It goes through the same path as a file's part, so
// it must stay well formed and keep its two leading fills, none and gray125, which spreadsheet
// programs expect at ids 0 and 1.
const char* const kDefaultStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"等线\"/><family val=\"2\"/>"
    "<charset val=\"134\"/><scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment vertical=\"center\"/></xf></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" defaultPivotStyle=\"PivotStyleLight16\"/>"
    "</styleSheet>";

QString s(const pugi::char_t* v) { return QString::fromUtf8(v); }

// The texts records repeat ("thin", "center", a font's name) shared between them, so that a
// million records of one look do not hold a million copies of them.
class SharedTexts {
public:
    // A hit returns a QString that shares its buffer with the earlier ones. Empty text gives a
    // null QString without touching the map.
    QString operator()(const pugi::char_t* v) {
        if (!*v) return QString();
        // The key borrows the bytes of v, so a lookup allocates nothing. The insert below makes a
        // deep copy, because v belongs to a batch DOM that is gone before this map is.
        const QByteArray key = QByteArray::fromRawData(v, qsizetype(std::strlen(v)));
        const auto it = seen_.constFind(key);
        if (it != seen_.constEnd()) return *it;
        QString text = QString::fromUtf8(key);
        // a file of texts that never repeat does not grow this beyond a few
        if (seen_.size() < kMost) seen_.insert(QByteArray(key.constData(), key.size()), text);
        return text;
    }

private:
    // Once this many texts are held, new ones are converted afresh each time, while those already
    // held go on being shared.
    static constexpr qsizetype kMost = 4096;
    QHash<QByteArray, QString> seen_;
};

// The first of rgb, theme, indexed and auto decides the kind. A missing node gives kind None,
// which writeColor() leaves out again.
ColorSpec readColor(pugi::xml_node n) {
    ColorSpec c;
    if (!n) return c;
    // Read as hex with the alpha in the top byte: FFFF0000 becomes 0xFFFF0000, and resolveRgb()
    // later masks it to 0xFF0000.
    if (auto a = n.attribute("rgb")) { c.kind = ColorSpec::Rgb; c.argb = static_cast<std::uint32_t>(std::strtoul(a.value(), nullptr, 16)); }
    else if (auto t = n.attribute("theme")) { c.kind = ColorSpec::Theme; c.theme = t.as_int(); }
    else if (auto ix = n.attribute("indexed")) { c.kind = ColorSpec::Indexed; c.indexed = ix.as_int(); }
    else if (n.attribute("auto").as_bool()) c.kind = ColorSpec::Auto;
    c.tint = n.attribute("tint").as_double();
    return c;
}

// The inverse of readColor(). None writes no element at all, so a colour that was absent stays
// absent.
void writeColor(std::string& o, const char* tag, const ColorSpec& c) {
    if (c.kind == ColorSpec::None) return;
    o += '<'; o += tag;
    char buf[16];
    switch (c.kind) {
    case ColorSpec::Rgb: std::snprintf(buf, sizeof buf, "%08X", c.argb); o += " rgb=\""; o += buf; o += '"'; break;
    case ColorSpec::Theme: o += " theme=\""; xml::appendInt(o, c.theme); o += '"'; break;
    case ColorSpec::Indexed: o += " indexed=\""; xml::appendInt(o, c.indexed); o += '"'; break;
    case ColorSpec::Auto: o += " auto=\"1\""; break;
    default: break;
    }
    // A tint of 0 is what readColor() gives when the attribute is missing, so it need not be
    // written.
    if (c.tint != 0) { o += " tint=\""; xml::appendDouble(o, c.tint); o += '"'; }
    o += "/>";
}

FontSpec readFont(pugi::xml_node n, SharedTexts& t) {
    FontSpec f;
    f.name = t(n.child("name").attribute("val").value());
    f.size = n.child("sz").attribute("val").as_double(11);
    // The bare element means on. Only an explicit false value such as val="0" turns it off, and a
    // missing element is off.
    auto flag = [&](const char* tag) {
        pugi::xml_node c = n.child(tag);
        return c && c.attribute("val").as_bool(true);
    };
    f.bold = flag("b");
    f.italic = flag("i");
    f.strike = flag("strike");
    // An underline element without a value means single; no element leaves the text empty.
    // fontXml() turns both back into the same form.
    if (pugi::xml_node u = n.child("u")) f.underline = u.attribute("val") ? t(u.attribute("val").value()) : QStringLiteral("single");
    f.color = readColor(n.child("color"));
    f.family = n.child("family").attribute("val").as_int();
    // Character set 0 is a real value, so absence needs its own mark, -1, which fontXml() tests
    // for.
    f.charset = n.child("charset") ? n.child("charset").attribute("val").as_int() : -1;
    f.scheme = t(n.child("scheme").attribute("val").value());
    f.vertAlign = t(n.child("vertAlign").attribute("val").value());
    return f;
}

// Family 0, charset -1 and empty texts are left out, since readFont() gives those same values when
// the element is missing.
std::string fontXml(const FontSpec& f) {
    std::string o = "<font>";
    if (f.bold) o += "<b/>";
    if (f.italic) o += "<i/>";
    if (f.strike) o += "<strike/>";
    if (!f.underline.isEmpty()) o += f.underline == QLatin1String("single") ? "<u/>" : "<u" + xml::attr("val", f.underline) + "/>";
    if (!f.vertAlign.isEmpty()) o += "<vertAlign" + xml::attr("val", f.vertAlign) + "/>";
    o += "<sz val=\""; xml::appendDouble(o, f.size); o += "\"/>";
    writeColor(o, "color", f.color);
    o += "<name" + xml::attr("val", f.name) + "/>";
    if (f.family) { o += "<family val=\""; xml::appendInt(o, f.family); o += "\"/>"; }
    if (f.charset >= 0) { o += "<charset val=\""; xml::appendInt(o, f.charset); o += "\"/>"; }
    if (!f.scheme.isEmpty()) o += "<scheme" + xml::attr("val", f.scheme) + "/>";
    o += "</font>";
    return o;
}

// A fill is either a pattern or a gradient. An element with neither leaves the FillSpec at its
// defaults.
FillSpec readFill(pugi::xml_node n, SharedTexts& t) {
    FillSpec f;
    if (pugi::xml_node p = n.child("patternFill")) {
        f.pattern = p.attribute("patternType") ? t(p.attribute("patternType").value()) : QStringLiteral("none");
        f.fg = readColor(p.child("fgColor"));
        f.bg = readColor(p.child("bgColor"));
    } else if (n.child("gradientFill")) {
        f.gradient = true;
        std::ostringstream os;
        // The whole gradient is kept as its raw markup in the pattern text. Two different
        // gradients thus get different keys, although no field describes their stops.
        n.print(os, "", pugi::format_raw);
        f.pattern = QStringLiteral("gradient:") + QString::fromStdString(os.str());
    }
    return f;
}

// Writes pattern fills only. With neither colour set, the pattern element closes itself.
std::string fillXml(const FillSpec& f) {
    std::string o = "<fill><patternFill" + xml::attr("patternType", f.pattern);
    if (f.fg.kind == ColorSpec::None && f.bg.kind == ColorSpec::None) return o + "/></fill>";
    o += '>';
    writeColor(o, "fgColor", f.fg);
    writeColor(o, "bgColor", f.bg);
    o += "</patternFill></fill>";
    return o;
}

// The position here is the index into BorderSpec::sides, for reading and writing alike: 0 left, 1
// right, 2 top, 3 bottom, 4 diagonal.
const char* const kSideTags[5] = {"left", "right", "top", "bottom", "diagonal"};

BorderSpec readBorder(pugi::xml_node n, SharedTexts& t) {
    BorderSpec b;
    for (int i = 0; i < 5; ++i) {
        pugi::xml_node sd = n.child(kSideTags[i]);
        // Some files name the sides by reading direction; start is taken as left and end as right,
        // and only when the usual element is missing.
        if (!sd && i == 0) sd = n.child("start");
        if (!sd && i == 1) sd = n.child("end");
        b.sides[i].style = t(sd.attribute("style").value());
        b.sides[i].color = readColor(sd.child("color"));
    }
    b.diagUp = n.attribute("diagonalUp").as_bool();
    b.diagDown = n.attribute("diagonalDown").as_bool();
    return b;
}

// All five side elements are written, in the order of kSideTags. A side without a style is written
// empty, so a colour on it is dropped.
std::string borderXml(const BorderSpec& b) {
    std::string o = "<border";
    if (b.diagUp) o += " diagonalUp=\"1\"";
    if (b.diagDown) o += " diagonalDown=\"1\"";
    o += '>';
    for (int i = 0; i < 5; ++i) {
        const BorderLine& l = b.sides[i];
        o += '<'; o += kSideTags[i];
        if (l.style.isEmpty()) { o += "/>"; continue; }
        o += xml::attr("style", l.style);
        if (l.color.kind == ColorSpec::None) { o += "/>"; continue; }
        o += '>';
        writeColor(o, "color", l.color);
        o += "</"; o += kSideTags[i]; o += '>';
    }
    o += "</border>";
    return o;
}

// The ids are taken as the file states them, unchecked; font(), fill(), border() and styleXf()
// deal with those out of range. The apply attributes are not read, so an alignment or protection
// element counts whenever it is present.
XfSpec readXf(pugi::xml_node n, SharedTexts& t) {
    XfSpec x;
    x.numFmtId = n.attribute("numFmtId").as_int();
    x.fontId = n.attribute("fontId").as_int();
    x.fillId = n.attribute("fillId").as_int();
    x.borderId = n.attribute("borderId").as_int();
    x.xfId = n.attribute("xfId").as_int();
    x.quotePrefix = n.attribute("quotePrefix").as_bool();
    if (pugi::xml_node a = n.child("alignment")) {
        x.hAlign = t(a.attribute("horizontal").value());
        x.vAlign = t(a.attribute("vertical").value());
        x.wrap = a.attribute("wrapText").as_bool();
        x.shrink = a.attribute("shrinkToFit").as_bool();
        x.indent = a.attribute("indent").as_int();
        x.rotation = a.attribute("textRotation").as_int();
        x.readingOrder = a.attribute("readingOrder").as_int();
    }
    if (pugi::xml_node p = n.child("protection")) {
        // A protection element that does not mention locked means locked, hence the default of
        // true here.
        x.locked = p.attribute("locked").as_bool(true);
        x.hiddenFormula = p.attribute("hidden").as_bool();
    }
    return x;
}

// The cellXf argument is false for records of cellStyleXfs, which carry no xfId because they are
// themselves what an xfId points at.
std::string xfXml(const XfSpec& x, bool cellXf) {
    std::string o = "<xf numFmtId=\"";
    xml::appendInt(o, x.numFmtId); o += "\" fontId=\"";
    xml::appendInt(o, x.fontId); o += "\" fillId=\"";
    xml::appendInt(o, x.fillId); o += "\" borderId=\"";
    xml::appendInt(o, x.borderId); o += '"';
    if (cellXf) { o += " xfId=\""; xml::appendInt(o, x.xfId); o += '"'; }
    if (x.quotePrefix) o += " quotePrefix=\"1\"";
    // These two decide both the apply attribute and whether the child element is written, so the
    // two cannot disagree.
    const bool align = !x.hAlign.isEmpty() || !x.vAlign.isEmpty() || x.wrap || x.shrink || x.indent || x.rotation || x.readingOrder;
    const bool prot = !x.locked || x.hiddenFormula;
    // The apply attributes are derived from the ids: numFmtId 14 with font, fill and border 0
    // yields applyNumberFormat alone.
    if (x.numFmtId) o += " applyNumberFormat=\"1\"";
    if (x.fontId) o += " applyFont=\"1\"";
    if (x.fillId) o += " applyFill=\"1\"";
    if (x.borderId) o += " applyBorder=\"1\"";
    if (align) o += " applyAlignment=\"1\"";
    if (prot) o += " applyProtection=\"1\"";
    if (!align && !prot) return o + "/>";
    o += '>';
    if (align) {
        o += "<alignment";
        if (!x.hAlign.isEmpty()) o += xml::attr("horizontal", x.hAlign);
        if (!x.vAlign.isEmpty()) o += xml::attr("vertical", x.vAlign);
        if (x.rotation) { o += " textRotation=\""; xml::appendInt(o, x.rotation); o += '"'; }
        if (x.wrap) o += " wrapText=\"1\"";
        if (x.indent) { o += " indent=\""; xml::appendInt(o, x.indent); o += '"'; }
        if (x.shrink) o += " shrinkToFit=\"1\"";
        if (x.readingOrder) { o += " readingOrder=\""; xml::appendInt(o, x.readingOrder); o += '"'; }
        o += "/>";
    }
    if (prot) {
        o += "<protection";
        if (!x.locked) o += " locked=\"0\"";
        if (x.hiddenFormula) o += " hidden=\"1\"";
        o += "/>";
    }
    o += "</xf>";
    return o;
}

// pugixml parses a copy of the text into the parent's document, so the string may be a temporary.
void appendChildXml(pugi::xml_node parent, const std::string& text) {
    parent.append_buffer(text.data(), text.size());
}

// The list `after` names, in schema order and ended by null, the elements that must stand before
// this one.
pugi::xml_node ensureChild(pugi::xml_node root, const char* name, const char* const* after) {
    if (pugi::xml_node n = root.child(name)) return n;
    // insert after the last present predecessor, keeping the schema order
    pugi::xml_node prev;
    // The loop does not stop at a hit, so the latest predecessor wins: for borders in a part with
    // numFmts and fills but no fonts, the new element goes after fills. With none present it
    // becomes the first child.
    for (const char* const* a = after; *a; ++a) if (pugi::xml_node p = root.child(*a)) prev = p;
    return prev ? root.insert_child_after(name, prev) : root.prepend_child(name);
}

} // namespace

// The keys are built by appending: they are made for every cell a format edit touches, and
// QString::arg's placeholder scans dominated a sheet's shading.
ColorSpec ColorSpec::ofIndex(int idx, double tint) {
    // Accepts the automatic index or a palette number from 1 to 56, and throws for anything else
    // before a colour is made.
    if (idx != kAutomaticIndex && (idx < 1 || idx > 56)) throw SheetError(QStringLiteral("边框颜色索引 %1 无效").arg(idx));
    ColorSpec c;
    c.kind = idx == kAutomaticIndex ? Auto : Indexed;
    // The file's numbering puts this palette at 8 to 63, so 1 becomes 8 and 56 becomes 63.
    // resolveRgb() takes the 7 off again.
    if (c.kind == Indexed) c.indexed = idx + 7;
    c.tint = tint;
    return c;
}

namespace {
// The tint in a key: its bits tell two tints apart exactly as printing all 17 digits did (every
// NaN is one), at a fraction of the cost; keys are compared, never read.
quint64 tintBits(double tint) {
    // NaNs can differ in their bits. All ones is itself a NaN pattern, so no ordinary tint shares
    // this value.
    if (std::isnan(tint)) return ~quint64(0);
    return std::bit_cast<quint64>(tint);
}
} // namespace

// Every field goes in, whatever the kind, and the slashes keep neighbouring numbers apart: 1 and
// 23 do not read as 12 and 3.
QString ColorSpec::key() const {
    QString k;
    k.reserve(48);
    k += QString::number(int(kind)) + QLatin1Char('/') + QString::number(argb) + QLatin1Char('/') + QString::number(theme) +
         QLatin1Char('/') + QString::number(indexed) + QLatin1Char('/') + QString::number(tintBits(tint), 16);
    return k;
}

// Covers each field that fontXml() writes. A field added to FontSpec must be added here too, or
// addFont() would return an existing font that differs in it.
QString FontSpec::key() const {
    return QStringLiteral("%1|%2|%3%4%5|%6|%7|%8|%9|").arg(name).arg(size).arg(bold).arg(italic).arg(strike)
        .arg(underline, color.key()).arg(family).arg(charset) + scheme + '|' + vertAlign;
}

// The gradient flag needs no place of its own, as the pattern text of a gradient starts with
// "gradient:".
QString FillSpec::key() const { return pattern + '|' + fg.key() + '|' + bg.key(); }

// The sides are joined in their fixed order, so the same line on the left and on the right gives
// different keys.
QString BorderSpec::key() const {
    QString k;
    for (const BorderLine& l : sides) k += l.style + ':' + l.color.key() + '|';
    return k + QString::number(diagUp) + QString::number(diagDown);
}

// Fonts, fills, borders and formats take part by id, not by content. Two looks share an xf only if
// their parts were first passed through addFont() and its siblings, which give equal parts equal
// ids.
QString XfSpec::key() const {
    auto flag = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    const QLatin1Char comma(',');
    QString k;
    k.reserve(64);
    k += QString::number(numFmtId) + comma + QString::number(fontId) + comma + QString::number(fillId) + comma +
         QString::number(borderId) + comma + QString::number(xfId) + comma + hAlign + comma + vAlign + comma + flag(wrap) +
         flag(shrink) + comma + QString::number(indent) + comma + QString::number(rotation) + comma + flag(locked) +
         flag(hiddenFormula) + flag(quotePrefix) + comma + QString::number(readingOrder);
    return k;
}

// A table is usable from the start: it holds the built-in defaults until load() replaces them.
StyleTable::StyleTable() : doc_(std::make_unique<pugi::xml_document>()) { buildDefault(); }
// Defined here, where xml_document is a complete type, because destroying the unique_ptr needs it.
StyleTable::~StyleTable() = default;

// Empty bytes select kDefaultStyles. Its lists hold 7 records, far below the limit passed.
void StyleTable::buildDefault() { load(QByteArray(), QStringLiteral("xl/styles.xml"), 1000); }

namespace {

// A list of the part (a child of its root) as its text holds it.
struct ListText {
    // A view into the text that was scanned, so a ListText must not outlive it.
    std::string_view name;
    // Byte offsets into that text: the first byte after the opening tag, and the first byte of the
    // closing tag.
    qsizetype innerBegin = -1, innerEnd = -1;   // its content; -1 when it closes itself
    long long records = 0;                      // its children
    std::vector<qsizetype> cuts;                // where every kBatch-th child starts
};

// Records are read a batch at a time, each batch a small DOM of its own.
constexpr long long kBatch = 2048;

// Complete only when neither flag is set and badAt is still -1; otherwise the scan stopped early
// and the lists are partial.
struct Outline {
    std::vector<ListText> lists;
    bool tooMany = false, tooDeep = false;
    qsizetype badAt = -1;                       // where the markup stops being well nested
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the construct at p that ends in `close`, or null.
const char* after(const char* p, const char* end, const char* close, std::size_t n) {
    // The search is bounded by `end` and not by a terminating zero. The result is the byte after
    // the closing sequence, where the scan goes on.
    const char* q = static_cast<const char*>(memmem(p, std::size_t(end - p), close, n));
    return q ? q + n : nullptr;
}

// The '>' that ends a tag or declaration begun before p, past quoted values (a number format
// may hold a '>') and, in a document type, its bracketed subset; null when there is none.
const char* tagEnd(const char* p, const char* end) {
    // Holds the quote character that opened the value. Only the same one closes it, so an
    // apostrophe inside double quotes changes nothing.
    char quote = 0;
    int brackets = 0;
    for (; p < end; ++p) {
        if (quote) { if (*p == quote) quote = 0; }
        else if (*p == '"' || *p == '\'') quote = *p;
        else if (*p == '[') ++brackets;
        else if (*p == ']') --brackets;
        else if (*p == '>' && brackets <= 0) return p;
    }
    return nullptr;
}

// Goes through the part's markup once without building it: the root's children with the
// extent of their content and where their children, the records, start. Stops at the
// first fault of nesting, past maxRecords records or at a depth no DOM may hold.
Outline outlineOf(const QByteArray& text, long long maxRecords) {
    Outline o;
    const char* const b = text.constData();
    const char* const e = b + text.size();
    // The names of the open elements; its size tells what the next element is: at 0 the root, at 1
    // a list, at 2 a record, and deeper a part of a record.
    std::vector<std::string_view> open;
    long long records = 0;
    bool root = false;
    // Jumps from one opening bracket to the next, so the text between tags costs only the search.
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '<', std::size_t(e - p))));) {
        const std::size_t left = std::size_t(e - p);
        // Stays null when the construct has no end or may not stand here, such as CDATA outside
        // the root or a document type once the root has begun. The check at the foot of the loop
        // reports both.
        const char* next = nullptr;
        if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) next = after(p + 4, e, "-->", 3);
        else if (left >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) next = open.empty() ? nullptr : after(p + 9, e, "]]>", 3);
        else if (left >= 2 && p[1] == '?') next = after(p + 2, e, "?>", 2);
        else if (left >= 2 && p[1] == '!') next = open.empty() && !root ? tagEnd(p + 2, e) : nullptr, next = next ? next + 1 : nullptr;
        else {
            const bool closing = left >= 2 && p[1] == '/';
            const char* name = p + (closing ? 2 : 1);
            const char* ne = name;
            while (ne < e && !isBlank(*ne) && *ne != '>' && *ne != '/') ++ne;
            // A bracket with no name after it is a fault, the same as a tag that never ends.
            const char* gt = ne == name ? nullptr : tagEnd(ne, e);
            if (!gt) { o.badAt = p - b; return o; }
            const std::string_view n(name, std::size_t(ne - name));
            if (closing) {
                if (open.empty() || open.back() != n) { o.badAt = p - b; return o; }
                open.pop_back();
                // A depth of 1 after the pop means that the element just closed was a list, and it
                // is the last one pushed.
                if (open.size() == 1) o.lists.back().innerEnd = p - b;
            } else {
                // A self-closing element is counted like any other but never opened, so no closing
                // tag is awaited for it.
                const bool self = gt[-1] == '/';
                if (open.empty()) {
                    // A second element outside the root is refused.
                    if (root) { o.badAt = p - b; return o; }
                    root = true;
                } else if (open.size() == 1) {
                    o.lists.push_back({n, self ? -1 : gt + 1 - b, -1, 0, {}});
                } else if (open.size() == 2) {
                    ListText& l = o.lists.back();
                    // Marks records 0, 2048, 4096 and so on, so a list of 5000 has three cuts and
                    // is read in three batches.
                    if (l.records++ % kBatch == 0) l.cuts.push_back(p - b);
                    // This count runs over all lists together, unlike the list's own count, so the
                    // limit holds for the part as a whole.
                    if (++records > maxRecords) { o.tooMany = true; return o; }
                }
                if (!self) {
                    open.push_back(n);
                    // The root counts as depth 1. Checking here keeps too deep a record from ever
                    // reaching the DOM parser.
                    if (int(open.size()) > xlsx::kMaxXmlDepth) { o.tooDeep = true; return o; }
                }
            }
            next = gt + 1;
        }
        if (!next) { o.badAt = p - b; return o; }
        p = next;
    }
    // Elements still open, or no root at all, are reported at the end of the text.
    if (!open.empty() || !root) o.badAt = text.size();
    return o;
}

// The element a list's content stands in as, named so that the part holds no element of that
// name: the part's own elements cannot be taken for it when the content goes back in.
QByteArray keptName(const QByteArray& part) {
    QByteArray name = "zt-kept";
    // The test is for a prefix, so an element zt-kept1 in the part rules out zt-kept as well, then
    // zt-kept1, and zt-kept2 is taken.
    for (int n = 1; part.contains("<" + name); ++n) name = "zt-kept" + QByteArray::number(n);
    return name;
}

// Must match byte for byte what pugixml writes for this element in raw format, because save()
// searches its output for it.
QByteArray placeholder(const QByteArray& name, std::size_t k) { return "<" + name + " n=\"" + QByteArray::number(qulonglong(k)) + "\"/>"; }

} // namespace

// Replaces the whole table. The new contents are built in locals and moved into the members only
// after the last parse check, so a malformed part leaves the old table in place.
void StyleTable::load(const QByteArray& xmlIn, const QString& part, long long maxRecords) {
    // All offsets below, in the outline, the cuts and the kept ranges, are into this UTF-8 text
    // and not into xmlIn.
    const QByteArray xml = xmlIn.isEmpty() ? QByteArray(kDefaultStyles) : xlsx::utf8Part(xmlIn, part);
    // the place told in the file's own bytes, whatever its encoding
    auto malformed = [&](qsizetype at, const QString& why) {
        // The default text has no file behind it, so its offset is used as it stands. The clamp is
        // for faults in a batch's wrapper, whose offset comes out below 0 when the wrapper length
        // is taken off. Bytes are told from 1.
        const qulonglong byte = xmlIn.isEmpty() ? qulonglong(at) : qulonglong(xlsx::fileOffset(xmlIn, xml, std::size_t(std::max<qsizetype>(at, 0))));
        return SheetError(QStringLiteral("样式部件 %1 的 XML 格式错误（第 %2 字节处）：%3").arg(part).arg(byte + 1).arg(why));
    };
    // Nesting, depth and record count are checked on the raw text, before any DOM is built from
    // it.
    const Outline outline = outlineOf(xml, maxRecords);
    if (outline.tooMany)
        throw SheetError(QStringLiteral("样式部件“%1”的样式记录超过 %2 个，本程序不能打开").arg(xlsx::clip(part)).arg(maxRecords));
    if (outline.tooDeep) xlsx::refuseDepth(part);
    if (outline.badAt >= 0) throw malformed(outline.badAt, QStringLiteral("元素没有正确嵌套或结束"));
    // the root and its lists, each list's content one placeholder
    QByteArray skeleton;
    const QByteArray name = keptName(xml);
    // Entry k is the content that the placeholder numbered k stands for, so the order here must
    // not change.
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    std::vector<qsizetype> shift;               // where each placeholder starts in the skeleton
    qsizetype from = 0;
    for (const ListText& l : outline.lists) {
        // A list that closes itself has no content to set aside; its tag is copied along with the
        // text around it.
        if (l.innerBegin < 0) continue;
        // Copies up to and including the list's opening tag. The next copy starts at its closing
        // tag, so both tags stay in the DOM and only the content is swapped out.
        skeleton.append(xml.constData() + from, l.innerBegin - from);
        shift.push_back(skeleton.size());
        skeleton.append(placeholder(name, kept.size()));
        kept.push_back({l.innerBegin, l.innerEnd});
        from = l.innerEnd;
    }
    skeleton.append(xml.constData() + from, xml.size() - from);
    auto doc = std::make_unique<pugi::xml_document>();
    // pugixml parses a copy of the buffer, so the DOM does not depend on skeleton after this
    // function returns.
    const pugi::xml_parse_result res = doc->load_buffer(skeleton.constData(), std::size_t(skeleton.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!res) {
        // the fault's place in the part: past the content the placeholders before it stand for
        qsizetype at = qsizetype(res.offset);
        // Each placeholder passed is exchanged for its content's length. With 5000 bytes of
        // content behind a 16-byte placeholder at 100, a fault at 200 in the skeleton lies at 200
        // + 5000 - 16 = 5184 in the part.
        for (std::size_t k = 0; k < shift.size() && shift[k] < qsizetype(res.offset); ++k)
            at += (kept[k].second - kept[k].first) - placeholder(name, k).size();
        throw malformed(at, xlsx::xmlFaultText(res.status));
    }
    const pugi::xml_node root = doc->child("styleSheet");
    if (!root) throw SheetError(QStringLiteral("样式部件 %1 缺少 styleSheet 元素").arg(part));

    std::vector<FontSpec> fonts;
    std::vector<FillSpec> fills;
    std::vector<BorderSpec> borders;
    std::vector<XfSpec> xfs, styleXfs;
    QHash<int, QString> numFmts;
    std::vector<CellStyle> cellStyles;
    std::vector<ColorSpec> dxfFills;
    std::size_t numFmtCount = 0;
    SharedTexts texts;
    // the root's first list of a name, the one spreadsheet programs read
    auto listOf = [&](const char* name) -> const ListText* {
        const auto l = std::find_if(outline.lists.begin(), outline.lists.end(), [&](const ListText& t) { return t.name == name; });
        return l == outline.lists.end() ? nullptr : &*l;
    };
    // each list's vector made once at its size: grown by doubling, the old copy and the new
    // would be held together
    auto sizeOf = [&](const char* list) { const ListText* l = listOf(list); return l ? std::size_t(l->records) : 0; };
    // The counts include children of any name, so a reservation may exceed what is read, but it is
    // not too small.
    fonts.reserve(sizeOf("fonts"));
    fills.reserve(sizeOf("fills"));
    borders.reserve(sizeOf("borders"));
    styleXfs.reserve(sizeOf("cellStyleXfs"));
    xfs.reserve(sizeOf("cellXfs"));
    dxfFills.reserve(sizeOf("dxfs"));
    // f(record) for each record of the list named so, a batch at a time
    auto records = [&](const char* list, const char* item, const auto& f) {
        // A missing list yields no records, and the fallbacks near the end of load() see to it
        // that the table can still be used.
        const ListText* l = listOf(list);
        if (!l) return;
        for (std::size_t k = 0; k < l->cuts.size(); ++k) {
            // A batch runs to the next cut, and the last one to the end of the content, so the
            // batches cover all the records without overlap.
            const qsizetype begin = l->cuts[k], end = k + 1 < l->cuts.size() ? l->cuts[k + 1] : l->innerEnd;
            // Several records need one root to parse as a document. This wrapper is 10 bytes long,
            // the 10 taken off when a fault is reported below.
            QByteArray batch = "<zt-batch>";
            batch.append(xml.constData() + begin, end - begin);
            batch.append("</zt-batch>");
            pugi::xml_document d;
            // Parsed in place, so the nodes point into batch, which is declared first and
            // therefore outlives d. What f keeps must be copied out of the nodes, as s() and
            // SharedTexts do.
            const pugi::xml_parse_result r = d.load_buffer_inplace(batch.data(), std::size_t(batch.size()), pugi::parse_default, pugi::encoding_utf8);
            if (!r) throw malformed(begin + qsizetype(r.offset) - 10, xlsx::xmlFaultText(r.status));
            // Children of another name are skipped and take no index.
            for (pugi::xml_node n : d.first_child().children(item)) f(n);
        }
    };
    records("numFmts", "numFmt", [&](pugi::xml_node n) {
        // If an id occurs twice, the later code replaces the earlier one. numFmtCount still counts
        // both, since save() writes it as the number of elements.
        numFmts.insert(n.attribute("numFmtId").as_int(), s(n.attribute("formatCode").value()));
        ++numFmtCount;
    });
    records("fonts", "font", [&](pugi::xml_node n) { fonts.push_back(readFont(n, texts)); });
    records("fills", "fill", [&](pugi::xml_node n) { fills.push_back(readFill(n, texts)); });
    records("borders", "border", [&](pugi::xml_node n) { borders.push_back(readBorder(n, texts)); });
    records("cellStyleXfs", "xf", [&](pugi::xml_node n) { styleXfs.push_back(readXf(n, texts)); });
    records("cellXfs", "xf", [&](pugi::xml_node n) { xfs.push_back(readXf(n, texts)); });
    records("cellStyles", "cellStyle", [&](pugi::xml_node n) {
        // builtinId 0 is the Normal style, so a style that names none gets -1.
        cellStyles.push_back({texts(n.attribute("name").value()), n.attribute("xfId").as_int(),
                              n.attribute("builtinId") ? n.attribute("builtinId").as_int() : -1});
    });
    records("dxfs", "dxf", [&](pugi::xml_node d) {
        const pugi::xml_node p = d.child("fill").child("patternFill");
        // Differential formats keep the colour of a solid fill in bgColor; fgColor is asked only
        // when that one is missing or automatic.
        ColorSpec c = readColor(p.child("bgColor"));
        if (c.kind == ColorSpec::None || c.kind == ColorSpec::Auto) c = readColor(p.child("fgColor"));
        // Pushed even when the record has no fill, so that the position in dxfFills_ remains the
        // dxf id.
        dxfFills.push_back(c);
    });

    // Everything that can reject the part lies above; from here on the members are replaced
    // together.
    doc_ = std::move(doc);
    original_ = xmlIn;
    // kept_ holds offsets into this text, so the two belong together. save() replaces both.
    text_ = xml;
    kept_ = std::move(kept);
    keptName_ = name;
    // The orig counts tell how many records are already in the part. save() appends those from
    // there on, so they are taken before the fallback records are added below.
    origFonts_ = fonts.size();
    origFills_ = fills.size();
    origBorders_ = borders.size();
    origXfs_ = xfs.size();
    origStyleXfs_ = styleXfs.size();
    origNumFmts_ = numFmtCount;
    origCellStyles_ = cellStyles.size();
    fonts_ = std::move(fonts);
    fills_ = std::move(fills);
    borders_ = std::move(borders);
    xfs_ = std::move(xfs);
    styleXfs_ = std::move(styleXfs);
    numFmts_ = std::move(numFmts);
    cellStyles_ = std::move(cellStyles);
    dxfFills_ = std::move(dxfFills);
    // The key maps describe the old vectors. They are rebuilt by index() at the first add, so a
    // book that is only read never pays for them.
    fontIdx_.clear(); fillIdx_.clear(); borderIdx_.clear(); xfIdx_.clear(); numFmtIdx_.clear();
    indexed_ = false;
    newNumFmts_.clear(); newCellStyles_.clear();
    // Each of these lists needs a record 0, which the getters fall back to. Having been left out
    // of the orig counts, the record is written with the next save that has changes.
    if (fonts_.empty()) fonts_.push_back(FontSpec());
    if (fills_.empty()) fills_.push_back(FillSpec());
    if (borders_.empty()) borders_.push_back(BorderSpec());
    if (xfs_.empty()) xfs_.push_back(XfSpec());
    if (styleXfs_.empty()) styleXfs_.push_back(XfSpec());
    // One entry per xf: -1 not worked out yet, 0 no date, 1 date.
    dateCache_.assign(xfs_.size(), -1);
    // A file's part counts as unchanged, so save() can return its bytes as they came. The default
    // text has no such bytes and must be written out.
    modified_ = xmlIn.isEmpty();
}

// Run by the add methods before they look anything up. Where a file repeats a record, the later
// index replaces the earlier one in the map, and either would serve. Records added afterwards are
// entered by the add methods themselves.
void StyleTable::index() {
    if (indexed_) return;
    for (std::size_t i = 0; i < fonts_.size(); ++i) fontIdx_.insert(fonts_[i].key(), int(i));
    for (std::size_t i = 0; i < fills_.size(); ++i) fillIdx_.insert(fills_[i].key(), int(i));
    for (std::size_t i = 0; i < borders_.size(); ++i) borderIdx_.insert(borders_[i].key(), int(i));
    for (std::size_t i = 0; i < xfs_.size(); ++i) xfIdx_.insert(xfs_[i].key(), std::uint32_t(i));
    for (auto it = numFmts_.constBegin(); it != numFmts_.constEnd(); ++it) numFmtIdx_.insert(it.value(), it.key());
    indexed_ = true;
}

// An index beyond the table gives record 0, which load() guarantees to exist. The references from
// these getters are valid only until the list next grows.
const XfSpec& StyleTable::xf(std::uint32_t i) const { return xfs_[i < xfs_.size() ? i : 0]; }
// The cast makes a negative index huge, so one comparison catches both ends.
const FontSpec& StyleTable::font(int i) const { return fonts_[std::size_t(i) < fonts_.size() ? i : 0]; }
const FillSpec& StyleTable::fill(int i) const { return fills_[std::size_t(i) < fills_.size() ? i : 0]; }
const BorderSpec& StyleTable::border(int i) const { return borders_[std::size_t(i) < borders_.size() ? i : 0]; }
const XfSpec& StyleTable::styleXf(int i) const { return styleXfs_[std::size_t(i) < styleXfs_.size() ? i : 0]; }

// A format the file defines takes precedence over the built-in one of the same id. An id that
// neither knows counts as General.
QString StyleTable::numFmtCode(int id) const {
    auto it = numFmts_.constFind(id);
    if (it != numFmts_.constEnd()) return *it;
    const QString b = builtinFormatCode(id);
    return b.isEmpty() ? QStringLiteral("General") : b;
}

// Equal fonts get the same id. The vector is only appended to, because ids already handed out are
// positions in it.
int StyleTable::addFont(const FontSpec& f) {
    index();
    const QString k = f.key();
    auto it = fontIdx_.constFind(k);
    if (it != fontIdx_.constEnd()) return *it;
    fonts_.push_back(f);
    modified_ = true;
    return fontIdx_[k] = int(fonts_.size() - 1);
}

int StyleTable::addFill(const FillSpec& f) {
    index();
    const QString k = f.key();
    auto it = fillIdx_.constFind(k);
    if (it != fillIdx_.constEnd()) return *it;
    fills_.push_back(f);
    modified_ = true;
    return fillIdx_[k] = int(fills_.size() - 1);
}

int StyleTable::addBorder(const BorderSpec& b) {
    index();
    const QString k = b.key();
    auto it = borderIdx_.constFind(k);
    if (it != borderIdx_.constEnd()) return *it;
    borders_.push_back(b);
    modified_ = true;
    return borderIdx_[k] = int(borders_.size() - 1);
}

// Tries the codes the table holds, then the built-in ones, and only then makes a new id. An empty
// code means General.
int StyleTable::addNumFmt(const QString& codeIn) {
    index();
    const QString code = codeIn.isEmpty() ? QStringLiteral("General") : codeIn;
    auto it = numFmtIdx_.constFind(code);
    if (it != numFmtIdx_.constEnd()) return *it;
    const int b = builtinFormatId(code);
    // Built-in formats are known by id alone, so no record is added and the table stays
    // unmodified.
    if (b >= 0) return b;
    int id = 176;
    // One above the highest id in use, but at least 176: with 180 in the file the new format gets
    // 181.
    for (auto k = numFmts_.constBegin(); k != numFmts_.constEnd(); ++k) id = std::max(id, k.key() + 1);
    numFmts_.insert(id, code);
    numFmtIdx_.insert(code, id);
    // The formats sit in a map without order, so save() needs this list to know which ones to
    // append.
    newNumFmts_.push_back(id);
    modified_ = true;
    return id;
}

std::uint32_t StyleTable::addXf(const XfSpec& x) {
    index();
    const QString k = x.key();
    auto it = xfIdx_.constFind(k);
    if (it != xfIdx_.constEnd()) return *it;
    xfs_.push_back(x);
    // Keeps the date cache as long as xfs_, with the new entry still unknown.
    dateCache_.push_back(-1);
    modified_ = true;
    return xfIdx_[k] = std::uint32_t(xfs_.size() - 1);
}

// Copies a look from another table by content, since ids mean nothing outside their own workbook.
// The memo maps source index to index here, so one memo serves one pair of tables only.
std::uint32_t StyleTable::importXf(const StyleTable& from, std::uint32_t xfIndex, QHash<std::uint32_t, std::uint32_t>& memo) {
    // The default look maps to the default look here, even if the two workbooks' defaults differ.
    if (xfIndex == 0) return 0;
    auto it = memo.constFind(xfIndex);
    if (it != memo.constEnd()) return *it;
    XfSpec x = from.xf(xfIndex);
    x.fontId = addFont(from.font(x.fontId));
    // fillXml() can write only patterns, so a gradient is not carried over and the cell gets fill
    // 0.
    x.fillId = from.fill(x.fillId).gradient ? 0 : addFill(from.fill(x.fillId));
    x.borderId = addBorder(from.border(x.borderId));
    // Goes by code, because the same custom id may stand for another format in this workbook.
    x.numFmtId = addNumFmt(from.numFmtCode(x.numFmtId));
    // The named style is not copied; the look hangs on the first cellStyleXfs record instead.
    x.xfId = 0;
    return memo[xfIndex] = addXf(x);
}

// Returns an index into the style xfs, to be used as an xfId and not as a cell's style. The four
// built-in styles are created on first use; any other name must already exist.
int StyleTable::namedStyle(const QString& name) {
    int builtin = -1;
    if (name == QLatin1String("Comma") || name == QStringLiteral("千位分隔")) builtin = 3;
    else if (name == QLatin1String("Normal") || name == QStringLiteral("常规")) builtin = 0;
    else if (name == QLatin1String("Percent") || name == QStringLiteral("百分比")) builtin = 5;
    else if (name == QLatin1String("Currency") || name == QStringLiteral("货币")) builtin = 4;
    // Matching by built-in id finds the style whatever language its name in the file is in. The
    // file's styles are searched before those added since.
    for (const CellStyle& c : cellStyles_)
        if ((builtin >= 0 && c.builtinId == builtin) || c.name == name) return c.xfId;
    for (const NewCellStyle& c : newCellStyles_) if (c.name == name || (builtin >= 0 && c.builtinId == builtin)) return c.xfId;
    if (builtin < 0) throw SheetError(QStringLiteral("单元格样式“%1”不存在").arg(name));
    XfSpec x;
    // Indexed by built-in id: 3 takes format 43, 4 takes 44 and 5 takes 9. Ids 1 and 2 are not
    // reached.
    static const int fmt[] = {0, 0, 0, 43, 44, 9};
    x.numFmtId = fmt[builtin];
    styleXfs_.push_back(x);
    const QString local = builtin == 3 ? QStringLiteral("千位分隔") : builtin == 4 ? QStringLiteral("货币")
                        : builtin == 5 ? QStringLiteral("百分比") : QStringLiteral("常规");
    newCellStyles_.push_back({local, int(styleXfs_.size() - 1), builtin});
    modified_ = true;
    return int(styleXfs_.size() - 1);
}

namespace {

// Appends a differential format whose only part is a fill of colour `bg`.
void appendDxfFill(pugi::xml_node root, const ColorSpec& bg, std::size_t count) {
    // Unlike fonts or xfs, a differential format goes into the DOM at once, so save() has no list
    // of them to catch up on.
    static const char* const beforeDxfs[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", nullptr};
    pugi::xml_node dx = ensureChild(root, "dxfs", beforeDxfs);
    std::string x = "<dxf><fill><patternFill>";
    writeColor(x, "bgColor", bg);
    x += "</patternFill></fill></dxf>";
    appendChildXml(dx, x);
    // Removed and made anew, so there is one count whether or not the element had it before.
    dx.remove_attribute("count");
    dx.prepend_attribute("count") = static_cast<unsigned>(count);
}

} // namespace

// Returns the new record's position, the dxf id. Equal fills are not looked for, so each call adds
// one.
int StyleTable::addDxfFill(std::uint32_t rgb) {
    modified_ = true;
    dxfFills_.push_back(ColorSpec::rgb(rgb & 0xFFFFFFu));
    appendDxfFill(doc_->child("styleSheet"), dxfFills_.back(), dxfFills_.size());
    return int(dxfFills_.size()) - 1;
}

// The theme number is stored as given, in the file's numbering, which xlThemeToFileTheme() derives
// from the other one.
int StyleTable::addDxfThemeFill(int themeColor, double tint) {
    ColorSpec c;
    c.kind = ColorSpec::Theme;
    c.theme = themeColor;
    c.tint = tint;
    modified_ = true;
    dxfFills_.push_back(c);
    appendDxfFill(doc_->child("styleSheet"), c, dxfFills_.size());
    return int(dxfFills_.size()) - 1;
}

// Returns false for an unknown id or a record without a usable fill colour, and then leaves the
// output untouched.
bool StyleTable::dxfFillRgb(int id, std::uint32_t* rgb) const {
    if (id < 0 || std::size_t(id) >= dxfFills_.size()) return false;
    const ColorSpec& c = dxfFills_[std::size_t(id)];
    if (c.kind == ColorSpec::None || c.kind == ColorSpec::Auto) return false;
    *rgb = resolveRgb(c, 0xFFFFFF) & 0xFFFFFFu;
    return true;
}

bool StyleTable::isDateStyle(std::uint32_t i) const {
    if (i >= xfs_.size()) return false;
    // The answer is remembered although the method is const: the format code is examined once per
    // xf, not once per cell.
    auto& cache = const_cast<std::vector<std::int8_t>&>(dateCache_);
    if (cache.size() < xfs_.size()) cache.resize(xfs_.size(), -1);
    if (cache[i] < 0) cache[i] = isDateFormat(numFmtCode(xfs_[i].numFmtId)) ? 1 : 0;
    return cache[i] == 1;
}

bool StyleTable::isTextStyle(std::uint32_t i) const {
    return i < xfs_.size() && isTextFormat(numFmtCode(xfs_[i].numFmtId));
}

// Brings the DOM up to date with the vectors, prints it, and puts the lists' original text back
// in. Records from the file are thus returned exactly as they were read, including markup that
// this code does not model.
QByteArray StyleTable::save() {
    if (!modified_) return original_;
    pugi::xml_node root = doc_->child("styleSheet");
    // These arrays are the schema order of the lists, each cut off before the list it is for, as
    // ensureChild() needs them.
    static const char* const beforeNumFmts[] = {nullptr};
    static const char* const beforeFonts[] = {"numFmts", nullptr};
    static const char* const beforeFills[] = {"numFmts", "fonts", nullptr};
    static const char* const beforeBorders[] = {"numFmts", "fonts", "fills", nullptr};
    static const char* const beforeStyleXfs[] = {"numFmts", "fonts", "fills", "borders", nullptr};
    static const char* const beforeXfs[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", nullptr};
    static const char* const beforeStyles[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", nullptr};
    if (!newNumFmts_.empty()) {
        pugi::xml_node nf = ensureChild(root, "numFmts", beforeNumFmts);
        for (int id : newNumFmts_) {
            pugi::xml_node n = nf.append_child("numFmt");
            n.append_attribute("numFmtId") = id;
            n.append_attribute("formatCode") = numFmts_.value(id).toUtf8().constData();
        }
        // Added to the element count, not set from the map's size, which would miss ids the file
        // repeats.
        origNumFmts_ += newNumFmts_.size();
        nf.remove_attribute("count");
        nf.prepend_attribute("count") = static_cast<unsigned>(origNumFmts_);
        newNumFmts_.clear();
    }
    // Appends records orig to now - 1 and renews the count: with 5 written and 7 held, two are
    // added and the count becomes 7. A list that has not grown is left alone.
    auto sync = [&](const char* listName, const char* const* before, std::size_t& orig, std::size_t now, auto&& gen) {
        if (now == orig) return;
        pugi::xml_node list = ensureChild(root, listName, before);
        for (std::size_t i = orig; i < now; ++i) appendChildXml(list, gen(i));
        list.remove_attribute("count");
        list.prepend_attribute("count") = static_cast<unsigned>(now);
        // Moving the mark keeps the next save from appending the same records again.
        orig = now;
    };
    sync("fonts", beforeFonts, origFonts_, fonts_.size(), [&](std::size_t i) { return fontXml(fonts_[i]); });
    sync("fills", beforeFills, origFills_, fills_.size(), [&](std::size_t i) { return fillXml(fills_[i]); });
    sync("borders", beforeBorders, origBorders_, borders_.size(), [&](std::size_t i) { return borderXml(borders_[i]); });
    sync("cellStyleXfs", beforeStyleXfs, origStyleXfs_, styleXfs_.size(), [&](std::size_t i) { return xfXml(styleXfs_[i], false); });
    sync("cellXfs", beforeXfs, origXfs_, xfs_.size(), [&](std::size_t i) { return xfXml(xfs_[i], true); });
    if (!newCellStyles_.empty()) {
        pugi::xml_node cs = ensureChild(root, "cellStyles", beforeStyles);
        for (const NewCellStyle& c : newCellStyles_) {
            pugi::xml_node n = cs.append_child("cellStyle");
            n.append_attribute("name") = c.name.toUtf8().constData();
            n.append_attribute("xfId") = c.xfId;
            n.append_attribute("builtinId") = c.builtinId;
        }
        origCellStyles_ += newCellStyles_.size();
        cs.remove_attribute("count");
        cs.prepend_attribute("count") = static_cast<unsigned>(origCellStyles_);
        newCellStyles_.clear();
    }
    std::ostringstream os;
    // Raw format adds no whitespace, so the placeholders come out as placeholder() spells them.
    // The declaration was dropped in parsing, so pugixml writes a new one that suits UTF-8
    // whatever the file's encoding was.
    doc_->save(os, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string skeleton = os.str();
    // each list's content as read in place of its placeholder, and where it now stands
    QByteArray out;
    out.reserve(qsizetype(skeleton.size()) + text_.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        const QByteArray mark = placeholder(keptName_, k);
        // The placeholders stand in the order of k, so each search starts after the one before.
        const std::size_t at = skeleton.find(mark.constData(), from, std::size_t(mark.size()));
        if (at == std::string::npos) throw SheetError(QStringLiteral("样式部件写出失败：列表的内容缺失"));
        out.append(skeleton.data() + from, qsizetype(at - from));
        const auto [begin, end] = kept_[k];
        // The content now lies in the new text: 5000 bytes that land at 160 become the range 160
        // to 5160. Records appended since loading stay in the DOM and outside this range, so they
        // are not written twice.
        kept_[k] = {out.size(), out.size() + (end - begin)};
        out.append(text_.constData() + begin, end - begin);
        from = at + std::size_t(mark.size());
    }
    out.append(skeleton.data() + from, qsizetype(skeleton.size() - from));
    // The ranges in kept_ now refer to this text, so the next save starts from it, and a save
    // without changes returns it as it is.
    original_ = text_ = out;
    modified_ = false;
    return original_;
}

// The fallback is returned untinted for colours of kind None or Auto, which have no value of their
// own.
std::uint32_t StyleTable::resolveRgb(const ColorSpec& c, std::uint32_t fallback) const {
    std::uint32_t rgb = fallback;
    switch (c.kind) {
    case ColorSpec::Rgb: rgb = c.argb & 0xFFFFFFu; break;
    case ColorSpec::Indexed:
        // File indexes 8 to 63 are palette numbers 1 to 56, and 0 to 7 repeat the first eight:
        // both 10 and 2 give number 3, red. From 64 up the fallback stays.
        if (c.indexed >= 8 && c.indexed < 64) rgb = paletteRgb(c.indexed - 7);
        else if (c.indexed < 8) rgb = paletteRgb(c.indexed + 1);
        break;
    case ColorSpec::Theme: {
        // theme 0/1 name lt1/dk1 and 2/3 lt2/dk2 in cell formats
        static const int order[] = {1, 0, 3, 2};
        // Must come before the lookup in order[], which a negative index would miss.
        if (c.theme < 0) return fallback;       // a file may say anything
        const int idx = c.theme < 4 ? order[c.theme] : c.theme;
        // The workbook's own theme is asked first and the default colours fill in for entries it
        // lacks. Beyond both, the fallback remains.
        if (idx >= 0 && std::size_t(idx) < theme_.size()) rgb = theme_[idx];
        else if (idx >= 0 && std::size_t(idx) < theme::kDefaultColors.size()) rgb = theme::kDefaultColors[std::size_t(idx)];
        break;
    }
    default: return fallback;
    }
    return c.tint != 0 ? applyTint(rgb, c.tint) : rgb;
}

namespace {
// Values are 0xRRGGBB, and position i holds colour index i + 1. Some colours occur twice, such as
// blue at 5 and 32.
const std::uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
}

// Swaps the first and third byte and drops anything above 24 bits: 0x0000FF, red with red in the
// low byte, becomes 0xFF0000. The swap is its own inverse, so rgbToBgr() uses it too.
std::uint32_t bgrToRgb(std::int64_t bgr) {
    const std::uint32_t v = static_cast<std::uint32_t>(bgr) & 0xFFFFFFu;
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
std::int64_t rgbToBgr(std::uint32_t rgb) { return bgrToRgb(rgb); }
// One numbering counts from 1 and the file's from 0. The way back turns a negative file theme into
// 0.
int xlThemeToFileTheme(int xlThemeColor) { return xlThemeColor - 1; }
int fileThemeToXlTheme(int fileTheme) { return fileTheme < 0 ? 0 : fileTheme + 1; }

// Any number outside 1 to 56 gives black.
std::uint32_t paletteRgb(int colorIndex) {
    return colorIndex >= 1 && colorIndex <= 56 ? kPalette[colorIndex - 1] : 0;
}

// Takes the smallest squared distance over the three channels. Only a strictly smaller one
// replaces the best, so the lower index wins a tie: pure blue gives 5 and not 32.
int nearestColorIndex(std::uint32_t rgb) {
    int best = 1;
    long bestD = -1;
    for (int i = 0; i < 56; ++i) {
        const long dr = long((rgb >> 16) & 0xFF) - long((kPalette[i] >> 16) & 0xFF);
        const long dg = long((rgb >> 8) & 0xFF) - long((kPalette[i] >> 8) & 0xFF);
        const long db = long(rgb & 0xFF) - long(kPalette[i] & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) { bestD = d; best = i + 1; }
    }
    return best;
}

std::uint32_t applyTint(std::uint32_t rgb, double tint) {
    // tint moves the HSL lightness towards black (negative) or white (positive)
    double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, sat = 0, l = (mx + mn) / 2;
    // Greys keep hue and saturation 0; the divisions below would otherwise be by zero.
    if (mx != mn) {
        const double d = mx - mn;
        sat = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        // The hue is counted in sixths of the circle, offset by the strongest channel. Adding 6
        // when green is below blue keeps it from going negative.
        if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
    }
    // White with tint -0.25 goes from lightness 1 to 0.75 and gives BFBFBF; black with 0.4 goes
    // from 0 to 0.4 and gives 666666.
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    // Gives one channel from the low level p, the high level q and the channel's place on the
    // circle, first wrapped into 0 to 1. Red is asked a third ahead of the hue and blue a third
    // behind.
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    if (sat == 0) { r = g = b = l; }
    else {
        const double q = l < 0.5 ? l * (1 + sat) : l + sat - l * sat, p = 2 * l - q;
        r = hue(p, q, h + 1.0 / 3); g = hue(p, q, h); b = hue(p, q, h - 1.0 / 3);
    }
    // A tint outside -1 to 1 can push the lightness out of range, so channels are clamped before
    // they are scaled and packed into their bytes.
    auto to = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (to(r) << 16) | (to(g) << 8) | to(b);
}

} // namespace sheet
