// SPDX-License-Identifier: GPL-3.0-or-later
#include "opener/xdg_file_opener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <vector>

#include "opener/desktop_entry.h"

namespace vintrel {
namespace {

using namespace open_result;

constexpr int kQueryStartMs = 5000;
constexpr int kQueryFinishMs = 10000;
constexpr int kReadable = -1;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// kReadable when the file is there to be read, otherwise the failure's result; decided before
// anything is started, since a started program reports nothing back.
int CheckFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == EACCES) return kAccessDenied;
    struct stat folder;
    if (::stat(FolderOf(path).c_str(), &folder) != 0) return errno == EACCES ? kAccessDenied : kPathNotFound;
    return S_ISDIR(folder.st_mode) ? kFileNotFound : kPathNotFound;
  }
  if (!S_ISREG(st.st_mode)) return kFileNotFound;
  if (::access(path.c_str(), R_OK) != 0) return kAccessDenied;
  return kReadable;
}

// The desktop file id of the default application for `type`, empty when there is none.
std::string QueryDefault(const QString& type) {
  QProcess query;
  query.setProgram(QStringLiteral("xdg-mime"));
  query.setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
  query.setStandardInputFile(QProcess::nullDevice());
  query.setStandardErrorFile(QProcess::nullDevice());
  query.start();
  if (!query.waitForStarted(kQueryStartMs)) return {};
  if (!query.waitForFinished(kQueryFinishMs)) {
    query.kill();
    query.waitForFinished();
    return {};
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
  const QByteArray out = query.readAllStandardOutput();
  return out.left(out.indexOf('\n')).trimmed().toStdString();
}

// The default application of the type or, failing that, of the types it is a kind of (a CSV
// file is also plain text).
std::optional<DesktopEntry> DefaultApplication(const QMimeType& type) {
  QStringList types{type.name()};
  types += type.allAncestors();
  for (const QString& name : types) {
    if (name == QStringLiteral("application/octet-stream")) continue;
    const std::string id = QueryDefault(name);
    if (id.empty()) continue;
    // A file that is not a desktop entry gives no launch line: an incomplete association.
    const auto file = FindDesktopFile(id);
    if (!file) continue;
    DesktopEntry entry = ReadDesktopEntry(*file).value_or(DesktopEntry{*file, {}, {}, {}});
    if (!entry.hidden) return entry;
  }
  return std::nullopt;
}

// By name, not content: by content a BIFF2 sheet is only octet-stream. The default type stands
// for a name that says nothing.
QMimeType TypeFromName(const std::string& path) {
  return QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
}

bool ProgramExists(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

}  // namespace

std::optional<std::string> MimeTypeFromName(const std::string& path) {
  const QMimeType type = TypeFromName(path);
  if (!type.isValid() || type.isDefault()) return std::nullopt;
  return type.name().toStdString();
}

int XdgFileOpener::Open(const std::string& path) {
  if (const int check = CheckFile(path); check != kReadable) return check;

  const QMimeType type = TypeFromName(path);
  if (!type.isValid() || type.isDefault()) return kNoAssoc;
  const std::optional<DesktopEntry> app = DefaultApplication(type);
  if (!app) return kNoAssoc;

  auto args = ExecArguments(*app, path);
  if (!args) return kAssocIncomplete;
  if (app->terminal) {
    // Without a terminal such a program would start unseen.
    const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (terminal.isEmpty()) return kNoAssoc;
    args->insert(args->begin(), {terminal.toStdString(), "-e"});
  }
  if (!ProgramExists(args->front())) return kNoAssoc;

  // Started as a program with arguments, never through a shell; Qt detaches it by a double fork.
  QStringList arguments;
  for (std::size_t i = 1; i < args->size(); ++i) arguments << QString::fromStdString((*args)[i]);
  QProcess launch;
  launch.setProgram(QString::fromStdString(args->front()));
  launch.setArguments(arguments);
  launch.setStandardInputFile(QProcess::nullDevice());
  return launch.startDetached() ? kStarted : kBadFormat;
}

}  // namespace vintrel
