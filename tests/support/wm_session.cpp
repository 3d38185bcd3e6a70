/*
 * Runs a private X server and window manager as child processes and drives them through
 * command-line tools, xdotool for input and xprop for window state. start() spawns the server,
 * learns its display number through a pipe, then spawns the manager there and waits until it
 * answers. It changes DISPLAY and the Qt platform in the environment, so it has to run before the
 * QApplication is built. The process ids, display name and failure reason are shared globals, and
 * input calls process Qt events before returning so that a test sees their effect.
 */
#include "support/wm_session.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zt::test::wm {

namespace {

// 0 means no such child. end() sets it back to 0, which makes a second stop(), or one after a
// failed start(), harmless.
pid_t g_server = 0;
pid_t g_manager = 0;
QString g_display;
// Also the state flag: running() takes an empty reason to mean that start() succeeded.
QString g_whyNot = QStringLiteral("not started");

// The first executable file of that name in PATH order; empty when there is none.
QString findProgram(const char* name) {
    const QStringList dirs = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& d : dirs) {
        const QFileInfo f(d + QLatin1Char('/') + QLatin1String(name));
        if (f.isFile() && f.isExecutable()) return f.filePath();
    }
    return QString();
}

// Starts a program with its output thrown away; `keepFd` stays open in it.
pid_t spawn(const std::vector<std::string>& args, int keepFd = -1) {
    // A failed fork returns -1 to the caller; end() and running() both treat a value that is not
    // positive as no process.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // Descriptors inherited from the test program are closed, among them the read end of the
    // display pipe; the server's write end survives as keepFd.
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or flush twice.
    _exit(127);
}

// Asks with SIGTERM and polls 50 times, 20 ms apart, so about one second passes before SIGKILL.
// The waitpid calls also reap the child, leaving no zombie.
void end(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// Runs a tool on the session's display and returns what it printed; empty when it failed.
QString run(const QString& program, const QStringList& args) {
    QStringList quoted;
    quoted << program;
    // The command goes through a shell, so each argument is single-quoted and a quote inside it
    // closes, escapes and reopens the quoting: a'b becomes 'a'\''b'.
    for (const QString& a : args) quoted << QLatin1Char('\'') + QString(a).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    // The two-argument arg() substitutes in one pass, so a "%1" inside an argument is left as it
    // is.
    const QByteArray command = QStringLiteral("DISPLAY=%1 %2 2>/dev/null").arg(g_display, quoted.join(QLatin1Char(' '))).toLocal8Bit();
    FILE* p = popen(command.constData(), "r");
    if (!p) return QString();
    QByteArray out;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, qsizetype(n));
    const int status = pclose(p);
    if (status != 0) return QString();
    return QString::fromLocal8Bit(out);
}

// The window ids of a root property holding a list of windows (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> rootWindows(const char* property) {
    std::vector<unsigned long> ids;
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(property)});
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    // Output such as "window id # 0x1400003, 0x1600007" gives two ids in the printed order; a
    // property that is not set gives an empty list.
    for (auto it = hex.globalMatch(out); it.hasNext();) ids.push_back(it.next().captured(0).toULong(nullptr, 16));
    return ids;
}

void xdotool(const QStringList& args) {
    run(QStringLiteral("xdotool"), args);
    // what the X server now sends comes in before the caller looks
    settle(150);
}

} // namespace

