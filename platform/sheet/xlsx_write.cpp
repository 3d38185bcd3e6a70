#include "platform/sheet/xlsx.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/theme.h"
#include "platform/sheet/xlsx_internal.h"
#include "platform/sheet/xmlutil.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>

namespace sheet::xlsx {

namespace {

const char* const kSkeletonCt =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
    "</Types>";
const char* const kSkeletonRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
    "</Relationships>";
const char* const kSkeletonApp =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"><Application>Microsoft Excel</Application></Properties>";
const char* const kSkeletonWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<workbookPr/><bookViews><workbookView/></bookViews><sheets/><calcPr calcId=\"191029\"/></workbook>";
const char* const kSkeletonWbRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// Content types, edited in place.
class ContentTypes {
public:
    void load(const QByteArray& xml) { parseXml(doc_, xml, QStringLiteral("[Content_Types].xml"), kContentTypesNames); }
    void setOverride(const QString& part, const char* type) {
        const QByteArray name = ('/' + part).toUtf8();
        pugi::xml_node types = doc_.child("Types");
        for (pugi::xml_node o : types.children("Override"))
            if (std::strcmp(o.attribute("PartName").value(), name.constData()) == 0) { o.attribute("ContentType") = type; return; }
        pugi::xml_node o = types.append_child("Override");
        o.append_attribute("PartName") = name.constData();
        o.append_attribute("ContentType") = type;
    }
    void removeOverride(const QString& part) {
        const QByteArray name = ('/' + part).toUtf8();
        pugi::xml_node types = doc_.child("Types");
        for (pugi::xml_node o : types.children("Override"))
            if (std::strcmp(o.attribute("PartName").value(), name.constData()) == 0) { types.remove_child(o); return; }
    }
    void ensureDefault(const char* ext, const char* type) {
        pugi::xml_node types = doc_.child("Types");
        for (pugi::xml_node d : types.children("Default"))
            if (QString::fromUtf8(d.attribute("Extension").value()).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0) return;
        pugi::xml_node d = types.prepend_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = type;
    }
    // The type a reader sees for the part: its override, else the default of its extension.
    QString typeOf(const QString& part) const {
        const QByteArray name = ('/' + part).toUtf8();
        pugi::xml_node types = doc_.child("Types");
        for (pugi::xml_node o : types.children("Override"))
            if (std::strcmp(o.attribute("PartName").value(), name.constData()) == 0) return QString::fromUtf8(o.attribute("ContentType").value());
        const QString ext = part.section(QLatin1Char('.'), -1);
        for (pugi::xml_node d : types.children("Default"))
            if (QString::fromUtf8(d.attribute("Extension").value()).compare(ext, Qt::CaseInsensitive) == 0) return QString::fromUtf8(d.attribute("ContentType").value());
        return {};
    }
    // Removes the Default of the extension when it gives this type and no part of `parts`
    // takes its type from it.
    void dropUnusedDefault(const char* ext, const char* type, const QStringList& parts) {
        pugi::xml_node types = doc_.child("Types");
        pugi::xml_node d;
        for (pugi::xml_node n : types.children("Default"))
            if (QString::fromUtf8(n.attribute("Extension").value()).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0) d = n;
        if (!d || std::strcmp(d.attribute("ContentType").value(), type) != 0) return;
        for (const QString& part : parts) {
            if (part.section(QLatin1Char('.'), -1).compare(QLatin1String(ext), Qt::CaseInsensitive) != 0) continue;
            const QByteArray name = ('/' + part).toUtf8();
            bool own = false;
            for (pugi::xml_node o : types.children("Override")) own = own || std::strcmp(o.attribute("PartName").value(), name.constData()) == 0;
            if (!own) return;
        }
        types.remove_child(d);
    }
    QByteArray bytes() const { return serialize(doc_); }
private:
    pugi::xml_document doc_;
};

// Text for a DOM the writer serialises: characters XML does not allow are left out, which the
// serialiser would write as references (&#1;) that readers refuse.
std::string toUtf8(const QString& s) {
    QString kept = s;
    kept.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() >= 0xFFFE; });
    const QByteArray b = kept.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

void setAttr(pugi::xml_node n, const char* name, const QString& v) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(toUtf8(v).c_str());
}
template <class T> void setAttrNum(pugi::xml_node n, const char* name, T v) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(v);
}

// Numbers echoed from a file or the model are held to what the format allows: a height of
// 1e300 would be written as "inf", which no reader takes.
constexpr double kMaxRowHeight = 409.5;
constexpr double kMaxColWidth = 255;
constexpr int kMaxOutline = 7;
double clampNum(double v, double lo, double hi, double otherwise) {
    if (std::isnan(v)) return otherwise;
    return std::clamp(v, lo, hi);
}
int clampOutline(int level) { return std::clamp(level, 0, kMaxOutline); }

// The r: prefix at n must name the relationships namespace: declared on the document
// element when nothing above declares it (a file may declare it on each element that used
// it, and those elements are rebuilt), on n itself when an ancestor binds r to another one.
void declareRelPrefix(pugi::xml_node n) {
    for (pugi::xml_node p = n; p && p.type() == pugi::node_element; p = p.parent()) {
        if (pugi::xml_attribute a = p.attribute("xmlns:r")) {
            if (std::strcmp(a.value(), kNsRel) != 0) {
                pugi::xml_attribute own = n.attribute("xmlns:r");
                if (!own) own = n.append_attribute("xmlns:r");
                own.set_value(kNsRel);
            }
            return;
        }
    }
    pugi::xml_node top = n;
    while (top.parent() && top.parent().type() == pugi::node_element) top = top.parent();
    top.append_attribute("xmlns:r") = kNsRel;
}

void setRelId(pugi::xml_node n, const QString& id) {
    setAttr(n, "r:id", id);
    declareRelPrefix(n);
}

// Children of <workbook> in the order the format wants them; new ones go where they belong.
const char* const kWorkbookOrder[] = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects", "extLst"};

pugi::xml_node workbookChild(pugi::xml_node wb, const char* name) {
    if (pugi::xml_node n = wb.child(name)) return n;
    auto orderOf = [](const char* n) {
        for (int i = 0; i < int(std::size(kWorkbookOrder)); ++i) if (std::strcmp(kWorkbookOrder[i], n) == 0) return i;
        return -1;
    };
    const int mine = orderOf(name);
    for (pugi::xml_node c = wb.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && orderOf(c.name()) > mine) return wb.insert_child_before(name, c);
    return wb.append_child(name);
}

// ---- sheetData writer --------------------------------------------------------------------

// Attributes echoed onto rows and cells may use a prefix; the rebuilt <sheetData> declares
// none, so only prefixes declared above it (on the worksheet element) or on the element
// itself stay, and an attribute under any other prefix is left out rather than written
// undeclared.
class PrefixScope {
public:
    explicit PrefixScope(pugi::xml_node root) {
        prefixes_.push_back("xml");
        prefixes_.push_back("xmlns");
        for (pugi::xml_attribute a : root.attributes())
            if (std::strncmp(a.name(), "xmlns:", 6) == 0) prefixes_.push_back(a.name() + 6);
    }
    // Appends raw (' name="value"' items, values without '"'), dropping what is undeclared.
    // `inherited` holds the declarations of the enclosing row.
    void append(std::string& out, const std::string& raw, std::string_view inherited = {}) const {
        if (raw.find(':') == std::string::npos) { out += raw; return; }
        std::size_t at = 0;
        while (at < raw.size()) {
            const std::size_t eq = raw.find("=\"", at);
            const std::size_t close = eq == std::string::npos ? std::string::npos : raw.find('"', eq + 2);
            if (close == std::string::npos) return;
            const std::string_view item(raw.data() + at, close + 1 - at);
            const std::string_view name = std::string_view(raw).substr(at + 1, eq - at - 1);
            const std::size_t colon = name.find(':');
            if (colon == std::string_view::npos || declared(name.substr(0, colon), raw, inherited)) out.append(item);
            at = close + 1;
        }
    }
private:
    bool declared(std::string_view prefix, std::string_view own, std::string_view inherited) const {
        for (const std::string& p : prefixes_) if (p == prefix) return true;
        const std::string decl = " xmlns:" + std::string(prefix) + "=\"";
        return own.find(decl) != std::string_view::npos || inherited.find(decl) != std::string_view::npos;
    }
    std::vector<std::string> prefixes_;
};

// The shared groups whose master cell is still there, by si, with the master's record: the
// others cannot be written as formulas.
QHash<int, std::uint32_t> sharedMasters(const Worksheet& ws) {
    QHash<int, std::uint32_t> masters;
    ws.cells.forEachRow([&](int, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) {
            const FormulaRec& f = ws.formulas[e.slot - 1];
            if (f.kind == FormulaRec::Shared && !f.text.isEmpty() && !masters.contains(f.si)) masters.insert(f.si, e.slot);
        }
    });
    return masters;
}

// Writes the rows of one stretch of a sheet, so that the stretches of a large sheet can be
// written side by side and joined.
class CellWriter {
public:
    CellWriter(const Worksheet& ws, const PrefixScope& scope, const QHash<int, std::uint32_t>& masters, std::size_t& maxString)
        : ws_(ws), scope_(scope), masters_(masters), maxString_(maxString) {}

    void write(std::string& o, int r1, int r2) {
        for (int r = r1; r <= r2; ++r) {
            const Row* at = ws_.cells.row(r);
            if (!at || (!at->present && at->isBare())) continue;
            const Row& row = *at;
            if (row.cells.empty() && !row.customFormat && !row.customHeight && !row.hidden && row.outline == 0 && !row.collapsed && row.extra == 0 && row.height == 0)
                continue;
            rowNum_.clear();
            xml::appendInt(rowNum_, r);
            o += "<row r=\"";
            o += rowNum_;
            o += '"';
            if (row.customFormat) { o += " s=\""; xml::appendInt(o, row.style); o += "\" customFormat=\"1\""; }
            if (row.height > 0) { o += " ht=\""; xml::appendDouble(o, clampNum(row.height, 0, kMaxRowHeight, 0)); o += '"'; }
            if (row.customHeight) o += " customHeight=\"1\"";
            if (row.hidden) o += " hidden=\"1\"";
            if (row.outline) { o += " outlineLevel=\""; xml::appendInt(o, clampOutline(row.outline)); o += '"'; }
            if (row.collapsed) o += " collapsed=\"1\"";
            rowExtra_ = row.extra ? std::string_view(ws_.rowExtras[row.extra - 1]) : std::string_view();
            if (row.extra) scope_.append(o, ws_.rowExtras[row.extra - 1]);
            if (row.cells.empty()) { o += "/>"; continue; }
            o += '>';
            // cells and formula slots are both sorted by column
            const RowFormulas::Entry* fx = row.formulas.begin();
            const RowFormulas::Entry* fxEnd = row.formulas.end();
            for (const Cell& c : row.cells) {
                while (fx != fxEnd && fx->col < c.col) ++fx;
                writeCell(o, r, c, fx != fxEnd && fx->col == c.col ? fx->slot : 0);
            }
            o += "</row>";
        }
    }

private:
    template <std::size_t N> static char* put(char* p, const char (&s)[N]) {
        std::memcpy(p, s, N - 1);
        return p + N - 1;
    }

