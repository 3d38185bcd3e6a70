/*
 * Checks a saved spreadsheet package from the outside: it reads the zip entries, then tests
 * content types, relationships, XML syntax, element order and the indexes into styles and shared
 * strings. A Checker works on one path, and its run method fixes the order of the steps, because
 * later ones look up tables that earlier ones fill. Findings are collected as a list of faults, so
 * one run can report several. A part that does not parse gets an XML fault and is left out of the
 * checks that need its content. At the end sortFaults separates faults listed as known from those
 * that should fail a test.
 */
#include "package_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <zip.h>

namespace zt::test {

namespace {

// Transitional and strict workbooks use different namespace names for the same elements;
// ChildOrder accepts both.
const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kStrictMainNs = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");

// Children of <worksheet> and <workbook> in the order the schema's sequence gives them;
// names marked '*' may repeat.
const QStringList kWorksheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols*", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting*", "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup",
    "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
    "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts",
    "extLst"};
// ChildOrder compares positions in these lists, so a new name must go in at its place in the
// sequence and not at the end.
const QStringList kWorkbookOrder = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets", "functionGroups",
    "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
    "smartTagTypes", "webPublishing", "fileRecoveryPr*", "webPublishObjects", "extLst"};

// The content type a part reached by a relationship of this type must have.
QString requiredContentType(const QString& relType, const QString& suffix) {
    // An empty result means that no content type is demanded. The suffix must come in lower case,
    // as checkRels passes it, because the comparison with xlsm is exact.
    const QString sml = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    if (relType == QLatin1String("officeDocument"))
        return suffix == QLatin1String("xlsm") ? QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml")
                                               : sml + QStringLiteral("sheet.main+xml");
    if (relType == QLatin1String("worksheet")) return sml + QStringLiteral("worksheet+xml");
    if (relType == QLatin1String("styles")) return sml + QStringLiteral("styles+xml");
    if (relType == QLatin1String("sharedStrings")) return sml + QStringLiteral("sharedStrings+xml");
    if (relType == QLatin1String("table")) return sml + QStringLiteral("table+xml");
    if (relType == QLatin1String("comments")) return sml + QStringLiteral("comments+xml");
    if (relType == QLatin1String("calcChain")) return sml + QStringLiteral("calcChain+xml");
    if (relType == QLatin1String("theme")) return QStringLiteral("application/vnd.openxmlformats-officedocument.theme+xml");
    if (relType == QLatin1String("drawing")) return QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml");
    return QString();
}

// Holds the state of one check of one package. The tables are not cleared between runs, so a
// second run on the same object would report its own earlier entries as stored twice; checkPackage
// makes a new object for each call.
class Checker {
public:
    explicit Checker(const QString& path) : path_(path) {}
    QList<PackageFault> run();

private:
    // Appending and going on lets the callers that parse remember the list's size and cut back to
    // it when a part turns out to be malformed.
    void fault(const QString& check, const QString& part, const QString& detail) { faults_.append({check, part, detail}); }
    bool readZip();
    void checkXml(const QString& part, const QSet<QString>* ids = nullptr);
    void checkContentTypes();
    void checkPrefixes(QXmlStreamReader& r);
    bool endXml(const QString& part, const QXmlStreamReader& r, bool root);
    void checkRels(const QString& part);
    QString resolveTarget(const QString& relsPart, const QString& target) const;
    // Part names are equal when they differ just in case, so lookups go through the lower-case
    // table.
    bool exists(const QString& part) const { return lowerNames_.contains(part.toLower()); }
    // Gives the spelling used in the zip, which is the key of parts_ and wellFormed_. A name not
    // in the package gives an empty string.
    QString actualName(const QString& part) const { return lowerNames_.value(part.toLower()); }
    void findWorkbookParts();
    void countWorkbookParts();
    void countStyles(const QString& part);
    void countStrings(const QString& part);
    // Declared here and defined further down, because it calls back into the checker's private
    // fault method.
    struct ChildOrder;
    void checkChildOrder(const QString& part, const QStringList& order, const QString& required);
    void checkWorksheet(const QString& part);
    void checkRelationshipIds(const QString& part, const QSet<QString>& ids, const QXmlStreamReader& r);
    QString contentTypeOf(const QString& part) const;