bool start(QString* why) {
    // Can be called at each stage: end() skips whichever child has not been started yet.
    auto fail = [why](const QString& reason) {
        g_whyNot = reason;
        if (why) *why = reason;
        end(g_manager);
        end(g_server);
        return false;
    };
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (findProgram(tool).isEmpty()) return fail(QStringLiteral("%1 is not installed").arg(QLatin1String(tool)));

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return fail(QStringLiteral("no pipe"));
    // the X server picks a free display number and writes it into the pipe once it listens
    g_server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                     pipeFds[1]);
    // With this copy closed the server holds the write end, so if the server dies read() returns 0
    // and the loop stops without waiting out the 15 seconds.
    close(pipeFds[1]);
    std::string number;
    pollfd pfd{pipeFds[0], POLLIN, 0};
    const QDeadlineTimer deadline(15000);
    // The number may arrive in pieces; the newline marks it complete. "99\n" becomes display ":99"
    // below.
    while (!deadline.hasExpired() && number.find('\n') == std::string::npos) {
        if (poll(&pfd, 1, 200) <= 0) continue;
        char c[16];
        const ssize_t n = read(pipeFds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) return fail(QStringLiteral("Xvfb did not start"));
    g_display = QStringLiteral(":%1").arg(QString::fromStdString(number).trimmed());

    // Set before openbox is spawned, which inherits it and so manages this display rather than the
    // user's.
    qputenv("DISPLAY", g_display.toLocal8Bit());
    g_manager = spawn({"openbox", "--sm-disable"});
    // openbox manages the screen once it names itself on the root window
    bool managing = false;
    const QDeadlineTimer wmDeadline(15000);
    while (!wmDeadline.hasExpired() && !managing) {
        managing = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"));
        if (!managing) QThread::msleep(100);
    }
    if (!managing) return fail(QStringLiteral("openbox did not start on %1").arg(g_display));
    // Set last, so a failed start leaves the platform choice to the caller.
    qputenv("QT_QPA_PLATFORM", "xcb");
    g_whyNot.clear();
    return true;
}

// The manager goes first because it is a client of the server. The reason stays empty, but the
// zeroed server id makes running() false.
void stop() {
    end(g_manager);
    end(g_server);
}

bool running() { return g_server > 0 && g_whyNot.isEmpty(); }

QString whyNot() { return g_whyNot; }

// The condition is tested before the deadline, so it gets at least one check even with ms at 0.
bool waitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Runs for the full time, as there is no condition to end it early; use waitFor() where one can be
// stated.
void settle(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void moveTo(const QPoint& global) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y())});
}

void click(const QPoint& global) {
    moveTo(global);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void click(const QWidget* widget) { click(widget->mapToGlobal(widget->rect().center())); }

void clickTitleBar(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    // frameGeometry() includes the manager's decoration and geometry() does not, so the gap
    // between their tops is the bar's height: tops at 100 and 124 give a click at y 112.
    const QRect inner = window->geometry();
    // the middle of the bar, clear of the buttons at its ends
    click(QPoint(frame.center().x(), frame.top() + std::max(1, (inner.top() - frame.top()) / 2)));
}

void key(const QString& keys) { xdotool({QStringLiteral("key"), keys}); }

void altTab(int times) {
    // one step at a time, as fingers do: the window manager's switch shows, moves, and takes
    // the window when Alt comes up
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    // Alt stays down across these separate xdotool runs, so the presses step through a single
    // switch.
    for (int i = 0; i < times; ++i) xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
}

// 0 also when xprop fails or reports 0x0.
unsigned long activeWindowId() {
    const std::vector<unsigned long> active = rootWindows("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

// Alt goes down before the button and comes up after it, so the manager sees the whole drag as its
// own. The motion takes eight equal steps, the last landing exactly on the end point.
void drag(const QPoint& from, const QPoint& to, int button, bool withAlt) {
    moveTo(from);
    if (withAlt) xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("mousedown"), QString::number(button)});
    // in steps, as a hand moves: the window manager follows the motion
    for (int i = 1; i <= 8; ++i) moveTo(from + (to - from) * i / 8);
    xdotool({QStringLiteral("mouseup"), QString::number(button)});
    if (withAlt) xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
}

// nullptr also when the active window belongs to another program. internalWinId() does not create
// a native window as winId() would, so looking changes nothing.
QWidget* activeTopLevel() {
    const unsigned long active = activeWindowId();
    if (!active) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == active) return w;
    return nullptr;
}

bool stackedAbove(unsigned long upper, unsigned long lower) {
    const std::vector<unsigned long> order = rootWindows("_NET_CLIENT_LIST_STACKING");   // bottom first
    // -1 marks a window not in the list; if either is missing, or both ids are the same, the
    // answer is false.
    int up = -1, low = -1;
    for (int i = 0; i < int(order.size()); ++i) {
        if (order[size_t(i)] == upper) up = i;
        if (order[size_t(i)] == lower) low = i;
    }
    return up >= 0 && low >= 0 && up > low;
}

// A widget without a native window has id 0, which is not expected in the list, so the result is
// false.
bool stackedAbove(const QWidget* upper, const QWidget* lower) {
    return stackedAbove(upper->internalWinId(), lower->internalWinId());
}

} // namespace zt::test::wm
