#pragma once
// Qt's own dialogs (print, print preview, file, colour, the buttons of message boxes) in
// Chinese, from the translations Qt ships (qt6-translations-l10n on Debian).

class QCoreApplication;

namespace sheetwindow {

// Installs Qt's zh_CN translations into the application; false when they are not installed
// (the dialogs then stay in English).
bool installQtTranslations(QCoreApplication* app);

} // namespace sheetwindow