    QString path_;
    QList<PackageFault> faults_;
    // Sorted by name, so loops over the parts report their faults in a stable order.
    QMap<QString, QByteArray> parts_;        // name in the zip -> data
    QHash<QString, QString> lowerNames_;     // lower-case name -> name in the zip
    QHash<QString, QString> defaults_;       // lower-case extension -> content type
    QHash<QString, QString> overrides_;      // lower-case part name (no '/') -> content type
    // Filled by endXml alone. The steps that read a part's content again consult it first, so that
    // they need no error handling of their own.
    QSet<QString> wellFormed_;
    // relationship targets by source part ("" for the package) and type suffix
    QMultiHash<QString, std::pair<QString, QString>> rels_;
    // the relationship ids of each source part that has a relationship part
    QHash<QString, QSet<QString>> relIds_;
    int strings_ = -1, xfs_ = -1;            // -1: the package has no such part
    QString workbook_;
    QStringList worksheets_;
};

// Returns false just when the archive does not open. An entry that cannot be read is reported and
// left out of parts_, so a relationship to it is later reported as pointing to a missing part.
bool Checker::readZip() {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path_).constData(), ZIP_RDONLY, &err);
    if (!z) {
        fault(QStringLiteral("zip"), QString(), QStringLiteral("cannot open as a zip archive (libzip error %1)").arg(err));
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // With this flag libzip hands out the name as UTF-8, converting older encodings where it
        // has to, which fits the fromUtf8 below.
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        const QString name = QString::fromUtf8(raw);
        // A trailing slash marks a directory entry, which holds no part.
        if (name.endsWith('/')) continue;
        // The entry is still read and kept under its name with the slash. Relationship targets are
        // resolved to names without one, so they will not find it.
        if (name.startsWith('/')) fault(QStringLiteral("zip"), name, QStringLiteral("entry name starts with '/'"));
        // The first copy is kept and later ones are skipped: after "xl/workbook.xml", an entry
        // "xl/Workbook.xml" is a fault and its data is not read.
        if (lowerNames_.contains(name.toLower())) {
            fault(QStringLiteral("zip"), name, QStringLiteral("part stored twice (names equal ignoring case)"));
            continue;
        }
        zip_stat_t st;
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // The entry was opened before this test, so it may be open although its size cannot be
        // read; it is closed before going on.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !f) {
            fault(QStringLiteral("zip"), name, QStringLiteral("entry cannot be read"));
            if (f) zip_fclose(f);
            continue;
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        // An empty entry needs no read and counts as complete. An error makes zip_fread return -1,
        // which differs from the size just as a short read does.
        const zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            fault(QStringLiteral("zip"), name, QStringLiteral("entry is truncated or corrupt"));
            continue;
        }
        parts_.insert(name, data);
        lowerNames_.insert(name.toLower(), name);
    }
    zip_close(z);
    return true;
}

// Strict, namespace-aware parse: any error fails the part (undeclared prefixes, a second
// XML declaration, mismatched tags, bad characters).
// With `ids`, the part's relationship ids are checked in the same reading.
void Checker::checkXml(const QString& part, const QSet<QString>* ids) {
    QXmlStreamReader r(parts_.value(part));
    r.setNamespaceProcessing(true);
    // Relationship faults found before a syntax error come from a part that is rejected anyway.
    // With 5 faults on entry, 2 bad ids and then a mismatched tag, the list is cut back to 5 and
    // endXml adds one XML fault, giving 6.
    const qsizetype before = faults_.size();
    bool root = false;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement) {
            root = true;
            // An undeclared prefix raises an error on the reader itself, which ends this loop and
            // reaches endXml like any other syntax error.
            checkPrefixes(r);
            if (ids) checkRelationshipIds(part, *ids, r);
        }
    if (r.hasError() || !root) faults_.resize(before);
    endXml(part, r, root);
}

// Prefixes of the element and its attributes that no namespace declaration binds.
void Checker::checkPrefixes(QXmlStreamReader& r) {
    // A prefix without a namespace URI means that nothing binds it. For attributes, xmlns itself
    // is exempt, since it makes the declarations.
    if (r.namespaceUri().isEmpty() && !r.prefix().isEmpty()) r.raiseError(QStringLiteral("prefix %1 is not declared").arg(r.prefix()));
    for (const QXmlStreamAttribute& a : r.attributes())
        if (!a.prefix().isEmpty() && a.namespaceUri().isEmpty() && a.prefix() != QLatin1String("xmlns"))
            r.raiseError(QStringLiteral("attribute prefix %1 is not declared").arg(a.prefix()));
}

