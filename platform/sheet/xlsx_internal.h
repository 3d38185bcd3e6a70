#pragma once
// Shared pieces of the package reader and writer.

#include "platform/sheet/filestate.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <vector>

namespace sheet::xlsx {

inline constexpr const char* kRelOfficeDoc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kRelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kRelSst = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kRelTheme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr const char* kRelHyperlink = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr const char* kRelComments = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr const char* kRelVml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
inline constexpr const char* kRelDrawing = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr const char* kRelTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
inline constexpr const char* kRelVba = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr const char* kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kCtSst = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* kCtMainXlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr const char* kCtMainXlsm = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr const char* kCtComments = "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
inline constexpr const char* kCtVml = "application/vnd.openxmlformats-officedocument.vmlDrawing";
inline constexpr const char* kCtTable = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
inline constexpr const char* kCtStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// calcPr's calcId names the engine that calculated a file's values. Ours goes with the request
// for a full calculation we leave to other programs: its values are already this engine's, so
// reading it again needs no full calculation. Other programs take it as an older engine and
// calculate, as the request asks anyway.
inline constexpr unsigned kOwnCalcId = 100000;

struct Rel {
    QString id, type, target;
    bool external = false;
};

struct Rels {
    std::vector<Rel> list;
    std::vector<QString> reserved;      // ids a part's markup still names: add() never hands them out
    const Rel* byId(const QString& id) const {
        for (const Rel& r : list) if (r.id == id) return &r;
        return nullptr;
    }
    const Rel* byType(const char* type) const {
        for (const Rel& r : list) if (r.type == QLatin1String(type)) return &r;
        return nullptr;
    }
    QString add(const QString& type, const QString& target, bool external = false) {
        int n = int(list.size()) + 1;
        for (;;) {
            const QString id = QStringLiteral("rId%1").arg(n);
            if (!byId(id) && std::find(reserved.begin(), reserved.end(), id) == reserved.end()) {
                list.push_back({id, type, target, external});
                return id;
            }
            ++n;
        }
    }
    void remove(const QString& id) {
        for (auto it = list.begin(); it != list.end(); ++it) if (it->id == id) { list.erase(it); return; }
    }
};

Rels parseRels(const QByteArray& xml, const QString& partName);
QByteArray writeRels(const Rels& rels);
QString relsPathOf(const QString& part);            // xl/workbook.xml -> xl/_rels/workbook.xml.rels
QString dirOf(const QString& part);                  // xl/worksheets/sheet1.xml -> xl/worksheets
QString relativeTarget(const QString& fromDir, const QString& part);
// Parses a part into a DOM and refuses elements nested deeper than kMaxXmlDepth.
void parseXml(pugi::xml_document& doc, const QByteArray& xml, const QString& partName);
inline constexpr int kMaxXmlDepth = 256;
void checkXmlDepth(const pugi::xml_document& doc, const QString& partName);
// A part whose root binds a prefix to the main namespace ("<x:worksheet xmlns:x=...>") with
// the prefix taken off its elements and the namespace made the default; else the part as is.
QByteArray unprefixMain(const QByteArray& xml);
// Text from a file cut to a length that fits in a message.
QString clip(const QString& s, int max = 40);
QByteArray serialize(const pugi::xml_document& doc);
// Position-aware child lookup for CT_Worksheet: returns the existing element or inserts an
// empty one where the schema puts it.
pugi::xml_node worksheetChild(pugi::xml_node ws, const char* name);
void removeAll(pugi::xml_node parent, const char* name);
QString decodeXmlEscapes(const QString& s);          // _xHHHH_ escapes of cell text

} // namespace sheet::xlsx
