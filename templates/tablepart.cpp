#include "templates/tablepart.h"

#include "platform/sheet/package.h"
#include "platform/sheet/sheeterror.h"

#include <pugixml.hpp>

#include <sstream>
#include <stdexcept>

namespace tpl {

namespace {

const char* kRelTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
const char* kCtTable = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
const char* kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

void parse(pugi::xml_document& doc, const QByteArray& bytes, const QString& part) {
    if (!doc.load_buffer(bytes.constData(), std::size_t(bytes.size())))
        fail(QStringLiteral("工作簿部件“%1”无法解析").arg(part));
}

QByteArray serialize(const pugi::xml_document& doc) {
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw | pugi::format_no_declaration);
    return QByteArray::fromStdString(os.str());
}

QString dirOf(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString relsOf(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString targetPart(const QString& baseDir, const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return sheet::resolvePartName(baseDir, target);
}

// Line breaks cannot stand in an attribute; the file format escapes them as _xHHHH_.
std::string columnName(const QString& header) {
    QString s = header;
    s.replace(QLatin1String("\r"), QLatin1String("_x000d_")).replace(QLatin1String("\n"), QLatin1String("_x000a_"));
    return s.toStdString();
}

} // namespace

void addTablePart(const QString& path, const QString& sheetName, const QString& tableName, const QString& ref,
                  const QStringList& columns) {
    std::unique_ptr<sheet::Package> pkg;
    try {
        pkg = sheet::Package::read(path);
    } catch (const sheet::SheetError& e) {
        fail(e.message());
    }
    // the workbook part and the sheet's part
    pugi::xml_document top;
    parse(top, pkg->get(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    QString wbPart;
    for (pugi::xml_node r : top.child("Relationships").children("Relationship"))
        if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
            wbPart = targetPart(QString(), QString::fromUtf8(r.attribute("Target").value()));
    pugi::xml_document wb;
    parse(wb, pkg->get(wbPart), wbPart);
    QString relId;
    for (pugi::xml_node s : wb.child("workbook").child("sheets").children("sheet"))
        if (QString::fromUtf8(s.attribute("name").value()) == sheetName) relId = QString::fromUtf8(s.attribute("r:id").value());
    if (relId.isEmpty()) fail(QStringLiteral("工作簿“%1”中没有工作表“%2”").arg(path, sheetName));
    pugi::xml_document wbRels;
    parse(wbRels, pkg->get(relsOf(wbPart)), relsOf(wbPart));
    QString sheetPart;
    for (pugi::xml_node r : wbRels.child("Relationships").children("Relationship"))
        if (QString::fromUtf8(r.attribute("Id").value()) == relId)
            sheetPart = targetPart(dirOf(wbPart), QString::fromUtf8(r.attribute("Target").value()));
    if (sheetPart.isEmpty() || !pkg->has(sheetPart)) fail(QStringLiteral("找不到工作表“%1”的部件").arg(sheetName));

    // a free table part and table id
    QString tablePart;
    int tableId = 1;
    for (;; ++tableId) {
        tablePart = QStringLiteral("xl/tables/table%1.xml").arg(tableId);
        if (!pkg->has(tablePart)) break;
    }
    pugi::xml_document table;
    pugi::xml_node t = table.append_child("table");
    t.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    t.append_attribute("id") = tableId;
    t.append_attribute("name") = tableName.toStdString().c_str();
    t.append_attribute("displayName") = tableName.toStdString().c_str();
    t.append_attribute("ref") = ref.toStdString().c_str();
    t.append_attribute("totalsRowShown") = 0;
    t.append_child("autoFilter").append_attribute("ref") = ref.toStdString().c_str();
    pugi::xml_node cols = t.append_child("tableColumns");
    cols.append_attribute("count") = int(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        pugi::xml_node c = cols.append_child("tableColumn");
        c.append_attribute("id") = i + 1;
        c.append_attribute("name") = columnName(columns[i]).c_str();
    }
    pugi::xml_node style = t.append_child("tableStyleInfo");
    style.append_attribute("name") = "TableStyleLight1";
    style.append_attribute("showFirstColumn") = 0;
    style.append_attribute("showLastColumn") = 0;
    style.append_attribute("showRowStripes") = 0;
    style.append_attribute("showColumnStripes") = 0;
    pkg->put(tablePart, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + serialize(table));

    // the sheet's relationship to it
    const QString sheetRels = relsOf(sheetPart);
    pugi::xml_document rels;
    if (pkg->has(sheetRels)) parse(rels, pkg->get(sheetRels), sheetRels);
    pugi::xml_node relRoot = rels.child("Relationships");
    if (!relRoot) {
        relRoot = rels.append_child("Relationships");
        relRoot.append_attribute("xmlns") = kNsPkgRel;
    }
    QString newId;
    for (int n = 1;; ++n) {
        newId = QStringLiteral("rIdTable%1").arg(n);
        bool used = false;
        for (pugi::xml_node r : relRoot.children("Relationship")) used = used || QString::fromUtf8(r.attribute("Id").value()) == newId;
        if (!used) break;
    }
    pugi::xml_node rel = relRoot.append_child("Relationship");
    rel.append_attribute("Id") = newId.toStdString().c_str();
    rel.append_attribute("Type") = kRelTable;
    rel.append_attribute("Target") = QStringLiteral("../tables/table%1.xml").arg(tableId).toStdString().c_str();
    pkg->put(sheetRels, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + serialize(rels));

    // the sheet names its table parts last (only extLst may follow)
    pugi::xml_document ws;
    parse(ws, pkg->get(sheetPart), sheetPart);
    pugi::xml_node root = ws.child("worksheet");
    if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = kNsRel;
    pugi::xml_node parts = root.child("tableParts");
    if (!parts) {
        pugi::xml_node ext = root.child("extLst");
        parts = ext ? root.insert_child_before("tableParts", ext) : root.append_child("tableParts");
    }
    pugi::xml_node tp = parts.append_child("tablePart");
    tp.append_attribute("r:id") = newId.toStdString().c_str();
    int count = 0;
    for (pugi::xml_node n : parts.children("tablePart")) { (void)n; ++count; }
    parts.remove_attribute("count");
    parts.prepend_attribute("count") = count;
    pkg->put(sheetPart, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + serialize(ws));

    // and its content type
    pugi::xml_document ct;
    parse(ct, pkg->get(QStringLiteral("[Content_Types].xml")), QStringLiteral("[Content_Types].xml"));
    pugi::xml_node ov = ct.child("Types").append_child("Override");
    const QByteArray partName = (QStringLiteral("/") + tablePart).toUtf8();
    ov.append_attribute("PartName") = partName.constData();
    ov.append_attribute("ContentType") = kCtTable;
    pkg->put(QStringLiteral("[Content_Types].xml"),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + serialize(ct));

    try {
        pkg->write(path);
    } catch (const sheet::SheetError& e) {
        fail(e.message());
    }
}

} // namespace tpl