// The end of a strict parse: the part is well-formed, or one fault says where it is not.
bool Checker::endXml(const QString& part, const QXmlStreamReader& r, bool root) {
    if (r.hasError()) {
        fault(QStringLiteral("xml"), part,
              QStringLiteral("line %1 column %2: %3").arg(r.lineNumber()).arg(r.columnNumber()).arg(r.errorString()));
        return false;
    }
    if (!root) {
        fault(QStringLiteral("xml"), part, QStringLiteral("no root element"));
        return false;
    }
    // This entry opens the part to the later steps, which parse it again without looking at reader
    // errors.
    wellFormed_.insert(part);
    return true;
}

// An override for the exact part wins over the default for its extension. The dot must lie after
// the last slash: "_rels/.rels" has the extension rels, while "xl/media.d/item" has none and gives
// an empty type.
QString Checker::contentTypeOf(const QString& part) const {
    const auto o = overrides_.constFind(part.toLower());
    if (o != overrides_.constEnd()) return *o;
    const int slash = int(part.lastIndexOf('/')), dot = int(part.lastIndexOf('.'));
    if (dot <= slash) return QString();
    return defaults_.value(part.mid(dot + 1).toLower());
}

// Must run before the relationships are read and before the XML parts are picked, because both ask
// contentTypeOf. When the list is missing or malformed the tables stay empty, and run then parses
// just the .rels parts.
void Checker::checkContentTypes() {
    const QString ctPart = QStringLiteral("[Content_Types].xml");
    if (!parts_.contains(ctPart)) {
        fault(QStringLiteral("content-types"), ctPart, QStringLiteral("missing"));
        return;
    }
    checkXml(ctPart);
    if (!wellFormed_.contains(ctPart)) return;
    QXmlStreamReader r(parts_.value(ctPart));
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (r.name() == QLatin1String("Default")) {
            const QString ext = r.attributes().value(QLatin1String("Extension")).toString().toLower();
            // The fault does not stop the entry: the later content type replaces the earlier one.
            if (defaults_.contains(ext))
                fault(QStringLiteral("content-types"), ctPart, QStringLiteral("extension %1 listed twice").arg(ext));
            defaults_.insert(ext, r.attributes().value(QLatin1String("ContentType")).toString());
        } else if (r.name() == QLatin1String("Override")) {
            const QString name = r.attributes().value(QLatin1String("PartName")).toString();
            // An override without the leading slash is reported and not stored, so the part falls
            // back to the default for its extension.
            if (!name.startsWith('/')) {
                fault(QStringLiteral("content-types"), ctPart, QStringLiteral("part name %1 does not start with '/'").arg(name));
                continue;
            }
            // Keys drop the slash and the case to match the lookup: "/xl/Workbook.xml" is stored
            // as "xl/workbook.xml".
            const QString key = name.mid(1).toLower();
            if (overrides_.contains(key))
                fault(QStringLiteral("content-types"), ctPart, QStringLiteral("part %1 listed twice").arg(name));
            overrides_.insert(key, r.attributes().value(QLatin1String("ContentType")).toString());
            if (!exists(name.mid(1)))
                fault(QStringLiteral("content-types"), ctPart, QStringLiteral("override for missing part %1").arg(name));
        }
    }
    // Needs the finished tables, since an override may stand anywhere in the list. The list itself
    // needs no content type.
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it)
        if (it.key() != ctPart && contentTypeOf(it.key()).isEmpty())
            fault(QStringLiteral("content-types"), it.key(), QStringLiteral("no content type (neither Default nor Override)"));
}

