#pragma once
// What the program and the tools make beside the files they work on, and clear away after a
// kill: the temporaries of saves (package.h), the locks of open workbooks (filelock.h) and the
// work folders of commands. Each names the process that made it and goes once that process is
// gone; nothing else in a folder is touched.

#include <QString>
#include <QStringList>

namespace sheet {

// A hidden folder ".~work.PID.RANDOM" in `parent` for what a command makes on its way (a
// template fetched before it is filled): never listed as an account set, removed with
// everything in it when the object goes, and at the next start after a kill.
class WorkFolder {
public:
    explicit WorkFolder(const QString& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // Empty when the folder could not be made.
    const QString& path() const { return path_; }
    bool isValid() const { return !path_.isEmpty(); }
    QString filePath(const QString& name) const;

private:
    QString path_;
};

// Removes what this user's saves, commands and openings left in `folder` when they were
// killed: save temporaries, work folders and stale locks, each only when its process is gone
// and it was last written before this process started. The program runs it for its folder at
// start, the tools for the folders of their files.
void removeLeftovers(const QString& folder);
// The same for the folders of the files named (a tool's arguments; those without a suffix
// are taken for no file).
void removeLeftoversBeside(const QStringList& files);
// Those folders, each once.
QStringList foldersOfFiles(const QStringList& files);

} // namespace sheet
