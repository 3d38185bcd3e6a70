#pragma once
// The unnamed files that builds of new database files (Connection::build) killed half way
// leave beside their target, and the copies of damaged logs killed before they were named.

#include <QString>

namespace db {

// Removes those in `folder` (with their journals) whose process is gone; the program does it
// for its folder at start and the tools for the folders of their files, as build() does for
// its own folder.
void removeStaleBuildTemporaries(const QString& folder);

} // namespace db
