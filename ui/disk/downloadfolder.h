#pragma once
// DownloadFolder: where card files are copied to be opened on the computer. The folder
// "trakeye-downloads" in the user's runtime directory is private to the user, so no other local
// user can plant a file or a link under a card file's name there (as one could in the shared
// temporary directory). A copy is written through QSaveFile: it appears whole or not at all.

#include <QByteArray>
#include <QString>

namespace DownloadFolder {

// The folder's path; empty when the system has no runtime directory for the user.
QString path();

// Whether the card name can be used as one plain file name in the folder: not empty, not "." or
// "..", and without a slash or a backslash.
bool isPlainFileName(const QString &name);

// Creates the folder when missing (owner-only permissions) and checks it: a folder that is a
// link, belongs to another user or is open to the group or to others is not used. Returns the
// folder's path, or an empty string when it cannot be used, with the reason in `problem`.
QString prepare(QString *problem = nullptr);

// Writes the bytes as the file `name` in the folder, replacing an earlier copy; a link found at
// that name is removed, never followed. On success returns the copy's path; on any failure an
// empty string with the reason in `problem`, and no partial file is left under the name.
QString save(const QString &name, const QByteArray &bytes, QString *problem = nullptr);

} // namespace DownloadFolder