// Turns a target into a part name without a leading slash. From
// "xl/worksheets/_rels/sheet1.xml.rels", the target "../tables/table1.xml" starts at
// xl/worksheets, goes up one step and gives "xl/tables/table1.xml". A target with a leading slash
// starts at the package root.
QString Checker::resolveTarget(const QString& relsPart, const QString& target) const {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    const int hash = int(t.indexOf('#'));
    if (hash >= 0) t.truncate(hash);
    QStringList segs;
    if (!t.startsWith('/')) {
        // "dir/_rels/name.rels" describes "dir/name": targets are relative to "dir/"
        const int r = int(relsPart.lastIndexOf(QLatin1String("_rels/")));
        // For "_rels/.rels" nothing stands before the folder, so the list is empty and targets
        // start at the root.
        segs = relsPart.left(r).split('/', Qt::SkipEmptyParts);
    }
    for (const QString& s : t.split('/', Qt::SkipEmptyParts)) {
        if (s == QLatin1String(".")) continue;
        if (s == QLatin1String("..")) {
            // A path that climbs above the root names no part; checkRels treats the empty result
            // as a missing target.
            if (segs.isEmpty()) return QString();
            segs.removeLast();
        } else {
            segs.append(s);
        }
    }
    return segs.join('/');
}

void Checker::checkRels(const QString& part) {
    if (!wellFormed_.contains(part)) return;
    // Recovers the part that the relationships belong to. In "xl/_rels/workbook.xml.rels" the
    // folder starts at 3, so "xl/" and "workbook.xml" remain once "_rels/" and the five characters
    // of ".rels" are cut out. The name must have that form, which the filter in run ensures.
    const int r0 = int(part.lastIndexOf(QLatin1String("_rels/")));
    const QString source = part.left(r0) + part.mid(r0 + 6).chopped(5);   // "" for the package rels
    QSet<QString> ids;
    QXmlStreamReader r(parts_.value(part));
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("Relationship")) continue;
        const QXmlStreamAttributes a = r.attributes();
        const QString id = a.value(QLatin1String("Id")).toString();
        if (id.isEmpty()) fault(QStringLiteral("rels"), part, QStringLiteral("relationship without Id"));
        else if (ids.contains(id)) fault(QStringLiteral("rels"), part, QStringLiteral("relationship id %1 used twice").arg(id));
        ids.insert(id);
        // Recorded before external targets are skipped, because an element such as a hyperlink may
        // name an external relationship by its id.
        relIds_[source].insert(id);
        // An external target lies outside the package, so there is no part to look up.
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
        const QString target = a.value(QLatin1String("Target")).toString();
        const QString resolved = resolveTarget(part, target);
        if (resolved.isEmpty() || !exists(resolved)) {
            fault(QStringLiteral("rels"), part, QStringLiteral("relationship %1 points to missing part %2").arg(id, target));
            continue;
        }
        const QString type = a.value(QLatin1String("Type")).toString();
        // The last segment is the same in transitional and strict type names, so one short name
        // such as "worksheet" serves for both.
        const QString shortType = type.mid(type.lastIndexOf('/') + 1);
        // Stored with the spelling used in the zip, so that the target can be used directly as a
        // key of parts_.
        rels_.insert(source, {shortType, actualName(resolved)});
        const QString required = requiredContentType(shortType, QFileInfo(path_).suffix().toLower());
        const QString actual = contentTypeOf(actualName(resolved));
        // Types for which requiredContentType has no rule pass here with whatever content type
        // they have.
        if (!required.isEmpty() && actual != required)
            fault(QStringLiteral("content-types"), actualName(resolved),
                  QStringLiteral("%1 part has content type \"%2\", not %3").arg(shortType, actual, required));
    }
}

