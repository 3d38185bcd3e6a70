#pragma once
// Shared pieces of the package reader and writer.

#include "platform/sheet/filestate.h"
#include "platform/sheet/package.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace sheet::xlsx {

// What the model has taken in is kept compressed from this size on, and big sheet parts stay
// in their file, so that a book is not held twice.
inline constexpr qint64 kPackAbove = 256 << 10;
inline constexpr qint64 kReleaseAbove = 1 << 20;
inline void releaseIfLarge(Package& pkg, const QString& part) {
    if (pkg.inflatedSize(part) > kReleaseAbove) pkg.release(part);
}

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
// The same parts in the strict conformance class, under namespaces of their own.
inline constexpr const char* kNsMainStrict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr const char* kRelOfficeDocStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
// A workbook saved in the strict conformance class, which names its parts otherwise: refused
// as such, naming what tells it.
[[noreturn]] void refuseStrict(const QString& file, const QString& part);
inline constexpr const char* kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kCtSst = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* kCtMainXlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr const char* kCtMainXlsm = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr const char* kCtVba = "application/vnd.ms-office.vbaProject";
inline constexpr const char* kCtComments = "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
inline constexpr const char* kCtVml = "application/vnd.openxmlformats-officedocument.vmlDrawing";
inline constexpr const char* kCtTable = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
inline constexpr const char* kCtStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// calcPr's calcId names the engine that calculated a file's values. Ours goes with the request
// for a full calculation we leave to other programs: its values are already this engine's, so
// reading it again needs no full calculation. Other programs take it as an older engine and
// calculate, as the request asks anyway.
inline constexpr unsigned kOwnCalcId = 100000;
// Other writers copy calcPr from a file they read (openpyxl keeps it whole, with our calcId),
// then store formulas without values. What tells our own saves apart is the extended
// properties part, which those writers write anew: ours carries this AppVersion, written with
// every save that writes kOwnCalcId.
inline constexpr const char* kOwnAppVersion = "10.0000";
inline constexpr const char* kRelExtendedProps = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr const char* kCtExtendedProps = "application/vnd.openxmlformats-officedocument.extended-properties+xml";

struct Rel {
    QString id, type, target;
    bool external = false;
};

// The relationships of a part, in their order, indexed by id: a sheet may hold tens of
// thousands (one per web link), and the writer asks by id for each.
class Rels {
public:
    const std::vector<Rel>& list() const { return list_; }
    bool empty() const { return list_.empty(); }
    // The first relationship of the id (a damaged file may repeat one).
    const Rel* byId(const QString& id) const {
        const auto it = index_.constFind(id);
        return it == index_.constEnd() ? nullptr : &list_[*it];
    }
    const Rel* byType(const char* type) const {
        for (const Rel& r : list_) if (r.type == QLatin1String(type)) return &r;
        return nullptr;
    }
    void append(const Rel& r) {
        if (!index_.contains(r.id)) index_.insert(r.id, list_.size());
        list_.push_back(r);
    }
    // A new relationship under an id no relationship and no reserved id has.
    QString add(const QString& type, const QString& target, bool external = false) {
        for (std::size_t n = list_.size() + 1;; ++n) {
            const QString id = QStringLiteral("rId") + QString::number(n);
            if (!index_.contains(id) && !reserved_.contains(id)) {
                append({id, type, target, external});
                return id;
            }
        }
    }
    // Ids a part's markup still names: add() never hands them out.
    void reserve(const QString& id) { reserved_.insert(id); }
    // The first relationship of the id.
    void remove(const QString& id) {
        const auto it = index_.constFind(id);
        if (it == index_.constEnd()) return;
        list_.erase(list_.begin() + std::ptrdiff_t(*it));
        reindex();
    }
    // Every relationship of the type, at once.
    void removeType(const char* type) {
        std::erase_if(list_, [&](const Rel& r) { return r.type == QLatin1String(type); });
        reindex();
    }

private:
    void reindex() {
        index_.clear();
        for (std::size_t i = 0; i < list_.size(); ++i)
            if (!index_.contains(list_[i].id)) index_.insert(list_[i].id, i);
    }
    std::vector<Rel> list_;
    QHash<QString, std::size_t> index_;
    QSet<QString> reserved_;
};