    // A cell with no formula and nothing kept aside, made in a buffer of its own and appended
    // at once: most cells of a big sheet, where appending piece by piece costs more than the
    // text. False for the others, nothing written.
    bool writePlainCell(std::string& o, const Cell& c) {
        if (c.flags & kCellExtra) return false;
        if (c.type != CellType::Empty && c.type != CellType::String && c.type != CellType::Boolean &&
            !(c.type == CellType::Number && std::isfinite(c.num)))
            return false;
        char buf[128];
        char* p = put(buf, "<c r=\"");
        p = putColumnName(p, c.col);
        std::memcpy(p, rowNum_.data(), rowNum_.size());
        p += rowNum_.size();
        *p++ = '"';
        if (c.style) {
            p = put(p, " s=\"");
            p = std::to_chars(p, buf + sizeof buf, c.style).ptr;
            *p++ = '"';
        }
        switch (c.type) {
        case CellType::Empty: p = put(p, "/>"); break;
        case CellType::String:
            p = put(p, " t=\"s\"><v>");
            p = std::to_chars(p, buf + sizeof buf, c.str).ptr;
            p = put(p, "</v></c>");
            maxString_ = std::max(maxString_, std::size_t(c.str) + 1);
            break;
        case CellType::Boolean: p = c.num != 0 ? put(p, " t=\"b\"><v>1</v></c>") : put(p, " t=\"b\"><v>0</v></c>"); break;
        default:
            p = put(p, "><v>");
            p = std::to_chars(p, buf + sizeof buf, c.num).ptr;
            p = put(p, "</v></c>");
            break;
        }
        o.append(buf, p);
        return true;
    }

    void writeCell(std::string& o, int r, const Cell& c, std::uint32_t slot) {
        if (!slot && writePlainCell(o, c)) return;
        o += "<c r=\"";
        appendColumnName(o, c.col);
        o += rowNum_;
        o += '"';
        if (c.style) { o += " s=\""; xml::appendInt(o, c.style); o += '"'; }
        const FormulaRec* f = slot ? &ws_.formulas[slot - 1] : nullptr;
        const QString* text = f ? &f->text : nullptr;
        if (f && f->kind == FormulaRec::Shared && f->text.isEmpty()) {
            const auto m = masters_.constFind(f->si);
            if (m == masters_.constEnd()) f = nullptr;
            else if (f->spelled && (text = spelledText(*m, r, c.col)) == nullptr) f = nullptr;
        }
        const bool badNumber = c.type == CellType::Number && !std::isfinite(c.num);
        switch (c.type) {
        case CellType::String: o += f ? " t=\"str\"" : " t=\"s\""; break;
        case CellType::Boolean: o += " t=\"b\""; break;
        case CellType::Error: o += " t=\"e\""; break;
        case CellType::Number: if (badNumber) o += " t=\"e\""; break;
        default: break;
        }
        if (c.flags & kCellExtra) {
            const auto it = ws_.cellExtras.constFind(Worksheet::key(r, c.col));
            if (it != ws_.cellExtras.constEnd()) scope_.append(o, *it, rowExtra_);
        }
        if (c.type == CellType::Empty && !f) { o += "/>"; return; }
        o += '>';
        if (f) {
            o += "<f";
            // a spelled group's cells are written each with its own formula
            const bool shared = f->kind == FormulaRec::Shared && !f->spelled;
            if (shared) o += " t=\"shared\"";
            else if (f->kind == FormulaRec::Array) o += " t=\"array\"";
            else if (f->kind == FormulaRec::DataTable) o += " t=\"dataTable\"";
            if (!f->ref.isEmpty() && !f->spelled) { o += " ref=\""; xml::appendEscaped(o, f->ref, true); o += '"'; }
            if (shared) { o += " si=\""; xml::appendInt(o, f->si); o += '"'; }
            scope_.append(o, f->rawAttrs);
            if (text->isEmpty()) o += "/>";
            else { o += '>'; xml::appendEscaped(o, *text); o += "</f>"; }
        }
        switch (c.type) {
        case CellType::Number:
            // infinity or NaN has no text in the format: the overflow error it stands for
            if (badNumber) { o += "<v>#NUM!</v>"; break; }
            o += "<v>"; xml::appendDouble(o, c.num); o += "</v>";
            break;
        case CellType::String:
            o += "<v>";
            if (f) xml::appendEscaped(o, ws_.Parent()->stringView(c.str));
            else { xml::appendInt(o, c.str); maxString_ = std::max(maxString_, std::size_t(c.str) + 1); }
            o += "</v>";
            break;
        case CellType::Boolean: o += c.num != 0 ? "<v>1</v>" : "<v>0</v>"; break;
        case CellType::Error: o += "<v>"; xml::appendEscaped(o, errorText(static_cast<ErrorCode>(int(c.num)))); o += "</v>"; break;
        default: break;
        }
        o += "</c>";
    }

    // The formula of a spelled group's child at (r, c): its master's text moved there; null
    // when the master's area cannot be read.
    const QString* spelledText(std::uint32_t masterSlot, int r, int c) {
        const FormulaRec& m = ws_.formulas[masterSlot - 1];
        if (&m != spelledMaster_) {
            if (!parseArea(m.ref, &spelledRef_)) return nullptr;
            spelledMaster_ = &m;
        }
        spelled_ = formula::translateFormula(m.text, formula::Notation::A1, spelledRef_.r1, spelledRef_.c1,
                                             r - spelledRef_.r1, c - spelledRef_.c1);
        return &spelled_;
    }

    const Worksheet& ws_;
    const PrefixScope& scope_;
    const QHash<int, std::uint32_t>& masters_;
    // the text of a spelled group's child, its master's text moved to the cell
    QString spelled_;
    const FormulaRec* spelledMaster_ = nullptr;
    Area spelledRef_;
    std::size_t& maxString_;
    std::string_view rowExtra_;
    std::string rowNum_;
};

// ---- modelled elements back into the sheet DOM ------------------------------------------

void syncCols(const Worksheet& ws, pugi::xml_node root) {
    removeAll(root, "cols");
    if (ws.cols.empty()) return;
    std::string x = "<cols>";
    auto it = ws.cols.begin();
    while (it != ws.cols.end()) {
        auto run = it;
        int last = it->first;
        ++it;
        while (it != ws.cols.end() && it->first == last + 1 && it->second == run->second) { last = it->first; ++it; }
        const ColProps& p = run->second;
        if (p == ColProps()) continue;
        x += "<col min=\""; xml::appendInt(x, run->first); x += "\" max=\""; xml::appendInt(x, last); x += '"';
        x += " width=\""; xml::appendDouble(x, clampNum(p.width >= 0 ? p.width : ws.StandardWidth(), 0, kMaxColWidth, 8.43)); x += '"';
        if (p.style) { x += " style=\""; xml::appendInt(x, p.style); x += '"'; }
        if (p.hidden) x += " hidden=\"1\"";
        if (p.bestFit) x += " bestFit=\"1\"";
        if (p.customWidth || p.width >= 0) x += " customWidth=\"1\"";
        if (p.phonetic) x += " phonetic=\"1\"";
        if (p.outline) { x += " outlineLevel=\""; xml::appendInt(x, clampOutline(p.outline)); x += '"'; }
        if (p.collapsed) x += " collapsed=\"1\"";
        x += "/>";
    }
    x += "</cols>";
    if (x == "<cols></cols>") return;
    pugi::xml_node placeholder = worksheetChild(root, "cols");
    pugi::xml_document frag;
    frag.load_buffer(x.data(), x.size());
    root.insert_copy_after(frag.first_child(), placeholder);
    root.remove_child(placeholder);
}

void syncMerges(const Worksheet& ws, pugi::xml_node root) {
    removeAll(root, "mergeCells");
    if (ws.merges.empty()) return;
    pugi::xml_node m = worksheetChild(root, "mergeCells");
    m.append_attribute("count") = unsigned(ws.merges.size());
    for (const Area& a : ws.merges) setAttr(m.append_child("mergeCell"), "ref", formatArea(a, false, false));
}

void syncAutoFilter(const Worksheet& ws, pugi::xml_node root) {
    removeAll(root, "autoFilter");
    const AutoFilterState& af = ws.autoFilter_;
    if (!af.on) return;
    pugi::xml_node n = worksheetChild(root, "autoFilter");
    setAttr(n, "ref", formatArea(af.range, false, false));
    for (const auto& [field, crit] : af.criteria) {
        pugi::xml_node col = n.append_child("filterColumn");
        setAttrNum(col, "colId", field - 1);
        if (crit.isEmpty() || crit == QLatin1String("=")) {
            col.append_child("filters").append_attribute("blank") = "1";
            continue;
        }
        const bool negate = crit.startsWith(QLatin1String("<>"));
        const QString val = negate ? crit.mid(2) : crit.startsWith('=') ? crit.mid(1) : crit;
        if (negate || val.contains('*') || val.contains('?')) {
            pugi::xml_node cf = col.append_child("customFilters").append_child("customFilter");
            if (negate) cf.append_attribute("operator") = "notEqual";
            setAttr(cf, "val", val.isEmpty() ? QStringLiteral(" ") : val);
        } else {
            setAttr(col.append_child("filters").append_child("filter"), "val", val);
        }
    }
}

