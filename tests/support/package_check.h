#pragma once
// An independent check of a saved .xlsx/.xlsm package, part by part. It reads the zip with
// libzip and the XML with QXmlStreamReader only, so it shares no code with our writer or
// reader and cannot agree with them by accident.
#include <QList>
#include <QString>

namespace zt::test {

struct PackageFault {
    QString check;    // "zip", "xml", "content-types", "rels", "order", "index"
    QString part;     // part name inside the package, without the leading '/'
    QString detail;
    QString text() const { return check + QStringLiteral(" ") + part + QStringLiteral(": ") + detail; }
};

// Every fault found in the package at `path`; empty when it is valid.
QList<PackageFault> checkPackage(const QString& path);

// Faults we know the writer still makes, each with its reason. A fault listed here is
// reported but does not fail a test. Remove an entry as soon as its fix lands.
struct KnownFault {
    const char* check;
    const char* partPrefix;   // part name starts with this
    const char* detailPart;   // detail contains this
    const char* reason;
};
const QList<KnownFault>& knownFaults();
const KnownFault* matchKnownFault(const PackageFault& f);

// Splits faults into those that fail and those only reported as known.
struct CheckedFaults {
    QStringList failing;
    QStringList known;
};
CheckedFaults sortFaults(const QList<PackageFault>& faults);

} // namespace zt::test