// Every attribute of the relationships namespace (r:id, r:embed ...) names a relationship of
// the part's own relationship part.
void Checker::checkRelationshipIds(const QString& part, const QSet<QString>& ids, const QXmlStreamReader& r) {
    // The attribute is recognised by its namespace, not by the prefix r, which a document may
    // choose freely. A part without a relationship part comes with an empty set, so any such
    // attribute in it is a fault.
    static const QStringList relNs = {QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                      QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships")};
    for (const QXmlStreamAttribute& a : r.attributes())
        if (relNs.contains(a.namespaceUri().toString()) && !ids.contains(a.value().toString()))
            fault(QStringLiteral("rels"), part,
                  QStringLiteral("<%1 %2=\"%3\"> names no relationship of the part").arg(r.name(), a.qualifiedName(), a.value()));
}

// The empty source name stands for the package itself, whose relationships lead to the workbook;
// the workbook's own lead to the sheets. Without a workbook the list of worksheets stays empty and
// no sheet check runs.
void Checker::findWorkbookParts() {
    for (const auto& [type, target] : rels_.values(QString()))
        if (type == QLatin1String("officeDocument")) workbook_ = target;
    if (workbook_.isEmpty()) {
        fault(QStringLiteral("rels"), QStringLiteral("_rels/.rels"), QStringLiteral("no officeDocument relationship"));
        return;
    }
    for (const auto& [type, target] : rels_.values(workbook_))
        if (type == QLatin1String("worksheet")) worksheets_.append(target);
}

// Has to follow the parse of the ordinary parts, which marks them well-formed, and precede
// checkWorksheet, which takes its index limits from these counts.
void Checker::countWorkbookParts() {
    for (const auto& [type, target] : rels_.values(workbook_)) {
        if (type == QLatin1String("styles")) countStyles(target);
        else if (type == QLatin1String("sharedStrings")) countStrings(target);
    }
}

void Checker::countStyles(const QString& part) {
    // Returning here leaves xfs_ at -1, the same state as when the package has no styles part.
    if (!wellFormed_.contains(part)) return;
    QXmlStreamReader r(parts_.value(part));
    // The depth tells the elements apart: the root is 1, cellXfs 2 and its xf entries 3. The flag
    // is needed as well, because cellStyleXfs holds xf elements at the same depth, and cells do
    // not index those.
    int depth = 0, declared = -1;
    bool inXfs = false;
    xfs_ = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && r.name() == QLatin1String("cellXfs")) {
                inXfs = true;
                bool ok = false;
                const int c = r.attributes().value(QLatin1String("count")).toInt(&ok);
                if (ok) declared = c;
            } else if (depth == 3 && inXfs && r.name() == QLatin1String("xf")) {
                ++xfs_;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            // The end of any child of the root closes the section, which is enough because these
            // children do not nest in one another.
            if (depth == 2) inXfs = false;
            --depth;
        }
    }
    if (xfs_ == 0) fault(QStringLiteral("index"), part, QStringLiteral("cellXfs has no xf"));
    // Without a readable count attribute declared stays at -1 and there is nothing to compare. A
    // count of 5 over 4 xf elements is a fault, and the limit for cells is the counted 4.
    if (declared >= 0 && declared != xfs_)
        fault(QStringLiteral("index"), part, QStringLiteral("cellXfs count=%1 but %2 xf elements").arg(declared).arg(xfs_));
}

// A cell refers to a string by the position of its si element, so the number of si children of the
// root is the limit for indexes. The totals declared on the root are not read.
void Checker::countStrings(const QString& part) {
    if (!wellFormed_.contains(part)) return;
    QXmlStreamReader r(parts_.value(part));
    int depth = 0;
    strings_ = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (++depth == 2 && r.name() == QLatin1String("si")) ++strings_;
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
}

// The order of a root's children against the schema's, one child element at a time.
struct Checker::ChildOrder {
    // Borrows the checker, the part name and the order list, so it must not outlive them. Only
    // these three are passed in; the other members start from their defaults.
    Checker& checker;
    const QString& part;
    const QStringList& order;
    // The furthest position reached so far, with its name in lastName for the message.
    int last = -1;
    QString lastName = QString();
    QSet<QString> seen = QSet<QString>();

    void child(const QXmlStreamReader& r) {
        if (r.namespaceUri() != kMainNs && r.namespaceUri() != kStrictMainNs) return;   // other vocabularies
        const QString name = r.name().toString();
        int at = int(order.indexOf(name));
        // A name not found plain is tried with the star: "cols" is found as "cols*" and may then
        // follow itself.
        const bool repeats = at < 0 && (at = int(order.indexOf(name + '*'))) >= 0;
        if (at < 0) {
            checker.fault(QStringLiteral("order"), part, QStringLiteral("<%1> is not a child the schema allows here").arg(name));
            return;
        }
        // In the worksheet list autoFilter is at 10 and mergeCells at 14, so autoFilter after
        // mergeCells is a fault. The position stays at 14, and a conditionalFormatting at 16 that
        // follows is accepted: one misplaced child does not make the rest look misplaced.
        if (at < last)
            checker.fault(QStringLiteral("order"), part, QStringLiteral("<%1> comes after <%2>; the schema puts it before").arg(name, lastName));
        else if (at == last && !repeats)
            checker.fault(QStringLiteral("order"), part, QStringLiteral("<%1> appears more than once").arg(name));
        if (at > last) { last = at; lastName = name; }
        // Misplaced children count as seen too, so a required element in the wrong place is not
        // also reported as missing.
        seen.insert(name);
    }
    void end(const QString& required) {
        if (!seen.contains(required)) checker.fault(QStringLiteral("order"), part, QStringLiteral("<%1> is missing").arg(required));
    }
};