Rels parseRels(const QByteArray& xml, const QString& partName);
QByteArray writeRels(const Rels& rels);
QString relsPathOf(const QString& part);            // xl/workbook.xml -> xl/_rels/workbook.xml.rels
QString dirOf(const QString& part);                  // xl/worksheets/sheet1.xml -> xl/worksheets
QString relativeTarget(const QString& fromDir, const QString& part);
// A part's text as UTF-8, the one way every part is decoded before it is read: a part another
// writer stored in UTF-16 or UTF-32 (with a byte-order mark or without) or declared in another
// encoding (Latin-1, GBK, GB2312, GB18030, or any other the ICU converters read) is decoded as
// an XML parser decodes it, its declaration then naming UTF-8; a UTF-8 part comes back as it
// is. Throws SheetError naming the part when its bytes do not decode or its declared encoding
// is none this reader knows. The fast readers of cells and strings look for ASCII markup,
// which they would find nowhere in a part left in UTF-16: it would read as holding nothing.
QByteArray utf8Part(const QByteArray& xml, const QString& partName);
inline QByteArray partText(const Package& pkg, const QString& name) { return utf8Part(pkg.get(name), name); }
// Whether bytes that start a part need no decoding.
bool isUtf8Part(const char* data, std::size_t len);

// What makes a part's UTF-8 text no XML a strict reader takes: bytes that are no UTF-8 (they
// would become U+FFFD), a control character XML does not allow (NUL and the like), U+FFFE or
// U+FFFF, a character reference that is malformed or names what XML does not allow as a
// character (&#1;, &#xFFFE;, a surrogate, nothing). A reference in a comment, a processing
// instruction or CDATA is only text there.
struct CharFault {
    enum Kind { Bytes, Control, NonCharacter, Reference };
    std::size_t at = 0;         // byte offset
    Kind kind = Bytes;
    char32_t code = 0;          // the byte, or the control character
};
// With `declares`, also whether the text holds "xmlns" (declaresNamespace), in the same pass;
// only told when no fault is found.
std::optional<CharFault> charFault(const char* data, std::size_t len, bool* declares = nullptr);
// The fault told as a message's cause ("含有……").
QString charFaultText(const CharFault& fault);
// Throws SheetError naming the part and the fault's place when charFault() finds one: its byte
// in `file` when the text is that file's decoded (utf8Part), else in the text.
void checkCharacters(const QByteArray& xml, const QString& partName, const QByteArray* file = nullptr);
// The byte of `file` where the character at byte `at` of its text as utf8Part() made it stands.
std::size_t fileOffset(const QByteArray& file, const QByteArray& text, std::size_t at);

