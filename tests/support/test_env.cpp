/*
 * Supplies what tests need from outside their own process: scratch folders, a named running
 * process, PDF contents, LibreOffice runs and children with a changed world. The PDF helpers build
 * on pdfWords, whose list the geometry functions filter, sort or measure without running the tool
 * again. onSmallDisk and asUnprivileged differ only in the preparation they hand to inChild, which
 * forks, prepares, runs the function and brings its bytes back through a pipe. A missing tool or a
 * failed preparation comes back as an empty optional, apart from any result.
 */
#include "test_env.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <exception>
#include <sched.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/zt-test-XXXXXX") {}

FakeProcess::FakeProcess(const QString& executableName) : process_(new QProcess) {
    const QString path = dir_.file(executableName);
    // Without the copy nothing is started: running() stays false and the destructor has no process
    // to stop.
    if (!QFile::copy(QStringLiteral("/bin/sleep"), path)) return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    // The copy ends by itself after 60 seconds, so a test cannot count on it for longer.
    process_->start(path, {QStringLiteral("60")});
    process_->waitForStarted();
}

FakeProcess::~FakeProcess() {
    // The process is killed and waited for here because dir_, which holds its executable, is
    // removed only after this body has run.
    process_->kill();
    process_->waitForFinished();
    delete process_;
}

bool FakeProcess::running() const { return process_->state() == QProcess::Running; }

void startChildTest(QProcess& child, const QString& test, const std::vector<std::pair<QString, QString>>& variables) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits this process's whole environment; a variable given here replaces an
    // inherited one of the same name.
    for (const auto& [name, value] : variables) env.insert(name, value);
    child.setProcessEnvironment(env);
    // Returns without waiting, so the caller waits on child and reads its exit code.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
}

QString dataPath(const QString& relative) {
    // The environment variable wins over the source folder compiled in.
    QString root = qEnvironmentVariable("ZT_TEST_DATA");
    if (root.isEmpty()) root = QStringLiteral(ZT_SOURCE_TESTS_DIR "/data");
    return QDir(root).filePath(relative);
}

std::optional<QString> pdfText(const QString& pdf, bool layout) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    // The final "-" sends the text to standard output instead of a file beside the PDF.
    p.start(tool, args << pdf << QStringLiteral("-"));
    p.waitForFinished(kProcessWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::optional<std::vector<PdfWord>> pdfWords(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(kProcessWaitMs);
    std::vector<PdfWord> words;
    int page = 0;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*)</word>"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Counting starts at 0 and rises at each page element, so the words that follow it carry
        // page numbers from 1.
        if (line.trimmed().startsWith(QLatin1String("<page "))) ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
                             m.captured(5)});
    }
    return words;
}

QString pdfTextInside(const std::vector<PdfWord>& words, int page, double left, double top, double right, double bottom,
                      double slack) {
    // Holds pointers into the caller's list, which stays unchanged for the whole call.
    std::vector<const PdfWord*> in;
    for (const PdfWord& w : words)
        if (w.page == page && w.xMin >= left - slack && w.xMax <= right + slack && w.yMin >= top - slack && w.yMax <= bottom + slack)
            in.push_back(&w);
    auto middle = [](const PdfWord* w) { return (w->yMin + w->yMax) / 2; };
    std::sort(in.begin(), in.end(), [&](const PdfWord* a, const PdfWord* b) { return middle(a) < middle(b); });
    // a line: the words whose middles lie within half its first word's height of that word's
    QString out;
    // Distance is measured from the line's first word, not the previous one, so a line cannot
    // drift downwards. With a first word from 100 to 110, the middle is 105 and the limit 5: a
    // word with its middle at 109 joins the line, one at 110 starts the next.
    for (std::size_t i = 0; i < in.size();) {
        std::size_t j = i + 1;
        while (j < in.size() && middle(in[j]) - middle(in[i]) < (in[i]->yMax - in[i]->yMin) / 2) ++j;
        std::sort(in.begin() + std::ptrdiff_t(i), in.begin() + std::ptrdiff_t(j),
                  [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
        // Nothing is put between words or lines, so the text to compare with must have its spaces
        // and breaks removed.
        for (std::size_t k = i; k < j; ++k) out += in[k]->text;
        i = j;
    }
    return out;
}

double pdfWordPoints(const std::vector<PdfWord>& words, const PdfWord& w) {
    auto cjkOnly = [](const QString& t) {
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    std::vector<double> ratios;   // height over size
    // Each ratio is line height per point of type: two CJK characters 24 wide and 18 high give a
    // size of 12 and a ratio of 1.5, so a word 15 high is 10 points. Words without width are
    // passed over, as they would divide by zero.
    for (const PdfWord& x : words)
        if (cjkOnly(x.text) && x.xMax > x.xMin) ratios.push_back((x.yMax - x.yMin) / ((x.xMax - x.xMin) / double(x.text.size())));
    // With no CJK word to measure by, the plain height is returned, which is not a type size.
    if (ratios.empty()) return w.yMax - w.yMin;
    // The median keeps a few odd words from shifting the result; for an even count it is the upper
    // of the two middle ratios.
    std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
    return (w.yMax - w.yMin) / ratios[ratios.size() / 2];
}

std::vector<PdfWord> pdfWordsTouching(const std::vector<PdfWord>& words, int page, double left, double top, double right,
                                      double bottom) {
    std::vector<PdfWord> out;
    // The comparisons are strict, so a word that only meets an edge is left out; one wholly inside
    // is included.
    for (const PdfWord& w : words)
        if (w.page == page && w.xMax > left && w.xMin < right && w.yMax > top && w.yMin < bottom) out.push_back(w);
    return out;
}

bool haveLibreOffice() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

bool runLibreOffice(const QString& scratch, const QStringList& args, QString* log, int timeoutMs) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        if (log) *log = QStringLiteral("soffice is not installed");
        return false;
    }
    QProcess p;
    p.setWorkingDirectory(scratch);
    QStringList all{QStringLiteral("-env:UserInstallation=file://") + QDir(scratch).filePath(QStringLiteral("lo-profile")),
                    QStringLiteral("--headless")};
    all << args;
    p.start(soffice, all);
    const bool finished = p.waitForFinished(timeoutMs);
    if (log) *log = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
        if (log) *log += QStringLiteral("\n(timed out)");
        return false;
    }
    // A crash counts as failure, whatever exit code goes with it.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int runTool(const QString& name, const QStringList& args, QString* out, bool withErrors) {
    QProcess p;
    p.start(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name), args);
    p.waitForFinished(zt::test::kProcessWaitMs);
    // Errors follow the whole of the standard output, not in the order they were printed. Unlike
    // the log of runLibreOffice, out must not be null.
    QByteArray text = p.readAllStandardOutput();
    if (withErrors) text += p.readAllStandardError();
    *out = QString::fromUtf8(text);
    return p.exitCode();
}