// Expects a well-formed part, which run tests before the call. Worksheets do not come through
// here; checkWorksheet feeds its own ChildOrder during its single reading.
void Checker::checkChildOrder(const QString& part, const QStringList& order, const QString& required) {
    QXmlStreamReader r(parts_.value(part));
    ChildOrder children{*this, part, order};
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::EndElement) { --depth; continue; }
        // The depth goes up on start elements alone, since the test before it stops the evaluation
        // for text and other tokens.
        if (t == QXmlStreamReader::StartElement && ++depth == 2) children.child(r);
    }
    children.end(required);
}

// A worksheet's relationship ids, the order of its children and its style and shared-string
// indexes in one reading: sheets are most of a package's bytes, and the checks run on every
// save of every test.
void Checker::checkWorksheet(const QString& part) {
    // The relationships, style count and string count must be complete by now. A copy of the ids
    // is taken, empty when the sheet has no relationship part.
    const QSet<QString> ids = relIds_.value(part);
    QXmlStreamReader r(parts_.value(part));
    r.setNamespaceProcessing(true);
    ChildOrder children{*this, part, kWorksheetOrder};
    int depth = 0;
    QString cellRef;
    bool shared = false;
    int reported = 0;
    auto styleIndex = [&](const QStringView v, const QString& where) {
        // A missing attribute means the default style and needs no check. The counter is shared
        // with the string check below, so one sheet adds at most 21 index faults, however many
        // cells are wrong.
        if (v.isEmpty() || reported > 20) return;
        bool ok = false;
        const long long s = v.toLongLong(&ok);
        // Without a count, index 0 is still accepted as the default style and 1 is a fault. With 4
        // entries the valid indexes are 0 to 3.
        const int limit = xfs_ < 0 ? 1 : xfs_;
        if (!ok || s < 0 || s >= limit) {
            ++reported;
            fault(QStringLiteral("index"), part, QStringLiteral("%1 style %2 outside cellXfs (%3 entries)").arg(where, v.toString()).arg(std::max(xfs_, 0)));
        }
    };
    // what the sheet's reading finds counts only where the part is well-formed
    const qsizetype before = faults_.size();
    bool root = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::EndElement) { --depth; continue; }
        if (t != QXmlStreamReader::StartElement) continue;
        root = true;
        checkPrefixes(r);
        checkRelationshipIds(part, ids, r);
        // Every start element must pass through this increment, whatever its name, or the depth
        // would no longer match the end elements.
        if (++depth == 2) children.child(r);
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == QLatin1String("c")) {
            cellRef = a.value(QLatin1String("r")).toString();
            // Set anew for each cell, so the value of a cell of another type is not taken for a
            // string index.
            shared = a.value(QLatin1String("t")) == QLatin1String("s");
            styleIndex(a.value(QLatin1String("s")), QStringLiteral("cell ") + cellRef);
        } else if (name == QLatin1String("row")) {
            styleIndex(a.value(QLatin1String("s")), QStringLiteral("row ") + a.value(QLatin1String("r")).toString());
        } else if (name == QLatin1String("col")) {
            styleIndex(a.value(QLatin1String("style")), QStringLiteral("column ") + a.value(QLatin1String("min")).toString());
        } else if (name == QLatin1String("v") && shared) {
            const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);   // reads past the element's end
            // The call above has consumed the end element of v, so the loop will not see it.
            // Without this step the depth would grow by one with each shared-string cell, and the
            // root's later children would no longer be found at depth 2.
            --depth;
            bool ok = false;
            const long long i = text.trimmed().toLongLong(&ok);
            // Without a string table the limit is 0, so any shared-string cell is a fault. With 3
            // strings the valid indexes are 0 to 2; text that is no number fails as well.
            if ((!ok || i < 0 || i >= std::max(strings_, 0)) && reported++ <= 20)
                fault(QStringLiteral("index"), part, QStringLiteral("cell %1 shared string %2 outside the table (%3 strings)").arg(cellRef, text).arg(std::max(strings_, 0)));
            shared = false;
        }
    }
    if (r.hasError() || !root) faults_.resize(before);
    // A missing sheetData is reported just for a sheet that was read to its end, since in a broken
    // one it might have come after the error.
    if (endXml(part, r, root)) children.end(QStringLiteral("sheetData"));
}

