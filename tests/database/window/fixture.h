#pragma once
// A database main window on a scratch copy of an account set, with stand-in pages that
// record what the working window asks of them, counted hooks and scripted dialogs.

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "database/store/creation.h"
#include "database/store/ui/hooks.h"
#include "database/window/ui/state.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/navpages.h"
#include "database/window/ui/page.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace dbwindowtest {

// A page that records the dispatcher's and the dialogs' calls.
struct StandIn : dbwindowui::WorkingPage {
    explicit StandIn(QWidget* tab, int number) : number(number) {
        grid = new ui::FlexGrid(tab);
        grid->setObjectName(QStringLiteral("grid%1").arg(number));
        grid->setGeometry(ui::twips(1000), ui::twips(1400), ui::twips(9000), ui::twips(4000));
        period = new QLabel(QStringLiteral("期间"), tab);
        period->setGeometry(ui::twips(3000), ui::twips(300), ui::twips(3000), ui::twips(300));
        year = new QLabel(QStringLiteral("年度： "), tab);
        year->setGeometry(ui::twips(5000), ui::twips(300), ui::twips(1800), ui::twips(300));
    }
    void build() override {
        ++builds;
        captionAtBuild = ui::form<Form8001>().TabCaption(number);
        if (failBuild) throw std::runtime_error("builder failed");
        laid = true;
    }
    bool laidOut() const override { return laid && !everyVisit; }
    ui::FlexGrid* panelGrid() override { return followsPanel ? grid : nullptr; }
    QWidget* focusTarget() override { return grid; }
    QLabel* periodLabel() override { return period; }
    void writeReport() override { ++writes; }
    QLabel* yearLabel() override { return year; }
    QString accountCaption() const override { return caption; }
    void rebuildLedger(const dbwindow::LedgerRequest& r) override { requests.push_back(r); }
    ui::FlexGrid* hintGrid() override { return grid; }
    bool askUnsavedWork() override {
        ++asked;
        return letClose;
    }
    void tabChanging(int previous, int next) override { changes.push_back({previous, next}); }

    int number;
    ui::FlexGrid* grid;
    QLabel* period;
    QLabel* year;
    QString caption;
    QString captionAtBuild;
    bool laid = false, everyVisit = false, failBuild = false, followsPanel = true, letClose = true;
    int builds = 0, writes = 0, asked = 0;
    std::vector<dbwindow::LedgerRequest> requests;
    std::vector<std::pair<int, int>> changes;
};

struct WindowTest : ::testing::Test {
    zt::test::ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    ui::ScriptedAnswerer answers;
    std::map<int, StandIn*> pages;
    int startShown = 0, ended = 0, workbooksAsked = 0;
    bool workbooksLetClose = true;

    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        app::resetState();
        dbwindow::resetState();
        dbstoreui::hooks().showStartWindow = [this] { ++startShown; };
        // the settings loader reads and fills the program state, as the program wires it
        dbstoreui::hooks().accountSetPath = [] { return app::state().params.g_mdbPath; };
        dbstoreui::hooks().settingsLoaded = app::takeDatabaseSettings;
        app::hooks().endProgram = [this] { ++ended; };
        app::hooks().askToSaveOpenWorkbooks = [this] {
            ++workbooksAsked;
            return workbooksLetClose;
        };
    }
    void TearDown() override {
        if (ui::isLoaded<MDIForm7000>()) ui::form<MDIForm7000>().discard();
        ui::unloadAll();
        QApplication::processEvents();
        dbwindowui::unregisterPages();
        dbwindowui::hooks() = dbwindowui::Hooks{};
        dbstoreui::hooks() = dbstoreui::Hooks{};
        app::hooks() = app::Hooks{};
        app::resetState();
        qputenv("ZHANGTAO_HOME", oldHome);
    }

    static QString sampleSource() {
        return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shilizhangtao.mdb"));
    }
    // The sample account set (small enterprise, 2025 January-March) under its program name.
    QString sample() {
        const QString path = home.file(QStringLiteral("示例账套.mdb"));
        if (!QFile::exists(path)) QFile::copy(sampleSource(), path);
        return path;
    }
    // A new empty account set of a system (database code).
    QString emptySet(int system) {
        const QString path = home.file(QStringLiteral("空%1.mdb").arg(system));
        store::createAccountSet(path, system);
        return path;
    }
    // Stand-in pages for these tabs, registered before the window loads.
    void standIns(std::initializer_list<int> numbers) {
        for (int n : numbers)
            dbwindowui::registerPage(n, [this, n](QWidget* tab) {
                auto p = std::make_unique<StandIn>(tab, n);
                pages[n] = p.get();
                return p;
            });
    }
    // Opens the main window on the account set at path, as the start window does.
    void open(const QString& path) {
        app::state().params.g_mdbPath = path;
        dbwindowui::showDatabaseWindow();
        QApplication::processEvents();
    }
    MDIForm7000& main() { return ui::form<MDIForm7000>(); }
    Form8001& work() { return ui::form<Form8001>(); }
};

} // namespace dbwindowtest
