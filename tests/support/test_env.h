#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QProcess;

namespace zt::test {

// How long a test waits for a program it started (a tool, python, LibreOffice): long, so that
// a busy machine never fails a test by load alone, yet inside ctest's limit for the test.
constexpr int kProcessWaitMs = 540000;

// A fresh scratch folder for one test; removed when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
private:
    QTemporaryDir dir_;
};

// A process running under an executable name of the test's choice (a copy of sleep), for the
// checks that look for a running program by name; it ends with the object.
class FakeProcess {
public:
    explicit FakeProcess(const QString& executableName);
    ~FakeProcess();
    FakeProcess(const FakeProcess&) = delete;
    FakeProcess& operator=(const FakeProcess&) = delete;
    bool running() const;
private:
    ScratchDir dir_;
    QProcess* process_;
};

// Runs one of the program's tools (booktool, dbtool …) from the build's bin folder and waits
// for it; *out gets what it printed (standard output, then its errors unless left out).
// Returns the exit code.
int runTool(const QString& name, const QStringList& args, QString* out, bool withErrors = true);

// Starts `test` (a test of this test program, "Suite.Name") in a process of its own, with the
// environment variables given set: the child a test runs, which skips when run by itself.
void startChildTest(QProcess& child, const QString& test, const std::vector<std::pair<QString, QString>>& variables);

// Runs `f` in a child process that sees a small disk of its own at the existing `folder` (a
// memory file system of `kib` KiB mounted there in a mount namespace of the child's), so that a
// full disk is met without filling a real one. What the child writes to its standard output
// (a program f runs in its place, through exec), then what f returns (or the text of its
// exception), comes back. Empty when this system gives the test no such disk (it takes the
// superuser and mount namespaces): the caller skips.
std::optional<QByteArray> onSmallDisk(const QString& folder, int kib, const std::function<QByteArray()>& f);

// Runs `f` in a child process that the permission bits of files and folders bind: as nobody
// when the tests run as the superuser (whom they never stop), else as this user. What f
// returns (or the text of its exception) comes back; empty when the child could not give up
// the superuser's rights: the caller skips. What f works on must be open to others.
std::optional<QByteArray> asUnprivileged(const std::function<QByteArray()>& f);
// A folder `name` made in `dir` that the child of asUnprivileged owns, so that it may make it
// read-only (`dir` opened to it); empty when it cannot be made so. Its permissions are the
// caller's to give back before `dir` goes.
QString unprivilegedFolder(const ScratchDir& dir, const QString& name);

// Folder of small fixture files kept in the repository (tests/data).
QString dataPath(const QString& relative);

// The text of a PDF as pdftotext reads it (with -layout: each printed line on a line of its
// own), what lies outside the clip left out as on paper; none when pdftotext is missing.
std::optional<QString> pdfText(const QString& pdf, bool layout = true);
// The words of a PDF where pdftotext finds them (points from the page's top-left corner),
// page by page from 1; none when pdftotext is missing.
struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};
std::optional<std::vector<PdfWord>> pdfWords(const QString& pdf);
// The words of `page` drawn wholly inside `box` (points from the page's top-left corner,
// `slack` points of room on each side), joined in reading order: line by line from the top,
// each left to right. A text clipped at its cell's edge keeps its words in the PDF, outside
// the cell: comparing this with the whole text tells that every character is on paper.
QString pdfTextInside(const std::vector<PdfWord>& words, int page, double left, double top, double right, double bottom,
                      double slack = 1.0);

// The type size of a word in points. pdftotext gives every word of a face the height of that
// face's line; a CJK character's advance is its size, so the PDF's words of CJK characters
// alone tell how many points of type a point of height is.
double pdfWordPoints(const std::vector<PdfWord>& words, const PdfWord& w);
// The words of `page` that lie partly inside `box` (points), as drawn: for sizes and overlaps.
std::vector<PdfWord> pdfWordsTouching(const std::vector<PdfWord>& words, int page, double left, double top, double right,
                                      double bottom);

// Runs LibreOffice headless with its own profile inside `scratch`, so that runs from tests
// in parallel (or a LibreOffice the user has open) never meet. Returns false, with the
// reason in *log, when LibreOffice is absent, fails or times out.
bool runLibreOffice(const QString& scratch, const QStringList& args, QString* log = nullptr,
                    int timeoutMs = kProcessWaitMs);
// Whether LibreOffice (soffice) is installed.
bool haveLibreOffice();

} // namespace zt::test