// Runs the steps in the order of their dependencies. A file that is no zip returns with that one
// fault, as there is nothing else to look at.
QList<PackageFault> Checker::run() {
    if (!readZip()) return faults_;
    checkContentTypes();
    QStringList xmlParts;
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it) {
        if (it.key() == QLatin1String("[Content_Types].xml")) continue;
        const QString ct = contentTypeOf(it.key());
        // The content type decides what is parsed as XML, so images and other binary parts are
        // left alone. Relationship parts are taken by name and are parsed even when the content
        // types are missing.
        if (ct == QLatin1String("application/xml") || ct == QLatin1String("text/xml") || ct.endsWith(QLatin1String("+xml"))
            || it.key().endsWith(QLatin1String(".rels")))
            xmlParts << it.key();
    }
    // the relationships first, to know the worksheets: a worksheet is parsed once, by its own check
    for (const QString& part : xmlParts)
        if (part.endsWith(QLatin1String(".rels"))) checkXml(part);
    // Wants the folder as well as the extension, because checkRels cuts the source's name out at
    // "_rels/".
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it)
        if (it.key().endsWith(QLatin1String(".rels")) && (it.key().startsWith(QLatin1String("_rels/")) || it.key().contains(QLatin1String("/_rels/"))))
            checkRels(it.key());
    findWorkbookParts();
    // As a set it also drops repeats, so a sheet reached by two relationships is checked once.
    const QSet<QString> worksheets(worksheets_.cbegin(), worksheets_.cend());
    for (const QString& part : xmlParts) {
        if (part.endsWith(QLatin1String(".rels")) || worksheets.contains(part)) continue;
        // Possible now that the relationship parts have been read; before that the set would be
        // empty and each id a fault.
        const QSet<QString> ids = relIds_.value(part);
        checkXml(part, &ids);
    }
    countWorkbookParts();
    if (!workbook_.isEmpty() && wellFormed_.contains(workbook_)) checkChildOrder(workbook_, kWorkbookOrder, QStringLiteral("sheets"));
    // A sheet whose content type is not an XML one is not read here; checkRels has already
    // reported that type. The set has no fixed order, so faults of different sheets may come in
    // varying order.
    for (const QString& ws : worksheets)
        if (xmlParts.contains(ws)) checkWorksheet(ws);
    return faults_;
}

} // namespace

QList<PackageFault> checkPackage(const QString& path) { return Checker(path).run(); }

// The writer's faults still open. Each entry: check, part-name prefix, a piece of the detail.
const QList<KnownFault>& knownFaults() {
    // The fourth field is the reason, which sortFaults adds to the printed fault. Being static,
    // the list outlives the call, so matchKnownFault can return pointers into it.
    static const QList<KnownFault> list = {
        {"content-types", "xl/", "part has content type \"application/xml\"",
         "the input's content types are kept although they give a part no type of its own (inputs of ReadBig and of the hostile-package tests)"},
    };
    return list;
}

// An entry matches when the check is equal, the part starts with the prefix and the detail
// contains the piece. The first match wins, and null means that the fault is not a known one.
const KnownFault* matchKnownFault(const PackageFault& f) {
    for (const KnownFault& k : knownFaults())
        if (f.check == QLatin1String(k.check) && f.part.startsWith(QLatin1String(k.partPrefix))
            && f.detail.contains(QString::fromUtf8(k.detailPart)))
            return &k;
    return nullptr;
}

// Puts each fault in exactly one of the two lists and keeps the order in which they were found.
// Known ones carry their reason, so they stay visible in the output.
CheckedFaults sortFaults(const QList<PackageFault>& faults) {
    CheckedFaults out;
    for (const PackageFault& f : faults) {
        if (const KnownFault* k = matchKnownFault(f)) out.known << f.text() + QStringLiteral(" (known: ") + QString::fromUtf8(k->reason) + ')';
        else out.failing << f.text();
    }
    return out;
}

} // namespace zt::test