void syncProtection(const Worksheet& ws, pugi::xml_node root) {
    removeAll(root, "sheetProtection");
    const Protection& p = ws.protection_;
    if (!p.on) return;
    pugi::xml_node n = worksheetChild(root, "sheetProtection");
    if (!p.algorithm.isEmpty()) {
        setAttr(n, "algorithmName", p.algorithm);
        setAttr(n, "hashValue", p.hashValue);
        setAttr(n, "saltValue", p.salt);
        setAttrNum(n, "spinCount", p.spinCount);
    }
    if (!p.legacyHash.isEmpty()) setAttr(n, "password", p.legacyHash);
    setAttrNum(n, "sheet", 1);
    for (const auto& [k, v] : p.options) setAttrNum(n, toUtf8(k).c_str(), v ? 1 : 0);
}

// A new child goes before the first of the given later siblings that is there, else last.
pugi::xml_node insertBefore(pugi::xml_node parent, const char* name, std::initializer_list<const char*> later) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        for (const char* l : later) if (std::strcmp(c.name(), l) == 0) return parent.insert_child_before(name, c);
    return parent.append_child(name);
}

// selections follow the pane and come before pivot selections and extensions
pugi::xml_node addSelection(pugi::xml_node view) { return insertBefore(view, "selection", {"pivotSelection", "extLst"}); }

void syncView(const Worksheet& ws, pugi::xml_node root, bool active) {
    pugi::xml_node views = worksheetChild(root, "sheetViews");
    pugi::xml_node v = views.child("sheetView");
    if (!v) { v = insertBefore(views, "sheetView", {"extLst"}); v.append_attribute("workbookViewId") = 0; }
    if (active) setAttrNum(v, "tabSelected", 1); else v.remove_attribute("tabSelected");
    if (fileOf(ws).panesDirty) {
        // the pane comes first in the view; selections of panes that are gone go with it
        pugi::xml_node pane = v.child("pane");
        const FrozenPanes& p = ws.panes_;
        const char* activePane = p.rows && p.cols ? "bottomRight" : p.rows ? "bottomLeft" : "topRight";
        if (pane && !p.on() && std::string_view(pane.attribute("state").value()).starts_with("frozen")) {
            v.remove_child(pane);
            pane = pugi::xml_node();
        }
        if (p.on()) {
            if (pane) v.remove_child(pane);
            pane = v.prepend_child("pane");
            if (p.cols) pane.append_attribute("xSplit") = p.cols;
            if (p.rows) pane.append_attribute("ySplit") = p.rows;
            setAttr(pane, "topLeftCell", columnName(p.topLeft.col) + QString::number(p.topLeft.row));
            pane.append_attribute("activePane") = activePane;
            pane.append_attribute("state") = "frozen";
        }
        if (!pane) {
            removeAll(v, "selection");
            if (!(ws.selection_.r1 == 1 && ws.selection_.c1 == 1 && ws.selection_.r2 == 1 && ws.selection_.c2 == 1))
                addSelection(v);
        } else if (p.on()) {
            removeAll(v, "selection");
            addSelection(v).append_attribute("pane") = activePane;
        }
    }
    pugi::xml_node sel;
    for (pugi::xml_node s : v.children("selection")) sel = s;
    const bool trivial = ws.selection_.r1 == 1 && ws.selection_.c1 == 1 && ws.selection_.r2 == 1 && ws.selection_.c2 == 1;
    if (!sel && trivial) return;
    if (!sel) sel = addSelection(v);
    setAttr(sel, "activeCell", columnName(ws.activeCell_.col) + QString::number(ws.activeCell_.row));
    setAttr(sel, "sqref", formatArea(ws.selection_, false, false));
}

void syncOutline(const Worksheet& ws, pugi::xml_node root) {
    pugi::xml_node pr = worksheetChild(root, "sheetPr");
    pugi::xml_node op = pr.child("outlinePr");
    if (!op) {
        // outlinePr follows tabColor inside sheetPr
        pugi::xml_node tab = pr.child("tabColor");
        op = tab ? pr.insert_child_after("outlinePr", tab) : pr.prepend_child("outlinePr");
    }
    setAttrNum(op, "summaryBelow", ws.summaryBelow_ ? 1 : 0);
    int maxLevel = 0;
    ws.cells.forEachRow([&](int, const Row& r) { maxLevel = std::max(maxLevel, int(r.outline)); });
    int maxColLevel = 0;
    for (const auto& [c, p] : ws.cols) maxColLevel = std::max(maxColLevel, int(p.outline));
    pugi::xml_node fp = worksheetChild(root, "sheetFormatPr");
    if (!fp.attribute("defaultRowHeight")) setAttrNum(fp, "defaultRowHeight", clampNum(ws.StandardHeight(), 0, kMaxRowHeight, 14.25));
    if (maxLevel) setAttrNum(fp, "outlineLevelRow", clampOutline(maxLevel)); else fp.remove_attribute("outlineLevelRow");
    if (maxColLevel) setAttrNum(fp, "outlineLevelCol", clampOutline(maxColLevel)); else fp.remove_attribute("outlineLevelCol");
}

void syncPage(const Worksheet& ws, pugi::xml_node root) {
    const PageSetupData& pg = ws.page_;
    if (pg.centerHorizontally) {
        setAttrNum(worksheetChild(root, "printOptions"), "horizontalCentered", 1);
    } else if (pugi::xml_node po = root.child("printOptions")) {
        po.remove_attribute("horizontalCentered");
        if (!po.first_attribute()) root.remove_child(po);
    }
    pugi::xml_node m = worksheetChild(root, "pageMargins");
    // margins are inches; the format has no room for infinity or NaN
    auto margin = [&](const char* name, double v) { setAttrNum(m, name, clampNum(v, 0, 1e4, 0)); };
    margin("left", pg.left); margin("right", pg.right);
    margin("top", pg.top); margin("bottom", pg.bottom);
    margin("header", pg.header); margin("footer", pg.footer);
    const bool needSetup = pg.orientation || pg.paperSize || pg.fitToWidth >= 0 || pg.fitToHeight >= 0 || pg.zoom || root.child("pageSetup");
    if (needSetup) {
        pugi::xml_node ps = worksheetChild(root, "pageSetup");
        if (pg.paperSize) setAttrNum(ps, "paperSize", pg.paperSize);
        if (pg.zoom) setAttrNum(ps, "scale", std::clamp(int(pg.zoom), 10, 400));
        if (pg.fitToWidth >= 0) setAttrNum(ps, "fitToWidth", std::min(int(pg.fitToWidth), 32767));
        if (pg.fitToHeight >= 0) setAttrNum(ps, "fitToHeight", std::min(int(pg.fitToHeight), 32767));
        if (pg.orientation) ps.attribute("orientation") ? void(ps.attribute("orientation").set_value(pg.orientation == xlLandscape ? "landscape" : "portrait"))
                                                        : void(ps.append_attribute("orientation").set_value(pg.orientation == xlLandscape ? "landscape" : "portrait"));
    }
    pugi::xml_node pr = worksheetChild(root, "sheetPr");
    pugi::xml_node psp = pr.child("pageSetUpPr");
    if (pg.fitToPage) {
        if (!psp) psp = insertBefore(pr, "pageSetUpPr", {"extLst"});
        setAttrNum(psp, "fitToPage", 1);
    } else if (psp) {
        psp.remove_attribute("fitToPage");
    }
    if (!pg.centerHeader.isEmpty() || !pg.centerFooter.isEmpty() || root.child("headerFooter")) {
        pugi::xml_node hf = worksheetChild(root, "headerFooter");
        auto put = [&](const char* tag, const QString& center) {
            pugi::xml_node n = hf.child(tag);
            QString text = textOf(n);
            // replace the centre section, keep left and right
            const int at = text.indexOf(QLatin1String("&C"));
            if (at >= 0) {
                int end = text.size();
                const int r = text.indexOf(QLatin1String("&R"), at + 2);
                if (r >= 0) end = r;
                text = text.left(at) + (center.isEmpty() ? QString() : QStringLiteral("&C") + center) + text.mid(end);
            } else if (!center.isEmpty()) {
                const int r = text.indexOf(QLatin1String("&R"));
                text = r >= 0 ? text.left(r) + QStringLiteral("&C") + center + text.mid(r) : text + QStringLiteral("&C") + center;
            }
            if (text.isEmpty()) { if (n) hf.remove_child(n); return; }
            // the footer follows the header; without one it comes first
            if (!n) n = std::strcmp(tag, "oddHeader") == 0 || !hf.child("oddHeader") ? hf.prepend_child(tag) : hf.insert_child_after(tag, hf.child("oddHeader"));
            n.text().set(toUtf8(text).c_str());
        };
        put("oddHeader", pg.centerHeader);
        put("oddFooter", pg.centerFooter);
    }
    removeAll(root, "rowBreaks");
    if (!pg.rowBreaks.empty()) {
        pugi::xml_node rb = worksheetChild(root, "rowBreaks");
        rb.append_attribute("count") = unsigned(pg.rowBreaks.size());
        rb.append_attribute("manualBreakCount") = unsigned(pg.rowBreaks.size());
        for (int b : pg.rowBreaks) {
            pugi::xml_node brk = rb.append_child("brk");
            brk.append_attribute("id") = b;
            brk.append_attribute("max") = 16383;
            brk.append_attribute("man") = 1;
        }
    }
}

void syncLinks(const Worksheet& ws, pugi::xml_node root, Rels& rels) {
    // old hyperlink relationships go; new ones are made for the web addresses
    rels.removeType(kRelHyperlink);
    removeAll(root, "hyperlinks");
    if (ws.hyperlinks_.empty()) return;
    pugi::xml_node hs = worksheetChild(root, "hyperlinks");
    for (const Hyperlink& h : ws.hyperlinks_) {
        pugi::xml_node n = hs.append_child("hyperlink");
        setAttr(n, "ref", formatArea(h.ref, false, false));
        if (!h.address.isEmpty()) setRelId(n, rels.add(QString::fromLatin1(kRelHyperlink), h.address, true));
        if (!h.location.isEmpty()) setAttr(n, "location", h.location);
        if (!h.tooltip.isEmpty()) setAttr(n, "tooltip", h.tooltip);
        if (!h.display.isEmpty()) setAttr(n, "display", h.display);
    }
}