namespace {

// Runs `f` in a child process once `prepare` (run there first) has made its world; what the
// child writes to its standard output, then what f returns, comes back. Empty when prepare fails.
constexpr uid_t kNobody = 65534;

// The child works on a copy of memory: what f changes in captured variables is lost, and only
// bytes sent through the pipe reach the caller.
std::optional<QByteArray> inChild(const std::function<bool()>& prepare, const std::function<QByteArray()>& f) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        QByteArray said;
        // Exit code 3 is kept for a failed preparation. _exit runs no destructors or exit
        // handlers, so the child does not remove the test's scratch folders.
        if (!prepare()) ::_exit(3);
        try {
            said = f();
        } catch (const std::exception& e) {
            said = QByteArray("exception: ") + e.what();
        }
        // One write may take only part of the bytes, so the rest is sent in further rounds.
        for (qsizetype at = 0; at < said.size();) {
            const ssize_t n = ::write(pipeEnds[1], said.constData() + at, std::size_t(said.size() - at));
            if (n <= 0) break;
            at += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray said;
    char buf[4096];
    // Read to the end before waitpid: a child with more output than the pipe holds would block in
    // write and never exit. The end comes only when all write ends are closed, this process's own
    // included.
    for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) break;
        said.append(buf, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
    // Any other bad end replaces the output with this text, so a program f runs through exec must
    // exit with 0 for its output to be returned.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QByteArray("the child process failed");
    return said;
}

} // namespace

std::optional<QByteArray> onSmallDisk(const QString& folder, int kib, const std::function<QByteArray()>& f) {
    const QByteArray where = QFile::encodeName(folder);
    // For 64 KiB this gives "size=64k,mode=0777". The mount needs no unmounting, as it goes with
    // the child's namespace.
    const QByteArray size = "size=" + QByteArray::number(kib) + "k,mode=0777";
    return inChild(
        [&] {
            // a namespace of its own, whose mounts never reach the test's
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", where.constData(), "tmpfs", 0, size.constData()) == 0;
        },
        f);
}

QString unprivilegedFolder(const ScratchDir& dir, const QString& name) {
    const QString folder = dir.file(name);
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The parent folder is opened too, since a temporary folder admits only its owner and the
    // child must pass through it.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(dir.path(), open) || !QFile::setPermissions(folder, open)) return QString();
    if (::geteuid() == 0 && ::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) != 0) return QString();
    return folder;
}

std::optional<QByteArray> asUnprivileged(const std::function<QByteArray()>& f) {
    return inChild(
        [] {
            if (::geteuid() != 0) return true;
            // The order matters: after setuid the process may no longer change its groups, so
            // those go first.
            return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
        },
        f);
}

} // namespace zt::test
