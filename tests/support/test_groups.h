#pragma once
// One test program per test folder holds the tests of several groups (the names ctest lists,
// one zt_test each in the folder's CMakeLists.txt); a group is the tests of its source files,
// and --zt-group=NAME runs only those.

#include <QString>

#include <vector>

namespace zt::test {

struct GroupFile {
    const char* group;
    const char* file;   // a source file of the group, as its compiler was given it
};

// The program's groups and their files; generated for each test program by tests/CMakeLists.txt.
const std::vector<GroupFile>& groupFiles();

// The group this process runs; empty when it runs every test of the program.
QString currentGroup();

// Takes --zt-group=NAME out of the arguments and narrows gtest's filter to that group's tests
// (within any filter already given). False, with the reason on stderr, when the program holds a
// test that belongs to no group (it would never run) or the group has no test.
bool selectGroup(int* argc, char** argv);

// Whether `name` ("Suite.Test") matches a gtest filter ("positive:patterns-negative:patterns").
bool matchesFilter(const QString& name, const QString& filter);

} // namespace zt::test