// The namespaces a part's readers find elements by: each with the prefix they look for it
// under ("" for the default namespace, as the SpreadsheetML parts are read). The relationships
// namespace of attributes (r:id) is always looked for under "r".
struct NamespaceName {
    const char* uri;
    const char* prefix;
};
using PartNames = std::span<const NamespaceName>;
inline constexpr const char* kNsPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kNsContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kNsDrawingML = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsSheetDrawing = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
inline constexpr NamespaceName kMainNamespace[] = {{kNsMain, ""}};
inline constexpr NamespaceName kRelsNamespace[] = {{kNsPackageRels, ""}};
inline constexpr NamespaceName kContentTypesNamespace[] = {{kNsContentTypes, ""}};
inline constexpr NamespaceName kThemeNamespace[] = {{kNsDrawingML, "a"}};
inline constexpr NamespaceName kDrawingNamespace[] = {{kNsSheetDrawing, "xdr"}, {kNsDrawingML, "a"}};
inline constexpr PartNames kMainNames{kMainNamespace};
inline constexpr PartNames kRelsNames{kRelsNamespace};
inline constexpr PartNames kContentTypesNames{kContentTypesNamespace};
inline constexpr PartNames kThemeNames{kThemeNamespace};
inline constexpr PartNames kDrawingNames{kDrawingNamespace};
// A part (UTF-8) with every element named by the namespace its prefix is bound to, not by the
// prefix: an element of a namespace in `names` carries the prefix the readers look for, any
// other element a prefix of its own, so that a second prefix bound to the main namespace
// (<x:c> beside <c>) is read and an element of another namespace (<c xmlns="urn:other">) is no
// data. A part that declares no namespace reads as one in the readers' own. Comes back as it
// is (the same bytes) when nothing needs renaming; throws SheetError naming the part when its
// markup or its namespaces are broken (an element in no namespace where the readers want one).
// A document type is refused (its entities would be read otherwise than it defines them), as is
// a prefix bound nowhere wherever the part is scanned; `*scanned` tells whether it was (a part
// whose root binds the names as the readers look for them and declares nothing below is not).
QByteArray namedByNamespace(const QByteArray& xml, const QString& partName, PartNames names, bool* scanned = nullptr);
// namedByNamespace() scanning the part in any case: what a reader that finds an element under
// a prefix in an unscanned part asks, so that a prefix bound nowhere refuses the part.
QByteArray checkedNames(const QByteArray& xml, const QString& partName, PartNames names);
// Whether the text of a sheet part up to its cells (and the cells' start tag) binds the main
// namespace to no prefix but the default and nothing to the prefixes the readers reserve, and
// declares nothing below the root: the cells can then be read by their names where no
// declaration stands among them (declaresNamespace).
bool plainHead(const char* data, std::size_t len);
// The root element's start tag behind the declaration, comments, processing instructions and
// a document type; null when there is none. A comment is skipped whole: the markup it holds
// is no root.
const char* rootStart(const char* p, const char* end);
bool declaresNamespace(const char* begin, const char* end);
// utf8Part, checkCharacters and namedByNamespace: the text every part's reader takes.
QByteArray readablePart(const QByteArray& xml, const QString& partName, PartNames names, bool* scanned = nullptr);
// Parses a part as readablePart() makes it into a DOM and refuses elements nested deeper than
// kMaxXmlDepth. A fault is told at its byte of the file where the text parsed is the file's
// (`fileText`, its names not rewritten), without a place where it is not.
void parseXml(pugi::xml_document& doc, const QByteArray& xml, const QString& partName, PartNames names = kMainNames, bool fileText = true);
inline constexpr int kMaxXmlDepth = 256;
// What the XML parser found wrong, in words for a message.
QString xmlFaultText(pugi::xml_parse_status status);
void checkXmlDepth(const pugi::xml_document& doc, const QString& partName);
[[noreturn]] void refuseDepth(const QString& partName);
// How many sheet parts kept in blocks this process read whole because their blocks did not suit
// the reading in pieces (a comment among the cells, a namespace bound otherwise than the
// readers look for it): what a test sees of which way a part was read.
int sheetPartsReadWhole();
// Text from a file cut to a length that fits in a message.
QString clip(const QString& s, int max = 40);
QByteArray serialize(const pugi::xml_document& doc);
// Position-aware child lookup for CT_Worksheet: returns the existing element or inserts an
// empty one where the schema puts it.
pugi::xml_node worksheetChild(pugi::xml_node ws, const char* name);
void removeAll(pugi::xml_node parent, const char* name);
QString decodeXmlEscapes(const QString& s);          // _xHHHH_ escapes of cell text
// The whole text of an element as XML reads it: every piece a comment or a processing
// instruction parts, CDATA included (child_value() gives the first piece only).
QString textOf(pugi::xml_node n);

} // namespace sheet::xlsx