void syncCond(const Worksheet& ws, pugi::xml_node root) {
    removeAll(root, "conditionalFormatting");
    pugi::xml_node anchor;
    for (const CondFormat& c : ws.condFormats_) {
        pugi::xml_document frag;
        if (!c.rawXml.isEmpty()) {
            const QByteArray b = c.rawXml.toUtf8();
            frag.load_buffer(b.constData(), size_t(b.size()));
        } else {
            pugi::xml_node cf = frag.append_child("conditionalFormatting");
            setAttr(cf, "sqref", c.sqref);
            pugi::xml_node rule = cf.append_child("cfRule");
            rule.append_attribute("type") = "expression";
            if (c.dxfId >= 0) rule.append_attribute("dxfId") = c.dxfId;
            rule.append_attribute("priority") = c.priority;
            rule.append_child("formula").text().set(toUtf8(c.formula).c_str());
        }
        if (!anchor) {
            anchor = worksheetChild(root, "conditionalFormatting");
            anchor = root.insert_copy_after(frag.first_child(), anchor);
            root.remove_child(anchor.previous_sibling());
        } else {
            anchor = root.insert_copy_after(frag.first_child(), anchor);
        }
    }
}

void dropPart(Package& pkg, ContentTypes& ct, const QString& part) {
    pkg.remove(part);
    pkg.remove(relsPathOf(part));
    ct.removeOverride(part);
}

// `from` and every part reached from them through relationships ("" is the package itself).
QSet<QString> partsReached(const Package& pkg, const QStringList& from) {
    QSet<QString> seen(from.begin(), from.end());
    QStringList todo = from;
    while (!todo.isEmpty()) {
        const QString part = todo.takeLast();
        const QString relsPart = relsPathOf(part);
        if (!pkg.has(relsPart)) continue;
        Rels rels;
        try {
            rels = parseRels(pkg.get(relsPart), relsPart);
        } catch (const SheetError&) {
            continue;
        }
        for (const Rel& r : rels.list()) {
            const QString target = r.external ? QString() : resolvePartName(dirOf(part), r.target);
            if (target.isEmpty() || !pkg.has(target) || seen.contains(target)) continue;
            seen.insert(target);
            todo << target;
        }
    }
    return seen;
}

// Drops the parts whose relationships were taken out (`cut`) and what they reach, as far as
// nothing the package keeps reaches them: a part shared with the rest stays.
void dropUnreached(Package& pkg, ContentTypes& ct, const QStringList& cut) {
    const QSet<QString> kept = partsReached(pkg, {QString()});
    for (const QString& part : partsReached(pkg, cut))
        if (!part.isEmpty() && !kept.contains(part)) dropPart(pkg, ct, part);
}

// What reaches a macro project's code, or is reached only for it, besides the VBA project.
constexpr const char* kRelsMacroSheet[] = {"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet",
                                           "http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet"};
constexpr const char* kRelsCustomUi[] = {"http://schemas.microsoft.com/office/2006/relationships/ui/extensibility",
                                         "http://schemas.microsoft.com/office/2007/relationships/ui/extensibility",
                                         "http://schemas.microsoft.com/office/2006/relationships/ui/userCustomization"};

bool isOneOf(const QString& type, std::span<const char* const> types) {
    return std::any_of(types.begin(), types.end(), [&](const char* t) { return type == QLatin1String(t); });
}

