#pragma once
// One observer told of every workbook file the sheet layer has just saved. The tests set it
// to check each package they write; the program leaves it unset.
#include <QString>

namespace sheet {

using SavedObserver = void (*)(const QString& path);
void setSavedObserver(SavedObserver observer);
// Called by Workbook::SaveAs once the file is complete.
void notifySaved(const QString& path);

} // namespace sheet
