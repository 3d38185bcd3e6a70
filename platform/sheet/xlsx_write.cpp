#include "platform/sheet/xlsx.h"

#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/theme.h"
#include "platform/sheet/xlsx_internal.h"
#include "platform/sheet/xmlutil.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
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
    explicit ContentTypes(const QByteArray& xml) { parseXml(doc_, xml, QStringLiteral("[Content_Types].xml")); }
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
    QByteArray bytes() const { return serialize(doc_); }
private:
    pugi::xml_document doc_;
};

std::string toUtf8(const QString& s) { const QByteArray b = s.toUtf8(); return std::string(b.constData(), size_t(b.size())); }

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

// ---- sheetData writer --------------------------------------------------------------------

class CellWriter {
public:
    CellWriter(const Worksheet& ws, std::size_t& maxString) : ws_(ws), maxString_(maxString) {
        // shared groups whose master cell is gone cannot be written as formulas
        ws.cells.forEachRow([&](int, const Row& row) {
            for (const RowFormulas::Entry& e : row.formulas) {
                const FormulaRec& f = ws.formulas[e.slot - 1];
                if (f.kind == FormulaRec::Shared && !f.text.isEmpty()) masters_.insert(f.si);
            }
        });
    }

    void write(std::string& o) {
        o += "<sheetData>";
        ws_.cells.forEachRow([&](int r, const Row& row) {
            if (row.cells.empty() && !row.customFormat && !row.customHeight && !row.hidden && row.outline == 0 && !row.collapsed && row.extra == 0 && row.height == 0)
                return;
            rowNum_.clear();
            xml::appendInt(rowNum_, r);
            o += "<row r=\"";
            o += rowNum_;
            o += '"';
            if (row.customFormat) { o += " s=\""; xml::appendInt(o, row.style); o += "\" customFormat=\"1\""; }
            if (row.height > 0) { o += " ht=\""; xml::appendDouble(o, double(row.height)); o += '"'; }
            if (row.customHeight) o += " customHeight=\"1\"";
            if (row.hidden) o += " hidden=\"1\"";
            if (row.outline) { o += " outlineLevel=\""; xml::appendInt(o, row.outline); o += '"'; }
            if (row.collapsed) o += " collapsed=\"1\"";
            if (row.extra) o += ws_.rowExtras[row.extra - 1];
            if (row.cells.empty()) { o += "/>"; return; }
            o += '>';
            // cells and formula slots are both sorted by column
            const RowFormulas::Entry* fx = row.formulas.begin();
            const RowFormulas::Entry* fxEnd = row.formulas.end();
            for (const Cell& c : row.cells) {
                while (fx != fxEnd && fx->col < c.col) ++fx;
                writeCell(o, r, c, fx != fxEnd && fx->col == c.col ? fx->slot : 0);
            }
            o += "</row>";
        });
        o += "</sheetData>";
    }

private:
    void writeCell(std::string& o, int r, const Cell& c, std::uint32_t slot) {
        o += "<c r=\"";
        appendColumnName(o, c.col);
        o += rowNum_;
        o += '"';
        if (c.style) { o += " s=\""; xml::appendInt(o, c.style); o += '"'; }
        const FormulaRec* f = slot ? &ws_.formulas[slot - 1] : nullptr;
        if (f && f->kind == FormulaRec::Shared && f->text.isEmpty() && !masters_.contains(f->si)) f = nullptr;
        switch (c.type) {
        case CellType::String: o += f ? " t=\"str\"" : " t=\"s\""; break;
        case CellType::Boolean: o += " t=\"b\""; break;
        case CellType::Error: o += " t=\"e\""; break;
        default: break;
        }
        if (c.flags & kCellExtra) o += ws_.cellExtras.value(Worksheet::key(r, c.col));
        if (c.type == CellType::Empty && !f) { o += "/>"; return; }
        o += '>';
        if (f) {
            o += "<f";
            if (f->kind == FormulaRec::Shared) o += " t=\"shared\"";
            else if (f->kind == FormulaRec::Array) o += " t=\"array\"";
            else if (f->kind == FormulaRec::DataTable) o += " t=\"dataTable\"";
            if (!f->ref.isEmpty()) { o += " ref=\""; xml::appendEscaped(o, f->ref, true); o += '"'; }
            if (f->kind == FormulaRec::Shared) { o += " si=\""; xml::appendInt(o, f->si); o += '"'; }
            o += f->rawAttrs;
            if (f->text.isEmpty()) o += "/>";
            else { o += '>'; xml::appendEscaped(o, f->text); o += "</f>"; }
        }
        switch (c.type) {
        case CellType::Number: o += "<v>"; xml::appendDouble(o, c.num); o += "</v>"; break;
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

    const Worksheet& ws_;
    std::size_t& maxString_;
    QSet<int> masters_;
    std::string rowNum_;
};

// ---- modelled elements back into the sheet DOM ------------------------------------------

void syncCols(Worksheet& ws, pugi::xml_node root) {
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
        x += " width=\""; xml::appendDouble(x, p.width >= 0 ? p.width : ws.StandardWidth()); x += '"';
        if (p.style) { x += " style=\""; xml::appendInt(x, p.style); x += '"'; }
        if (p.hidden) x += " hidden=\"1\"";
        if (p.bestFit) x += " bestFit=\"1\"";
        if (p.customWidth || p.width >= 0) x += " customWidth=\"1\"";
        if (p.phonetic) x += " phonetic=\"1\"";
        if (p.outline) { x += " outlineLevel=\""; xml::appendInt(x, p.outline); x += '"'; }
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

void syncMerges(Worksheet& ws, pugi::xml_node root) {
    removeAll(root, "mergeCells");
    if (ws.merges.empty()) return;
    pugi::xml_node m = worksheetChild(root, "mergeCells");
    m.append_attribute("count") = unsigned(ws.merges.size());
    for (const Area& a : ws.merges) setAttr(m.append_child("mergeCell"), "ref", formatArea(a, false, false));
}

void syncAutoFilter(Worksheet& ws, pugi::xml_node root) {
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

void syncProtection(Worksheet& ws, pugi::xml_node root) {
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

void syncView(Worksheet& ws, pugi::xml_node root, bool active) {
    pugi::xml_node views = worksheetChild(root, "sheetViews");
    pugi::xml_node v = views.child("sheetView");
    if (!v) { v = views.append_child("sheetView"); v.append_attribute("workbookViewId") = 0; }
    if (active) setAttrNum(v, "tabSelected", 1); else v.remove_attribute("tabSelected");
    if (ws.panesDirty) {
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
                v.append_child("selection");
        } else if (p.on()) {
            removeAll(v, "selection");
            v.append_child("selection").append_attribute("pane") = activePane;
        }
        ws.panesDirty = false;
    }
    pugi::xml_node sel;
    for (pugi::xml_node s : v.children("selection")) sel = s;
    const bool trivial = ws.selection_.r1 == 1 && ws.selection_.c1 == 1 && ws.selection_.r2 == 1 && ws.selection_.c2 == 1;
    if (!sel && trivial) return;
    if (!sel) sel = v.append_child("selection");
    setAttr(sel, "activeCell", columnName(ws.activeCell_.col) + QString::number(ws.activeCell_.row));
    setAttr(sel, "sqref", formatArea(ws.selection_, false, false));
}

void syncOutline(Worksheet& ws, pugi::xml_node root) {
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
    if (!fp.attribute("defaultRowHeight")) setAttrNum(fp, "defaultRowHeight", ws.StandardHeight());
    if (maxLevel) setAttrNum(fp, "outlineLevelRow", maxLevel); else fp.remove_attribute("outlineLevelRow");
    if (maxColLevel) setAttrNum(fp, "outlineLevelCol", maxColLevel); else fp.remove_attribute("outlineLevelCol");
}

void syncPage(Worksheet& ws, pugi::xml_node root) {
    const PageSetupData& pg = ws.page_;
    pugi::xml_node m = worksheetChild(root, "pageMargins");
    setAttrNum(m, "left", pg.left); setAttrNum(m, "right", pg.right);
    setAttrNum(m, "top", pg.top); setAttrNum(m, "bottom", pg.bottom);
    setAttrNum(m, "header", pg.header); setAttrNum(m, "footer", pg.footer);
    const bool needSetup = pg.orientation || pg.paperSize || pg.fitToWidth >= 0 || pg.fitToHeight >= 0 || pg.zoom || root.child("pageSetup");
    if (needSetup) {
        pugi::xml_node ps = worksheetChild(root, "pageSetup");
        if (pg.paperSize) setAttrNum(ps, "paperSize", pg.paperSize);
        if (pg.zoom) setAttrNum(ps, "scale", pg.zoom);
        if (pg.fitToWidth >= 0) setAttrNum(ps, "fitToWidth", pg.fitToWidth);
        if (pg.fitToHeight >= 0) setAttrNum(ps, "fitToHeight", pg.fitToHeight);
        if (pg.orientation) ps.attribute("orientation") ? void(ps.attribute("orientation").set_value(pg.orientation == xlLandscape ? "landscape" : "portrait"))
                                                        : void(ps.append_attribute("orientation").set_value(pg.orientation == xlLandscape ? "landscape" : "portrait"));
    }
    pugi::xml_node pr = worksheetChild(root, "sheetPr");
    pugi::xml_node psp = pr.child("pageSetUpPr");
    if (pg.fitToPage) {
        if (!psp) psp = pr.append_child("pageSetUpPr");
        setAttrNum(psp, "fitToPage", 1);
    } else if (psp) {
        psp.remove_attribute("fitToPage");
    }
    if (!pg.centerHeader.isEmpty() || !pg.centerFooter.isEmpty() || root.child("headerFooter")) {
        pugi::xml_node hf = worksheetChild(root, "headerFooter");
        auto put = [&](const char* tag, const QString& center) {
            pugi::xml_node n = hf.child(tag);
            QString text = QString::fromUtf8(n.child_value());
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
            if (!n) n = std::strcmp(tag, "oddHeader") == 0 ? hf.prepend_child(tag) : hf.insert_child_after(tag, hf.child("oddHeader"));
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

void syncLinks(Worksheet& ws, pugi::xml_node root, Rels& rels) {
    // old hyperlink relationships go; new ones are made for the web addresses
    std::vector<QString> stale;
    for (const Rel& r : rels.list) if (r.type == QLatin1String(kRelHyperlink)) stale.push_back(r.id);
    for (const QString& id : stale) rels.remove(id);
    removeAll(root, "hyperlinks");
    if (ws.hyperlinks_.empty()) return;
    pugi::xml_node hs = worksheetChild(root, "hyperlinks");
    for (const Hyperlink& h : ws.hyperlinks_) {
        pugi::xml_node n = hs.append_child("hyperlink");
        setAttr(n, "ref", formatArea(h.ref, false, false));
        if (!h.address.isEmpty()) setAttr(n, "r:id", rels.add(QString::fromLatin1(kRelHyperlink), h.address, true));
        if (!h.location.isEmpty()) setAttr(n, "location", h.location);
        if (!h.tooltip.isEmpty()) setAttr(n, "tooltip", h.tooltip);
        if (!h.display.isEmpty()) setAttr(n, "display", h.display);
    }
}

void syncCond(Worksheet& ws, pugi::xml_node root) {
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

void syncShapes(Worksheet& ws, pugi::xml_node root, Rels& rels, Package& pkg, ContentTypes& ct) {
    if (!ws.shapes_.isEmpty()) return;
    if (pugi::xml_node d = root.child("drawing")) {
        const QString id = QString::fromUtf8(d.attribute("r:id").value());
        if (const Rel* r = rels.byId(id)) dropPart(pkg, ct, resolvePartName(dirOf(ws.part), r->target));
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
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + serialize(doc);
}

// Tables added since the last save get a part with a workbook-wide unique id, the sheet's
// relationship to it, its content type and an entry in the sheet's tableParts.
void addNewTables(Worksheet& ws, pugi::xml_node root, Rels& rels, Package& pkg, ContentTypes& ct) {
    if (std::none_of(ws.tables_.begin(), ws.tables_.end(), [](const TableInfo& t) { return t.part.isEmpty(); })) return;
    const QString dir = dirOf(dirOf(ws.part)) + QStringLiteral("/tables/");
    unsigned maxId = 0;
    for (const QString& name : pkg.names()) {
        if (!name.startsWith(dir) || !name.endsWith(QLatin1String(".xml"))) continue;
        pugi::xml_document td;
        const QByteArray xml = pkg.get(name);
        if (td.load_buffer(xml.constData(), std::size_t(xml.size())))
            maxId = std::max(maxId, td.child("table").attribute("id").as_uint());
    }
    for (TableInfo& t : ws.tables_) {
        if (!t.part.isEmpty()) continue;
        QString part;
        for (int n = 1;; ++n) { part = dir + QStringLiteral("table%1.xml").arg(n); if (!pkg.has(part)) break; }
        t.part = part;
        t.xml = newTableXml(t, ++maxId);
        t.dirty = false;
        pkg.put(part, t.xml);
        ct.setOverride(part, kCtTable);
        const QString id = rels.add(QString::fromLatin1(kRelTable), relativeTarget(dirOf(ws.part), part));
        pugi::xml_node parts = worksheetChild(root, "tableParts");
        setAttr(parts.append_child("tablePart"), "r:id", id);
        int count = 0;
        for (pugi::xml_node n : parts.children("tablePart")) { (void)n; ++count; }
        parts.remove_attribute("count");
        parts.prepend_attribute("count") = count;
    }
}

void syncTables(Worksheet& ws, Package& pkg) {
    for (TableInfo& t : ws.tables_) {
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

// Comments: the comments part plus the legacy drawing that shows them.
void syncComments(Worksheet& ws, pugi::xml_node root, Rels& rels, Package& pkg, ContentTypes& ct, int sheetNo) {
    // drop the old comment parts of this sheet
    std::vector<QString> stale;
    for (const Rel& r : rels.list) {
        if (r.type == QLatin1String(kRelComments)) { dropPart(pkg, ct, resolvePartName(dirOf(ws.part), r.target)); stale.push_back(r.id); }
    }
    if (pugi::xml_node ld = root.child("legacyDrawing")) {
        const QString id = QString::fromUtf8(ld.attribute("r:id").value());
        if (const Rel* r = rels.byId(id)) dropPart(pkg, ct, resolvePartName(dirOf(ws.part), r->target));
        stale.push_back(id);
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
    rels.add(QString::fromLatin1(kRelComments), relativeTarget(dirOf(ws.part), cpart));
    const QString vid = rels.add(QString::fromLatin1(kRelVml), relativeTarget(dirOf(ws.part), vpart));
    pugi::xml_node ld = worksheetChild(root, "legacyDrawing");
    setAttr(ld, "r:id", vid);
}

QByteArray writeSheet(Worksheet& ws, bool active, Package& pkg, ContentTypes& ct, int sheetNo, StyleTable& styles, std::size_t& maxString) {
    pugi::xml_node root = ws.dom->child("worksheet");
    if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = kNsRel;
    Rels rels = parseRels(pkg.get(relsPathOf(ws.part)), relsPathOf(ws.part));
    // the used area for <dimension>
    const Range used = ws.UsedRange();
    setAttr(worksheetChild(root, "dimension"), "ref", used.Address(false, false));
    syncView(ws, root, active);
    if (ws.colsDirty) syncCols(ws, root);
    if (ws.mergesDirty) syncMerges(ws, root);
    if (ws.protDirty) syncProtection(ws, root);
    if (ws.filterDirty) { syncAutoFilter(ws, root); ws.filterDirty = false; }
    if (ws.outlineDirty) syncOutline(ws, root);
    if (ws.pageDirty) syncPage(ws, root);
    if (ws.linksDirty) syncLinks(ws, root, rels);
    if (ws.condDirty) {
        for (CondFormat& c : ws.condFormats_)
            if (c.rawXml.isEmpty() && c.hasFill && c.dxfId < 0) c.dxfId = styles.addDxfFill(c.fillRgb);
        syncCond(ws, root);
    }
    if (ws.shapesDirty) syncShapes(ws, root, rels, pkg, ct);
    if (ws.tablesDirty) {
        addNewTables(ws, root, rels, pkg, ct);
        syncTables(ws, pkg);
    }
    if (ws.commentsDirty) syncComments(ws, root, rels, pkg, ct, sheetNo);
    ws.colsDirty = ws.mergesDirty = ws.protDirty = ws.outlineDirty = ws.pageDirty = ws.linksDirty = false;
    ws.condDirty = ws.shapesDirty = ws.tablesDirty = ws.commentsDirty = ws.viewDirty = false;
    if (rels.list.empty()) pkg.remove(relsPathOf(ws.part));
    else pkg.put(relsPathOf(ws.part), writeRels(rels));

    std::ostringstream os;
    ws.dom->save(os, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string shell = os.str();
    const std::size_t at = shell.find("<sheetData/>");
    std::string out;
    out.reserve(std::size_t(ws.cells.cellCount()) * 40 + shell.size() + 256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    if (at == std::string::npos) { out += shell; return QByteArray::fromStdString(out); }
    out.append(shell, 0, at);
    CellWriter(ws, maxString).write(out);
    out.append(shell, at + 12, std::string::npos);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QByteArray writeSharedStrings(const Workbook& wb) {
    std::string o;
    o.reserve(wb.strings_.size() * 24 + 256);
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
    o += kNsMain;
    o += "\" uniqueCount=\"";
    xml::appendInt(o, qint64(wb.strings_.size()));
    o += "\">";
    for (std::size_t i = 0; i < wb.strings_.size(); ++i) {
        auto rich = wb.richXml_.constFind(std::uint32_t(i));
        if (rich != wb.richXml_.constEnd()) { o += "<si>"; o.append(rich->constData(), size_t(rich->size())); o += "</si>"; continue; }
        const QStringView s = wb.strings_.view(std::uint32_t(i));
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
void ensureTheme(Package& pkg, ContentTypes& ct, Rels& wrels, const QString& wbDir) {
    if (const Rel* r = wrels.byType(kRelTheme)) {
        const QString part = r->external ? QString() : resolvePartName(wbDir, r->target);
        if (!part.isEmpty() && pkg.has(part)) return;
        const QString id = r->id;
        wrels.remove(id);                  // points at nothing: replaced by ours
    }
    const QString dir = wbDir.isEmpty() ? QStringLiteral("theme/") : wbDir + QStringLiteral("/theme/");
    QString part;
    for (int n = 1;; ++n) { part = dir + QStringLiteral("theme%1.xml").arg(n); if (!pkg.has(part)) break; }
    pkg.put(part, theme::defaultPart());
    ct.setOverride(part, theme::kContentType);
    wrels.add(QString::fromLatin1(kRelTheme), relativeTarget(wbDir, part));
}

void ensurePackage(Workbook& wb) {
    if (wb.package) return;
    wb.package = std::make_unique<Package>();
    wb.package->put(QStringLiteral("[Content_Types].xml"), kSkeletonCt);
    wb.package->put(QStringLiteral("_rels/.rels"), kSkeletonRels);
    wb.package->put(QStringLiteral("docProps/app.xml"), kSkeletonApp);
    wb.package->put(QStringLiteral("xl/_rels/workbook.xml.rels"), kSkeletonWbRels);
    wb.workbookDom = std::make_unique<pugi::xml_document>();
    wb.workbookDom->load_string(kSkeletonWorkbook);
    wb.package->put(QStringLiteral("xl/workbook.xml"), QByteArray());
    wb.package->put(QStringLiteral("xl/styles.xml"), QByteArray());
}

} // namespace

void save(Workbook& wb, const QString& path) {
    ensurePackage(wb);
    // work on a copy of the package so that a failed save leaves the model as it was
    Package pkg = *wb.package;
    const Rels top = parseRels(pkg.get(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    const QString wbPart = resolvePartName(QString(), top.byType(kRelOfficeDoc)->target);
    const QString wbDir = dirOf(wbPart);
    Rels wrels = parseRels(pkg.get(relsPathOf(wbPart)), relsPathOf(wbPart));
    ContentTypes ct(pkg.get(QStringLiteral("[Content_Types].xml")));
    pugi::xml_document& wdoc = *wb.workbookDom;
    pugi::xml_node wroot = wdoc.child("workbook");

    // removed sheets and their relationships
    for (Worksheet* gone : wb.removedSheets) {
        if (gone->part.isEmpty()) continue;
        const Rels srels = parseRels(pkg.get(relsPathOf(gone->part)), relsPathOf(gone->part));
        for (const Rel& r : srels.list) {
            if (r.external) continue;
            if (r.type == QLatin1String(kRelComments) || r.type == QLatin1String(kRelVml) || r.type == QLatin1String(kRelTable))
                dropPart(pkg, ct, resolvePartName(dirOf(gone->part), r.target));
        }
        dropPart(pkg, ct, gone->part);
        wrels.remove(gone->relId);
    }

    // new sheets get parts and relationships
    bool anyFormulaChange = false;
    for (const auto& s : wb.sheets_) {
        if (s->part.isEmpty()) {
            QString part;
            for (int n = 1;; ++n) { part = wbDir + QStringLiteral("/worksheets/sheet%1.xml").arg(n); if (!pkg.has(part)) break; }
            s->part = part;
            pkg.put(part, QByteArray());
            ct.setOverride(part, kCtWorksheet);
            s->relId = wrels.add(QString::fromLatin1(kRelWorksheet), relativeTarget(wbDir, part));
            s->dirty = true;
        }
        anyFormulaChange = anyFormulaChange || s->formulasChanged;
    }

    // sheets whose content or view changed are rewritten; the others keep their bytes
    int no = 0;
    std::size_t maxString = 0;     // pool entries the rewritten sheets refer to
    for (const auto& s : wb.sheets_) {
        ++no;
        const bool active = wb.ActiveSheet() == s.get();
        pugi::xml_node sv = s->dom->child("worksheet").child("sheetViews").child("sheetView");
        const bool wasSelected = sv.attribute("tabSelected").as_bool();
        if (!s->dirty && !s->viewDirty && wasSelected == active && !pkg.get(s->part).isEmpty()) continue;
        pkg.put(s->part, writeSheet(*s, active, pkg, ct, no, wb.styles(), maxString));
    }

    // shared strings: rewritten only when a rewritten sheet needs entries the part lacks
    const Rel* sstRel = wrels.byType(kRelSst);
    QString sstPart = sstRel ? resolvePartName(wbDir, sstRel->target) : QString();
    const bool sstChanged = sstPart.isEmpty() || !pkg.has(sstPart) || maxString > wb.sstLoaded;
    if (maxString > 0 && sstChanged) {
        if (sstPart.isEmpty()) {
            sstPart = wbDir + QStringLiteral("/sharedStrings.xml");
            wrels.add(QString::fromLatin1(kRelSst), relativeTarget(wbDir, sstPart));
            ct.setOverride(sstPart, kCtSst);
        }
        pkg.put(sstPart, writeSharedStrings(wb));
        wb.sstLoaded = wb.strings_.size();
    }

    // styles
    const Rel* stRel = wrels.byType(kRelStyles);
    const QString stPart = stRel ? resolvePartName(wbDir, stRel->target) : wbDir + QStringLiteral("/styles.xml");
    if (wb.styles().modified() || pkg.get(stPart).isEmpty()) pkg.put(stPart, wb.styles().save());
    ensureTheme(pkg, ct, wrels, wbDir);

    // workbook part: sheets, names, views, calculation
    pugi::xml_node sheets = wroot.child("sheets");
    if (!sheets) sheets = wroot.insert_child_after("sheets", wroot.child("bookViews") ? wroot.child("bookViews") : wroot.child("workbookPr"));
    std::vector<pugi::xml_node> foreign;
    pugi::xml_document keep;
    for (pugi::xml_node s : sheets.children("sheet")) {
        const Rel* r = wrels.byId(QString::fromUtf8(s.attribute("r:id").value()));
        if (r && r->type != QLatin1String(kRelWorksheet)) foreign.push_back(keep.append_copy(s));
    }
    QHash<QString, unsigned> ids;
    unsigned maxId = 0;
    for (pugi::xml_node s : sheets.children("sheet")) {
        ids.insert(QString::fromUtf8(s.attribute("r:id").value()), s.attribute("sheetId").as_uint());
        maxId = std::max(maxId, s.attribute("sheetId").as_uint());
    }
    while (sheets.first_child()) sheets.remove_child(sheets.first_child());
    int activeTab = 0, tab = 0;
    for (const auto& s : wb.sheets_) {
        pugi::xml_node n = sheets.append_child("sheet");
        setAttr(n, "name", s->Name());
        n.append_attribute("sheetId") = ids.contains(s->relId) ? ids.value(s->relId) : ++maxId;
        if (s->Visible() == xlSheetHidden) n.append_attribute("state") = "hidden";
        else if (s->Visible() == xlSheetVeryHidden) n.append_attribute("state") = "veryHidden";
        setAttr(n, "r:id", s->relId);
        if (wb.ActiveSheet() == s.get()) activeTab = tab;
        ++tab;
    }
    for (pugi::xml_node f : foreign) sheets.append_copy(f);
    pugi::xml_node views = wroot.child("bookViews");
    if (!views) views = wroot.insert_child_before("bookViews", sheets);
    pugi::xml_node view = views.child("workbookView");
    if (!view) view = views.append_child("workbookView");
    if (activeTab) setAttrNum(view, "activeTab", activeTab); else view.remove_attribute("activeTab");
    if (view.attribute("firstSheet").as_int() > activeTab) view.remove_attribute("firstSheet");

    removeAll(wroot, "definedNames");
    if (!wb.Names().empty()) {
        std::string dn = "<definedNames>";
        // the file wants them sorted by name
        std::vector<const DefinedName*> order;
        for (const DefinedName& n : wb.Names()) order.push_back(&n);
        std::stable_sort(order.begin(), order.end(), [](const DefinedName* a, const DefinedName* b) {
            return a->name.compare(b->name, Qt::CaseInsensitive) < 0; });
        for (const DefinedName* n : order) {
            if (n->scope && wb.indexOf(n->scope) < 0) continue;
            dn += "<definedName" + xml::attr("name", n->name);
            if (n->scope) { dn += " localSheetId=\""; xml::appendInt(dn, wb.indexOf(n->scope)); dn += '"'; }
            if (n->hidden) dn += " hidden=\"1\"";
            dn += n->rawAttrs;
            dn += '>';
            xml::appendEscaped(dn, n->refersTo);
            dn += "</definedName>";
        }
        dn += "</definedNames>";
        pugi::xml_document frag;
        frag.load_buffer(dn.data(), dn.size());
        // definedNames sits after sheets/functionGroups/externalReferences
        pugi::xml_node after = sheets;
        for (const char* n : {"functionGroups", "externalReferences"}) if (wroot.child(n)) after = wroot.child(n);
        wroot.insert_copy_after(frag.first_child(), after);
    }
    pugi::xml_node calc = wroot.child("calcPr");
    if (!calc) {
        pugi::xml_node after = wroot.child("definedNames") ? wroot.child("definedNames") : sheets;
        calc = wroot.insert_child_after("calcPr", after);
    }
    if (anyFormulaChange) setAttrNum(calc, "fullCalcOnLoad", 1);
    if (wb.PrecisionAsDisplayed()) setAttrNum(calc, "fullPrecision", 0); else calc.remove_attribute("fullPrecision");
    if (wb.Date1904()) setAttrNum(worksheetChild(wroot, "workbookPr"), "date1904", 1);

    // macro-enabled or not, by the file name
    const bool xlsm = QFileInfo(path).suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) == 0;
    ct.setOverride(wbPart, xlsm ? kCtMainXlsm : kCtMainXlsx);
    if (!xlsm) {
        if (const Rel* vba = wrels.byType(kRelVba)) {
            const QString vp = resolvePartName(wbDir, vba->target);
            dropPart(pkg, ct, vp);
            wrels.remove(vba->id);
        }
    } else {
        ct.ensureDefault("bin", "application/vnd.ms-office.vbaProject");
    }
    pkg.put(wbPart, serialize(wdoc));
    pkg.put(relsPathOf(wbPart), writeRels(wrels));
    pkg.put(QStringLiteral("[Content_Types].xml"), ct.bytes());
    pkg.write(path);
    // the written state becomes the package's baseline
    *wb.package = std::move(pkg);
    wb.removedSheets.clear();
    for (const auto& s : wb.sheets_) { s->dirty = false; s->formulasChanged = false; }
    wb.structureDirty = false;
}

} // namespace sheet::xlsx