const char* localName(const char* qualified) {
    const char* colon = std::strrchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

// Takes the relationships of `rels` of the types out; their targets (relative to `dir`) go to `cut`.
bool cutTypes(Rels& rels, const QString& dir, std::span<const char* const> types, QStringList& cut) {
    bool any = false;
    for (const Rel& r : rels.list()) {
        if (!isOneOf(r.type, types)) continue;
        any = true;
        if (!r.external) cut << resolvePartName(dir, r.target);
    }
    for (const char* t : types) rels.removeType(t);
    return any;
}

// A name that calls or belongs to the macro project: a procedure's name (function, VBA or
// macro-sheet procedure) or one that refers into a macro sheet.
bool macroName(const DefinedName& n, const QStringList& macroSheets) {
    for (const char* attr : {"function", "vbProcedure", "xlm"})
        for (const char* value : {"1", "true"})
            if (n.rawAttrs.find(std::string(" ") + attr + "=\"" + value + '"') != std::string::npos) return true;
    for (const QString& sheet : macroSheets) {
        const QString refs[] = {sheet + QLatin1Char('!'), QLatin1Char('\'') + QString(sheet).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1String("'!")};
        for (const QString& ref : refs) {
            for (qsizetype at = n.refersTo.indexOf(ref, 0, Qt::CaseInsensitive); at >= 0; at = n.refersTo.indexOf(ref, at + 1, Qt::CaseInsensitive))
                if (at == 0 || QStringLiteral("=,(:+-*/&^<> ").contains(n.refersTo[at - 1])) return true;
        }
    }
    return false;
}

// Takes the macro sheets' entries out of the workbook part's sheet list (their relationships
// stay for cutTypes); returns their names.
QStringList leaveMacroSheetsOut(pugi::xml_document& wdoc, const Rels& wrels) {
    QStringList names;
    pugi::xml_node sheets = wdoc.child("workbook").child("sheets");
    for (pugi::xml_node s = sheets.first_child(), next; s; s = next) {
        next = s.next_sibling();
        const Rel* r = wrels.byId(QString::fromUtf8(s.attribute("r:id").value()));
        if (!r || !isOneOf(r->type, kRelsMacroSheet)) continue;
        names << decodeXmlEscapes(QString::fromUtf8(s.attribute("name").value()));
        sheets.remove_child(s);
    }
    return names;
}

void syncShapes(const Worksheet& ws, const QString& sheetPart, pugi::xml_node root, Rels& rels, Package& pkg, ContentTypes& ct) {
    if (!ws.shapes_.isEmpty()) return;
    if (pugi::xml_node d = root.child("drawing")) {
        const QString id = QString::fromUtf8(d.attribute("r:id").value());
        if (const Rel* r = rels.byId(id)) dropPart(pkg, ct, resolvePartName(dirOf(sheetPart), r->target));
        rels.remove(id);
        root.remove_child(d);
    }
}

// Column names cannot carry line breaks in an attribute; the format writes them as _xHHHH_.
QString escapeColumnName(QString name) {
    name.replace(QLatin1String("_x"), QLatin1String("_x005F_x"));
    return name.replace(u'\r', QLatin1String("_x000D_")).replace(u'\n', QLatin1String("_x000A_"));
}

QByteArray newTableXml(const TableInfo& t, unsigned id) {
    pugi::xml_document doc;
    pugi::xml_node tn = doc.append_child("table");
    tn.append_attribute("xmlns") = kNsMain;
    tn.append_attribute("id") = id;
    setAttr(tn, "name", t.name);
    setAttr(tn, "displayName", t.displayName.isEmpty() ? t.name : t.displayName);
    const QString ref = formatArea(t.ref, false, false);
    setAttr(tn, "ref", ref);
    if (!t.headerRow) tn.append_attribute("headerRowCount") = 0;
    tn.append_attribute("totalsRowShown") = 0;
    if (t.headerRow) setAttr(tn.append_child("autoFilter"), "ref", ref);
    pugi::xml_node cols = tn.append_child("tableColumns");
    cols.append_attribute("count") = int(t.columns.size());
    for (int i = 0; i < t.columns.size(); ++i) {
        pugi::xml_node c = cols.append_child("tableColumn");
        c.append_attribute("id") = i + 1;
        setAttr(c, "name", escapeColumnName(t.columns[i]));
    }
    pugi::xml_node style = tn.append_child("tableStyleInfo");
    setAttr(style, "name", t.styleName);
    style.append_attribute("showFirstColumn") = 0;
    style.append_attribute("showLastColumn") = 0;
    style.append_attribute("showRowStripes") = t.rowStripes ? 1 : 0;
    style.append_attribute("showColumnStripes") = 0;
    return serialize(doc);      // with its one XML declaration
}

QByteArray renamedTableXml(const TableInfo& t, unsigned id) {
    pugi::xml_document doc;
    parseXml(doc, t.xml, t.part);
    pugi::xml_node tn = doc.child("table");
    setAttrNum(tn, "id", id);
    setAttr(tn, "name", t.name);
    setAttr(tn, "displayName", t.displayName.isEmpty() ? t.name : t.displayName);
    return serialize(doc);
}

// Tables added since the last save get a part with a workbook-wide unique id, the sheet's
// relationship to it, its content type and an entry in the sheet's tableParts.
void addNewTables(std::vector<TableInfo>& tables, const QString& sheetPart, pugi::xml_node root, Rels& rels, Package& pkg, ContentTypes& ct) {
    if (std::none_of(tables.begin(), tables.end(), [](const TableInfo& t) { return t.part.isEmpty(); })) return;
    const QString dir = dirOf(dirOf(sheetPart)) + QStringLiteral("/tables/");
    unsigned maxId = 0;
    for (const QString& name : pkg.names()) {
        if (!name.startsWith(dir) || !name.endsWith(QLatin1String(".xml"))) continue;
        // read as the reader reads it (a table under a second prefix has its id too); a part
        // no reader takes holds no id
        pugi::xml_document td;
        try {
            parseXml(td, pkg.get(name), name);
        } catch (const SheetError&) {
            continue;
        }
        maxId = std::max(maxId, td.child("table").attribute("id").as_uint());
    }
    for (TableInfo& t : tables) {
        if (!t.part.isEmpty()) continue;
        QString part;
        for (int n = 1;; ++n) { part = dir + QStringLiteral("table%1.xml").arg(n); if (!pkg.has(part)) break; }
        t.part = part;
        if (t.xml.isEmpty()) {
            t.xml = newTableXml(t, ++maxId);
            t.dirty = false;
        } else {
            // a copy of a table read from a file keeps its part, under its own id and name;
            // the sync below sets its range and columns
            t.xml = renamedTableXml(t, ++maxId);
            t.dirty = true;
        }
        pkg.put(part, t.xml);
        ct.setOverride(part, kCtTable);
        const QString id = rels.add(QString::fromLatin1(kRelTable), relativeTarget(dirOf(sheetPart), part));
        pugi::xml_node parts = worksheetChild(root, "tableParts");
        setRelId(parts.append_child("tablePart"), id);
        int count = 0;
        for (pugi::xml_node n : parts.children("tablePart")) { (void)n; ++count; }
        parts.remove_attribute("count");
        parts.prepend_attribute("count") = count;
    }
}

void syncTables(std::vector<TableInfo>& tables, Package& pkg) {
    for (TableInfo& t : tables) {
        if (!t.dirty) continue;
        pugi::xml_document td;
        parseXml(td, t.xml, t.part);
        pugi::xml_node tn = td.child("table");
        const QString ref = formatArea(t.ref, false, false);
        setAttr(tn, "ref", ref);
        if (pugi::xml_node af = tn.child("autoFilter")) setAttr(af, "ref", ref);
        pugi::xml_node cols = tn.child("tableColumns");
        const int want = t.ref.c2 - t.ref.c1 + 1;
        int have = int(cols.select_nodes("tableColumn").size());
        unsigned maxId = 0;
        for (pugi::xml_node c : cols.children("tableColumn")) maxId = std::max(maxId, c.attribute("id").as_uint());
        while (have > want) { pugi::xml_node last; for (pugi::xml_node c : cols.children("tableColumn")) last = c; cols.remove_child(last); --have; }
        while (have < want) {
            pugi::xml_node c = cols.append_child("tableColumn");
            c.append_attribute("id") = ++maxId;
            setAttr(c, "name", QStringLiteral("列%1").arg(have + 1));
            ++have;
        }
        setAttrNum(cols, "count", want);
        t.xml = serialize(td);
        pkg.put(t.part, t.xml);
        t.dirty = false;
    }
}

// Ids the sheet's markup names that no relationship (or only a hyperlink's, which the links
// lose when they are written anew) answers: a relationship made now must not take one, or
// that element would point at it. Elements written anew in this save do not count.
void reserveNamedIds(pugi::xml_node root, Rels& rels, bool linksAnew, bool commentsAnew) {
    struct Walker : pugi::xml_tree_walker {
        Rels* rels;
        pugi::xml_node skipLinks, skipDrawing;
        bool for_each(pugi::xml_node& n) override {
            for (pugi::xml_node up = n; up; up = up.parent())
                if (up == skipLinks || up == skipDrawing) return true;
            for (pugi::xml_attribute a : n.attributes()) {
                const char* name = a.name();
                if (!std::strchr(name, ':') || std::strncmp(name, "xmlns", 5) == 0) continue;
                const QString id = QString::fromUtf8(a.value());
                const Rel* r = rels->byId(id);
                if (!r || r->type == QLatin1String(kRelHyperlink)) rels->reserve(id);
            }
            return true;
        }
    } w;
    w.rels = &rels;
    if (linksAnew) w.skipLinks = root.child("hyperlinks");
    if (commentsAnew) w.skipDrawing = root.child("legacyDrawing");
    root.traverse(w);
}

// Comments: the comments part plus the legacy drawing that shows them.
void syncComments(const Worksheet& ws, const QString& sheetPart, pugi::xml_node root, Rels& rels, Package& pkg, ContentTypes& ct, int sheetNo) {
    // drop the old comment parts of this sheet
    std::vector<QString> stale;
    for (const Rel& r : rels.list()) {
        if (r.type == QLatin1String(kRelComments)) { dropPart(pkg, ct, resolvePartName(dirOf(sheetPart), r.target)); stale.push_back(r.id); }
    }
    if (pugi::xml_node ld = root.child("legacyDrawing")) {
        // only a drawing's relationship goes with it: a damaged file may name another one there
        const QString id = QString::fromUtf8(ld.attribute("r:id").value());
        if (const Rel* r = rels.byId(id); r && r->type == QLatin1String(kRelVml)) {
            dropPart(pkg, ct, resolvePartName(dirOf(sheetPart), r->target));
            stale.push_back(id);
        }
        root.remove_child(ld);
    }
    for (const QString& id : stale) rels.remove(id);
    if (ws.comments_.empty()) return;
    QStringList authors;
    std::string cx = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>";
    for (const Comment& c : ws.comments_) if (!authors.contains(c.author)) authors << c.author;
    for (const QString& a : authors) { cx += "<author>"; xml::appendEscaped(cx, a); cx += "</author>"; }
    cx += "</authors><commentList>";
    std::string vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"";
    xml::appendInt(vml, sheetNo);
    vml += "\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
           "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
    int shapeId = sheetNo * 1024 + 1;
    for (const Comment& c : ws.comments_) {
        cx += "<comment ref=\"";
        appendColumnName(cx, c.col);
        xml::appendInt(cx, c.row);
        cx += "\" authorId=\"";
        xml::appendInt(cx, authors.indexOf(c.author));
        cx += "\"><text><t xml:space=\"preserve\">";
        xml::appendEscaped(cx, c.text);
        cx += "</t></text></comment>";
        vml += "<v:shape id=\"_x0000_s";
        xml::appendInt(vml, shapeId++);
        vml += "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden\" "
               "fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
               "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
               "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
        xml::appendInt(vml, c.col); vml += ", 15, "; xml::appendInt(vml, c.row - 1); vml += ", 2, ";
        xml::appendInt(vml, c.col + 2); vml += ", 15, "; xml::appendInt(vml, c.row + 3); vml += ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>";
        xml::appendInt(vml, c.row - 1); vml += "</x:Row><x:Column>"; xml::appendInt(vml, c.col - 1); vml += "</x:Column></x:ClientData></v:shape>";
    }
    cx += "</commentList></comments>";
    vml += "</xml>";
    QString cpart, vpart;
    for (int n = 1;; ++n) { cpart = QStringLiteral("xl/comments%1.xml").arg(n); if (!pkg.has(cpart)) break; }
    for (int n = 1;; ++n) { vpart = QStringLiteral("xl/drawings/vmlDrawing%1.vml").arg(n); if (!pkg.has(vpart)) break; }
    pkg.put(cpart, QByteArray::fromStdString(cx));
    pkg.put(vpart, QByteArray::fromStdString(vml));
    ct.setOverride(cpart, kCtComments);
    ct.ensureDefault("vml", kCtVml);
    rels.add(QString::fromLatin1(kRelComments), relativeTarget(dirOf(sheetPart), cpart));
    const QString vid = rels.add(QString::fromLatin1(kRelVml), relativeTarget(dirOf(sheetPart), vpart));
    setRelId(worksheetChild(root, "legacyDrawing"), vid);
}

// ---- the save, built on copies ----------------------------------------------------------

// One worksheet as this save leaves it. A rewritten sheet gets a DOM and tables of its own;
// the model takes them over only once the file is written.
struct SheetOut {
    Worksheet* ws = nullptr;
    QString part, relId;
    std::unique_ptr<pugi::xml_document> dom;       // null: the sheet keeps its bytes
    std::vector<TableInfo> tables;
    std::optional<Rels> rels;                      // its relationships as written, when rewritten
};

// Everything a save changes. A failed save throws it away and leaves the model as it was.
struct SaveState {
    Package pkg;
    ContentTypes ct;
    QString wbPart, wbDir;
    Rels wrels;
    pugi::xml_document wdoc;
    std::vector<SheetOut> sheets;                  // in model order
    std::size_t sstLoaded = 0;
    bool anyFormulaChange = false;
    // A macro-free file (.xlsx) leaves the macro project out: the macro sheets (their names
    // here) and the names that are theirs, the VBA project; `cut` the parts whose
    // relationships went.
    bool macroFree = false;
    QStringList macroSheetsLeftOut, cut;
};

// A rewritten sheet part: its DOM around an empty <sheetData>, and the cells that go there.
struct SheetText {
    std::string head, tail;                        // tail empty and noData: the DOM holds no sheetData
    bool noData = false;
    std::optional<PrefixScope> scope;
    QHash<int, std::uint32_t> masters;
};

// Brings the sheet's DOM and its parts up to date; the cells are written afterwards, for all
// rewritten sheets together.
SheetText prepareSheet(SheetOut& so, bool active, SaveState& st, int sheetNo, StyleTable& styles) {
    Worksheet& ws = *so.ws;
    so.dom = std::make_unique<pugi::xml_document>();
    so.dom->reset(*fileOf(ws).dom);
    so.tables = ws.tables_;
    pugi::xml_node root = so.dom->child("worksheet");
    declareRelPrefix(root);
    Package& pkg = st.pkg;
    Rels rels = parseRels(pkg.get(relsPathOf(so.part)), relsPathOf(so.part));
    reserveNamedIds(root, rels, fileOf(ws).linksDirty, fileOf(ws).commentsDirty);
    // the used area for <dimension>
    const Range used = ws.UsedRange();
    setAttr(worksheetChild(root, "dimension"), "ref", used.Address(false, false));
    syncView(ws, root, active);
    if (fileOf(ws).colsDirty) syncCols(ws, root);
    if (fileOf(ws).mergesDirty) syncMerges(ws, root);
    if (fileOf(ws).protDirty) syncProtection(ws, root);
    if (fileOf(ws).filterDirty) syncAutoFilter(ws, root);
    if (fileOf(ws).outlineDirty) syncOutline(ws, root);
    if (fileOf(ws).pageDirty) syncPage(ws, root);
    if (fileOf(ws).linksDirty) syncLinks(ws, root, rels);
    if (fileOf(ws).condDirty) {
        // a rule's fill joins the style table once; the rule keeps its id even if this save fails
        for (CondFormat& c : ws.condFormats_)
            if (c.rawXml.isEmpty() && c.hasFill && c.dxfId < 0)
                c.dxfId = c.themeColor >= 0 ? styles.addDxfThemeFill(c.themeColor, c.tint) : styles.addDxfFill(c.fillRgb);
        syncCond(ws, root);
    }
    if (fileOf(ws).shapesDirty) syncShapes(ws, so.part, root, rels, pkg, st.ct);
    if (fileOf(ws).tablesDirty) {
        addNewTables(so.tables, so.part, root, rels, pkg, st.ct);
        syncTables(so.tables, pkg);
    }
    if (fileOf(ws).commentsDirty) syncComments(ws, so.part, root, rels, pkg, st.ct, sheetNo);
    if (rels.empty()) pkg.remove(relsPathOf(so.part));
    else pkg.put(relsPathOf(so.part), writeRels(rels));
    so.rels = std::move(rels);

    std::ostringstream os;
    so.dom->save(os, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string shell = os.str();
    const std::size_t at = shell.find("<sheetData/>");
    SheetText text;
    text.head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    if (at == std::string::npos) { text.head += shell; text.noData = true; return text; }
    text.head.append(shell, 0, at);
    text.head += "<sheetData>";
    text.tail = "</sheetData>";
    text.tail.append(shell, at + 12, std::string::npos);
    text.scope.emplace(root);
    text.masters = sharedMasters(ws);
    return text;
}

QByteArray writeSharedStrings(const Workbook& wb) {
    std::string o;
    o.reserve(fileOf(wb).strings_.size() * 24 + 256);
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
    o += kNsMain;
    o += "\" uniqueCount=\"";
    xml::appendInt(o, qint64(fileOf(wb).strings_.size()));
    o += "\">";
    for (std::size_t i = 0; i < fileOf(wb).strings_.size(); ++i) {
        auto rich = fileOf(wb).richXml_.constFind(std::uint32_t(i));
        if (rich != fileOf(wb).richXml_.constEnd()) { o += "<si>"; o.append(rich->constData(), size_t(rich->size())); o += "</si>"; continue; }
        const QStringView s = fileOf(wb).strings_.view(std::uint32_t(i));
        const bool keepSpace = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace() || s.contains('\n'));
        o += keepSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        xml::appendEscaped(o, s);
        o += "</t></si>";
    }
    o += "</sst>";
    return QByteArray(o.data(), qsizetype(o.size()));
}

// A workbook without a theme part gets ours, so theme colours in its formats resolve to the
// palette the model shows; a theme read from a file stays as it was.
void ensureTheme(SaveState& st) {
    if (const Rel* r = st.wrels.byType(kRelTheme)) {
        const QString part = r->external ? QString() : resolvePartName(st.wbDir, r->target);
        if (!part.isEmpty() && st.pkg.has(part)) return;
        const QString id = r->id;
        st.wrels.remove(id);                  // points at nothing: replaced by ours
    }
    const QString dir = st.wbDir.isEmpty() ? QStringLiteral("theme/") : st.wbDir + QStringLiteral("/theme/");
    QString part;
    for (int n = 1;; ++n) { part = dir + QStringLiteral("theme%1.xml").arg(n); if (!st.pkg.has(part)) break; }
    st.pkg.put(part, theme::defaultPart());
    st.ct.setOverride(part, theme::kContentType);
    st.wrels.add(QString::fromLatin1(kRelTheme), relativeTarget(st.wbDir, part));
}

// The package the save starts from: the file's as read (or last saved), or a skeleton for a
// workbook that never had one.
void openBaseline(const Workbook& wb, SaveState& st) {
    if (fileOf(wb).package && fileOf(wb).workbookDom) {
        st.pkg = *fileOf(wb).package;
        st.wdoc.reset(*fileOf(wb).workbookDom);
    } else {
        st.pkg.put(QStringLiteral("[Content_Types].xml"), kSkeletonCt);
        st.pkg.put(QStringLiteral("_rels/.rels"), kSkeletonRels);
        st.pkg.put(QStringLiteral("docProps/app.xml"), kSkeletonApp);
        st.pkg.put(QStringLiteral("xl/_rels/workbook.xml.rels"), kSkeletonWbRels);
        st.pkg.put(QStringLiteral("xl/workbook.xml"), QByteArray());
        st.pkg.put(QStringLiteral("xl/styles.xml"), QByteArray());
        st.wdoc.load_string(kSkeletonWorkbook);
    }
    const Rels top = parseRels(st.pkg.get(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    const Rel* doc = top.byType(kRelOfficeDoc);
    st.wbPart = doc ? resolvePartName(QString(), doc->target) : QString();
    if (st.wbPart.isEmpty()) throw SheetError(QStringLiteral("保存失败：工作簿包缺少工作簿部件"));
    st.wbDir = dirOf(st.wbPart);
    st.wrels = parseRels(st.pkg.get(relsPathOf(st.wbPart)), relsPathOf(st.wbPart));
    st.ct.load(st.pkg.get(QStringLiteral("[Content_Types].xml")));
    st.sstLoaded = fileOf(wb).sstLoaded;
    for (const auto& s : wb.sheets_) {
        SheetOut so;
        so.ws = s.get();
        so.part = fileOf(*s).part;
        so.relId = fileOf(*s).relId;
        st.sheets.push_back(std::move(so));
        st.anyFormulaChange = st.anyFormulaChange || fileOf(*s).formulasChanged;
    }
}

// Deleted sheets take their parts, their comments and tables, and their relationship along.
void dropRemovedSheets(const Workbook& wb, SaveState& st) {
    for (const Worksheet* gone : fileOf(wb).removedSheets) {
        if (fileOf(*gone).part.isEmpty()) continue;
        const Rels srels = parseRels(st.pkg.get(relsPathOf(fileOf(*gone).part)), relsPathOf(fileOf(*gone).part));
        for (const Rel& r : srels.list()) {
            if (r.external) continue;
            if (r.type == QLatin1String(kRelComments) || r.type == QLatin1String(kRelVml) || r.type == QLatin1String(kRelTable))
                dropPart(st.pkg, st.ct, resolvePartName(dirOf(fileOf(*gone).part), r.target));
        }
        dropPart(st.pkg, st.ct, fileOf(*gone).part);
        st.wrels.remove(fileOf(*gone).relId);
    }
}

// New sheets get a part, its content type and a relationship.
void placeNewSheets(SaveState& st) {
    for (SheetOut& so : st.sheets) {
        if (!so.part.isEmpty()) continue;
        QString part;
        for (int n = 1;; ++n) { part = st.wbDir + QStringLiteral("/worksheets/sheet%1.xml").arg(n); if (!st.pkg.has(part)) break; }
        so.part = part;
        st.pkg.put(part, QByteArray());
        st.ct.setOverride(part, kCtWorksheet);
        so.relId = st.wrels.add(QString::fromLatin1(kRelWorksheet), relativeTarget(st.wbDir, part));
    }
}

// Sheets whose content or view changed are rewritten; the others keep their bytes. The cells
// of the rewritten sheets are written in stretches of rows on several threads. Returns how
// many pool entries the rewritten sheets refer to.
// Whether what changed of the sheet since it was read or saved lies in its head only: the
// view (the selected tab among them), not its cells or anything written after them.
bool onlyViewChanged(const Worksheet& ws) {
    const auto& f = fileOf(ws);
    return !f.dirty && !f.formulasChanged && !f.colsDirty && !f.mergesDirty && !f.protDirty && !f.filterDirty && !f.outlineDirty &&
           !f.pageDirty && !f.linksDirty && !f.condDirty && !f.shapesDirty && !f.tablesDirty && !f.commentsDirty;
}

// Whether the sheet's view written now comes out as the file holds it (a selection moved and
// back, a tab chosen and left): then nothing of the part changes.
bool viewAsStored(const Worksheet& ws, bool active) {
    const pugi::xml_document& stored = *fileOf(ws).dom;
    pugi::xml_document now;
    now.reset(stored);
    syncView(ws, now.child("worksheet"), active);
    std::ostringstream a, b;
    stored.save(a, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    now.save(b, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return a.str() == b.str();
}

// A sheet stored with its head apart gets the new head and keeps its rows as stored: another
// sheet taking the selected tab does not make a million-line sheet be written again.
bool replaceSheetHead(Package& pkg, const QString& part, const SheetText& text) {
    if (text.noData) return false;
    static const QByteArray kEnd("<sheetData>");
    return pkg.replaceHead(part, [&](const QByteArray& old, QByteArray* replaced) {
        if (!old.endsWith(kEnd) || old.indexOf(kEnd) != old.size() - kEnd.size()) return false;
        *replaced = QByteArray(text.head.data(), qsizetype(text.head.size()));
        return true;
    });
}

std::size_t writeChangedSheets(Workbook& wb, SaveState& st) {
    struct Rewrite { SheetOut* so; SheetText text; };
    std::vector<Rewrite> rewrites;
    int no = 0;
    for (SheetOut& so : st.sheets) {
        ++no;
        const Worksheet& ws = *so.ws;
        const bool active = wb.ActiveSheet() == &ws;
        pugi::xml_node sv = fileOf(ws).dom->child("worksheet").child("sheetViews").child("sheetView");
        const bool wasSelected = sv.attribute("tabSelected").as_bool();
        const bool isNew = so.part != fileOf(ws).part;
        if (!isNew && !fileOf(ws).dirty && !fileOf(ws).viewDirty && wasSelected == active && st.pkg.hasBytes(so.part)) continue;
        if (!isNew && onlyViewChanged(ws) && st.pkg.hasBytes(so.part) && viewAsStored(ws, active)) continue;
        SheetText text = prepareSheet(so, active, st, no, wb.styles());
        if (!isNew && onlyViewChanged(ws) && st.pkg.hasBytes(so.part) && replaceSheetHead(st.pkg, so.part, text)) continue;
        rewrites.push_back({&so, std::move(text)});
    }
    // each stretch is deflated as it is written, a few rows at a time, so that a rewritten
    // sheet is held compressed only, never as its text: the text of a few rows is still in
    // the processor's cache when it is deflated
    constexpr int kRowsPerStretch = 8192, kRowsPerPass = 256;
    struct Stretch { int r1, r2; QByteArray packed; quint32 crc = 0; qint64 size = 0; std::size_t maxString = 0; };
    std::size_t maxString = 0;
    for (const Rewrite& rw : rewrites) {
        const SheetText& text = rw.text;
        const CellStore& cells = rw.so->ws->cells;
        std::vector<Stretch> stretches;
        const int last = text.noData ? 0 : std::max(1, cells.maxRow());
        for (int r = 1; r <= last; r += kRowsPerStretch) stretches.push_back({r, std::min(last, r + kRowsPerStretch - 1), {}, 0});
        runParallel(int(stretches.size()), [&](int k) {
            Stretch& s = stretches[std::size_t(k)];
            CellWriter writer(*rw.so->ws, *text.scope, text.masters, s.maxString);
            Package::PieceDeflater deflater;
            // a few rows' text, in a buffer the thread's earlier stretches wrote in
            thread_local std::string out;
            for (int r = s.r1; r <= s.r2; r += kRowsPerPass) {
                out.clear();
                writer.write(out, r, std::min(s.r2, r + kRowsPerPass - 1));
                deflater.add(out.data(), qint64(out.size()));
            }
            s.size = deflater.size();
            s.crc = deflater.checksum();
            if (s.size) s.packed = deflater.finish(false);
        });
        const qint64 headSize = qint64(text.head.size()), tailSize = qint64(text.tail.size());
        qint64 size = headSize + tailSize;
        for (const Stretch& s : stretches) size += s.size;
        // the pieces go to the package as they are: joined, a large sheet would take its
        // compressed size again in fresh pages
        std::vector<QByteArray> packed;
        packed.reserve(stretches.size() + 2);
        packed.push_back(Package::deflatePiece(text.head.data(), headSize, false));
        qint64 stored = packed.back().size();
        quint32 crc = Package::checksum(text.head.data(), headSize);
        // each piece was deflated apart: the next save can change the head and keep the rest
        std::vector<Package::SoundStart> starts;
        qint64 at = headSize;
        for (Stretch& s : stretches) {
            if (!s.size) continue;
            starts.push_back({stored, at, s.crc});
            at += s.size;
            crc = Package::joinChecksums(crc, s.crc, s.size);
            stored += s.packed.size();
            packed.push_back(std::move(s.packed));
            maxString = std::max(maxString, s.maxString);
        }
        const quint32 tailCrc = Package::checksum(text.tail.data(), tailSize);
        starts.push_back({stored, at, tailCrc});
        packed.push_back(Package::deflatePiece(text.tail.data(), tailSize, true));
        crc = Package::joinChecksums(crc, tailCrc, tailSize);
        // each start's checksum covers it to the end
        for (std::size_t k = starts.size() - 1; k-- > 0;)
            starts[k].crc = Package::joinChecksums(starts[k].crc, starts[k + 1].crc, size - starts[k + 1].inflated);
        st.pkg.putDeflated(rw.so->part, std::move(packed), crc, size, std::move(starts));
    }
    return maxString;
}

// Shared strings: rewritten only when a rewritten sheet needs entries the part lacks.
void writeStringTable(const Workbook& wb, SaveState& st, std::size_t maxString) {
    const Rel* sstRel = st.wrels.byType(kRelSst);
    QString sstPart = sstRel ? resolvePartName(st.wbDir, sstRel->target) : QString();
    const bool sstChanged = sstPart.isEmpty() || !st.pkg.has(sstPart) || maxString > fileOf(wb).sstLoaded;
    if (maxString == 0 || !sstChanged) return;
    if (sstPart.isEmpty()) {
        sstPart = st.wbDir + QStringLiteral("/sharedStrings.xml");
        st.wrels.add(QString::fromLatin1(kRelSst), relativeTarget(st.wbDir, sstPart));
        st.ct.setOverride(sstPart, kCtSst);
    }
    st.pkg.put(sstPart, writeSharedStrings(wb));
    st.sstLoaded = fileOf(wb).strings_.size();
}

// The style table folds its additions into its own XML when asked for it; whether that XML
// differs from the package's decides, so a failed save cannot leave the next one writing
// the old styles under cells that use new ones.
void writeStyles(Workbook& wb, SaveState& st) {
    const Rel* stRel = st.wrels.byType(kRelStyles);
    const QString stPart = stRel ? resolvePartName(st.wbDir, stRel->target) : st.wbDir + QStringLiteral("/styles.xml");
    const QByteArray bytes = wb.styles().save();
    if (bytes != st.pkg.get(stPart)) st.pkg.put(stPart, bytes);
    if (!stRel) {
        // a file without a style table gets ours, which readers find only through these
        st.wrels.add(QString::fromLatin1(kRelStyles), relativeTarget(st.wbDir, stPart));
        st.ct.setOverride(stPart, kCtStyles);
    }
}

// The <sheets> list: our worksheets in model order, chart and dialog sheets where they stood
// (before the worksheet that followed them in the file, else at the end). Returns each
// worksheet's place in the list, which tab and name indexes count in.
std::vector<int> rebuildSheetList(SaveState& st) {
    pugi::xml_node wroot = st.wdoc.child("workbook");
    pugi::xml_node sheets = workbookChild(wroot, "sheets");
    QSet<QString> ours;
    for (const SheetOut& so : st.sheets) ours.insert(so.relId);
    pugi::xml_document keep;
    std::vector<std::pair<QString, pugi::xml_node>> foreign;    // worksheet it stood before, entry
    std::vector<pugi::xml_node> pending;
    QHash<QString, unsigned> ids;
    unsigned maxId = 0;
    for (pugi::xml_node s : sheets.children("sheet")) {
        const QString rid = QString::fromUtf8(s.attribute("r:id").value());
        ids.insert(rid, s.attribute("sheetId").as_uint());
        maxId = std::max(maxId, s.attribute("sheetId").as_uint());
        const Rel* r = st.wrels.byId(rid);
        if (r && r->type != QLatin1String(kRelWorksheet)) { pending.push_back(keep.append_copy(s)); continue; }
        if (!ours.contains(rid)) continue;
        for (pugi::xml_node f : pending) foreign.emplace_back(rid, f);
        pending.clear();
    }
    for (pugi::xml_node f : pending) foreign.emplace_back(QString(), f);
    while (sheets.first_child()) sheets.remove_child(sheets.first_child());
    std::vector<int> place;
    int at = 0;
    for (const SheetOut& so : st.sheets) {
        for (const auto& [anchor, f] : foreign) if (anchor == so.relId) { sheets.append_copy(f); ++at; }
        const Worksheet& ws = *so.ws;
        pugi::xml_node n = sheets.append_child("sheet");
        setAttr(n, "name", ws.Name());
        n.append_attribute("sheetId") = ids.contains(so.relId) ? ids.value(so.relId) : ++maxId;
        if (ws.Visible() == xlSheetHidden) n.append_attribute("state") = "hidden";
        else if (ws.Visible() == xlSheetVeryHidden) n.append_attribute("state") = "veryHidden";
        setRelId(n, so.relId);
        place.push_back(at++);
    }
    for (const auto& [anchor, f] : foreign) if (anchor.isEmpty()) sheets.append_copy(f);
    return place;
}

void writeBookView(const Workbook& wb, SaveState& st, const std::vector<int>& place) {
    pugi::xml_node view = workbookChild(st.wdoc.child("workbook"), "bookViews").child("workbookView");
    if (!view) view = st.wdoc.child("workbook").child("bookViews").append_child("workbookView");
    const int active = wb.indexOf(wb.ActiveSheet());
    const int activeTab = active >= 0 ? place[std::size_t(active)] : 0;
    if (activeTab) setAttrNum(view, "activeTab", activeTab); else view.remove_attribute("activeTab");
    if (view.attribute("firstSheet").as_int() > activeTab) view.remove_attribute("firstSheet");
}

void writeDefinedNames(Workbook& wb, SaveState& st, const std::vector<int>& place) {
    pugi::xml_node wroot = st.wdoc.child("workbook");
    removeAll(wroot, "definedNames");
    std::string dn = "<definedNames>";
    // the file wants them sorted by name
    std::vector<const DefinedName*> order;
    for (const DefinedName& n : wb.Names()) order.push_back(&n);
    std::stable_sort(order.begin(), order.end(), [](const DefinedName* a, const DefinedName* b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0; });
    int written = 0;
    for (const DefinedName* n : order) {
        const int index = n->scope ? wb.indexOf(n->scope) : -1;
        if (n->scope && index < 0) continue;
        if (st.macroFree && macroName(*n, st.macroSheetsLeftOut)) continue;
        dn += "<definedName" + xml::attrDecoded("name", n->name);
        if (n->scope) { dn += " localSheetId=\""; xml::appendInt(dn, place[std::size_t(index)]); dn += '"'; }
        if (n->hidden) dn += " hidden=\"1\"";
        dn += n->rawAttrs;
        dn += '>';
        xml::appendEscaped(dn, n->refersTo);
        dn += "</definedName>";
        ++written;
    }
    if (!written) return;
    dn += "</definedNames>";
    pugi::xml_document frag;
    frag.load_buffer(dn.data(), dn.size());
    pugi::xml_node placeholder = workbookChild(wroot, "definedNames");
    wroot.insert_copy_after(frag.first_child(), placeholder);
    wroot.remove_child(placeholder);
}

// A save that leaves our calcId names itself in the extended properties part too: other
// writers copy calcPr but write that part anew, so the reader can tell our files by both. The
// part's other elements stay as they were; a part this layer cannot read is left alone.
void markOwnSave(SaveState& st) {
    const QString topPath = QStringLiteral("_rels/.rels");
    Rels top = parseRels(st.pkg.get(topPath), topPath);
    QString part;
    pugi::xml_document doc;
    if (const Rel* r = top.byType(kRelExtendedProps)) {
        if (r->external) return;
        part = resolvePartName(QString(), r->target);
        if (part.isEmpty()) return;
        if (st.pkg.has(part)) {
            const QByteArray xml = partText(st.pkg, part);
            if (!doc.load_buffer(xml.constData(), std::size_t(xml.size()), pugi::parse_default, pugi::encoding_utf8)) return;
        }
    }
    if (!doc.document_element()) doc.load_string(kSkeletonApp);
    pugi::xml_node props = doc.document_element();
    if (std::strcmp(props.name(), "Properties") != 0) return;
    pugi::xml_node version = props.child("AppVersion");
    if (version && std::strcmp(version.child_value(), kOwnAppVersion) == 0) return;
    if (!version) version = props.append_child("AppVersion");
    version.text().set(kOwnAppVersion);
    if (part.isEmpty()) {
        part = QStringLiteral("docProps/app.xml");
        for (int n = 2; st.pkg.has(part); ++n) part = QStringLiteral("docProps/app%1.xml").arg(n);
        top.add(QString::fromLatin1(kRelExtendedProps), part);
        st.pkg.put(topPath, writeRels(top));
    }
    st.ct.setOverride(part, kCtExtendedProps);
    st.pkg.put(part, serialize(doc));
}

// Workbook part: sheets, views, names, calculation, date system.
void rebuildWorkbookPart(Workbook& wb, SaveState& st) {
    const std::vector<int> place = rebuildSheetList(st);
    writeBookView(wb, st, place);
    writeDefinedNames(wb, st, place);
    pugi::xml_node wroot = st.wdoc.child("workbook");
    pugi::xml_node calc = workbookChild(wroot, "calcPr");
    if (st.anyFormulaChange) setAttrNum(calc, "fullCalcOnLoad", 1);
    if (calc.attribute("fullCalcOnLoad").as_bool()) {
        setAttrNum(calc, "calcId", kOwnCalcId);
        markOwnSave(st);
    }
    if (wb.PrecisionAsDisplayed()) setAttrNum(calc, "fullPrecision", 0); else calc.remove_attribute("fullPrecision");
    if (wb.Date1904()) setAttrNum(workbookChild(wroot, "workbookPr"), "date1904", 1);
}

// A macro-free file leaves out the macro sheets, before the sheet list is written.
void leaveMacroSheetsOutOfMacroFree(SaveState& st, const QString& path) {
    st.macroFree = QFileInfo(path).suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) != 0;
    if (!st.macroFree) return;
    st.macroSheetsLeftOut = leaveMacroSheetsOut(st.wdoc, st.wrels);
    cutTypes(st.wrels, st.wbDir, kRelsMacroSheet, st.cut);
}

// Macro-enabled or not, by the file name: a macro-free file leaves out the VBA project with its
// signatures, and the parts of the macro sheets.
void setMacroKind(SaveState& st) {
    st.ct.setOverride(st.wbPart, st.macroFree ? kCtMainXlsx : kCtMainXlsm);
    if (!st.macroFree) {
        if (st.wrels.byType(kRelVba)) st.ct.ensureDefault("bin", kCtVba);
        return;
    }
    const char* const vba[] = {kRelVba};
    cutTypes(st.wrels, st.wbDir, vba, st.cut);
    if (st.cut.isEmpty()) return;
    st.pkg.put(relsPathOf(st.wbPart), writeRels(st.wrels));
    dropUnreached(st.pkg, st.ct, st.cut);
    st.ct.dropUnusedDefault("bin", kCtVba, st.pkg.names());
}

// The written state becomes the model's baseline. Nothing here can fail half way.
void commit(Workbook& wb, SaveState& st) {
    if (!fileOf(wb).package) fileOf(wb).package = std::make_unique<Package>();
    *fileOf(wb).package = std::move(st.pkg);
    if (!fileOf(wb).workbookDom) fileOf(wb).workbookDom = std::make_unique<pugi::xml_document>();
    fileOf(wb).workbookDom->reset(st.wdoc);
    for (SheetOut& so : st.sheets) {
        Worksheet& ws = *so.ws;
        fileOf(ws).part = so.part;
        fileOf(ws).relId = so.relId;
        if (so.dom) {
            fileOf(ws).dom = std::move(so.dom);
            ws.tables_ = std::move(so.tables);
            fileOf(ws).colsDirty = fileOf(ws).mergesDirty = fileOf(ws).protDirty = fileOf(ws).outlineDirty = fileOf(ws).pageDirty = fileOf(ws).linksDirty = false;
            fileOf(ws).condDirty = fileOf(ws).shapesDirty = fileOf(ws).tablesDirty = fileOf(ws).commentsDirty = fileOf(ws).viewDirty = false;
            fileOf(ws).filterDirty = fileOf(ws).panesDirty = false;
        }
        releaseIfLarge(*fileOf(wb).package, so.part);
        fileOf(ws).dirty = false;
        fileOf(ws).formulasChanged = false;
    }
    fileOf(wb).package->pack(kPackAbove);
    // the names a macro-free file left out are gone with the sheets they named
    if (st.macroFree && std::erase_if(wb.Names(), [&](const DefinedName& n) { return macroName(n, st.macroSheetsLeftOut); }))
        wb.calc().namesChanged();
    fileOf(wb).sstLoaded = st.sstLoaded;
    fileOf(wb).removedSheets.clear();
    fileOf(wb).structureDirty = false;
}

// Parts reached through a relationship of a type we know carry that type's content type: a
// file that gave them a generic one (application/xml through a default) is refused by strict
// readers. Only parts whose type is wrong get an override, so a sound file keeps its bytes.
void typeKnownParts(SaveState& st) {
    const auto fix = [&](const QString& part, const char* type) {
        if (st.pkg.has(part) && st.ct.typeOf(part) != QLatin1String(type)) st.ct.setOverride(part, type);
    };
    static const std::pair<const char*, const char*> bookParts[] = {
        {kRelWorksheet, kCtWorksheet}, {kRelSst, kCtSst}, {kRelStyles, kCtStyles}, {kRelTheme, theme::kContentType}};
    for (const Rel& r : st.wrels.list()) {
        if (r.external) continue;
        for (const auto& [rel, type] : bookParts)
            if (r.type == QLatin1String(rel)) fix(resolvePartName(st.wbDir, r.target), type);
    }
    for (const SheetOut& so : st.sheets) {
        const QString relsPart = relsPathOf(so.part);
        if (!st.pkg.has(relsPart)) continue;
        Rels parsed;
        if (!so.rels) parsed = parseRels(st.pkg.get(relsPart), relsPart);
        for (const Rel& r : (so.rels ? *so.rels : parsed).list()) {
            if (r.external) continue;
            if (r.type == QLatin1String(kRelTable)) fix(resolvePartName(dirOf(so.part), r.target), kCtTable);
            else if (r.type == QLatin1String(kRelComments)) fix(resolvePartName(dirOf(so.part), r.target), kCtComments);
        }
    }
}

} // namespace

namespace {

// Takes a sheet's controls out of its DOM, with their relationships (targets to `cut`) and the
// legacy drawing they are drawn in, which the next save makes anew for the notes alone.
bool cutControls(Worksheet& ws, Package& pkg, QStringList& cut) {
    WorksheetFileState& f = fileOf(ws);
    if (!f.dom || f.part.isEmpty()) return false;
    pugi::xml_node root = f.dom->child("worksheet");
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node c : root.children()) {
        const bool controls = std::strcmp(localName(c.name()), "controls") == 0;
        // a writer may wrap them for the readers that know them
        const bool wrapped = std::strcmp(localName(c.name()), "AlternateContent") == 0 &&
                             c.find_node([](pugi::xml_node n) { return std::strcmp(localName(n.name()), "controls") == 0; });
        if (controls || wrapped) gone.push_back(c);
    }
    if (gone.empty()) return false;
    if (pugi::xml_node ld = root.child("legacyDrawing")) gone.push_back(ld);
    const QString relsPart = relsPathOf(f.part);
    Rels rels = parseRels(pkg.get(relsPart), relsPart);
    for (pugi::xml_node g : gone) {
        std::vector<pugi::xml_node> nodes{g};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (pugi::xml_attribute a : nodes[i].attributes()) {
                if (!std::strchr(a.name(), ':') || std::strcmp(localName(a.name()), "id") != 0) continue;
                const QString id = QString::fromUtf8(a.value());
                if (const Rel* r = rels.byId(id)) {
                    if (!r->external) cut << resolvePartName(dirOf(f.part), r->target);
                    rels.remove(id);
                }
            }
            for (pugi::xml_node c : nodes[i].children()) if (c.type() == pugi::node_element) nodes.push_back(c);
        }
        root.remove_child(g);
    }
    if (rels.empty()) pkg.remove(relsPart);
    else pkg.put(relsPart, writeRels(rels));
    f.dirty = true;
    f.commentsDirty = true;
    return true;
}

} // namespace

bool dropMacroProject(Workbook& wb) {
    WorkbookFileState& f = fileOf(wb);
    if (!f.package || !f.workbookDom) return false;
    Package& pkg = *f.package;
    const QString topPart = QStringLiteral("_rels/.rels"), ctPart = QStringLiteral("[Content_Types].xml");
    Rels top = parseRels(pkg.get(topPart), topPart);
    const Rel* doc = top.byType(kRelOfficeDoc);
    const QString wbPart = doc ? resolvePartName(QString(), doc->target) : QString();
    if (wbPart.isEmpty()) return false;
    const QString wbDir = dirOf(wbPart), wbRelsPart = relsPathOf(wbPart);
    Rels wrels = parseRels(pkg.get(wbRelsPart), wbRelsPart);
    QStringList cut;
    const bool ribbon = cutTypes(top, QString(), kRelsCustomUi, cut);
    const char* const vba[] = {kRelVba};
    bool bookRels = cutTypes(wrels, wbDir, vba, cut);
    // macro sheets leave the sheet list with their relationships
    const QStringList macroSheets = leaveMacroSheetsOut(*f.workbookDom, wrels);
    bookRels = cutTypes(wrels, wbDir, kRelsMacroSheet, cut) || bookRels;
    const std::size_t names = wb.Names().size();
    std::erase_if(wb.Names(), [&](const DefinedName& n) { return macroName(n, macroSheets); });
    const bool namesGone = wb.Names().size() != names;
    bool controls = false;
    for (const auto& ws : wb.sheets_) controls = cutControls(*ws, pkg, cut) || controls;
    if (!ribbon && !bookRels && !namesGone && !controls) return false;
    if (ribbon) pkg.put(topPart, writeRels(top));
    if (bookRels) pkg.put(wbRelsPart, writeRels(wrels));
    ContentTypes ct;
    ct.load(pkg.get(ctPart));
    dropUnreached(pkg, ct, cut);
    ct.dropUnusedDefault("bin", kCtVba, pkg.names());
    pkg.put(ctPart, ct.bytes());
    if (namesGone) wb.calc().namesChanged();
    f.structureDirty = true;
    wb.touch();
    return true;
}

void save(Workbook& wb, const QString& path, const FileStamp* expected) {
    SaveState st;
    openBaseline(wb, st);
    leaveMacroSheetsOutOfMacroFree(st, path);
    dropRemovedSheets(wb, st);
    placeNewSheets(st);
    writeStringTable(wb, st, writeChangedSheets(wb, st));
    writeStyles(wb, st);
    ensureTheme(st);
    rebuildWorkbookPart(wb, st);
    setMacroKind(st);
    typeKnownParts(st);
    st.pkg.put(st.wbPart, serialize(st.wdoc));
    st.pkg.put(relsPathOf(st.wbPart), writeRels(st.wrels));
    st.pkg.put(QStringLiteral("[Content_Types].xml"), st.ct.bytes());
    st.pkg.write(path, expected);
    commit(wb, st);
}

} // namespace sheet::xlsx
